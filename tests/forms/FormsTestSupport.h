// A shown form for each test, controls placed on it in one line, a log of the handlers that
// ran, and the seams of the application reset after every test.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "platform/forms/Buttons.h"
#include "platform/forms/ComCtrls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grids.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Placing.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/UserInput.h"

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        m_pForm = new TForm(nullptr);
        m_pForm->SetCaption("Test");
        m_pForm->SetBounds(40, 40, 480, 360);
        m_pForm->Show();
    }
    void TearDown() override {
        delete m_pForm;
        Application->SetModalPlayer(nullptr);
        Application->SetMessageBoxAnswerer(nullptr);
        Application->SetFileDialogAnswerer(nullptr);
        Application->SetDocumentOpener(nullptr);
        Application->OnException = nullptr;
        Screen->SetCursor(crDefault);
    }

    // A control of the test form (or of pParent) at the given place, placed as the windows
    // place theirs, in the tab order of creation.
    template <class T>
    T* Add(int iLeft, int iTop, int iWidth, int iHeight, TWinControl* pParent = nullptr) {
        return NewPlaced<T>(m_pForm, pParent != nullptr ? pParent : m_pForm, iLeft, iTop, iWidth, iHeight,
                            NO_TAB_ORDER);
    }

    // A handler that notes its name in the log.
    TNotifyEvent Log(const std::string& sName) {
        return [this, sName](TObject*) { m_vsLog.push_back(sName); };
    }
    int Count(const std::string& sName) const {
        int n = 0;
        for (const auto& s : m_vsLog) n += s == sName;
        return n;
    }

    TForm* m_pForm = nullptr;
    std::vector<std::string> m_vsLog;
};
