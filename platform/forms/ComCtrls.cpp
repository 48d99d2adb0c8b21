/*
 * Maps the trackbar, up-down, page control with its tab sheets, and status bar onto Qt widgets.
 * Each control keeps its own state (range and position, active page, panels) and pushes it to the
 * widgets in one place: ShowState, WriteAssociate, ShowActive, PanelChanged and LayoutPanels.
 * Where a widget would echo a programmatic change as a signal, those methods block its signals.
 * User input arrives through Qt signals in the User... methods, which update the state and run
 * OnChange inside forms::UserAction. Tab sheets join and leave a page control through
 * SetPageControl and their destructor; a page control that goes first clears their back pointers.
 */
#include "ComCtrls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "FormsInternal.h"

// ---------------------------------------------------------------------------------------------
// TTrackBar

// A slider that can hide its thumb.
class TTrackBar::TSliderWidget : public QSlider {
public:
    // When false, paintEvent draws the slider without its handle.
    bool m_bThumb = true;

protected:
    // Draws the groove and ticks through the style with the handle sub-control removed from the
    // option.
    void paintEvent(QPaintEvent* pEvent) override {
        if (m_bThumb) {
            QSlider::paintEvent(pEvent);
            return;
        }
        QPainter oPainter(this);
        QStyleOptionSlider oOption;
        initStyleOption(&oOption);
        oOption.subControls &= ~QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &oOption, &oPainter, this);
    }
};

// Handle() is the TSliderWidget made here, so the cast back to it holds.
TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<TSliderWidget>()) {
    m_pSlider = static_cast<TSliderWidget*>(Handle());
    m_pSlider->setTracking(true);
    // With tracking on, valueChanged fires during a drag as well, not only on release.
    QObject::connect(m_pSlider, &QSlider::valueChanged, [this](int iValue) { UserMoved(iValue); });
    ShowState();
    ApplyFocusPolicy();
    SetBoundsInternal(0, 0, 150, 45);
}

void TTrackBar::ShowState() {
    // Blocks valueChanged while the range and value are set, so that these calls are not taken for
    // user moves by UserMoved.
    const QSignalBlocker oBlock(m_pSlider);
    const bool bVertical = m_eOrientation == trVertical;
    m_pSlider->setOrientation(bVertical ? Qt::Vertical : Qt::Horizontal);
    // Position 0 is at the top of a vertical bar, and the down key moves the thumb down.
    m_pSlider->setInvertedAppearance(bVertical);
    m_pSlider->setInvertedControls(bVertical);
    m_pSlider->setRange(m_iMin, m_iMax);
    m_pSlider->setValue(m_iPosition);
    m_pSlider->setSingleStep(1);
    // Page step is a fifth of the range, at least 1: a range of 0 to 10 gives 2, a range of 0 to 3
    // gives 1.
    m_pSlider->setPageStep(std::max(1, (m_iMax - m_iMin) / 5));
    m_pSlider->setTickInterval(std::max(m_iFrequency, 0));
    QSlider::TickPosition eTicks = QSlider::TicksBelow;
    // A frequency of 0 or below turns ticks off, and the tick interval is kept at 0.
    if (m_iFrequency <= 0) eTicks = QSlider::NoTicks;
    else if (m_eTickMarks == tmBoth) eTicks = QSlider::TicksBothSides;
    else if (m_eTickMarks == tmTopLeft) eTicks = QSlider::TicksAbove;
    m_pSlider->setTickPosition(eTicks);
    m_pSlider->m_bThumb = m_bSliderVisible;
    m_pSlider->update();
}

// Clamps into the range, so with a range of 0 to 10 MoveTo(15) gives 10; OnChange fires only when
// the stored position changes, even for a change made by code.
void TTrackBar::MoveTo(int iPosition) {
    iPosition = std::clamp(iPosition, m_iMin, m_iMax);
    const bool bChanged = iPosition != m_iPosition;
    m_iPosition = iPosition;
    ShowState();
    if (bChanged && OnChange) OnChange(this);
}

