/*
 * Forms are top-level Qt windows. The window widget passes its close box, sizes and moves to its
 * TForm, which keeps its bounds, lays the menu bar out above a client widget, and drives showing,
 * closing and modal runs. ShowModal counts nested dialogs in a shared depth. It then either hands
 * the form to the application's modal player or spins a private event loop until EndModal quits
 * it, and closes the dialog itself when no user is at the display. TApplication runs the main
 * form's loop, sends escaped exceptions through HandleException to OnException or a message box,
 * and lets a test answerer or the headless path answer message boxes; TScreen maps the cursor onto
 * Qt's override cursor.
 */
#include "Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <new>
#include <unistd.h>

#include "FormsInternal.h"
#include "IniFiles.h"
#include "Menus.h"

namespace {

// The window of a form: its close box and the sizes the desktop gives it go to the form.
class TFormWidget : public QWidget {
public:
    // A window without a parent; the TForm constructor sets m_pForm right after the widget is
    // made.
    TFormWidget() : QWidget(nullptr, Qt::Window) {}
    // Back pointer to the form; while it is null the event overrides do nothing beyond Qt's
    // default handling.
    TForm* m_pForm = nullptr;

protected:
    void closeEvent(QCloseEvent* pEvent) override {
        // The form decides (OnClose) and hides itself.
        pEvent->ignore();
        // The ignored event leaves the window open; UserCloseBox runs Close, which hides it unless
        // OnClose answers caNone, and sends any exception to the application's exception handling.
        if (m_pForm != nullptr) m_pForm->UserCloseBox();
    }
    void resizeEvent(QResizeEvent* pEvent) override {
        QWidget::resizeEvent(pEvent);
        // Only a visible window reports its size, so sizes Qt applies while the form is hidden or
        // being built do not overwrite the form's bounds.
        if (m_pForm != nullptr && isVisible()) m_pForm->WindowResized(width(), height());
    }
    void moveEvent(QMoveEvent* pEvent) override {
        QWidget::moveEvent(pEvent);
        // As for sizes, positions are taken over only while the window is visible.
        if (m_pForm != nullptr && isVisible()) m_pForm->WindowMoved(x(), y());
    }
};

// Normalises the line breaks of a message ("\n\r", "\r\n", "\r") for the screen.
QString MessageText(const AnsiString& sText) {
    AnsiString s;
    for (size_t i = 0; i < sText.size(); ++i) {
        const char c = sText[i];
        if (c == '\n' || c == '\r') {
            const char cNext = i + 1 < sText.size() ? sText[i + 1] : '\0';
            // Two different break characters in a row count as one break, so "a\r\nb" and "a\n\rb"
            // both become "a\nb"; "\n\n" stays two breaks because the second equals the first.
            if ((cNext == '\n' || cNext == '\r') && cNext != c) ++i;
            s += '\n';
        } else {
            s += c;
        }
    }
    return forms::ToQt(s);
}

// What a box answers when nobody can: the button that backs out.
int EscapeAnswer(int iFlags) {
    // The low four bits hold the button set: MB_YESNO | MB_ICONQUESTION is 0x24, masks to 0x04 and
    // answers IDNO; MB_OK and any unknown set answer IDOK.
    switch (iFlags & 0x0F) {
        case MB_OKCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        case MB_YESNOCANCEL: return IDCANCEL;
        default: return IDOK;
    }
}

}  // namespace

// ShowModal makes one on its stack and keeps its address in m_pLoop, so EndModal, CloseUnattended
// and the destructor can reach it.
class TForm::TModalLoop : public QEventLoop {};

// How many forms are shown modally, one on top of the other.
int TForm::s_iModalDepth = 0;
// Run makes one on its stack and keeps it in m_pLoop so Terminate can quit it.
class TApplication::TMainLoop : public QEventLoop {};

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<TFormWidget>()) {
    // The base initialiser made this widget with NewWidget<TFormWidget>, which is why the cast
    // holds.
    TFormWidget* pWidget = static_cast<TFormWidget*>(Handle());
    pWidget->m_pForm = this;
    // The form's controls sit on this client widget, which LayoutClient places below the menu bar;
    // linking lets the layer find this form from it.
    m_pClient = new QWidget(pWidget);
    forms::LinkWidget(m_pClient, this);
    m_bVisible = false;
    // The window widget itself takes no focus; the focus rests on its controls.
    pWidget->setFocusPolicy(Qt::NoFocus);
    // Default bounds of a new form: 320 x 240 at the origin.
    SetBoundsInternal(0, 0, 320, 240);
}

