// The main window driven as an observer would, headless: each test has a folder of its own
// that is the current folder and holds the program's INI file, and the user's answers to
// message boxes, file dialogs and the import dialog come from queues the test fills.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/forms/IniFiles.h"
#include "platform/forms/UserInput.h"
#include "platform/graphics/Printers.h"
#include "platform/graphics/RecordingCanvas.h"
#include "tests/ui/MainWindowSeams.h"
#include "ui/FormHelp.h"
#include "ui/FormImportConfig.h"
#include "ui/FormMain.h"

// The window's private state, for the checks and the set-ups that no control reaches.
struct TfrmMainProbe {
    static CMatrix& Matrix(TfrmMain* f) { return f->m_oMatrix; }
    static CCalibration& Calibration(TfrmMain* f) { return f->m_oCalibration; }
    static CSpectrum* ActiveSpectrum(TfrmMain* f) { return f->m_pActiveSpectrum; }
    static CSpectrum* Spectrum(TfrmMain* f, long i) {
        bool bFound = false;
        return f->m_pSpectrumContainer->GetSpectrum(i, bFound);
    }
    static CSpectrum* CCFunction(TfrmMain* f) { return f->m_pCCFunction; }
    static void UpdateControlStates(TfrmMain* f) { f->UpdateControlStates(); }
    static void UpdateMatrixGrid(TfrmMain* f) { f->UpdateMatrixGrid(); }
    static void ShowObservationTime(TfrmMain* f) { f->ShowObservationTime(); }
    static void ShowObjectCoordinates(TfrmMain* f) { f->ShowObjectCoordinates(); }
    static void ShowSelectedLineInfo(TfrmMain* f) { f->ShowSelectedLineInfo(); }
    static AnsiString FormatSelectedLine(double c1, double c2, bool bIsDouble, const char* pcName, double fWavelength) {
        return TfrmMain::FormatSelectedLine(c1, c2, bIsDouble, pcName, fWavelength);
    }
    static AnsiString IniFileName(TfrmMain* f) { return f->GetIniFileName(); }
    static bool GetSearchParameters(TfrmMain* f, long& lWidth, double& fSensitivity) {
        return f->GetSearchParameters(lWidth, fSensitivity);
    }
    static SOrbitalElements& ElementValues(TfrmMain* f) { return f->m_oElementValues; }
    static void ShowElementValues(TfrmMain* f) { f->ShowElementValues(); }
};

// A printer that keeps what is drawn, or one that is missing.
class TTestPrinter : public TPrinter {
public:
    explicit TTestPrinter(bool bMissing) : m_bMissing(bMissing) {}
    void BeginDoc() override
    {
        if (m_bMissing) throw EPrinter("There is no default printer.");
        ++m_iDocuments;
    }
    void EndDoc() override {}
    bool Printing() const override { return false; }
    int PageWidth() override { return 4800; }
    int PageHeight() override { return 6801; }
    TCanvas* Canvas() override { return &m_oCanvas; }
    TRecordingCanvas m_oCanvas;
    int m_iDocuments = 0;
    bool m_bMissing;
};

struct SMessage {
    AnsiString sText;
    AnsiString sCaption;
    int iFlags;
};

struct SFileDialog {
    AnsiString sTitle;
    AnsiString sInitialDir;
    bool bSave;
    AnsiString sFilter;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->Initialize();
        m_cOldSeparator = sys::GetDecimalSeparator();
        sys::SetDecimalSeparator('.');
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string sName = std::string(pInfo->test_suite_name()) + "-" + pInfo->name();
        for (char& c : sName)
            if (c == '/') c = '_';
        m_sFolder = std::string(TEST_OUTPUT_DIR) + "/run-" + sName;
        ::nftw(m_sFolder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        ::mkdir(m_sFolder.c_str(), 0700);
        char acOld[4096];
        if (::getcwd(acOld, sizeof acOld) != nullptr) m_sOldFolder = acOld;
        EXPECT_EQ(::chdir(m_sFolder.c_str()), 0);
        Application->SetExeName(m_sFolder + "/Tombasil");

        Application->SetMessageBoxAnswerer([this](const AnsiString& sText, const AnsiString& sCaption, int iFlags) {
            m_vMessages.push_back(SMessage{sText, sCaption, iFlags});
            if (m_qiAnswers.empty()) return (iFlags & 0x0F) == MB_YESNO ? IDNO : IDOK;
            const int i = m_qiAnswers.front();
            m_qiAnswers.pop_front();
            return i;
        });
        Application->SetFileDialogAnswerer([this](const TOpenDialog& oDialog, AnsiString& sFileName) {
            m_vDialogs.push_back(SFileDialog{oDialog.Title(), oDialog.InitialDir(), oDialog.IsSaveDialog(), oDialog.Filter()});
            if (m_qsFiles.empty()) return false;
            sFileName = m_qsFiles.front();
            m_qsFiles.pop_front();
            return !sFileName.empty();
        });
        Application->SetDocumentOpener([this](const AnsiString& sPath) { m_vsOpened.push_back(sPath); });
        // The import dialog: OK unless the test queued a Cancel.
        Application->SetModalPlayer([this](TForm* pForm) {
            m_vsModal.push_back(pForm->Caption());
            if (pForm != frmImportConfig) return;
            const bool bCancel = !m_qbImportCancel.empty() && m_qbImportCancel.front();
            if (!m_qbImportCancel.empty()) m_qbImportCancel.pop_front();
            user::Click(bCancel ? frmImportConfig->btnCancel : frmImportConfig->btnOK);
        });

        NewMainWindowDialogs();
        frmHelp->SetCaption("About Tombasil");
    }