// A minimum above the maximum is ignored, which keeps min <= max as std::clamp in MoveTo needs;
// MoveTo then pulls the position into the new range.
void TTrackBar::SetMin(int iMin) {
    if (iMin > m_iMax) return;
    m_iMin = iMin;
    MoveTo(m_iPosition);
}

void TTrackBar::SetMax(int iMax) {
    if (iMax < m_iMin) return;
    m_iMax = iMax;
    MoveTo(m_iPosition);
}

void TTrackBar::SetPosition(int iPosition) { MoveTo(iPosition); }

void TTrackBar::SetFrequency(int iFrequency) {
    m_iFrequency = iFrequency;
    ShowState();
}

void TTrackBar::SetOrientation(TTrackBarOrientation eOrientation) {
    m_eOrientation = eOrientation;
    ShowState();
}

void TTrackBar::SetTickMarks(TTickMark eTickMarks) {
    m_eTickMarks = eTickMarks;
    ShowState();
}

void TTrackBar::SetSliderVisible(bool bVisible) {
    m_bSliderVisible = bVisible;
    ShowState();
}

// The slider already shows the value and keeps it within its range, so only the stored position
// and the event are needed here.
void TTrackBar::UserMoved(int iPosition) {
    if (iPosition == m_iPosition) return;
    m_iPosition = iPosition;
    forms::UserAction(this, [&]() {
        if (OnChange) OnChange(this);
    });
}

// ---------------------------------------------------------------------------------------------
// TUpDown

namespace {

// Auto-repeat makes a held button click again and again; without focus a click leaves the focus
// where it was; the expanding policy lets the two buttons share the height.
QToolButton* ArrowButton(QWidget* pParent, Qt::ArrowType eArrow) {
    QToolButton* p = new QToolButton(pParent);
    p->setArrowType(eArrow);
    p->setAutoRepeat(true);
    p->setFocusPolicy(Qt::NoFocus);
    p->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return p;
}

}  // namespace

// The up and down buttons are stacked in a layout without margins or spacing, so they fill the
// widget.
TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<QWidget>()) {
    QWidget* w = Handle();
    QVBoxLayout* pLayout = new QVBoxLayout(w);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    QToolButton* pUp = ArrowButton(w, Qt::UpArrow);
    QToolButton* pDown = ArrowButton(w, Qt::DownArrow);
    pLayout->addWidget(pUp);
    pLayout->addWidget(pDown);
    QObject::connect(pUp, &QToolButton::clicked, [this]() { UserStep(true); });
    QObject::connect(pDown, &QToolButton::clicked, [this]() { UserStep(false); });
    w->setFocusPolicy(Qt::NoFocus);
    SetBoundsInternal(0, 0, 16, 21);
}

TUpDown::~TUpDown() = default;

// Moves the up-down into the edit's parent, right of the edit and as tall as it, with its own
// width, then writes the position into the edit; null only detaches.
void TUpDown::SetAssociate(TEdit* pEdit) {
    m_pAssociate = pEdit;
    if (pEdit == nullptr) return;
    if (pEdit->Parent() != nullptr) SetParent(pEdit->Parent());
    SetBounds(pEdit->Left() + pEdit->Width(), pEdit->Top(), Width(), pEdit->Height());
    WriteAssociate();
}

void TUpDown::WriteAssociate() {
    if (m_pAssociate != nullptr) m_pAssociate->SetText(IntToStr(m_iPosition));
}

// The maximum is pulled up to a larger minimum: min 0, max 10 and SetMin(20) give max 20 and a
// position of 20.
void TUpDown::SetMin(int iMin) {
    m_iMin = iMin;
    if (m_iMax < m_iMin) m_iMax = m_iMin;
    SetPosition(m_iPosition);
}

void TUpDown::SetMax(int iMax) {
    m_iMax = iMax;
    if (m_iMin > m_iMax) m_iMin = m_iMax;
    SetPosition(m_iPosition);
}