TForm::~TForm() {
    // A form destroyed while its ShowModal still runs quits that nested loop.
    if (m_pLoop != nullptr) m_pLoop->quit();
    // The application no longer refers to this form once it is destroyed.
    if (Application->MainForm() == this) Application->SetMainForm(nullptr);
    // The menu bar lives in the window; the menu object may outlive it.
    DestroyComponents();
    // The controls go first; the menu is detached, not destroyed.
    if (m_pMenu != nullptr) m_pMenu->DetachFrom(this);
}

void TForm::ApplyCaption() {
    if (Handle() != nullptr) Handle()->setWindowTitle(forms::ToQt(Caption()));
}

void TForm::SetMinWidth(int iMinWidth) {
    // Negative minimums count as zero; a form 200 wide given SetMinWidth(300) grows to 300.
    m_iMinWidth = std::max(iMinWidth, 0);
    if (Handle() != nullptr) Handle()->setMinimumWidth(m_iMinWidth);
    if (Width() < m_iMinWidth) SetWidth(m_iMinWidth);
}

void TForm::SetMinHeight(int iMinHeight) {
    m_iMinHeight = std::max(iMinHeight, 0);
    if (Handle() != nullptr) Handle()->setMinimumHeight(m_iMinHeight);
    if (Height() < m_iMinHeight) SetHeight(m_iMinHeight);
}

void TForm::PlaceWidget() {
    QWidget* w = Handle();
    if (w == nullptr) return;
    w->move(Left(), Top());
    // The widget never gets smaller than the minimums, even when the stored Width or Height are.
    w->resize(std::max(Width(), m_iMinWidth), std::max(Height(), m_iMinHeight));
    LayoutClient();
}

void TForm::LayoutClient() {
    // The bar takes the top BarHeight pixels at full width and the client the rest, never a
    // negative height: Height 240 with a 22-pixel bar gives the client y 22 and a height of 218.
    const int iMenu = m_pMenu != nullptr ? m_pMenu->BarHeight() : 0;
    if (m_pMenu != nullptr && m_pMenu->BarWidget() != nullptr) m_pMenu->BarWidget()->setGeometry(0, 0, Width(), iMenu);
    m_pClient->setGeometry(0, iMenu, Width(), std::max(Height() - iMenu, 0));
}

// The menu bar takes height only, so the client is as wide as the form.
int TForm::ClientWidth() const { return Width(); }

int TForm::ClientHeight() const {
    const int iMenu = m_pMenu != nullptr ? m_pMenu->BarHeight() : 0;
    return std::max(Height() - iMenu, 0);
}

void TForm::SizeChanged() {
    // The client is laid out first so that Realign aligns the controls in the new client size.
    LayoutClient();
    Realign();
    // Before the first showing the form is still being built.
    if (m_bResizedOnce && OnResize) OnResize(this);
}

void TForm::SetIcon(const TBitmap& oIcon) {
    if (Handle() != nullptr) Handle()->setWindowIcon(QIcon(forms::PictureWithTransparentBackground(oIcon)));
}

void TForm::SetMenu(TMainMenu* pMenu) {
    // Setting the same menu again changes nothing, so it is never detached and reattached to this
    // form.
    if (pMenu == m_pMenu) return;
    if (m_pMenu != nullptr) m_pMenu->DetachFrom(this);
    m_pMenu = pMenu;
    if (m_pMenu != nullptr) m_pMenu->AttachTo(this);
    // Adding or removing a bar moves the client area by the bar's height, so the controls are
    // realigned.
    LayoutClient();
    Realign();
}

void TForm::WindowResized(int iWidth, int iHeight) {
    // A size the form already has does nothing.
    if (iWidth == Width() && iHeight == Height()) return;
    // Runs as a user action, so an exception of OnResize goes to the application's exception
    // handling instead of into Qt's event dispatch.
    forms::UserAction(this, [&]() { SetBoundsInternal(Left(), Top(), iWidth, iHeight); });
}

