// What the tests of Tombasil's dialogs share: a settings file of each test's own (in a
// folder of the test), the messages and exceptions that
// reach the application, a modal showing played by a test, and a picture of a dialog.
#pragma once

#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/UserInput.h"
#include "ui/TombasilIni.h"

struct SMessage {
    AnsiString sText;
    AnsiString sCaption;
    int iFlags;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->Initialize();
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string sName = std::string(pInfo->test_suite_name()) + "-" + pInfo->name();
        for (char& c : sName)
            if (c == '/') c = '_';  // parameterised tests carry "/" in their names
        m_sFolder = std::string(TEST_OUTPUT_DIR) + "/settings-" + sName;
        ::nftw(m_sFolder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        ::mkdir(m_sFolder.c_str(), 0700);
        SetTombasilIniFileName(IniFileName());
        m_cOldSeparator = sys::GetDecimalSeparator();
        sys::SetDecimalSeparator('.');
        Application->SetMessageBoxAnswerer([this](const AnsiString& sText, const AnsiString& sCaption, int iFlags) {
            m_vMessages.push_back(SMessage{sText, sCaption, iFlags});
            return IDOK;
        });
        // As in the program: an exception that reaches the application ends the command
        // without a message; the tests note it.
        Application->OnException = [this](TObject*, Exception* E) { m_vsExceptions.push_back(E->Message); };
    }
    void TearDown() override
    {
        Application->SetModalPlayer(nullptr);
        Application->SetMessageBoxAnswerer(nullptr);
        Application->OnException = nullptr;
        SetTombasilIniFileName("");
        sys::SetDecimalSeparator(m_cOldSeparator);
    }

    AnsiString IniFileName() const { return m_sFolder + "/Tombasil.ini"; }
    bool IniFileExists() const
    {
        struct stat oStat;
        return ::stat(IniFileName().c_str(), &oStat) == 0;
    }
    TIniFile Ini() const { return TIniFile(IniFileName()); }

    // A file of the test's folder with the given lines; answers its path.
    std::string WriteFile(const std::string& sName, const std::string& sText) const
    {
        const std::string sPath = m_sFolder + "/" + sName;
        std::ofstream(sPath, std::ios::binary) << sText;
        return sPath;
    }

    // Shows the dialog modally with fnPlay in the user's place; a dialog it leaves open is
    // closed as by its close box. Answers the modal result.
    int PlayModal(TForm* pForm, const std::function<void(TForm*)>& fnPlay)
    {
        Application->SetModalPlayer([&fnPlay](TForm* p) { fnPlay(p); });
        const int iResult = pForm->ShowModal();
        Application->SetModalPlayer(nullptr);
        return iResult;
    }

    // A picture of the dialog as shown, under the build folder; answers its path.
    static std::string SaveScreenshot(TForm* pForm, const std::string& sName)
    {
        Application->ProcessMessages();
        const std::string sFile = std::string(TEST_OUTPUT_DIR) + "/" + sName + ".png";
        std::remove(sFile.c_str());
        const QPixmap oPicture = pForm->Handle()->grab();
        EXPECT_EQ(oPicture.width(), pForm->Width());
        EXPECT_EQ(oPicture.height(), pForm->Height());
        EXPECT_TRUE(oPicture.save(QString::fromLocal8Bit(sFile.c_str()), "PNG"));
        std::printf("dialog picture: %s\n", sFile.c_str());
        return sFile;
    }

    std::string m_sFolder;
    std::vector<SMessage> m_vMessages;
    std::vector<AnsiString> m_vsExceptions;

private:
    static int RemoveEntry(const char* pcPath, const struct stat*, int, FTW*) { return ::remove(pcPath); }

    char m_cOldSeparator = '.';
};
