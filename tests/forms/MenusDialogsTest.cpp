// Menus (shortcut keys, states, the check mark, pop-up menus after the mouse), the file
// dialogs' filter and answers, and the desktop's "open" of a document.
#include <QAction>
#include <QCoreApplication>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FormsTestSupport.h"
#include "platform/forms/ShellApi.h"

namespace {

using Menus = FormsTest;

// Shortens the menu building of the tests: the item is owned by pOwner and hung under pParent,
// which is a menu's Items() or another item, with the caption passed as it stands ("-" and "&"
// included).
TMenuItem* Item(TComponent* pOwner, TMenuItem* pParent, const char* pcCaption) {
    return NewMenuItem(pOwner, pParent, pcCaption);
}

TEST_F(Menus, ShortcutKeyRunsTheItemWhileItIsEnabled) {
    TMainMenu* menMain = new TMainMenu(m_pForm);
    TMenuItem* mniCrossCorrelation = Item(m_pForm, menMain->Items(), "C&ross correlation");
    TMenuItem* mniOpenCCTemplate = Item(m_pForm, mniCrossCorrelation, "&Open template");
    Item(m_pForm, mniCrossCorrelation, "-");
    TMenuItem* mniRunCC = Item(m_pForm, mniCrossCorrelation, "R&un");
    mniOpenCCTemplate->SetShortCut(ShortCut(VK_F3, 0));
    mniRunCC->SetShortCut(TextToShortCut("F5"));
    mniRunCC->OnClick = Log("run");
    m_pForm->SetMenu(menMain);
    // Naming the key by code and by text gives the same value, so the two ways of setting
    // shortcuts above are interchangeable; the shortcut's text turns back into "F3".
    EXPECT_EQ(ShortCut(VK_F5, 0), TextToShortCut("F5"));
    EXPECT_EQ(ShortCutToText(mniOpenCCTemplate->ShortCut()), "F3");
    // The menu bar takes room at the top of the window, so the client area is positive but smaller
    // than the whole window.
    EXPECT_GT(m_pForm->ClientHeight(), 0);
    EXPECT_LT(m_pForm->ClientHeight(), m_pForm->Height()) << "the menu bar takes the top of the window";

    // A real key press on the active window.
    m_pForm->Handle()->activateWindow();
    // Key clicks only reach an active window; where none can be activated within 2000 ms, the test
    // is skipped rather than failed.
    if (!QTest::qWaitForWindowActive(m_pForm->Handle(), 2000)) GTEST_SKIP() << "the window cannot be activated here";
    QTest::keyClick(m_pForm->Handle(), Qt::Key_F5);
    EXPECT_EQ(Count("run"), 1);
    // While the item is disabled, neither a real F5 nor the simulated shortcut runs it, so the
    // count stays 1; enabling it again makes the same shortcut count 2.
    mniRunCC->SetEnabled(false);
    QTest::keyClick(m_pForm->Handle(), Qt::Key_F5);
    user::PressShortCut(m_pForm, TextToShortCut("F5"));
    EXPECT_EQ(Count("run"), 1);
    mniRunCC->SetEnabled(true);
    user::PressShortCut(m_pForm, TextToShortCut("F5"));
    EXPECT_EQ(Count("run"), 2);
}

// Choosing an item passes the item itself as Sender, and the click does not toggle the check mark:
// a mark set to true before the click stays true, in the item and in its QAction alike.
TEST_F(Menus, AClickGivesTheItemAsSenderAndLeavesTheCheckMarkToTheProgram) {
    TMainMenu* menMain = new TMainMenu(m_pForm);
    TMenuItem* mniCalculation = Item(m_pForm, menMain->Items(), "&Gaussian fit");
    TMenuItem* mniIsReferenceSpectrum = Item(m_pForm, mniCalculation, "Indicate as &reference spectrum");
    m_pForm->SetMenu(menMain);
    TObject* pSender = nullptr;
    mniIsReferenceSpectrum->OnClick = [&](TObject* Sender) {
        pSender = Sender;
        m_vsLog.push_back("click");
    };
    mniIsReferenceSpectrum->SetChecked(true);
    user::Choose(mniIsReferenceSpectrum);
    EXPECT_EQ(pSender, mniIsReferenceSpectrum);
    EXPECT_TRUE(mniIsReferenceSpectrum->Checked());
    EXPECT_TRUE(mniIsReferenceSpectrum->Action()->isChecked());
    // A hidden item, and an item under a disabled menu, are both chosen without effect, so the
    // single "click" logged above is all there is.
    mniIsReferenceSpectrum->SetVisible(false);
    user::Choose(mniIsReferenceSpectrum);
    mniIsReferenceSpectrum->SetVisible(true);
    mniCalculation->SetEnabled(false);
    user::Choose(mniIsReferenceSpectrum);
    EXPECT_EQ(Count("click"), 1) << "hidden items and items of a disabled menu take no click";
    // The QAction keeps the caption's "&" unchanged, as Qt uses it for the mnemonic too.
    EXPECT_EQ(mniIsReferenceSpectrum->Action()->text().toStdString(), "Indicate as &reference spectrum");
}

TEST_F(Menus, RightClickOnAnImageRunsOnMouseUpThenOpensItsPopupMenu) {
    TImageControl* imgPlot = Add<TImageControl>(10, 10, 200, 100);
    TPopupMenu* popSpectra = new TPopupMenu(m_pForm);
    TMenuItem* mniRemove = Item(m_pForm, popSpectra->Items(), "&Remove spectrum");
    mniRemove->OnClick = Log("remove");
    imgPlot->SetPopupMenu(popSpectra);
    // Each mouse-up is logged as "up", then 1 for the right button or 0 otherwise, then the
    // position; a left release at 5,6 gives "up 0 5,6".
    imgPlot->OnMouseUp = [&](TObject* Sender, TMouseButton eButton, TShiftState, int X, int Y) {
        EXPECT_EQ(Sender, static_cast<TControl*>(imgPlot));
        m_vsLog.push_back(Format("up %d %d,%d", eButton == mbRight, X, Y));
    };
    popSpectra->OnPopup = [&](TObject*) {
        EXPECT_EQ(popSpectra->PopupComponent(), static_cast<TComponent*>(imgPlot));
        m_vsLog.push_back("popup");
    };
    // The left release only runs OnMouseUp; the right release runs OnMouseUp first and then opens
    // the popup, whose PopupComponent is the image, so choosing its item logs "remove" last.
    user::MouseUp(imgPlot, mbLeft, 5, 6);
    user::MouseUp(imgPlot, mbRight, 7, 8);
    user::Choose(mniRemove);
    EXPECT_EQ(m_vsLog, std::vector<std::string>({"up 0 5,6", "up 1 7,8", "popup", "remove"}));
}

TEST_F(Menus, RightClickOnAListKeepsItsSelectionAndOpensItsPopupMenu) {
    TListBox* lsbSpectra = Add<TListBox>(10, 10, 150, 100);
    lsbSpectra->SetMultiSelect(true);
    for (const char* pc : {"a.txt", "b.txt", "c.txt"}) lsbSpectra->Items()->Add(pc);
    lsbSpectra->OnClick = Log("click");
    TPopupMenu* popSpectra = new TPopupMenu(m_pForm);
    popSpectra->OnPopup = Log("popup");
    lsbSpectra->SetPopupMenu(popSpectra);
    user::ClickItem(lsbSpectra, 0);
    // The mouse itself, on the second line.
    QListView* pView = static_cast<QListView*>(lsbSpectra->Handle());
    const QPoint oAt = pView->visualRect(pView->model()->index(1, 0)).center();
    const QPointF oGlobal(pView->viewport()->mapToGlobal(oAt));
    // The press holds the right button down; the release below reports no button held, as a real
    // release does.
    QMouseEvent oPress(QEvent::MouseButtonPress, QPointF(oAt), oGlobal, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pView->viewport(), &oPress);
    QMouseEvent oRelease(QEvent::MouseButtonRelease, QPointF(oAt), oGlobal, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pView->viewport(), &oRelease);
    EXPECT_EQ(m_vsLog, std::vector<std::string>({"click", "popup"}));
    EXPECT_TRUE(lsbSpectra->Selected(0));
    EXPECT_FALSE(lsbSpectra->Selected(1));
    EXPECT_EQ(popSpectra->PopupComponent(), static_cast<TComponent*>(lsbSpectra));
    // A menu freed before the control leaves no dangling reference.
    delete popSpectra;
    EXPECT_EQ(lsbSpectra->PopupMenu(), nullptr);
}

using FileDialogs = FormsTest;

// Each Windows filter pair "description|patterns" becomes one Qt name filter: "*.*" turns into
// "*", patterns joined by ";" are joined by spaces, a description without parentheses gets the
// patterns appended, a trailing entry without patterns is dropped, and an empty filter gives none.
TEST(FileDialogFilter, WindowsFilterStringBecomesTheDesktopsNameFilters) {
    struct {
        const char* pcFilter;
        std::vector<AnsiString> vExpected;
    } const aCases[] = {
        {"All files (*.*)|*.*", {"All files (*)"}},
        {"Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*", {"Bitmaps (*.bmp)", "All files (*)"}},
        {"ASCII Text files (*.txt)|*.txt;*.asc", {"ASCII Text files (*.txt *.asc)"}},
        {"Matrix files|*.mtx", {"Matrix files (*.mtx)"}},
        {"Text files (*.txt)|*.txt|dangling", {"Text files (*.txt)"}},
        {"", {}},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcFilter);
        EXPECT_EQ(FilterToNameFilters(c.pcFilter), c.vExpected);
    }
    // PlainExtension strips a leading "*." or "." and leaves a bare extension as it is.
    EXPECT_EQ(PlainExtension("*.txt"), "txt");
    EXPECT_EQ(PlainExtension(".mtx"), "mtx");
    EXPECT_EQ(PlainExtension("bmp"), "bmp");
}