    void TearDown() override
    {
        FreeMainWindowAndSeams();
        sys::SetDecimalSeparator(m_cOldSeparator);
        if (!m_sOldFolder.empty()) {
            EXPECT_EQ(::chdir(m_sOldFolder.c_str()), 0);
        }
    }

    // The line lists of the program's data folder in the current folder, and the INI file
    // naming the calibration list, so that the window starts without a question.
    void ProvideLineLists()
    {
        CopyFile(std::string(PROJECT_DATA_DIR) + "/LinesX.txt", "LinesX.txt");
        CopyFile(std::string(PROJECT_DATA_DIR) + "/Neon.asc", "Neon.asc");
        Ini().WriteString("Paths", "CalibrationFilePath", "Neon.asc");
    }

    // A new main window, shown as at start-up; an exception of its OnShow goes to the
    // application as the message loop sends it there.
    TfrmMain* Open()
    {
        delete frmMain;
        frmMain = new TfrmMain(nullptr);
        try {
            frmMain->Show();
        } catch (...) {
            Application->HandleException(frmMain);
        }
        return frmMain;
    }

    TIniFile Ini() const { return TIniFile(m_sFolder + "/Tombasil.ini"); }
    bool IniExists() const { return ::access((m_sFolder + "/Tombasil.ini").c_str(), F_OK) == 0; }

    // A spectrum of n samples from fStart in steps of fStep: a continuum of 1 with
    // absorption lines of depth 0.5 and sigma 0.5 at the given wavelengths; ";" between
    // wavelength and intensity.
    std::string WriteSpectrum(const std::string& sName, long n, double fStart, double fStep,
                              const std::vector<double>& vLines = {6562.8})
    {
        const std::string sPath = m_sFolder + "/" + sName;
        FILE* pFile = std::fopen(sPath.c_str(), "w");
        for (long i = 0; i < n; ++i) {
            const double x = fStart + fStep * static_cast<double>(i);
            double y = 1.0;
            for (double c : vLines) y -= 0.5 * std::exp(-0.5 * (x - c) * (x - c) / 0.25);
            std::fprintf(pFile, "%.4f;%.6f\n", x, y);
        }
        std::fclose(pFile);
        return sPath;
    }

    // Opens a file through "O&pen spectrum ..." and the import dialog's OK.
    void OpenSpectrum(const std::string& sPath)
    {
        m_qsFiles.push_back(sPath);
        user::Choose(frmMain->mniLoadSpectrum);
    }

    static void CopyFile(const std::string& sFrom, const std::string& sTo)
    {
        std::ifstream oIn(sFrom, std::ios::binary);
        std::ofstream oOut(sTo, std::ios::binary);
        oOut << oIn.rdbuf();
    }

    AnsiString Panel(TStatusBar* pBar, int i) const { return pBar->Panels()->Items(i)->Text(); }

    // What the screen shows of panel i of a status bar and of entry i of a list box.
    static std::u16string ShownPanel(TStatusBar* pBar, int i)
    {
        const QList<QLabel*> vLabels = pBar->Handle()->findChildren<QLabel*>();
        return i < vLabels.size() ? vLabels[i]->text().toStdU16String() : u"(no panel)";
    }
    static std::u16string ShownEntry(TListBox* pList, int i)
    {
        const QAbstractItemModel* pModel = static_cast<QAbstractItemView*>(pList->Handle())->model();
        return pModel->data(pModel->index(i, 0)).toString().toStdU16String();
    }

    // Pixels of the plot that are neither white nor the background.
    static int DrawnPixels(TImageControl* pImage)
    {
        TBitmap* pBitmap = pImage->Bitmap();
        int n = 0;
        for (int y = 0; y < pBitmap->Height(); y += 2)
            for (int x = 0; x < pBitmap->Width(); x += 2)
                if (pBitmap->GetPixel(x, y) != clWhite) ++n;
        return n;
    }

    std::string m_sFolder;
    std::vector<SMessage> m_vMessages;
    std::deque<int> m_qiAnswers;
    std::vector<SFileDialog> m_vDialogs;
    std::deque<AnsiString> m_qsFiles;
    std::deque<bool> m_qbImportCancel;
    std::vector<AnsiString> m_vsOpened;
    std::vector<AnsiString> m_vsModal;

private:
    static int RemoveEntry(const char* pcPath, const struct stat*, int, FTW*) { return ::remove(pcPath); }

    std::string m_sOldFolder;
    char m_cOldSeparator = '.';
};
