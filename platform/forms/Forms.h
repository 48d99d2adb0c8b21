// The application object (message loop, modal windows, exception routing, message boxes,
// test seams), the screen cursor and the form: a top-level window that holds controls.
#pragma once

#include <functional>

#include "platform/forms/Controls.h"

class TMainMenu;
class TOpenDialog;

// ---------------------------------------------------------------------------------------------
// Message boxes: button sets, icons and the results.

constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONSTOP = MB_ICONERROR;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Results of a modal form.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// ---------------------------------------------------------------------------------------------
// TForm

enum TCloseAction { caNone, caHide };
typedef std::function<void(TObject* Sender, TCloseAction& Action)> TCloseEvent;

// Where a form appears when it is shown: where Left and Top say, or centred.
enum TPosition { poDesigned, poScreenCenter, poDesktopCenter };

// A window. Width and Height are the window's size without the desktop's frame, the main menu
// included; the client area lies below the menu. A form starts hidden.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // Shows the form; OnShow runs at every showing (before the window appears). The first
    // showing also runs OnResize once, as a window does when it is first laid out. When
    // OnShow raises, the window still appears and the exception goes to the caller (a modal
    // dialog does not appear then).
    void SetVisible(bool bVisible) override;

    // Closes the form: OnClose runs with caHide; an OnClose that sets caNone keeps it open.
    // A modal form ends its ShowModal with mrCancel unless a result is set; closing the main
    // form ends the application's message loop. An exception in OnClose keeps the form open
    // and goes to the caller.
    void Close();

    // Shows the form and runs a nested message loop until it closes; answers ModalResult.
    // In tests the application's modal player plays the dialog instead of a user; on a
    // display without a user and without a player the dialog closes as by its close box
    // once the events already waiting have run in its loop.
    int ShowModal();
    bool Modal() const { return m_bModal; }
    int ModalResult() const { return m_iModalResult; }
    // A result other than mrNone closes a modal form (OnClose runs).
    void SetModalResult(int iModalResult);

    TPosition Position() const { return m_ePosition; }
    void SetPosition(TPosition ePosition) { m_ePosition = ePosition; }

    int MinWidth() const { return m_iMinWidth; }
    int MinHeight() const { return m_iMinHeight; }
    void SetMinWidth(int iMinWidth);
    void SetMinHeight(int iMinHeight);

    TMainMenu* Menu() const { return m_pMenu; }
    void SetMenu(TMainMenu* pMenu);

    // The picture of the window in its title bar and the desktop's task list, copied from the
    // bitmap (best 32 x 32 or larger; the colour of its bottom-left pixel is transparent, as
    // on a button's glyph). Without one the window shows the application's icon.
    void SetIcon(const TBitmap& oIcon);

    int ClientWidth() const override;
    int ClientHeight() const override;
    QWidget* ClientWidget() const override { return m_pClient; }

    // The control that has (or last had) the focus in this form.
    TWinControl* ActiveControl() const { return m_pActiveControl; }

    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TNotifyEvent OnResize;

    // For the layer: the window's close box, a size the desktop gave the window, the focus
    // moving to a control of this form, a control going away.
    void UserCloseBox();
    void WindowResized(int iWidth, int iHeight);
    void WindowMoved(int iLeft, int iTop);
    void FocusMovedTo(TWinControl* pControl);
    void ControlRemoved(TControl* pControl);
    // Orders the Tab key's way through the controls by their tab orders.
    void UpdateTabOrder();

protected:
    void ApplyCaption() override;
    void PlaceWidget() override;
    void SizeChanged() override;

private:
    bool DoClose();
    void EndModal();
    void CloseUnattended();
    void LayoutClient();

    QWidget* m_pClient = nullptr;
    TMainMenu* m_pMenu = nullptr;
    TWinControl* m_pActiveControl = nullptr;
    TPosition m_ePosition = poDesigned;
    int m_iMinWidth = 0;
    int m_iMinHeight = 0;
    bool m_bModal = false;
    bool m_bModalEnded = false;
    int m_iModalResult = mrNone;
    bool m_bResizedOnce = false;
    bool m_bClosing = false;
    int m_iModalLevel = 0;
    static int s_iModalDepth;
    class TModalLoop;
    TModalLoop* m_pLoop = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The application object.

typedef std::function<void(TObject* Sender, Exception* E)> TExceptionEvent;