TEST_F(FileDialogs, ExecuteShowsTheAnswererTheDialogAndTakesItsFile) {
    TSaveDialog* dlgSaveBitmap = new TSaveDialog(m_pForm);
    dlgSaveBitmap->SetTitle("Save spectrum as bitmap");
    dlgSaveBitmap->SetFilter("Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*");
    dlgSaveBitmap->SetDefaultExt("*.bmp");
    dlgSaveBitmap->SetOptions(dlgSaveBitmap->Options() | ofOverwritePrompt);
    dlgSaveBitmap->SetInitialDir("/data/charts");
    // Captured by reference, so setting it to false below makes the next Execute a cancel without
    // installing a new answerer.
    bool bAnswer = true;
    Application->SetFileDialogAnswerer([&](const TOpenDialog& oDialog, AnsiString& sFileName) {
        EXPECT_TRUE(oDialog.IsSaveDialog());
        EXPECT_EQ(oDialog.Title(), "Save spectrum as bitmap");
        EXPECT_EQ(oDialog.InitialDir(), "/data/charts");
        EXPECT_TRUE(oDialog.Options() & ofOverwritePrompt);
        sFileName = "/data/charts/star.bmp";
        return bAnswer;
    });
    ASSERT_TRUE(dlgSaveBitmap->Execute());
    EXPECT_EQ(dlgSaveBitmap->FileName(), "/data/charts/star.bmp");
    bAnswer = false;
    // A cancelled Execute returns false and keeps the name set beforehand.
    dlgSaveBitmap->SetFileName("old.bmp");
    EXPECT_FALSE(dlgSaveBitmap->Execute());
    EXPECT_EQ(dlgSaveBitmap->FileName(), "old.bmp") << "Cancel keeps the name";
    // Without an answerer there is nobody to choose, so Execute returns false.
    Application->SetFileDialogAnswerer(nullptr);
    EXPECT_FALSE(TOpenDialog(nullptr).Execute()) << "nobody there to choose";
}

