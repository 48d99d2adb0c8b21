// The programs' 8-bit texts on the screen and back: UTF-8 where the bytes are UTF-8 (the file
// names of this platform), Latin-1 otherwise (the programs' own texts), through the one pair of
// conversions and the controls that show or take a text.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <string>

#include "FormsTestSupport.h"
#include "platform/forms/FormsInternal.h"

namespace {

struct STextCase {
    const char* pcName;
    std::string sBytes;    // the text inside the program
    std::u16string sShown; // what the window shows
    std::string sBack;     // what the window gives back for the shown text
};

const STextCase s_aTexts[] = {
    {"ASCII", "Stern 01.txt", u"Stern 01.txt", "Stern 01.txt"},
    {"empty", "", u"", ""},
    {"the degree sign of the status bar", "  7\xB0" "30'", u"  7°30'", "  7\xB0" "30'"},
    {"a Latin-1 name", "Stern 01 \xE9", u"Stern 01 é", "Stern 01 \xE9"},
    {"a Czech name in UTF-8", "Stern 01 \xE2\x80\x93 \xC4\x8D", u"Stern 01 – č", "Stern 01 \xE2\x80\x93 \xC4\x8D"},
    {"UTF-8 with two spaces", "Ond\xC5\x99" "ejov  2006", u"Ondřejov  2006", "Ond\xC5\x99" "ejov  2006"},
    {"UTF-8 beyond 16 bits", "\xF0\x9F\x94\xAD", u"\U0001F52D", "\xF0\x9F\x94\xAD"},
    // Letters that fit Latin-1 come back as Latin-1, also where they came as UTF-8; and a
    // Latin-1 text whose bytes form UTF-8 ("Ã©") shows as UTF-8: the rule accepts both.
    {"UTF-8 of Latin-1 letters", "Stern 01 \xC3\xA9", u"Stern 01 é", "Stern 01 \xE9"},
    // Anything that is not UTF-8 is Latin-1, byte for byte.
    {"UTF-8 cut in a letter", "Stern \xC4", u"Stern Ä", "Stern \xC4"},
    {"an overlong form", "\xC0\xAF", u"À¯", "\xC0\xAF"},
    {"a surrogate in UTF-8", "\xED\xA0\x80", u"í\u00A0\u0080", "\xED\xA0\x80"},
    {"Latin-1 beside UTF-8", "\xB0 \xC4\x8D", u"° Ä\u008D", "\xB0 \xC4\x8D"},
};

TEST(TextEncoding, ATextShowsAsUtf8WhereItIsUtf8AndComesBackAsLatin1WhereItFits) {
    for (const STextCase& c : s_aTexts) {
        SCOPED_TRACE(c.pcName);
        const QString sShown = forms::ToQt(c.sBytes);
        EXPECT_EQ(sShown.toStdU16String(), c.sShown);
        EXPECT_EQ(forms::FromQt(sShown), c.sBack);
        EXPECT_EQ(forms::FromQt(forms::ToQt(c.sBack)), c.sBack) << "once back, a text stays as it is";
    }
    // A name that Qt resolved is the file system's UTF-8, Latin-1 letters too.
    EXPECT_EQ(forms::FileNameFromQt(QString::fromUtf8("/data/Stern 01 é")), "/data/Stern 01 \xC3\xA9");
    EXPECT_EQ(forms::FileNameFromQt(QString::fromUtf8("/data/Stern 01 – č")), "/data/Stern 01 \xE2\x80\x93 \xC4\x8D");
}

using TextEncodingControls = FormsTest;

TEST_F(TextEncodingControls, ListCaptionAndPanelShowTheTextAndAnEditGivesBackWhatTheUserTyped) {
    TListBox* lsbSpectra = Add<TListBox>(8, 8, 200, 200);
    for (const STextCase& c : s_aTexts) lsbSpectra->Items()->Add(c.sBytes);
    const QListView* pView = static_cast<QListView*>(lsbSpectra->Handle());
    for (int i = 0; i < static_cast<int>(std::size(s_aTexts)); ++i) {
        SCOPED_TRACE(s_aTexts[i].pcName);
        EXPECT_EQ(pView->model()->data(pView->model()->index(i, 0)).toString().toStdU16String(), s_aTexts[i].sShown);
        EXPECT_EQ(lsbSpectra->Items()->Strings(i), s_aTexts[i].sBytes) << "the list keeps the program's bytes";
    }

    m_pForm->SetCaption("Stern 01 \xE2\x80\x93 \xC4\x8D.txt");
    EXPECT_EQ(m_pForm->Handle()->windowTitle().toStdU16String(), u"Stern 01 – č.txt");
    TStatusBar* stbProvideStateInformation = Add<TStatusBar>(0, 0, 400, 22);
    stbProvideStateInformation->Panels()->Add()->SetText("  7\xB0" "30'");
    stbProvideStateInformation->Panels()->Add()->SetText("Ond\xC5\x99" "ejov lines.txt");
    const QList<QLabel*> vLabels = stbProvideStateInformation->Handle()->findChildren<QLabel*>();
    ASSERT_EQ(vLabels.size(), 2);
    EXPECT_EQ(vLabels[0]->text().toStdU16String(), u"  7°30'");
    EXPECT_EQ(vLabels[1]->text().toStdU16String(), u"Ondřejov lines.txt");

    // The user types into the edit; its text is what the program opens or saves under.
    TEdit* edName = Add<TEdit>(220, 40, 200, 24);
    QLineEdit* pEdit = static_cast<QLineEdit*>(edName->Handle());
    pEdit->setText(QString::fromStdU16String(u"Stern 01 – č"));
    EXPECT_EQ(edName->Text(), "Stern 01 \xE2\x80\x93 \xC4\x8D");
    pEdit->setText(QString::fromStdU16String(u"Stern 01 é"));
    EXPECT_EQ(edName->Text(), "Stern 01 \xE9");

    // A grid cell typed letter by letter.
    TStringGrid* stgMatrix = Add<TStringGrid>(8, 220, 300, 100);
    stgMatrix->SetOptions(stgMatrix->Options() | goEditing);
    user::TypeInCell(stgMatrix, 1, 1, "Ond\xC5\x99" "ejov \xC2\xB5");
    EXPECT_EQ(stgMatrix->Cells(1, 1), "Ond\xC5\x99" "ejov \xC2\xB5") << "letters beyond Latin-1: all of it in UTF-8";
}

}  // namespace