void TForm::WindowMoved(int iLeft, int iTop) {
    // A position the form already has does nothing.
    if (iLeft == Left() && iTop == Top()) return;
    // Only the position changes; the widget is already there.
    m_iLeft = iLeft;
    m_iTop = iTop;
}

void TForm::FocusMovedTo(TWinControl* pControl) {
    // Focus coming back to the same control fires nothing; otherwise ActiveControl points at the
    // new control before the old one's OnExit and the new one's OnEnter run.
    if (pControl == m_pActiveControl) return;
    TWinControl* pOld = m_pActiveControl;
    m_pActiveControl = pControl;
    if (pOld != nullptr && pOld->OnExit) pOld->OnExit(pOld);
    if (pControl != nullptr && pControl->OnEnter) pControl->OnEnter(pControl);
}

void TForm::ControlRemoved(TControl* pControl) {
    if (m_pActiveControl == nullptr) return;
    // Walks from the active control up through its parents; if the removed control is it or any of
    // its ancestors, the form forgets its active control.
    for (TControl* c = m_pActiveControl; c != nullptr; c = c->Parent()) {
        if (c == pControl) {
            m_pActiveControl = nullptr;
            return;
        }
    }
}

void TForm::UpdateTabOrder() {
    std::vector<QWidget*> vChain;
    CollectTabChain(vChain);
    // Links each widget to the next in the order CollectTabChain gives; fewer than two widgets
    // link nothing.
    for (size_t i = 1; i < vChain.size(); ++i) QWidget::setTabOrder(vChain[i - 1], vChain[i]);
}

void TForm::SetVisible(bool bVisible) {
    QWidget* w = Handle();
    // Hiding clears the flag and hides the widget; OnClose is not run here.
    if (!bVisible) {
        m_bVisible = false;
        if (w != nullptr) w->hide();
        return;
    }
    // Showing a form already shown runs no OnShow again; it only brings the window to the front,
    // and not even that on a display without a user.
    if (m_bVisible) {
        if (w != nullptr && !forms::IsHeadless()) w->raise();
        return;
    }
    // Set before the handlers run, so a form hidden from OnShow stays hidden and a second showing
    // from inside it only raises.
    m_bVisible = true;
    std::exception_ptr pShowError;
    try {
        // Centres on the primary screen's available area: a 320 x 240 form in a 1920 x 1040 area
        // at the origin gets Left 800 and Top 400; a form larger than the area gets negative
        // offsets.
        if (m_ePosition == poScreenCenter || m_ePosition == poDesktopCenter) {
            const QScreen* pScreen = QGuiApplication::primaryScreen();
            if (pScreen != nullptr) {
                const QRect r = pScreen->availableGeometry();
                m_iLeft = r.x() + (r.width() - Width()) / 2;
                m_iTop = r.y() + (r.height() - Height()) / 2;
                PlaceWidget();
            }
        }
        // A window is laid out once when it first appears.
        if (!m_bResizedOnce) {
            // From here on SizeChanged fires OnResize too, also for sizes that OnResize itself
            // sets.
            m_bResizedOnce = true;
            if (OnResize) OnResize(this);
        }
        if (OnShow) OnShow(this);
    } catch (...) {
        // A modal dialog whose showing failed does not appear; any other window does, with
        // the rest of its OnShow skipped, and the exception goes on to the caller.
        if (m_bModal) {
            // A modal form stays hidden, and ShowModal's scope ends its modal state as the
            // exception passes through.
            m_bVisible = false;
            throw;
        }
        // Kept so that the window still appears before the exception goes on.
        pShowError = std::current_exception();
    }
    // OnShow or OnResize may have hidden the form again; then the window is not shown.
    if (m_bVisible && w != nullptr) {
        // Built just before showing, so controls created in OnShow are in the Tab chain.
        UpdateTabOrder();
        TForm* pMain = Application->MainForm();
        if (pMain != nullptr && pMain != this && pMain->Handle() != nullptr) {
            // winId makes both native windows exist so that windowHandle is not null and the
            // dialog can be made transient for the main window.
            w->winId();
            pMain->Handle()->winId();
            if (w->windowHandle() != nullptr) w->windowHandle()->setTransientParent(pMain->Handle()->windowHandle());
        }
        w->show();
        if (!forms::IsHeadless()) w->raise();
    }
    if (pShowError) std::rethrow_exception(pShowError);
}