TEST_F(FileDialogs, AnOpenDialogTakesAnExistingNameAsTypedAndASaveDialogAddsTheExtension) {
    const std::string sFolder = std::string(TEST_OUTPUT_DIR) + "/chosen-names";
    ::mkdir(sFolder.c_str(), 0700);
    ::mkdir((sFolder + "/spectra").c_str(), 0700);
    ::mkdir((sFolder + "/v1.2").c_str(), 0700);
    // Among the files are a name without an extension and one with spaces and bytes beyond ASCII,
    // so the cases can tell "exists as typed" apart from "needs the extension".
    for (const char* pcFile : {"star", "orbit.mtx", "Stern 01 \xE2\x80\x93 \xC4\x8D"}) {
        std::FILE* f = std::fopen((sFolder + "/" + pcFile).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    struct {
        bool bSave;
        const char* pcDefaultExt;
        std::string sTyped;
        std::string sChosen;
    } const aCases[] = {
        {false, "*.txt", "star", "star"},                       // exists as typed: F2 opens it
        {false, "*.txt", "nova", "nova.txt"},                   // does not exist
        {false, "*.mtx", "orbit", "orbit.mtx"},                 // "Open project" of a project typed without ".mtx"
        {false, "*.txt", "Stern 01 \xE2\x80\x93 \xC4\x8D", "Stern 01 \xE2\x80\x93 \xC4\x8D"},
        {false, "*.txt", "star.dat", "star.dat"},               // an extension of its own
        {false, "", "nova", "nova"},                            // no default extension
        {false, "*.txt", "spectra", "spectra"},                 // a folder, which the dialog enters
        {true, "*.mtx", "star", "star.mtx"},                    // a save adds it also where the name exists
        {true, "*.bmp", "chart", "chart.bmp"},
        {true, "*.txt", "v1.2/run", "v1.2/run.txt"},            // a "." in a folder is no extension
        {true, "*.txt", "run.", "run."},
    };
    // Captured by reference: each case sets the full path the answerer returns before calling
    // Execute.
    AnsiString sAnswer;
    Application->SetFileDialogAnswerer([&](const TOpenDialog&, AnsiString& sFileName) {
        sFileName = sAnswer;
        return true;
    });
    TOpenDialog* dlgOpen = new TOpenDialog(m_pForm);
    TSaveDialog* dlgSave = new TSaveDialog(m_pForm);
    for (const auto& c : aCases) {
        SCOPED_TRACE((c.bSave ? "save " : "open ") + c.sTyped);
        // Both dialogs are reused through the TOpenDialog base, so DefaultExt is reset for each
        // case; a save adds the extension even to an existing name, e.g. "star" with "*.mtx"
        // becomes "star.mtx".
        TOpenDialog* dlg = c.bSave ? dlgSave : dlgOpen;
        dlg->SetDefaultExt(c.pcDefaultExt);
        sAnswer = sFolder + "/" + c.sTyped;
        ASSERT_TRUE(dlg->Execute());
        EXPECT_EQ(dlg->FileName(), sFolder + "/" + c.sChosen);
        // ChosenFileName applied directly to the typed path must agree with what Execute stored.
        EXPECT_EQ(ChosenFileName(sAnswer, c.pcDefaultExt, c.bSave), dlg->FileName()) << "the desktop's dialog's rule";
    }
}

TEST_F(FileDialogs, ShellOpenHandsOnlyAnExistingFileToTheDesktop) {
    const std::string sFolder = TEST_OUTPUT_DIR;
    const std::string sFile = sFolder + "/Tombasil-Handbuch.pdf";
    std::FILE* f = std::fopen(sFile.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::vector<AnsiString> vsOpened;
    Application->SetDocumentOpener([&](const AnsiString& sPath) { vsOpened.push_back(sPath); });
    // A relative file name is resolved against the directory argument; a result above 32 means
    // success.
    EXPECT_GT(ShellExecute(m_pForm, "open", "Tombasil-Handbuch.pdf", "", sFolder, SW_SHOW), 32);
    // The working directory is saved and restored so that "." can stand for sFolder without
    // affecting later tests.
    char acCwd[4096];
    ASSERT_NE(getcwd(acCwd, sizeof(acCwd)), nullptr);
    ASSERT_EQ(chdir(sFolder.c_str()), 0);
    EXPECT_GT(ShellExecute(nullptr, "open", "Tombasil-Handbuch.pdf", "", ".", SW_SHOW), 32);
    ASSERT_EQ(chdir(acCwd), 0);
    // A missing file gives 2, and the opener is not called.
    EXPECT_EQ(ShellExecute(nullptr, "open", "Tombasil-Referenz.pdf", "", sFolder, SW_SHOW), 2);
    // Any verb other than "open", or any parameters, make the call fail, so only the two opens of
    // sFile reach the opener, both with the full path.
    EXPECT_LE(ShellExecute(nullptr, "print", sFile, "", "", SW_SHOW), 32);
    EXPECT_LE(ShellExecute(nullptr, "open", sFile, "--remote x", "", SW_SHOW), 32);
    EXPECT_EQ(vsOpened, std::vector<AnsiString>({sFile, sFile}));
    std::remove(sFile.c_str());
}

}  // namespace
