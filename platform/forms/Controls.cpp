/*
 * Connects the form control classes to Qt widgets. Helper functions convert captions, colours and
 * bitmaps, start the QApplication on demand, and tag each widget with the control that owns it. A
 * shared event filter on every tagged widget turns focus gains and mouse releases into calls on
 * the forms and controls. TComponent keeps a list of owned components and deletes them on
 * destruction, and TControl wraps one QWidget and keeps its parent, bounds, visibility, colour,
 * font and hint in step with it. TWinControl adds the list of child controls, focus handling, the
 * tab chain and the layout of aligned children.
 */
#include "Controls.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QVariant>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "FormsInternal.h"
#include "Menus.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/graphics/QtCanvas.h"

namespace forms {

// A single '&' marks an accelerator and is dropped, "&&" becomes one literal '&', and a trailing
// lone '&' is dropped, so "&Save && Exit" becomes "Save & Exit".
QString CaptionWithoutAccelerator(const AnsiString& sCaption) {
    AnsiString s;
    s.reserve(sCaption.size());
    for (size_t i = 0; i < sCaption.size(); ++i) {
        if (sCaption[i] == '&') {
            if (i + 1 < sCaption.size() && sCaption[i + 1] == '&') s += '&', ++i;
            continue;
        }
        s += sCaption[i];
    }
    return ToQt(s);
}

QColor ToQColor(TColor cColor) {
    const TColor c = ColorToRGB(cColor);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The colour of the bottom-left pixel counts as the background, and every pixel with that RGB
// value becomes fully transparent; a null image gives an empty pixmap.
QPixmap PictureWithTransparentBackground(const TBitmap& oBitmap) {
    const QImage& oImage = gfx::BitmapImage(oBitmap);
    if (oImage.isNull()) return QPixmap();
    QImage oPicture = oImage.convertToFormat(QImage::Format_ARGB32);
    // The mask removes the alpha byte, so pixels are compared by red, green and blue only.
    const QRgb uBackground = oPicture.pixel(0, oPicture.height() - 1) & 0x00FFFFFF;
    for (int y = 0; y < oPicture.height(); ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(oPicture.scanLine(y));
        for (int x = 0; x < oPicture.width(); ++x)
            if ((pLine[x] & 0x00FFFFFF) == uBackground) pLine[x] = 0;
    }
    return QPixmap::fromImage(oPicture);
}

namespace {

// The program file's name, for Qt's application name.
std::string ProgramName() {
    char acPath[4096];
    // readlink writes no terminating zero, so the string is built from the returned length n; a
    // failure or an empty result falls back to "program".
    const ssize_t n = readlink("/proc/self/exe", acPath, sizeof(acPath) - 1);
    if (n <= 0) return "program";
    const std::string sPath(acPath, static_cast<size_t>(n));
    const size_t iSlash = sPath.find_last_of('/');
    // Only the part after the last '/' is kept, e.g. "/usr/bin/tool" gives "tool".
    return iSlash == std::string::npos ? sPath : sPath.substr(iSlash + 1);
}

}  // namespace

// Does nothing when a QApplication already runs, and throws when a core or GUI application without
// widgets was started first, since widgets cannot be created under it.
void EnsureApplication() {
    QCoreApplication* pInstance = QCoreApplication::instance();
    if (pInstance != nullptr) {
        if (qobject_cast<QApplication*>(pInstance) == nullptr)
            throw Exception("The windows cannot be shown: the drawing system was started without them");
        return;
    }
    // Qt keeps references to argc and argv for the application's whole life.
    static int s_iArgc = 1;
    // s_sName's buffer is what argv[0] points at, so it must be static as well.
    static std::string s_sName = ProgramName();
    static char* s_apcArgv[] = {&s_sName[0], nullptr};
    // Lives until the process ends; destroying it at exit would race other statics.
    new QApplication(s_iArgc, s_apcArgv);
    // Qt takes the numeric locale from the environment; "%f" and strtod must keep the point.
    std::setlocale(LC_NUMERIC, "C");
    // Closing the last window must not end the event loop; the program decides when to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows were laid out for a narrow sans-serif font of 8 points.
    QFont::insertSubstitution("MS Sans Serif", "DejaVu Sans Condensed");
    // The application font comes from a default-constructed TFont, so controls without their own
    // font match it.
    QApplication::setFont(TQtCanvas::MakeFont(TFont()));
}

namespace {
// Drawing that comes before the first window starts the window layer's application.
[[maybe_unused]] const bool s_bStarterRegistered = (gfx::SetApplicationStarter(&EnsureApplication), true);
}  // namespace

// True for the offscreen and minimal platform plugins, which show no real windows.
bool IsHeadless() {
    const QString sPlatform = QGuiApplication::platformName();
    return sPlatform == "offscreen" || sPlatform == "minimal";
}

namespace {
const char* const s_pcControlProperty = "tombasil_control";
}  // namespace

// Stores the control as an untyped pointer property on the widget; ControlOf reads it back.
void LinkWidget(QWidget* pWidget, TControl* pControl) {
    pWidget->setProperty(s_pcControlProperty, QVariant::fromValue(static_cast<void*>(pControl)));
}

// Walks from the widget up through its parents to the first one carrying the property, so inner
// widgets of a control map to that control. The walk stops at the enclosing window and gives null
// when nothing up to it is tagged.
TControl* ControlOf(const QWidget* pWidget) {
    for (const QWidget* w = pWidget; w != nullptr; w = w->parentWidget()) {
        const QVariant v = w->property(s_pcControlProperty);
        if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
        if (w->isWindow()) break;
    }
    return nullptr;
}

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers uModifiers, Qt::MouseButtons uButtons) {
    TShiftState u = 0;
    if (uModifiers & Qt::ShiftModifier) u |= ssShift;
    if (uModifiers & Qt::AltModifier) u |= ssAlt;
    if (uModifiers & Qt::ControlModifier) u |= ssCtrl;
    if (uButtons & Qt::LeftButton) u |= ssLeft;
    if (uButtons & Qt::RightButton) u |= ssRight;
    if (uButtons & Qt::MiddleButton) u |= ssMiddle;
    return u;
}

// Watches every widget of the layer for the focus and for released mouse buttons.
class TWidgetEvents : public QObject {
public:
    // Always returns false, so every event still reaches its widget.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::FocusIn) {
            // A pop-up menu giving the focus back is no move of the focus.
            if (static_cast<QFocusEvent*>(pEvent)->reason() == Qt::PopupFocusReason) return false;
            QWidget* pWidget = static_cast<QWidget*>(pObject);
            // A FocusIn for a widget that no longer holds the focus is ignored.
            if (!pWidget->hasFocus()) return false;
            // Climbs from the widget's control to the first TWinControl, whose form is told of the
            // move unless that control is the form itself; only one level is reported.
            for (TControl* c = ControlOf(pWidget); c != nullptr; c = c->Parent()) {
                TWinControl* pWin = dynamic_cast<TWinControl*>(c);
                if (pWin == nullptr) continue;
                TForm* pForm = pWin->GetParentForm();
                if (pForm != nullptr && pForm != pWin) UserAction(pWin, [&]() { pForm->FocusMovedTo(pWin); });
                break;
            }
        } else if (pEvent->type() == QEvent::MouseButtonRelease) {
            QWidget* pWidget = static_cast<QWidget*>(pObject);
            // Only widgets carrying the property themselves are handled, not untagged inner
            // widgets reached through the filter.
            if (!pWidget->property(s_pcControlProperty).isValid()) return false;
            TControl* pControl = ControlOf(pWidget);
            const QMouseEvent* pMouse = static_cast<QMouseEvent*>(pEvent);
            TMouseButton eButton = mbLeft;
            if (pMouse->button() == Qt::RightButton) eButton = mbRight;
            else if (pMouse->button() == Qt::MiddleButton) eButton = mbMiddle;
            else if (pMouse->button() != Qt::LeftButton) return false;
            // The global position is mapped into the control's Handle() coordinates, so x and y
            // are relative to the control.
            const QPoint oPos = pControl->Handle()->mapFromGlobal(pMouse->globalPosition().toPoint());
            pControl->UserMouseUp(eButton, ShiftOf(pMouse->modifiers(), pMouse->buttons()), oPos.x(), oPos.y());
        }
        return false;
    }
};