bool TForm::DoClose() {
    // A Close reached from inside OnClose answers false, so OnClose never runs inside itself and
    // the outer call decides.
    if (m_bClosing) return false;
    m_bClosing = true;
    TCloseAction eAction = caHide;
    try {
        if (OnClose) OnClose(this, eAction);
    } catch (...) {
        // Cleared again so the form can still be closed after OnClose raised.
        m_bClosing = false;
        throw;
    }
    m_bClosing = false;
    // Any answer but caNone lets the close go on.
    return eAction != caNone;
}

void TForm::Close() {
    if (m_bModal) {
        // The result from before OnClose decides: mrNone becomes mrCancel, so a dialog closed by
        // its close box answers mrCancel, and any other result stays.
        const int iResult = m_iModalResult;
        if (!DoClose()) return;
        m_iModalResult = iResult != mrNone ? iResult : mrCancel;
        EndModal();
        return;
    }
    if (!DoClose()) return;
    SetVisible(false);
    // Closing the main form ends the loop of Application->Run.
    if (Application->MainForm() == this) Application->Terminate();
}

void TForm::SetModalResult(int iModalResult) {
    m_iModalResult = iModalResult;
    // The result is stored on any form, but only a modal form given a result other than mrNone
    // tries to close.
    if (!m_bModal || iModalResult == mrNone) return;
    if (!DoClose()) {
        // A refused close leaves the dialog open with no pending result.
        m_iModalResult = mrNone;
        return;
    }
    EndModal();
}

void TForm::EndModal() {
    // Set before hiding, so ShowModal's loop and its scope see the run as over and do not hide the
    // form a second time.
    m_bModalEnded = true;
    SetVisible(false);
    if (m_pLoop != nullptr) m_pLoop->quit();
}

void TForm::CloseUnattended() {
    // A dialog that has ended already needs nothing.
    if (m_bModalEnded) return;
    // A dialog opened on top of this one closes first.
    if (s_iModalDepth != m_iModalLevel) {
        QTimer::singleShot(0, m_pLoop, [this]() { CloseUnattended(); });
        return;
    }
    std::fprintf(stderr, "No user to play the dialog \"%s\": closed as by its close box\n", Caption().c_str());
    // Behaves as the close box, so OnClose runs and may refuse.
    UserCloseBox();
    // Nobody can try again after a refusal, so the dialog ends anyway, with mrCancel when no
    // result was set.
    if (!m_bModalEnded) {
        if (m_iModalResult == mrNone) m_iModalResult = mrCancel;
        EndModal();
    }
}

void TForm::UserCloseBox() {
    forms::UserAction(this, [&]() { Close(); });
}

