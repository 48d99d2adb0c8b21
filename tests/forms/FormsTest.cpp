// Forms (showing, closing, resizing, modal dialogs with their nested loop) and the
// application object (exception routing, message boxes, the cursor, the message loop).
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

#include "FormsTestSupport.h"

namespace {

// A small dialog in the manner of the programs' dialogs: a flag set only by OK.
class TfrmSmall : public TForm {
public:
    // A dialog on the given owner with one edit and an OK button, centred on the desktop. FormShow
    // counts each showing, and btnOKClick sets m_bAccepted only when the edit's text converts.
    explicit TfrmSmall(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("Time threshold & Max. width");
        SetBounds(0, 0, 250, 120);
        SetPosition(poDesktopCenter);
        edValue = NewEdit(this, this, "", 10, 10, 80, 21, 0);
        btnOK = NewCaptioned<TButton>(this, this, "&OK", 10, 60, 75, 25, 1);
        btnOK->OnClick = MakeEvent(this, &TfrmSmall::btnOKClick);
        OnShow = MakeEvent(this, &TfrmSmall::FormShow);
    }
    TEdit* edValue;
    TButton* btnOK;
    // This flag is reset at every showing, so a value left from an earlier showing is never read
    // as acceptance.
    bool m_bAccepted = false;
    int m_iShown = 0;
    // If set, this hook runs at the start of OK, before the conversion. The nested-dialog test
    // opens an inner dialog from it.
    std::function<void()> fnOnOK;

