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

TBitBtn::~TBitBtn() { m_oGlyph.OnChange = nullptr; }

void TBitBtn::ShowGlyph() {
    const QImage& oImage = gfx::BitmapImage(m_oGlyph);
    if (oImage.isNull()) {
        Button()->setIcon(QIcon());
        return;
    }
    QImage oGlyph = oImage.convertToFormat(QImage::Format_ARGB32);
    const QRgb uBackground = oGlyph.pixel(0, oGlyph.height() - 1) & 0x00FFFFFF;
    for (int y = 0; y < oGlyph.height(); ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(oGlyph.scanLine(y));
        for (int x = 0; x < oGlyph.width(); ++x)
            if ((pLine[x] & 0x00FFFFFF) == uBackground) pLine[x] = 0;
    }
    Button()->setIcon(QIcon(QPixmap::fromImage(oGlyph)));
    Button()->setIconSize(oGlyph.size());
}