int TForm::ShowModal() {
    // A visible form or one already in ShowModal cannot be shown modally.
    if (m_bModal || Visible()) throw EInvalidOperation("Cannot make a visible window modal");
    QWidget* w = Handle();
    m_bModal = true;
    m_bModalEnded = false;
    m_iModalResult = mrNone;
    // The first dialog gets level 1 and one opened on top of it level 2; CloseUnattended uses the
    // levels to close the topmost first.
    m_iModalLevel = ++s_iModalDepth;
    // Whatever ends the showing (a result, an exception), the form is no longer modal then.
    struct TModalScope {
        TForm* p;
        // Runs on every way out of ShowModal, exceptions included: the depth goes down, a run not
        // yet ended hides the form, and the window becomes non-modal again.
        ~TModalScope() {
            --s_iModalDepth;
            if (!p->m_bModalEnded) {
                p->m_bModalEnded = true;
                p->SetVisible(false);
            }
            p->m_bModal = false;
            if (p->Handle() != nullptr) p->Handle()->setWindowModality(Qt::NonModal);
        }
    } oScope{this};
    // Qt blocks input to the application's other windows while this one is shown.
    if (w != nullptr) w->setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    // OnShow may already have ended the run (SetModalResult or Close inside it); then no loop or
    // player runs.
    if (m_bModalEnded) return m_iModalResult;
    // A copy, so a player that replaces the seam while it runs does not destroy the function being
    // called.
    const TModalPlayer fnPlayer = Application->ModalPlayer();
    if (fnPlayer) {
        fnPlayer(this);
        // A form the player leaves open is closed as by its close box.
        if (!m_bModalEnded) UserCloseBox();
        // Nobody is there to try again when the close was refused.
        if (!m_bModalEnded) {
            if (m_iModalResult == mrNone) m_iModalResult = mrCancel;
            EndModal();
        }
        return m_iModalResult;
    }
    TModalLoop oLoop;
    m_pLoop = &oLoop;
    if (forms::IsHeadless()) {
        // Without a user the dialog closes as by its close box once the events that were
        // already waiting have run in its loop.
        QTimer::singleShot(0, &oLoop, [this]() { CloseUnattended(); });
    }
    while (!m_bModalEnded && !(Application->m_bRunning && Application->Terminated())) oLoop.exec();
    // The loop above enters exec again after every quit until the dialog has ended or a running
    // application was terminated; the pointer is cleared before the loop object goes away.
    m_pLoop = nullptr;
    // A run cut short by Terminate answers mrCancel unless a result was set.
    if (!m_bModalEnded && m_iModalResult == mrNone) m_iModalResult = mrCancel;
    return m_iModalResult;
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : TComponent(nullptr) {
    // Settings that cannot be saved: the observer is told in a warning.
    TIniFile::RefusalReporter() = [this](const AnsiString& sText) {
        // Going through MessageBox, the warning reaches a test's answerer or the headless path as
        // well.
        MessageBox(sText, "Warning!", MB_OK | MB_ICONEXCLAMATION);
    };
}

TApplication::~TApplication() = default;

void TApplication::Initialize() { forms::EnsureApplication(); }

void TApplication::Run() {
    Initialize();
    // Cleared so a program can run again after an earlier Terminate.
    m_bTerminated = false;
    m_bRunning = true;
    if (m_pMainForm != nullptr) {
        TForm* pMain = m_pMainForm;
        // A user action, so an exception of OnShow goes to HandleException instead of out of Run;
        // SetVisible still shows the non-modal main form then.
        forms::UserAction(pMain, [&]() { pMain->Show(); });
    }
    TMainLoop oLoop;
    m_pLoop = &oLoop;
    while (!m_bTerminated && m_pMainForm != nullptr && m_pMainForm->Visible()) oLoop.exec();
    // The loop above enters exec again after every quit until Terminate, a cleared main form or a
    // hidden one ends it.
    m_pLoop = nullptr;
    m_bRunning = false;
}

void TApplication::Terminate() {
    m_bTerminated = true;
    // ShowModal's loops also stop for a terminated application, because they check Terminated
    // while m_bRunning is set.
    if (m_pLoop != nullptr) m_pLoop->quit();
}

void TApplication::ProcessMessages() {
    Initialize();
    // Posted events are delivered before the waiting events are processed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleException(TObject* Sender) {
    const std::exception_ptr p = std::current_exception();
    // Outside a catch block there is no current exception and nothing happens.
    if (!p) return;
    try {
        // Rethrown only to sort the exception by its type.
        std::rethrow_exception(p);
    } catch (Exception& e) {
        Deliver(Sender, &e);
    } catch (std::bad_alloc&) {
        // std::bad_alloc is caught before std::exception, its base class, so it gets this fixed
        // message instead of its what().
        Exception e("Out of memory");
        Deliver(Sender, &e);
    } catch (std::exception& e) {
        Exception oWrapped(e.what());
        Deliver(Sender, &oWrapped);
    } catch (...) {
        Exception e("Unknown exception");
        Deliver(Sender, &e);
    }
}

void TApplication::Deliver(TObject* Sender, Exception* E) {
    // Nothing can take an exception of the handler itself any further.
    try {
        // An exception of OnException or of the message box is swallowed here.
        if (OnException) OnException(Sender, E);
        else ShowException(E);
    } catch (...) {
    }
}

void TApplication::ShowException(Exception* E) {
    if (E == nullptr) return;
    // The caption is Title, the icon the stop sign.
    MessageBox(E->Message, Title(), MB_OK | MB_ICONSTOP);
}

void TApplication::SetIcon(const TBitmap& oIcon) {
    Initialize();
    QApplication::setWindowIcon(QIcon(forms::PictureWithTransparentBackground(oIcon)));
}

AnsiString TApplication::ExeName() const {
    // A name set with SetExeName wins over the real path.
    if (!m_sExeName.empty()) return m_sExeName;
    char acPath[4096];
    // readlink writes no terminating zero, so the string is built from the returned length; a
    // failed read (-1) or an empty one gives "".
    const ssize_t n = readlink("/proc/self/exe", acPath, sizeof(acPath) - 1);
    return n > 0 ? AnsiString(acPath, static_cast<size_t>(n)) : AnsiString();
}

AnsiString TApplication::Title() const {
    if (!m_sTitle.empty()) return m_sTitle;
    // Without a title, the Qt application's name, or "" before Qt exists.
    if (QCoreApplication::instance() != nullptr) return forms::FromQt(QCoreApplication::applicationName());
    return "";
}

int TApplication::MessageBox(const AnsiString& sText, const AnsiString& sCaption, int iFlags) {
    if (m_fnMessageBoxAnswerer) {
        // A copy, so an answerer that replaces the seam while it runs does not destroy the
        // function being called.
        const TMessageBoxAnswerer fnAnswer = m_fnMessageBoxAnswerer;
        return fnAnswer(sText, sCaption, iFlags);
    }
    Initialize();
    // Nobody can answer, so the message goes to stderr and the backing-out button is the answer.
    if (forms::IsHeadless()) {
        std::fprintf(stderr, "No user to answer the message \"%s\" (\"%s\")\n", sText.c_str(), sCaption.c_str());
        return EscapeAnswer(iFlags);
    }
    QMessageBox::Icon eIcon = QMessageBox::NoIcon;
    // The high nibble holds the icon; MB_ICONSTOP and MB_ICONWARNING share the values of
    // MB_ICONERROR and MB_ICONEXCLAMATION and land in the same cases.
    switch (iFlags & 0xF0) {
        case MB_ICONERROR: eIcon = QMessageBox::Critical; break;
        case MB_ICONQUESTION: eIcon = QMessageBox::Question; break;
        case MB_ICONEXCLAMATION: eIcon = QMessageBox::Warning; break;
        case MB_ICONINFORMATION: eIcon = QMessageBox::Information; break;
        default: break;
    }
    QMessageBox::StandardButtons uButtons = QMessageBox::Ok;
    switch (iFlags & 0x0F) {
        case MB_OKCANCEL: uButtons = QMessageBox::Ok | QMessageBox::Cancel; break;
        case MB_YESNO: uButtons = QMessageBox::Yes | QMessageBox::No; break;
        case MB_YESNOCANCEL: uButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        default: break;
    }
    // The box opens over whatever window is active, or with no parent when none is.
    QWidget* pParent = QApplication::activeWindow();
    QMessageBox oBox(eIcon, forms::ToQt(sCaption), MessageText(sText), uButtons, pParent);
    switch (oBox.exec()) {
        case QMessageBox::Ok: return IDOK;
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        case QMessageBox::Cancel: return IDCANCEL;
        // Any other result falls back to the backing-out answer of the button set.
        default: return EscapeAnswer(iFlags);
    }
}

TModalPlayer TApplication::SetModalPlayer(TModalPlayer fnPlayer) {
    // After the swap the parameter holds the seam it replaced, which is returned.
    std::swap(fnPlayer, m_fnModalPlayer);
    return fnPlayer;
}

TMessageBoxAnswerer TApplication::SetMessageBoxAnswerer(TMessageBoxAnswerer fnAnswerer) {
    std::swap(fnAnswerer, m_fnMessageBoxAnswerer);
    return fnAnswerer;
}

TFileDialogAnswerer TApplication::SetFileDialogAnswerer(TFileDialogAnswerer fnAnswerer) {
    std::swap(fnAnswerer, m_fnFileDialogAnswerer);
    return fnAnswerer;
}

TDocumentOpener TApplication::SetDocumentOpener(TDocumentOpener fnOpener) {
    std::swap(fnOpener, m_fnDocumentOpener);
    return fnOpener;
}

TApplication* const Application = new TApplication;

// ---------------------------------------------------------------------------------------------
// TScreen

void TScreen::SetCursor(TCursor eCursor) {
    // Setting the cursor already in place changes nothing.
    if (eCursor == m_eCursor) return;
    m_eCursor = eCursor;
    forms::EnsureApplication();
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    // The loop above pops every override cursor Qt holds, so at most one remains: a wait cursor
    // for crHourGlass, an arrow for crArrow, none for crDefault.
    if (eCursor == crHourGlass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (eCursor == crArrow) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

TScreen* const Screen = new TScreen;
