/*
 * Backs the panel and the image control with Qt widgets. The panel's frame shows its bevels and
 * paints the caption centred; a change of bevel alters the frame width and so realigns the
 * children. The image widget paints the bitmap through a pointer back to its control, and the
 * bitmap's change handler repaints the widget; the destructor clears both links. PlaceWidget
 * copies the control's bounds into the TImage fields the model reads.
 */
#include "ExtCtrls.h"

#include <QFrame>
#include <QPainter>
#include <QPaintEvent>

#include "FormsInternal.h"
#include "platform/graphics/QtCanvas.h"

// ---------------------------------------------------------------------------------------------
// TPanel

class TPanel::TPanelWidget : public QFrame {
public:
    QString m_sCaption;

protected:
    void paintEvent(QPaintEvent* pEvent) override {
        QFrame::paintEvent(pEvent);
        if (m_sCaption.isEmpty()) return;
        QPainter oPainter(this);
        oPainter.drawText(contentsRect(), Qt::AlignCenter, m_sCaption);
    }
};

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<TPanelWidget>()) {
    m_pPanel = static_cast<TPanelWidget*>(Handle());
    m_pPanel->setFocusPolicy(Qt::NoFocus);
    ShowBevels();
    SetBoundsInternal(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut eBevel) {
    m_eBevelOuter = eBevel;
    ShowBevels();
}

void TPanel::SetBevelInner(TBevelCut eBevel) {
    m_eBevelInner = eBevel;
    ShowBevels();
}

void TPanel::ShowBevels() {
    // Each bevel adds 1 to the line width; the outer one's cut decides the look when both are set:
    // outer bvRaised with inner bvLowered gives a raised frame 2 pixels wide.
    const int iBevels = (m_eBevelOuter != bvNone ? 1 : 0) + (m_eBevelInner != bvNone ? 1 : 0);
    const TBevelCut eShown = m_eBevelOuter != bvNone ? m_eBevelOuter : m_eBevelInner;
    if (iBevels == 0) {
        m_pPanel->setFrameStyle(QFrame::NoFrame);
    } else {
        m_pPanel->setFrameStyle(QFrame::Panel | (eShown == bvLowered ? QFrame::Sunken : QFrame::Raised));
        m_pPanel->setLineWidth(iBevels);
    }
    // The frame width moves ClientRect, so aligned children must be laid out again.
    Realign();
}

TRect TPanel::ClientRect() const {
    const int f = m_pPanel->frameWidth();
    // With 185x41 and a frame of 1 this gives Rect(1, 1, 184, 40); the max keeps the right and
    // bottom edges from falling before the left and top.
    return Rect(f, f, std::max(Width() - f, f), std::max(Height() - f, f));
}

void TPanel::ApplyCaption() {
    m_pPanel->m_sCaption = forms::CaptionWithoutAccelerator(Caption());
    m_pPanel->update();
}

// ---------------------------------------------------------------------------------------------
// TImageControl

class TImageControl::TImageWidget : public QWidget {
public:
    TImageControl* m_pOwner = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        // The control's destructor clears this pointer, so a widget that outlives the control
        // paints nothing.
        if (m_pOwner == nullptr) return;
        const QImage& oImage = gfx::BitmapImage(*m_pOwner->Bitmap());
        if (oImage.isNull()) return;
        QPainter oPainter(this);
        if (m_pOwner->m_bStretch) oPainter.drawImage(rect(), oImage);
        else oPainter.drawImage(0, 0, oImage);
    }
};

TImageControl::TImageControl(TComponent* AOwner) : TImage(), TControl(AOwner, forms::NewWidget<TImageWidget>()) {
    TImageWidget* pWidget = static_cast<TImageWidget*>(Handle());
    pWidget->m_pOwner = this;
    pWidget->setFocusPolicy(Qt::NoFocus);
    Bitmap()->OnChange = [this]() {
        // Handle is null once Qt has freed the widget.
        if (Handle() != nullptr) Handle()->update();
    };
    SetBoundsInternal(0, 0, 105, 105);
}

TImageControl::~TImageControl() {
    Bitmap()->OnChange = nullptr;
    if (Handle() != nullptr) static_cast<TImageWidget*>(Handle())->m_pOwner = nullptr;
}

void TImageControl::SetBounds(int iLeft, int iTop, int iWidth, int iHeight) {
    TControl::SetBounds(iLeft, iTop, iWidth, iHeight);
}

void TImageControl::PlaceWidget() {
    TControl::PlaceWidget();
    // The model reads the image's position and size.
    TImage::m_iLeft = TControl::Left();
    TImage::m_iTop = TControl::Top();
    TImage::m_iWidth = TControl::Width();
    TImage::m_iHeight = TControl::Height();
}

void TImageControl::SetStretch(bool bStretch) {
    m_bStretch = bStretch;
    Invalidate();
}