void TUpDown::SetPosition(int iPosition) {
    m_iPosition = std::clamp(iPosition, m_iMin, m_iMax);
    WriteAssociate();
}

// The step starts from the associated edit's trimmed text when it parses, else from the stored
// position; the sum is taken in long long so that it cannot overflow int. With range 0 to 10,
// increment 3 and base 9, up gives 12, which becomes 0 with wrap and 10 without.
void TUpDown::UserStep(bool bUp) {
    forms::UserAction(this, [&]() {
        int iBase = m_iPosition;
        if (m_pAssociate != nullptr) iBase = StrToIntDef(Trim(m_pAssociate->Text()), m_iPosition);
        long long lNext = static_cast<long long>(iBase) + (bUp ? m_iIncrement : -m_iIncrement);
        if (lNext > m_iMax) lNext = m_bWrap ? m_iMin : m_iMax;
        if (lNext < m_iMin) lNext = m_bWrap ? m_iMax : m_iMin;
        SetPosition(static_cast<int>(lNext));
    });
}

// ---------------------------------------------------------------------------------------------
// TPageControl, TTabSheet

class TPageControl::TPagesWidget : public QFrame {};

// The frame is the control's widget and holds the tab bar as a child along its top.
TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<TPagesWidget>()) {
    m_pPages = static_cast<TPagesWidget*>(Handle());
    m_pPages->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    m_pPages->setFocusPolicy(Qt::NoFocus);
    m_pTabs = new QTabBar(m_pPages);
    m_pTabs->setDrawBase(false);
    m_pTabs->setExpanding(false);
    forms::LinkWidget(m_pTabs, this);
    QObject::connect(m_pTabs, &QTabBar::currentChanged, [this](int iIndex) { UserSelectedTab(iIndex); });
    SetBoundsInternal(0, 0, 289, 193);
}

// With the back pointer cleared, each sheet's destructor skips RemovePage on this control.
TPageControl::~TPageControl() {
    // The pages go with their owner; they must not call back into a half-freed control.
    for (TTabSheet* p : m_vPages) p->m_pPageControl = nullptr;
    m_vPages.clear();
}

TTabSheet* TPageControl::Pages(int i) const {
    if (i < 0 || i >= PageCount()) throw EInvalidOperation("Page index out of range");
    return m_vPages[static_cast<size_t>(i)];
}

// An active index of -1 means no page is active.
TTabSheet* TPageControl::ActivePage() const { return m_iActive >= 0 ? m_vPages[static_cast<size_t>(m_iActive)] : nullptr; }

// A page that is not in the list sets the index to -1, so no page is shown.
void TPageControl::SetActivePage(TTabSheet* pPage) {
    auto it = std::find(m_vPages.begin(), m_vPages.end(), pPage);
    SetActivePageIndex(it == m_vPages.end() ? -1 : static_cast<int>(it - m_vPages.begin()));
}

// Out-of-range indices are ignored; -1 is accepted and hides every page. No OnChange fires here.
void TPageControl::SetActivePageIndex(int iIndex) {
    if (iIndex < -1 || iIndex >= PageCount()) return;
    m_iActive = iIndex;
    ShowActive();
}

// The blocker keeps setCurrentIndex from reaching UserSelectedTab; then only the active page's
// widget is visible.
void TPageControl::ShowActive() {
    {
        const QSignalBlocker oBlock(m_pTabs);
        m_pTabs->setCurrentIndex(m_iActive);
    }
    for (size_t i = 0; i < m_vPages.size(); ++i)
        if (m_vPages[i]->Handle() != nullptr) m_vPages[i]->Handle()->setVisible(static_cast<int>(i) == m_iActive);
}

// A click on the tab already active, or an index outside the list, does nothing; otherwise the
// page is shown before OnChange runs.
void TPageControl::UserSelectedTab(int iIndex) {
    if (iIndex == m_iActive || iIndex < 0 || iIndex >= PageCount()) return;
    m_iActive = iIndex;
    ShowActive();
    forms::UserAction(this, [&]() {
        if (OnChange) OnChange(this);
    });
}

