// Tombasil's main window for a benchmark: shown headless with its INI file in a folder of its
// own, message boxes answered with OK and the import dialog with its OK; the benchmark
// answers the file dialogs. Everything is freed, and the folder removed, when it goes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>

#include "platform/forms/UserInput.h"
#include "tests/ui/MainWindowSeams.h"

// A file a benchmark writes once; it is removed when the benchmark program ends.
struct SBenchFile {
    std::string sPath;
    ~SBenchFile()
    {
        if (!sPath.empty()) std::remove(sPath.c_str());
    }
};

class CBenchMainWindow {
public:
    explicit CBenchMainWindow(TFileDialogAnswerer fnAnswerFileDialog)
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        char acFolder[] = "/tmp/tombasil-bench-run-XXXXXX";
        if (::mkdtemp(acFolder) == nullptr) return;
        m_sFolder = acFolder;
        Application->Initialize();
        Application->SetExeName(m_sFolder + "/Tombasil");
        Application->SetMessageBoxAnswerer([](const AnsiString&, const AnsiString&, int) { return IDOK; });
        Application->SetFileDialogAnswerer(std::move(fnAnswerFileDialog));
        Application->SetModalPlayer([](TForm* pForm) {
            if (pForm == frmImportConfig) user::Click(frmImportConfig->btnOK);
        });
        NewMainWindowDialogs();
        frmMain = new TfrmMain(nullptr);
        frmMain->Show();
    }

    ~CBenchMainWindow()
    {
        if (m_sFolder.empty()) return;
        FreeMainWindowAndSeams();
        std::remove((m_sFolder + "/Tombasil.ini").c_str());
        ::rmdir(m_sFolder.c_str());
    }

    CBenchMainWindow(const CBenchMainWindow&) = delete;
    CBenchMainWindow& operator=(const CBenchMainWindow&) = delete;

    // False when no folder could be made: then there is no window.
    bool IsOpen() const { return !m_sFolder.empty(); }

private:
    std::string m_sFolder;
};

// The main window with one spectrum file opened through "Open spectrum"; the questions of the
// first start for the line lists are declined.
class CBenchSpectrumWindow {
public:
    explicit CBenchSpectrumWindow(std::string sFile)
        : m_sFile(std::move(sFile)), m_oWindow([this](const TOpenDialog&, AnsiString& sName) {
              if (!m_bOpen) return false;  // the line lists of the first start
              sName = m_sFile;
              return true;
          })
    {
        if (!m_oWindow.IsOpen()) {
            m_pcFailure = "no folder";
            return;
        }
        m_bOpen = true;
        user::Choose(frmMain->mniLoadSpectrum);
        if (frmMain->lsbSpectra->Items()->Count() != 1) m_pcFailure = "the spectrum did not open";
    }

    // Why there is no window with the spectrum, or nullptr.
    const char* Failure() const { return m_pcFailure; }

private:
    std::string m_sFile;
    bool m_bOpen = false;
    const char* m_pcFailure = nullptr;
    CBenchMainWindow m_oWindow;  // last: its first start asks the answerer above
};
