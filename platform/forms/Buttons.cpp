/*
 * Every change to the glyph bitmap calls ShowGlyph, which sets the picture as the button's icon at
 * its own size, or removes the icon when the converted picture is null.
 */
#include "Buttons.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include "FormsInternal.h"
#include "platform/graphics/QtCanvas.h"

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {
    m_oGlyph.OnChange = [this]() { ShowGlyph(); };
}

// Unhooks the callback before the glyph member is destroyed after this body, so no change to it
// can reach ShowGlyph on a half-destroyed button.
TBitBtn::~TBitBtn() { m_oGlyph.OnChange = nullptr; }

void TBitBtn::ShowGlyph() {
    const QPixmap oGlyph = forms::PictureWithTransparentBackground(m_oGlyph);
    if (oGlyph.isNull()) {
        Button()->setIcon(QIcon());
        return;
    }
    Button()->setIcon(QIcon(oGlyph));
    Button()->setIconSize(oGlyph.size());
}