    void FormShow(TObject*) {
        m_bAccepted = false;
        ++m_iShown;
    }
    void btnOKClick(TObject*) {
        if (fnOnOK) fnOnOK();
        // If StrToFloat throws, m_bAccepted and Close are skipped, and the exception travels on to
        // the code or handler that ran the click.
        StrToFloat(edValue->Text());  // a bad number keeps the dialog open
        m_bAccepted = true;
        Close();
    }
};

using Forms = FormsTest;

// A close from code and a close by the close box both run OnClose, each with caHide as the preset
// action.
TEST_F(Forms, OnShowRunsAtEveryShowingAndOnCloseAtEveryClose) {
    TfrmSmall* frm = new TfrmSmall(m_pForm);
    frm->edValue->SetText("1");
    frm->OnClose = [&](TObject*, TCloseAction& Action) {
        m_vsLog.push_back("close");
        EXPECT_EQ(Action, caHide);
    };
    frm->Show();
    frm->Show();
    EXPECT_EQ(frm->m_iShown, 1) << "showing a shown form is no new showing";
    frm->Close();
    EXPECT_FALSE(frm->Visible());
    frm->Show();
    user::CloseBox(frm);
    EXPECT_FALSE(frm->Visible());
    EXPECT_EQ(frm->m_iShown, 2);
    EXPECT_EQ(Count("close"), 2);

    // Modal: closed by its button, then by its close box.
    Application->SetModalPlayer([](TForm* f) { user::Click(static_cast<TfrmSmall*>(f)->btnOK); });
    // OK closes with Close and never sets a modal result, so even an accepted dialog returns
    // mrCancel.
    EXPECT_EQ(frm->ShowModal(), mrCancel);
    EXPECT_TRUE(frm->m_bAccepted);
    // A player that does nothing leaves the dialog to close as if by its close box.
    Application->SetModalPlayer([](TForm*) {});
    EXPECT_EQ(frm->ShowModal(), mrCancel);
    EXPECT_FALSE(frm->m_bAccepted) << "the close box counts as Cancel";
    // Two plain showings and two modal ones give 4 showings and 4 closes.
    EXPECT_EQ(frm->m_iShown, 4);
    EXPECT_EQ(Count("close"), 4);
    EXPECT_FALSE(frm->Visible());
    EXPECT_FALSE(frm->Modal());
}

// If OnClose sets caNone, the form stays open. If OnClose throws, the exception goes to the caller
// of Close, or to OnException when the close box triggered it.
TEST_F(Forms, ACloseRefusedOrFailingInOnCloseKeepsTheFormOpen) {
    TfrmSmall* frm = new TfrmSmall(m_pForm);
    bool bRefuse = true;
    frm->OnClose = [&](TObject*, TCloseAction& Action) {
        if (bRefuse) Action = caNone;
        else throw EConvertError("'' is not a valid floating point value");
    };
    std::vector<std::string> vsCaught;
    Application->OnException = [&](TObject*, Exception* E) { vsCaught.push_back(E->Message); };
    frm->Show();
    frm->Close();
    user::CloseBox(frm);
    EXPECT_TRUE(frm->Visible());
    bRefuse = false;
    EXPECT_THROW(frm->Close(), EConvertError);
    user::CloseBox(frm);
    EXPECT_TRUE(frm->Visible());
    // Only the close box's exception reaches OnException; the throw from Close() went to
    // EXPECT_THROW.
    EXPECT_EQ(vsCaught, std::vector<std::string>({"'' is not a valid floating point value"}));
    frm->OnClose = nullptr;
    frm->Close();
    EXPECT_FALSE(frm->Visible());
}

// OnResize runs only for real changes of size on a shown form. Changes made before the first
// showing are folded into the layout at that showing.
TEST_F(Forms, OnResizeRunsOncePerChangeOfSize) {
    TForm* frm = new TForm(m_pForm);
    frm->SetBounds(125, 99, 300, 200);
    frm->OnResize = Log("resize");
    frm->SetWidth(320);
    EXPECT_EQ(Count("resize"), 0) << "not while the form is being built";
    frm->Show();
    EXPECT_EQ(Count("resize"), 1) << "laid out once when first shown";
    frm->SetWidth(320);
    // Keeping the width and moving the form changes no size.
    frm->SetLeft(140);
    EXPECT_EQ(Count("resize"), 1);
    frm->SetHeight(240);
    EXPECT_EQ(Count("resize"), 2);
    // Raising the minimum width above the current 320 grows the form, which is one change of size.
    frm->SetMinWidth(520);
    EXPECT_EQ(frm->Width(), 520);
    EXPECT_EQ(Count("resize"), 3);
    // A user resize that changes both dimensions still counts as one resize.
    user::ResizeWindow(frm, 600, 420);
    EXPECT_EQ(frm->Width(), 600);
    EXPECT_EQ(frm->Height(), 420);
    EXPECT_EQ(Count("resize"), 4);
    frm->Hide();
    frm->Show();
    EXPECT_EQ(Count("resize"), 4);
}

// The decimal separator is saved and set to '.', so "0.5" converts whatever the locale. It is
// restored before the geometry checks.
TEST_F(Forms, ModalDialogPlayedByATestGivesBackItsFields) {
    const char cSeparator = sys::GetDecimalSeparator();
    sys::SetDecimalSeparator('.');
    TfrmSmall* frm = new TfrmSmall(m_pForm);
    frm->edValue->SetText("0.2");
    AnsiString sTyped;
    bool bWasModal = false;
    Application->SetModalPlayer([&](TForm* f) {
        ASSERT_EQ(f, frm);
        bWasModal = frm->Modal() && frm->Visible();
        user::Type(frm->edValue, sTyped);
        user::Click(frm->btnOK);
    });
    Application->OnException = [&](TObject*, Exception* E) { m_vsLog.push_back(E->Message); };
    sTyped = "0.5";
    frm->ShowModal();
    EXPECT_TRUE(bWasModal);
    EXPECT_TRUE(frm->m_bAccepted);
    EXPECT_EQ(frm->edValue->Text(), "0.5");
    // A text the conversion rejects keeps the dialog open; the player leaves, the close box ends it.
    sTyped = "abc";
    // "abc" makes OK throw inside the player's click, and OnException logs the message. The dialog
    // stays open until it ends as if by its close box, leaving m_bAccepted false.
    frm->ShowModal();
    EXPECT_FALSE(frm->m_bAccepted);
    EXPECT_EQ(frm->edValue->Text(), "abc");
    EXPECT_EQ(m_vsLog.size(), 1u);
    sys::SetDecimalSeparator(cSeparator);

    // The form is centred on the desktop.
    const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
    // poDesktopCenter centres the form in the primary screen's available area. The tolerance of 1
    // allows for halving odd widths in integers.
    EXPECT_NEAR(frm->Left() + frm->Width() / 2, r.center().x(), 1);
    EXPECT_NEAR(frm->Top() + frm->Height() / 2, r.center().y(), 1);
}

// The outer dialog's OK opens the inner one modally while the outer one is still modal. The player
// is called again for the inner dialog, which ends with mrOk from SetModalResult.
TEST_F(Forms, ModalDialogsNestAndEachEndsWithItsResult) {
    TfrmSmall* frmOuter = new TfrmSmall(m_pForm);
    TfrmSmall* frmInner = new TfrmSmall(m_pForm);
    int iInnerResult = -1;
    frmOuter->fnOnOK = [&]() { iInnerResult = frmInner->ShowModal(); };
    Application->SetModalPlayer([&](TForm* f) {
        m_vsLog.push_back(f == frmOuter ? "outer" : "inner");
        if (f == frmOuter) {
            user::Type(frmOuter->edValue, "1");
            user::Click(frmOuter->btnOK);
        } else {
            EXPECT_TRUE(frmOuter->Modal());
            f->SetModalResult(mrOk);
        }
    });
    // The outer dialog closes through Close after its hook returns, and so returns mrCancel.
    EXPECT_EQ(frmOuter->ShowModal(), mrCancel);
    EXPECT_EQ(iInnerResult, mrOk);
    EXPECT_EQ(m_vsLog, std::vector<std::string>({"outer", "inner"}));
    EXPECT_FALSE(frmInner->Visible());
    frmInner->Show();
    // A form that is already visible cannot be shown modally and throws EInvalidOperation.
    EXPECT_THROW(frmInner->ShowModal(), EInvalidOperation);
}

TEST_F(Forms, ShowModalRunsANestedMessageLoop) {
    // Without a player the dialog runs its own loop: events already waiting run inside it,
    // and a dialog nobody closes closes as by its close box.
    TfrmSmall* frm = new TfrmSmall(m_pForm);
    bool bRanInside = false;
    // The zero-delay timer is queued before ShowModal and runs inside the dialog's own loop. The
    // dialog is therefore modal at that moment, and the timer's OK click ends the loop.
    QTimer::singleShot(0, [&]() {
        bRanInside = frm->Modal();
        user::Type(frm->edValue, "3");
        user::Click(frm->btnOK);
    });
    frm->ShowModal();
    EXPECT_TRUE(bRanInside);
    EXPECT_TRUE(frm->m_bAccepted);
    // Nothing is queued this time, so the dialog closes as if by its close box.
    frm->ShowModal();
    EXPECT_FALSE(frm->m_bAccepted);
    EXPECT_FALSE(frm->Visible());
}

// Each kind of exception thrown from a click must reach OnException exactly once, with the button
// as sender and a non-empty message. This includes a conversion error, a standard-library
// out_of_range and a thrown int.
TEST_F(Forms, ExceptionEscapingAUsersCommandReachesOnException) {
    TButton* btn = Add<TButton>(10, 10, 75, 25);
    std::function<void()> fnThrow;
    btn->OnClick = [&](TObject*) { fnThrow(); };
    struct {
        const char* pcName;
        std::function<void()> fnThrow;
        const char* pcMessage;
    } const aCases[] = {
        {"conversion", [] { StrToFloat("abc"); }, nullptr},
        {"container", [] { std::vector<int>().at(3); }, nullptr},
        {"platform", [] { throw EInvalidOperation("Grid index out of range"); }, "Grid index out of range"},
        {"other", [] { throw 42; }, "Unknown exception"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcName);
        fnThrow = c.fnThrow;
        int iCalls = 0;
        TObject* pSender = nullptr;
        AnsiString sMessage;
        Application->OnException = [&](TObject* Sender, Exception* E) {
            ++iCalls;
            pSender = Sender;
            sMessage = E->Message;
        };
        user::Click(btn);
        EXPECT_EQ(iCalls, 1);
        EXPECT_EQ(pSender, btn);
        EXPECT_FALSE(sMessage.empty());
        if (c.pcMessage != nullptr) {
            EXPECT_EQ(sMessage, c.pcMessage);
        }
    }

    // Without a handler the exception dialog shows the message.
    Application->OnException = nullptr;
    Application->SetTitle("Orlimbex");
    std::vector<std::string> vsShown;
    Application->SetMessageBoxAnswerer([&](const AnsiString& sText, const AnsiString& sCaption, int iFlags) {
        vsShown.push_back(sText + "|" + sCaption + "|" + std::to_string(iFlags));
        return IDOK;
    });
    fnThrow = [] { throw EConvertError("'12,x' is not a valid floating point value"); };
    user::Click(btn);
    Application->SetTitle("");
    EXPECT_EQ(vsShown, std::vector<std::string>({"'12,x' is not a valid floating point value|Orlimbex|" +
                                                 std::to_string(MB_OK | MB_ICONSTOP)}));
}

// With an answerer set, MessageBox passes on the text, caption and flags and returns the
// answerer's reply. Without one, it returns the backing-out answer for each button set: OK,
// Cancel, or No.
TEST_F(Forms, MessageBoxGoesToTheAnswererOrBacksOutWithoutAUser) {
    Application->SetMessageBoxAnswerer([&](const AnsiString& sText, const AnsiString& sCaption, int iFlags) {
        EXPECT_EQ(sText, "Changing the laboratory wavelengths file \n\rwill clear the RV evaluation table!");
        EXPECT_EQ(sCaption, "Warning!");
        EXPECT_EQ(iFlags, MB_YESNO | MB_ICONEXCLAMATION);
        return IDYES;
    });
    EXPECT_EQ(Application->MessageBox("Changing the laboratory wavelengths file \n\rwill clear the RV evaluation table!",
                                      "Warning!", MB_YESNO | MB_ICONEXCLAMATION),
              IDYES);
    Application->SetMessageBoxAnswerer(nullptr);
    struct {
        int iFlags, iAnswer;
    } const aCases[] = {{MB_OK | MB_ICONEXCLAMATION, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO | MB_ICONQUESTION, IDNO}};
    for (const auto& c : aCases) EXPECT_EQ(Application->MessageBox("text", "caption", c.iFlags), c.iAnswer);
}

// crHourGlass sets a Qt wait override cursor. A single crDefault after two hourglass settings
// leaves no override, so repeated settings do not stack.
TEST_F(Forms, ScreenCursorShowsTheHourglassUntilTheDefaultReturns) {
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->SetCursor(crHourGlass);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// CreateForm makes the new form the main form when there is none. Run then shows it and loops
// until it closes.
TEST_F(Forms, MessageLoopRunsUntilTheMainFormClosesAlsoAfterAFailedShowing) {
    TfrmSmall* frm = nullptr;
    TForm* pOldMain = Application->MainForm();
    Application->SetMainForm(nullptr);
    Application->CreateForm(frm);
    EXPECT_EQ(Application->MainForm(), frm);
    // As the tool's window does with a settings store it cannot read.
    frm->OnShow = [&](TObject*) {
        ++frm->m_iShown;
        throw Exception("Invalid data type for 'DefTimeZone'");
    };
    frm->OnClose = [&](TObject*, TCloseAction&) { m_vsLog.push_back("close"); };
    Application->SetMessageBoxAnswerer([&](const AnsiString& sText, const AnsiString&, int) {
        m_vsLog.push_back(sText);
        return IDOK;
    });
    bool bShownInLoop = false;
    QTimer::singleShot(0, [&]() {
        bShownInLoop = frm->Visible();
        user::CloseBox(frm);
    });
    Application->Run();
    EXPECT_TRUE(bShownInLoop);
    EXPECT_EQ(frm->m_iShown, 1);
    // The exception's message box comes before the close, so the log holds both in that order.
    EXPECT_EQ(m_vsLog, std::vector<std::string>({"Invalid data type for 'DefTimeZone'", "close"}));
    EXPECT_FALSE(frm->Visible());
    // Deleting the main form clears Application->MainForm, and the previous main form is then put
    // back for the following tests.
    delete frm;
    EXPECT_EQ(Application->MainForm(), nullptr);
    Application->SetMainForm(pOldMain);
}

}  // namespace

namespace {

// Drawing on a bitmap before any window exists (a plot made while the program starts)
// must not keep the windows from being created afterwards. CTest runs each test in a
// process of its own; in a run of the whole binary an earlier test made the application.
TEST(FormsStartup, DrawingBeforeTheFirstWindowKeepsWindowsPossible) {
    // This test skips when an earlier test in the same process has already created the Qt
    // application, since it needs drawing to come first.
    if (QCoreApplication::instance() != nullptr) GTEST_SKIP() << "needs a process without a Qt application";
    TBitmap oBitmap;
    oBitmap.SetSize(20, 10);
    oBitmap.Canvas()->TextOut(0, 0, "x");
    EXPECT_NO_THROW({
        TForm oForm(nullptr);
        oForm.Show();
    });
}

}  // namespace

// By default ExeName is the full path of the running test binary. A name given by SetExeName
// replaces it, and an empty name returns to the real path.
TEST_F(Forms, ExeNameIsTheProgramFileUnlessATestNamesAnother) {
    const AnsiString sReal = Application->ExeName();
    ASSERT_FALSE(sReal.empty());
    EXPECT_EQ(sReal[0], '/') << "a full path";
    EXPECT_EQ(sReal.substr(sReal.find_last_of('/') + 1), "test_forms");
    Application->SetExeName("/tmp/somewhere/Tombasil");
    EXPECT_EQ(Application->ExeName(), "/tmp/somewhere/Tombasil");
    Application->SetExeName("");
    EXPECT_EQ(Application->ExeName(), sReal);
}
