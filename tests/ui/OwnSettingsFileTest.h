// What the dialog tests share: a settings file of each test's own, the point
// as decimal separator, the message boxes and the exceptions that reach the application
// noted instead of shown, a dialog played modally, and its picture.
#pragma once

#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/UserInput.h"
#include "ui/TombasilIni.h"

struct SShownMessage {
    AnsiString sText;
    AnsiString sCaption;
    int iFlags;
};

class OwnSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->Initialize();
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string sName = std::string(pInfo->test_suite_name()) + "-" + pInfo->name();
        for (char& c : sName)
            if (c == '/') c = '_';  // parameterised tests carry "/" in their names
        m_sIniFile = std::string(TEST_OUTPUT_DIR) + "/" + sName + ".ini";
        std::remove(m_sIniFile.c_str());
        SetTombasilIniFileName(m_sIniFile);
        m_cOldSeparator = sys::GetDecimalSeparator();
        sys::SetDecimalSeparator('.');
        Application->SetMessageBoxAnswerer([this](const AnsiString& sText, const AnsiString& sCaption, int iFlags) {
            m_vMessages.push_back(SShownMessage{sText, sCaption, iFlags});
            return IDOK;
        });
        Application->OnException = [this](TObject*, Exception* E) { m_vsExceptions.push_back(E->Message); };
    }
    void TearDown() override
    {
        Application->SetModalPlayer(nullptr);
        Application->SetMessageBoxAnswerer(nullptr);
        Application->OnException = nullptr;
        Screen->SetCursor(crDefault);
        sys::SetDecimalSeparator(m_cOldSeparator);
        SetTombasilIniFileName("");
    }

    // Shows the dialog modally; fnPlay acts as the observer while it is open.
    static void Play(TForm* pForm, const std::function<void()>& fnPlay)
    {
        Application->SetModalPlayer([&](TForm*) { fnPlay(); });
        pForm->ShowModal();
        Application->SetModalPlayer(nullptr);
    }

    TIniFile Ini() const { return TIniFile(m_sIniFile); }
    bool IniExists() const { return ::access(m_sIniFile.c_str(), F_OK) == 0; }

    // The window as it is on the screen, written under the build folder.
    static void SavePicture(TForm* pForm, const char* pcName)
    {
        Application->ProcessMessages();
        const std::string sFile = std::string(TEST_OUTPUT_DIR) + "/" + pcName;
        std::remove(sFile.c_str());
        const QPixmap oPicture = pForm->Handle()->grab();
        ASSERT_TRUE(oPicture.save(QString::fromLocal8Bit(sFile.c_str()), "PNG"));
        std::printf("window picture: %s\n", sFile.c_str());
    }

    std::string m_sIniFile;
    std::vector<SShownMessage> m_vMessages;
    std::vector<AnsiString> m_vsExceptions;

private:
    char m_cOldSeparator = '.';
};