// Pages lie 2 pixels inside the frame below the tabs; the max calls keep right and bottom from
// falling below left and top when the control is very small.
TRect TPageControl::ClientRect() const {
    const int iTabs = m_pTabs->sizeHint().height();
    return Rect(2, iTabs + 2, std::max(Width() - 2, 2), std::max(Height() - 2, iTabs + 2));
}

void TPageControl::PlacePages() {
    const int iTabs = m_pTabs->sizeHint().height();
    m_pTabs->setGeometry(0, 0, Width(), iTabs);
    // The frame starts below the tabs; the pages lie inside it.
    m_pPages->setFrameRect(QRect(0, iTabs, Width(), std::max(Height() - iTabs, 0)));
    const TRect r = ClientRect();
    for (TTabSheet* p : m_vPages) p->SetBoundsInternal(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

// Pages are placed first so that Realign works with their new bounds.
void TPageControl::SizeChanged() {
    PlacePages();
    Realign();
}

// The blocker hides the currentChanged that addTab emits, for example on the first tab; the first
// page added becomes active.
void TPageControl::InsertPage(TTabSheet* pPage) {
    m_vPages.push_back(pPage);
    {
        const QSignalBlocker oBlock(m_pTabs);
        m_pTabs->addTab(forms::ToQt(pPage->Caption()));
    }
    if (m_iActive < 0) m_iActive = 0;
    PlacePages();
    ShowActive();
}

// The active index follows its page: with active 2, removing page 0 gives 1; removing the last
// page while it is active gives the new last; removing the only page gives -1; removing the active
// page in the middle activates the next one.
void TPageControl::RemovePage(TTabSheet* pPage) {
    auto it = std::find(m_vPages.begin(), m_vPages.end(), pPage);
    if (it == m_vPages.end()) return;
    const int iIndex = static_cast<int>(it - m_vPages.begin());
    m_vPages.erase(it);
    {
        const QSignalBlocker oBlock(m_pTabs);
        m_pTabs->removeTab(iIndex);
    }
    if (m_iActive >= PageCount()) m_iActive = PageCount() - 1;
    else if (iIndex < m_iActive) --m_iActive;
    ShowActive();
}

// A new caption can change the tab bar's height, so the pages are placed again.
void TPageControl::PageCaptionChanged(TTabSheet* pPage) {
    auto it = std::find(m_vPages.begin(), m_vPages.end(), pPage);
    if (it == m_vPages.end()) return;
    const QSignalBlocker oBlock(m_pTabs);
    m_pTabs->setTabText(static_cast<int>(it - m_vPages.begin()), forms::ToQt(pPage->Caption()));
    PlacePages();
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<QWidget>()) {
    Handle()->setFocusPolicy(Qt::NoFocus);
}

// Unregisters so that the page control holds no pointer to a destroyed sheet.
TTabSheet::~TTabSheet() {
    if (m_pPageControl != nullptr) m_pPageControl->RemovePage(this);
}

// Leaves the old control before reparenting and joins the new one after, so the new control's
// placement and visibility apply to the widget in its new parent.
void TTabSheet::SetPageControl(TPageControl* pPageControl) {
    if (pPageControl == m_pPageControl) return;
    if (m_pPageControl != nullptr) m_pPageControl->RemovePage(this);
    m_pPageControl = pPageControl;
    SetParent(pPageControl);
    if (m_pPageControl != nullptr) m_pPageControl->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (m_pPageControl == nullptr) return -1;
    for (int i = 0; i < m_pPageControl->PageCount(); ++i)
        if (m_pPageControl->Pages(i) == this) return i;
    return -1;
}

void TTabSheet::ApplyCaption() {
    if (m_pPageControl != nullptr) m_pPageControl->PageCaptionChanged(this);
}

// ---------------------------------------------------------------------------------------------
// TStatusBar

void TStatusPanel::SetText(const AnsiString& sText) {
    m_sText = sText;
    m_pBar->PanelChanged(this);
}

void TStatusPanel::SetWidth(int iWidth) {
    // A negative width is stored as 0.
    m_iWidth = std::max(iWidth, 0);
    m_pBar->LayoutPanels();
}

void TStatusPanel::SetAlignment(TAlignment eAlignment) {
    m_eAlignment = eAlignment;
    m_pBar->PanelChanged(this);
}

void TStatusPanel::SetBevel(TStatusPanelBevel eBevel) {
    m_eBevel = eBevel;
    m_pBar->PanelChanged(this);
}

// The label is a child of the bar's widget and is shown explicitly, since a child added to a
// widget already shown stays hidden otherwise.
TStatusPanel* TStatusPanels::Add() {
    m_vPanels.emplace_back(new TStatusPanel(m_pBar));
    TStatusPanel* p = m_vPanels.back().get();
    QLabel* pLabel = new QLabel(m_pBar->Handle());
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setContentsMargins(2, 0, 2, 0);
    pLabel->show();
    p->m_pLabel = pLabel;
    m_pBar->PanelChanged(p);
    m_pBar->LayoutPanels();
    return p;
}

TStatusPanel* TStatusPanels::Items(int i) const {
    if (i < 0 || i >= Count()) throw EStringListError(Format("List index out of bounds (%d)", i));
    return m_vPanels[static_cast<size_t>(i)].get();
}

// Labels belong to the bar's widget, not to the panels, so they are deleted here before the panels
// go.
void TStatusPanels::Clear() {
    for (auto& p : m_vPanels) delete static_cast<QLabel*>(p->m_pLabel);
    m_vPanels.clear();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<QFrame>()), m_oPanels(this) {
    Handle()->setFocusPolicy(Qt::NoFocus);
    SetBoundsInternal(0, 0, 185, 19);
    SetAlign(alBottom);
}

// Nulled so that later panel calls skip labels the bar's widget has already freed.
TStatusBar::~TStatusBar() {
    // The labels are children of the bar's widget and go with it.
    for (auto& p : m_oPanels.m_vPanels) p->m_pLabel = nullptr;
}

void TStatusBar::PanelChanged(TStatusPanel* pPanel) {
    QLabel* pLabel = static_cast<QLabel*>(pPanel->m_pLabel);
    if (pLabel == nullptr) return;
    pLabel->setText(forms::ToQt(pPanel->m_sText));
    Qt::Alignment uAlign = Qt::AlignLeft;
    if (pPanel->m_eAlignment == taRightJustify) uAlign = Qt::AlignRight;
    else if (pPanel->m_eAlignment == taCenter) uAlign = Qt::AlignHCenter;
    pLabel->setAlignment(uAlign | Qt::AlignVCenter);
    if (pPanel->m_eBevel == pbNone) pLabel->setFrameStyle(QFrame::NoFrame);
    else pLabel->setFrameStyle(QFrame::Panel | (pPanel->m_eBevel == pbLowered ? QFrame::Sunken : QFrame::Raised));
}

// x advances by each panel's own width, while the last one is stretched: a bar 185 wide with
// panels of 50 and 60 puts the first at 0 with width 50 and the second at 50 with width 135.
void TStatusBar::LayoutPanels() {
    int x = 0;
    for (size_t i = 0; i < m_oPanels.m_vPanels.size(); ++i) {
        const TStatusPanel* p = m_oPanels.m_vPanels[i].get();
        // The last panel reaches to the bar's right end.
        const bool bLast = i + 1 == m_oPanels.m_vPanels.size();
        const int w = bLast ? std::max(p->m_iWidth, Width() - x) : p->m_iWidth;
        QLabel* pLabel = static_cast<QLabel*>(p->m_pLabel);
        if (pLabel != nullptr) pLabel->setGeometry(x, 0, w, Height());
        x += p->m_iWidth;
    }
}

void TStatusBar::SizeChanged() { LayoutPanels(); }