// One filter, created on first use and never deleted, serves every watched widget.
TWidgetEvents* WidgetEvents() {
    static TWidgetEvents* s_pEvents = new TWidgetEvents;
    return s_pEvents;
}

}  // namespace

void WatchWidget(QWidget* pWidget, TControl* pControl) {
    LinkWidget(pWidget, pControl);
    pWidget->installEventFilter(WidgetEvents());
}

}  // namespace forms

// ---------------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* AOwner) : m_pOwner(AOwner) {
    // Registers with the owner, which deletes this component when it is destroyed.
    if (m_pOwner != nullptr) m_pOwner->m_vComponents.push_back(this);
}

// Owned components go first; then this component leaves its owner's list so the owner never
// deletes it twice.
TComponent::~TComponent() {
    DestroyComponents();
    if (m_pOwner != nullptr) {
        auto& v = m_pOwner->m_vComponents;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

TComponent* TComponent::Components(int i) const {
    if (i < 0 || i >= ComponentCount()) throw EInvalidOperation("Component index out of range");
    return m_vComponents[static_cast<size_t>(i)];
}

// Each component is popped and has its owner cleared before deletion, so its destructor does not
// search the list being emptied; deletion runs from the newest to the oldest.
void TComponent::DestroyComponents() {
    while (!m_vComponents.empty()) {
        TComponent* p = m_vComponents.back();
        m_vComponents.pop_back();
        p->m_pOwner = nullptr;
        delete p;
    }
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner, QWidget* pWidget) : TComponent(AOwner), m_pWidget(pWidget) {
    forms::WatchWidget(m_pWidget, this);
    // Calls WidgetDestroyed when Qt destroys the widget by other means, such as together with a
    // parent widget.
    QObject::connect(m_pWidget, &QObject::destroyed, [this]() { WidgetDestroyed(); });
    // The widget has no size until bounds are set.
    m_pWidget->setGeometry(0, 0, 0, 0);
}

TControl::~TControl() {
    if (m_pParent != nullptr) {
        // The form is found through the parent chain, so it is told before this control is
        // unlinked from its parent.
        TForm* pForm = GetParentForm();
        if (pForm != nullptr) pForm->ControlRemoved(this);
        m_pParent->RemoveControl(this);
        m_pParent = nullptr;
    }
    SetPopupMenu(nullptr);
    QWidget* pWidget = m_pWidget;
    if (pWidget != nullptr) {
        // The destroyed signal is cut first, so deleting the widget does not call WidgetDestroyed
        // on a control that is being destroyed.
        QObject::disconnect(pWidget, &QObject::destroyed, nullptr, nullptr);
        m_pWidget = nullptr;
        delete pWidget;
    }
}

void TControl::SetParent(TWinControl* pParent) {
    if (pParent == m_pParent) return;
    if (pParent == this) throw EInvalidOperation("A control cannot be its own parent");
    // Leaving the old parent: the old form is notified while the chain is still intact, and the
    // old parent realigns if this control took part in its layout.
    if (m_pParent != nullptr) {
        TForm* pForm = GetParentForm();
        if (pForm != nullptr) pForm->ControlRemoved(this);
        TWinControl* pOld = m_pParent;
        pOld->RemoveControl(this);
        m_pParent = nullptr;
        if (m_eAlign != alNone) pOld->Realign();
    }
    m_pParent = pParent;
    if (m_pWidget == nullptr) return;
    if (m_pParent == nullptr) {
        m_pWidget->setParent(nullptr);
        return;
    }
    // Children are placed in the parent's client widget; InsertControl comes before Realign so the
    // new control is part of the layout.
    m_pWidget->setParent(m_pParent->ClientWidget());
    m_pParent->InsertControl(this);
    PlaceWidget();
    m_pWidget->setVisible(m_bVisible);
    if (m_eAlign != alNone) m_pParent->Realign();
}

// For an aligned child the parent then realigns, which may replace these bounds; e.g. an alTop
// control keeps its height but gets the client width.
void TControl::SetBounds(int iLeft, int iTop, int iWidth, int iHeight) {
    SetBoundsInternal(iLeft, iTop, iWidth, iHeight);
    if (m_eAlign != alNone && m_pParent != nullptr) m_pParent->RealignFor(this);
}

void TControl::SetBoundsInternal(int iLeft, int iTop, int iWidth, int iHeight) {
    // Negative sizes become 0, e.g. a width of -3 is stored as 0.
    iWidth = std::max(iWidth, 0);
    iHeight = std::max(iHeight, 0);
    const bool bSizeChanged = iWidth != m_iWidth || iHeight != m_iHeight;
    if (!bSizeChanged && iLeft == m_iLeft && iTop == m_iTop) return;
    m_iLeft = iLeft;
    m_iTop = iTop;
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    PlaceWidget();
    // SizeChanged runs only when the size differs, not for a mere move.
    if (bSizeChanged) SizeChanged();
}

void TControl::PlaceWidget() {
    if (m_pWidget != nullptr) m_pWidget->setGeometry(m_iLeft, m_iTop, m_iWidth, m_iHeight);
}

void TControl::SetAlign(TAlign eAlign) {
    if (eAlign == m_eAlign) return;
    m_eAlign = eAlign;
    if (m_pParent != nullptr) m_pParent->RealignFor(this);
}

void TControl::SetVisible(bool bVisible) {
    if (bVisible == m_bVisible) return;
    m_bVisible = bVisible;
    // A control outside any window stays hidden; it would show as a window of its own.
    if (m_pWidget != nullptr && m_pParent != nullptr) m_pWidget->setVisible(bVisible);
    // Hidden aligned controls take no room, so the parent lays out its aligned children again.
    if (m_eAlign != alNone && m_pParent != nullptr) m_pParent->Realign();
}

void TControl::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
    if (m_pWidget != nullptr) m_pWidget->setEnabled(bEnabled);
}

void TControl::SetColor(TColor cColor) {
    m_cColor = cColor;
    ApplyColor();
}

// clDefault restores the application's window colour and turns off background filling; any other
// colour fills the background.
void TControl::ApplyColor() {
    if (m_pWidget == nullptr) return;
    QPalette oPalette = m_pWidget->palette();
    if (m_cColor == clDefault) {
        oPalette.setColor(QPalette::Window, QApplication::palette(m_pWidget).color(QPalette::Window));
        m_pWidget->setAutoFillBackground(false);
    } else {
        oPalette.setColor(QPalette::Window, forms::ToQColor(m_cColor));
        m_pWidget->setAutoFillBackground(true);
    }
    m_pWidget->setPalette(oPalette);
}

void TControl::SetFont(const TFont& oFont) {
    m_oFont = oFont;
    m_bFontSet = true;
    ApplyFont();
}

void TControl::ApplyFont() {
    // Nothing happens until SetFont was called once, so controls without a font keep the one from
    // their widget parent.
    if (m_pWidget == nullptr || !m_bFontSet) return;
    m_pWidget->setFont(TQtCanvas::MakeFont(m_oFont));
    // The font's colour is that of enabled text; disabled text stays grey, also in the
    // controls that take the palette from this one.
    QPalette oPalette = m_pWidget->palette();
    const QColor oColor = forms::ToQColor(m_oFont.Color);
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole eRole : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            oPalette.setColor(eGroup, eRole, oColor);
    m_pWidget->setPalette(oPalette);
}

void TControl::SetCaption(const AnsiString& sCaption) {
    m_sCaption = sCaption;
    ApplyCaption();
}

void TControl::SetHint(const AnsiString& sHint) {
    m_sHint = sHint;
    // Reapplies the tooltip through SetShowHint.
    SetShowHint(m_bShowHint);
}

void TControl::SetShowHint(bool bShowHint) {
    m_bShowHint = bShowHint;
    // With ShowHint off the tooltip is cleared but the hint text is kept.
    if (m_pWidget != nullptr) m_pWidget->setToolTip(m_bShowHint ? forms::ToQt(m_sHint) : QString());
}

void TControl::SetPopupMenu(TPopupMenu* pPopupMenu) {
    // The menu keeps a list of its users, so the old menu is told to drop this control before the
    // new one adds it.
    if (pPopupMenu == m_pPopupMenu) return;
    if (m_pPopupMenu != nullptr) m_pPopupMenu->RemoveUser(this);
    m_pPopupMenu = pPopupMenu;
    if (m_pPopupMenu != nullptr) m_pPopupMenu->AddUser(this);
}

void TControl::BringToFront() {
    if (m_pWidget != nullptr) m_pWidget->raise();
}

void TControl::Repaint() {
    if (m_pWidget != nullptr) m_pWidget->repaint();
}

void TControl::Invalidate() {
    if (m_pWidget != nullptr) m_pWidget->update();
}

// Climbs to the topmost parent and returns it only if it is a TForm; a form returns itself.
TForm* TControl::GetParentForm() const {
    const TControl* c = this;
    while (c->m_pParent != nullptr) c = c->m_pParent;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::UserMouseUp(TMouseButton eButton, TShiftState uShift, int x, int y) {
    forms::UserAction(this, [&]() {
        if (OnMouseUp) OnMouseUp(this, eButton, uShift, x, y);
        MouseReleased(eButton, uShift, x, y);
    });
    // The menu opens after the handler, so that it can refer to what the click selected.
    if (eButton == mbRight && m_pPopupMenu != nullptr && m_pWidget != nullptr) {
        const QPoint oGlobal = m_pWidget->mapToGlobal(QPoint(x, y));
        m_pPopupMenu->PopupFor(this, oGlobal.x(), oGlobal.y());
    }
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner, QWidget* pWidget) : TControl(AOwner, pWidget) {}

// Each deleted child removes itself from m_vControls in ~TControl, so the loop ends once every
// child is gone.
TWinControl::~TWinControl() {
    // Owned components first (they may be children), then children owned elsewhere.
    DestroyComponents();
    while (!m_vControls.empty()) delete m_vControls.back();
}

// Throws EInvalidOperation outside 0 .. ControlCount() − 1.
TControl* TWinControl::Controls(int i) const {
    if (i < 0 || i >= ControlCount()) throw EInvalidOperation("Control index out of range");
    return m_vControls[static_cast<size_t>(i)];
}

void TWinControl::InsertControl(TControl* pControl) { m_vControls.push_back(pControl); }

void TWinControl::RemoveControl(TControl* pControl) {
    m_vControls.erase(std::remove(m_vControls.begin(), m_vControls.end(), pControl), m_vControls.end());
}

// A widget with Qt::NoFocus never takes focus; every control from this one up to, but not
// including, the form must be visible and enabled.
bool TWinControl::CanFocus() const {
    if (Handle() == nullptr || Handle()->focusPolicy() == Qt::NoFocus) return false;
    for (const TControl* c = this; c != nullptr; c = c->Parent()) {
        if (dynamic_cast<const TForm*>(c) != nullptr) break;
        if (!c->Visible() || !c->Enabled()) return false;
    }
    return true;
}

// The form learns of the new active control before Qt moves the focus, so Focused() is already
// true when Qt's FocusIn arrives.
void TWinControl::SetFocus() {
    if (!CanFocus()) return;
    TForm* pForm = GetParentForm();
    if (pForm != nullptr) pForm->FocusMovedTo(this);
    if (Handle() != nullptr) Handle()->setFocus(Qt::OtherFocusReason);
}

// Follows the form's ActiveControl, not Qt's focus.
bool TWinControl::Focused() const {
    TForm* pForm = GetParentForm();
    return pForm != nullptr && pForm->ActiveControl() == this;
}

void TWinControl::SetTabStop(bool bTabStop) {
    m_bTabStop = bTabStop;
    ApplyFocusPolicy();
}

void TWinControl::ApplyFocusPolicy() {
    // TabStop gives StrongFocus (tab and click); without it the control is still reachable by
    // click.
    if (Handle() != nullptr) Handle()->setFocusPolicy(m_bTabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::SetTabOrder(int iTabOrder) {
    m_iTabOrder = iTabOrder;
    TForm* pForm = GetParentForm();
    // The order is applied to Qt only while the form is visible.
    if (pForm != nullptr && pForm->Visible()) pForm->UpdateTabOrder();
}

// Depth first: children are sorted by TabOrder, a negative one counting as the child's list index,
// and each child's own chain follows it directly. E.g. TabOrders -1, 0, -1 at indices 0, 1, 2 give
// keys 0, 0, 2; the stable sort keeps child 0 before child 1. Widgets with NoFocus are left out
// but their children are still visited.
void TWinControl::CollectTabChain(std::vector<QWidget*>& vChain) const {
    std::vector<std::pair<int, TWinControl*>> v;
    for (size_t i = 0; i < m_vControls.size(); ++i) {
        TWinControl* p = dynamic_cast<TWinControl*>(m_vControls[i]);
        if (p != nullptr) v.emplace_back(p->m_iTabOrder >= 0 ? p->m_iTabOrder : static_cast<int>(i), p);
    }
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& e : v) {
        QWidget* w = e.second->Handle();
        if (w != nullptr && w->focusPolicy() != Qt::NoFocus) vChain.push_back(w);
        e.second->CollectTabChain(vChain);
    }
}

TRect TWinControl::ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }

// Places tops from the top down and bottoms from the bottom up, then lefts and rights in the
// height left over, and client controls fill the rest. E.g. in 200×100 with a top of height 20, a
// bottom of height 10 and a left of width 30: top (0,0,200,20), bottom (0,90,200,10), left
// (0,20,30,70), client (30,20,170,70).
void TWinControl::RealignFor(const TControl* pMoved) {
    // SetBoundsInternal can call SizeChanged, which may realign again; the flag stops that nested
    // pass.
    if (m_bRealigning) return;
    m_bRealigning = true;
    TRect r = ClientRect();
    std::vector<std::pair<size_t, TControl*>> vAligned[6];
    for (size_t i = 0; i < m_vControls.size(); ++i) {
        TControl* c = m_vControls[i];
        if (c->Align() != alNone && c->Visible()) vAligned[c->Align()].emplace_back(i, c);
    }
    // Several controls of one alignment stack by their position, then by creation; the
    // control just placed goes before another at its position.
    auto Tie = [pMoved](const auto& a, const auto& b) {
        if (a.second == b.second) return false;
        if (a.second == pMoved) return true;
        if (b.second == pMoved) return false;
        return a.first < b.first;
    };
    auto ByTop = [Tie](const auto& a, const auto& b) {
        return a.second->Top() != b.second->Top() ? a.second->Top() < b.second->Top() : Tie(a, b);
    };
    auto ByLeft = [Tie](const auto& a, const auto& b) {
        return a.second->Left() != b.second->Left() ? a.second->Left() < b.second->Left() : Tie(a, b);
    };
    std::stable_sort(vAligned[alTop].begin(), vAligned[alTop].end(), ByTop);
    // From the bottom up: the lowest first.
    std::stable_sort(vAligned[alBottom].begin(), vAligned[alBottom].end(), [&](const auto& a, const auto& b) {
        return a.second->Top() != b.second->Top() ? a.second->Top() > b.second->Top() : Tie(a, b);
    });
    std::stable_sort(vAligned[alLeft].begin(), vAligned[alLeft].end(), ByLeft);
    std::stable_sort(vAligned[alRight].begin(), vAligned[alRight].end(), [&](const auto& a, const auto& b) {
        return a.second->Left() != b.second->Left() ? a.second->Left() > b.second->Left() : Tie(a, b);
    });
    for (const auto& e : vAligned[alTop]) {
        const int h = e.second->Height();
        e.second->SetBoundsInternal(r.Left, r.Top, r.Width(), h);
        r.Top += h;
    }
    for (const auto& e : vAligned[alBottom]) {
        const int h = e.second->Height();
        e.second->SetBoundsInternal(r.Left, r.Bottom - h, r.Width(), h);
        r.Bottom -= h;
    }
    for (const auto& e : vAligned[alLeft]) {
        const int w = e.second->Width();
        // When tops and bottoms overrun the client height, side controls get height 0 instead of a
        // negative one.
        e.second->SetBoundsInternal(r.Left, r.Top, w, std::max(r.Height(), 0));
        r.Left += w;
    }
    for (const auto& e : vAligned[alRight]) {
        const int w = e.second->Width();
        e.second->SetBoundsInternal(r.Right - w, r.Top, w, std::max(r.Height(), 0));
        r.Right -= w;
    }
    for (const auto& e : vAligned[alClient])
        e.second->SetBoundsInternal(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
    m_bRealigning = false;
}