// Test seams: stand-ins for the user in front of a modal dialog, a message box, a file dialog,
// and for the desktop that opens a document.
//  - The modal player runs while a form is shown modally; it sets fields and clicks buttons
//    (platform/forms/UserInput.h). A form it leaves open is closed as by its close box.
//  - The message-box answerer returns IDOK, IDCANCEL, IDYES or IDNO.
//  - The file-dialog answerer returns false for Cancel or true with the chosen file name.
//  - The document opener receives the full path of a file the program opens with the desktop.
typedef std::function<void(TForm* pForm)> TModalPlayer;
typedef std::function<int(const AnsiString& sText, const AnsiString& sCaption, int iFlags)> TMessageBoxAnswerer;
typedef std::function<bool(const TOpenDialog& oDialog, AnsiString& sFileName)> TFileDialogAnswerer;
typedef std::function<void(const AnsiString& sPath)> TDocumentOpener;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Starts the window system (Qt) once; the C run time's numeric locale stays "C".
    void Initialize();

    // Creates a form owned by the application; the first one becomes the main form.
    template <class T>
    void CreateForm(T*& rpForm) {
        Initialize();
        rpForm = new T(this);
        if (m_pMainForm == nullptr) m_pMainForm = rpForm;
    }
    TForm* MainForm() const { return m_pMainForm; }
    void SetMainForm(TForm* pForm) { m_pMainForm = pForm; }

    // Shows the main form and runs the message loop until the main form closes (or
    // Terminate). An exception of the main form's OnShow goes to the exception handling.
    void Run();
    void Terminate();
    bool Terminated() const { return m_bTerminated; }
    // Handles the events that are waiting, then returns.
    void ProcessMessages();

    // An exception that escapes an event handler: OnException receives it when installed,
    // otherwise ShowException shows it. Call inside a catch block; exceptions that are no
    // Exception (the standard library's) arrive as an Exception with their message.
    TExceptionEvent OnException;
    void HandleException(TObject* Sender);
    // The exception dialog: a message box with the message, the title and a stop icon.
    void ShowException(Exception* E);

    // A modal message box; iFlags combine one MB_ button set with one MB_ICON.
    int MessageBox(const AnsiString& sText, const AnsiString& sCaption, int iFlags = MB_OK);

    // The caption of the exception dialog; the program file's name unless set.
    AnsiString Title() const;
    void SetTitle(const AnsiString& sTitle) { m_sTitle = sTitle; }

    // The program's icon: every window without an icon of its own shows it (the picture as
    // for TForm::SetIcon); an empty bitmap takes it away again.
    void SetIcon(const TBitmap& oIcon);

    // The program file's full path. A test names another one, so that the files a program
    // keeps next to itself (its INI file) go to a folder of the test's own; "" returns to
    // the real one.
    AnsiString ExeName() const;
    void SetExeName(const AnsiString& sExeName) { m_sExeName = sExeName; }

    // Test seams (see above); each setter returns the one it replaces, nullptr removes it.
    TModalPlayer SetModalPlayer(TModalPlayer fnPlayer);
    TMessageBoxAnswerer SetMessageBoxAnswerer(TMessageBoxAnswerer fnAnswerer);
    TFileDialogAnswerer SetFileDialogAnswerer(TFileDialogAnswerer fnAnswerer);
    TDocumentOpener SetDocumentOpener(TDocumentOpener fnOpener);
    const TModalPlayer& ModalPlayer() const { return m_fnModalPlayer; }
    const TFileDialogAnswerer& FileDialogAnswerer() const { return m_fnFileDialogAnswerer; }
    const TDocumentOpener& DocumentOpener() const { return m_fnDocumentOpener; }

private:
    friend class TForm;
    void Deliver(TObject* Sender, Exception* E);

    TForm* m_pMainForm = nullptr;
    bool m_bTerminated = false;
    bool m_bRunning = false;
    AnsiString m_sTitle;
    AnsiString m_sExeName;
    TModalPlayer m_fnModalPlayer;
    TMessageBoxAnswerer m_fnMessageBoxAnswerer;
    TFileDialogAnswerer m_fnFileDialogAnswerer;
    TDocumentOpener m_fnDocumentOpener;
    class TMainLoop;
    TMainLoop* m_pLoop = nullptr;
};

// The program's application object. It lives until the process ends; a program frees its
// forms with Application->DestroyComponents() before it returns from main.
extern TApplication* const Application;

// ---------------------------------------------------------------------------------------------
// The screen cursor.

enum TCursor { crDefault = 0, crArrow = -2, crHourGlass = -11 };

class TScreen : public TObject {
public:
    TCursor Cursor() const { return m_eCursor; }
    // Any cursor but crDefault shows over every window until crDefault is set again.
    void SetCursor(TCursor eCursor);

private:
    TCursor m_eCursor = crDefault;
};

extern TScreen* const Screen;
