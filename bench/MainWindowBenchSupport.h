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
