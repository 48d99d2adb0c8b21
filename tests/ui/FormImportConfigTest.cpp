// The import dialog driven as the observer drives it, headless: the preview under delimiters,
// fixed columns, skipped lines, a single column and the nm to angstrom rule; the settings read
// when it is shown and written on OK only; Cancel and the close box; failures that leave the
// last preview; a large file's rows and lines made where it is scrolled to, and its memory given
// back on closing; and a picture of the dialog with its preview.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/UnitsClass.h"
#include "platform/forms/UserInput.h"
#include "ui/FormImportConfig.h"
#include "ui/TombasilIni.h"

namespace {

// The observer's actions while the dialog is modal: they end with OK, Cancel or the close box, or
// leave the dialog open.
typedef std::function<void(TfrmImportConfig*)> TUserSteps;

// One preview row as the grid shows it: wavelength (or row number) and intensity.
typedef std::pair<std::string, std::string> TRow;

// Fixture giving each test its own temporary folder for the data files and the settings file. It
// sets the decimal separator to '.' and collects every exception that reaches the application in
// m_vsErrors instead of showing it.
class ImportConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->Initialize();
        // mkdtemp replaces the six X in place, so the template must be a writable array, not a
        // string literal.
        char acFolder[] = "/tmp/tombasil_import_XXXXXX";
        ASSERT_NE(::mkdtemp(acFolder), nullptr);
        m_sFolder = acFolder;
        m_sIni = m_sFolder + "/Tombasil.ini";
        // The settings file is not created here; several tests assert that it is still absent
        // until OK.
        SetTombasilIniFileName(m_sIni);
        // The old separator is kept and restored in TearDown. With '.', FloatToStr gives texts
        // such as "6562.1", which the expectations spell out.
        m_cOldSeparator = sys::GetDecimalSeparator();
        sys::SetDecimalSeparator('.');
        // Conversion errors raised in the dialog's handlers end up here, so tests can count them.
        Application->OnException = [this](TObject*, Exception* E) { m_vsErrors.push_back(E->Message); };
        m_pForm = new TfrmImportConfig(nullptr);
        m_pSpectrum = new CSpectrum(&m_oImage);
    }
    void TearDown() override
    {
        delete m_pForm;
        delete m_pSpectrum;
        // The modal player and handler are cleared after the form is deleted. The settings name
        // and separator are restored next, and the folder with every file in it goes last.
        Application->SetModalPlayer(nullptr);
        Application->OnException = nullptr;
        SetTombasilIniFileName("");
        sys::SetDecimalSeparator(m_cOldSeparator);
        std::filesystem::remove_all(m_sFolder);
    }

    std::string WriteFile(const std::string& sName, const std::string& sText)
    {
        const std::string sPath = m_sFolder + "/" + sName;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the path is returned. Binary mode keeps "\r\n" and a lone "\r" exactly
        // as written.
        std::ofstream(sPath, std::ios::binary) << sText;
        return sPath;
    }
    std::string ReadFile(const std::string& sPath) const
    {
        // Binary mode, so the settings file's "\r\n" line ends compare byte for byte.
        std::ifstream in(sPath, std::ios::binary);
        std::stringstream oText;
        oText << in.rdbuf();
        return oText.str();
    }

    // Opens the dialog on the file as the main window does; fnSteps acts as the observer
    // (leaving the dialog open closes it as by the close box). Answers IsCancelled.
    bool Import(const std::string& sFile, const TUserSteps& fnSteps)
    {
        // A new reader for each import, so separators or column borders from an earlier import do
        // not carry over.
        m_oReader = CCSVFile();
        m_pForm->SetImportParameters(&m_oReader, sFile, m_pSpectrum);
        // ShowModal calls the player with the form. The lambda holds fnSteps by reference, which
        // stays valid because the player is cleared before Import returns.
        Application->SetModalPlayer([&](TForm*) { fnSteps(m_pForm); });
        m_pForm->ShowModal();
        Application->SetModalPlayer(nullptr);
        // Read after ShowModal has returned: true after Cancel or the close box, false after OK.
        return m_pForm->IsCancelled();
    }

    // The grid's data rows.
    std::vector<TRow> PreviewRows() const
    {
        std::vector<TRow> vRows;
        const TStringGrid* g = m_pForm->stgPreview;
        // Row 0 is the heading; data rows start at 1, and column 0 holds their number.
        for (int r = 1; r < g->RowCount(); ++r) {
            EXPECT_EQ(g->Cells(0, r), IntToStr(r)) << "row number of row " << r;
            // Column 2 holds the wavelength and column 4 the intensity; columns 1 and 3 are not
            // read.
            vRows.emplace_back(g->Cells(2, r), g->Cells(4, r));
        }
        return vRows;
    }
    std::vector<std::string> RawLines() const
    {
        std::vector<std::string> vs;
        TStrings* p = m_pForm->lsbFileView->Items();
        for (int i = 0; i < p->Count(); ++i) vs.push_back(p->Strings(i));
        return vs;
    }
    std::vector<std::pair<double, double>> SpectrumValues() const
    {
        const long n = m_pSpectrum->GetNumberValues();
        // One element more than n, so both buffers exist and data() is valid even for an empty
        // spectrum.
        std::vector<double> x(static_cast<size_t>(n) + 1), y(static_cast<size_t>(n) + 1);
        m_pSpectrum->GetValues(n, x.data(), y.data());
        std::vector<std::pair<double, double>> v;
        for (long i = 0; i < n; ++i) v.emplace_back(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]);
        return v;
    }

    std::string m_sFolder;
    std::string m_sIni;
    TfrmImportConfig* m_pForm = nullptr;
    TImage m_oImage{400, 300};
    CSpectrum* m_pSpectrum = nullptr;
    CCSVFile m_oReader;
    std::vector<std::string> m_vsErrors;

private:
    char m_cOldSeparator = '.';
};

// A field counts as enabled only if its colour agrees: clWindow when enabled, clBtnFace when not.
void ExpectEnabled(const TEdit* pEdit, bool bEnabled, const char* pcName)
{
    EXPECT_EQ(pEdit->Enabled(), bEnabled) << pcName;
    EXPECT_EQ(pEdit->Color(), bEnabled ? clWindow : clBtnFace) << pcName;
}

}  // namespace

TEST_F(ImportConfigTest, FirstShowingWithoutSettingsReadsSemicolonFilesAndOKImportsAndWritesTheSettings)
{
    const std::string sFile = WriteFile("star.txt", "656.21;0.95\r\n656.32;0.9\r\n");
    EXPECT_EQ(m_pForm->Caption(), "Configure CSV file import");
    EXPECT_EQ(m_pForm->Width(), 407);
    EXPECT_EQ(m_pForm->Height(), 564);
    const bool bCancelled = Import(sFile, [&](TfrmImportConfig* f) {
        // Until OK the dialog reports itself cancelled, so any other way out counts as Cancel.
        EXPECT_TRUE(f->IsCancelled()) << "cancelled until OK";
        EXPECT_TRUE(f->rabUseDelimiters->Checked());
        EXPECT_FALSE(f->rabFixedCol->Checked());
        EXPECT_TRUE(f->pnlDelimiters->Visible());
        EXPECT_FALSE(f->pnlFixedCol->Visible());
        EXPECT_TRUE(f->chbTab->Checked());
        EXPECT_TRUE(f->chbSemicolon->Checked());
        EXPECT_FALSE(f->chbComma->Checked());
        EXPECT_FALSE(f->chbSpace->Checked());
        EXPECT_FALSE(f->chbOthers->Checked());
        EXPECT_FALSE(f->chbTreatAsOne->Checked());
        EXPECT_FALSE(f->chbSingleColumn->Checked());
        EXPECT_TRUE(f->chbNmAngstromConversion->Checked());
        ExpectEnabled(f->edOthers, false, "edOthers");
        // The delimiter string lists the semicolon before the tab.
        EXPECT_EQ(f->GetSeparators(), ";\t");
        EXPECT_EQ(f->edLinesToSkip->Text(), "0");
        EXPECT_EQ(f->edStartValue1->Text(), "0");
        EXPECT_EQ(f->edWidthValue1->Text(), "5");
        EXPECT_EQ(f->edStartValue2->Text(), "5");
        EXPECT_EQ(f->edWidthValue2->Text(), "5");

        const TStringGrid* g = f->stgPreview;
        EXPECT_EQ(g->FixedRows(), 1);
        EXPECT_EQ(g->FixedCols(), 0);
        EXPECT_EQ(g->DefaultRowHeight(), 16);
        EXPECT_TRUE(g->Options() & goColSizing);
        EXPECT_EQ(g->Cells(0, 0), "No.");
        EXPECT_EQ(g->Cells(2, 0), "lambda");
        EXPECT_EQ(g->Cells(4, 0), "I");
        // Pixel widths of grid columns 0 to 4.
        const int aiWidths[] = {36, 24, 108, 24, 108};
        for (int c = 0; c < 5; ++c) EXPECT_EQ(g->ColWidths(c), aiWidths[c]) << "column " << c;
        // 656.21 is below 2500, so both rows are multiplied by 10: 6562.1 and 6563.2.
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0.95"}, {"6563.2", "0.9"}}));
        // The raw view shows the lines without their "\r\n".
        EXPECT_EQ(RawLines(), (std::vector<std::string>{"656.21;0.95", "656.32;0.9"}));
        EXPECT_FALSE(std::filesystem::exists(m_sIni)) << "showing wrote the settings";
        user::Click(f->btnOK);
    });
    EXPECT_FALSE(bCancelled);
    ASSERT_EQ(SpectrumValues().size(), 2u);
    EXPECT_DOUBLE_EQ(SpectrumValues()[0].first, 6562.1);
    EXPECT_DOUBLE_EQ(SpectrumValues()[0].second, 0.95);
    EXPECT_DOUBLE_EQ(SpectrumValues()[1].first, 6563.2);
    EXPECT_TRUE(m_vsErrors.empty());
    // OK writes every key under [FilterSettings] in this order, with "\r\n" ends. OtherString is
    // empty because nothing was typed into it.
    EXPECT_EQ(ReadFile(m_sIni),
              "[FilterSettings]\r\nLinesToSkip=0\r\nUseDelimiters=1\r\nSingleCol=0\r\nAutomNmAngstromConversion=1\r\n"
              "UseTab=1\r\nUseSem=1\r\nUseComma=0\r\nUseSpace=0\r\nUseOther=0\r\nOtherString=\r\n"
              "TreatConsecutiveAsOne=0\r\nStartValue1=0\r\nNumberCharValue1=5\r\nStartValue2=5\r\n"
              "NumberCharValue2=5\r\n");
}

// What the preview shows for one file under settings the observer makes.
struct SPreviewCase {
    // pcName becomes the test's suffix and pcFile is the file text. fnSettings runs before the
    // preview is read, vRows is the expected preview, and uRawLines counts raw lines, skipped ones
    // included.
    const char* pcName;
    const char* pcFile;
    TUserSteps fnSettings;
    std::vector<TRow> vRows;
    size_t uRawLines;
};

// Parameterised on SPreviewCase; SetUp and TearDown run for each case, so every case gets a fresh
// folder and no stored settings.
class ImportPreviewTest : public ImportConfigTest, public ::testing::WithParamInterface<SPreviewCase> {};

TEST_P(ImportPreviewTest, PreviewShowsWhatWouldBeImported)
{
    const SPreviewCase& c = GetParam();
    const std::string sFile = WriteFile("spectrum.txt", c.pcFile);
    std::vector<TRow> vShown;
    size_t uRaw = 0;
    Import(sFile, [&](TfrmImportConfig* f) {
        // The settings act first, then the preview and raw view are read, and then OK imports.
        c.fnSettings(f);
        vShown = PreviewRows();
        uRaw = RawLines().size();
        user::Click(f->btnOK);
    });
    EXPECT_EQ(vShown, c.vRows);
    EXPECT_EQ(uRaw, c.uRawLines);
    EXPECT_TRUE(m_vsErrors.empty());
    // OK hands over exactly what the preview showed.
    const auto vValues = SpectrumValues();
    ASSERT_EQ(vValues.size(), c.vRows.size());
    for (size_t i = 0; i < vValues.size(); ++i) {
        // FloatToStr of each imported value must equal the preview text, so OK hands over what the
        // preview showed, to the digits shown.
        EXPECT_EQ(FloatToStr(vValues[i].first), c.vRows[i].first) << "row " << i;
        EXPECT_EQ(FloatToStr(vValues[i].second), c.vRows[i].second) << "row " << i;
    }
}

// Each case is named by its pcName, so those names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Settings, ImportPreviewTest,
    ::testing::Values(
        // The first wavelength alone decides: below 2500 every row is multiplied by 10.
        SPreviewCase{"NanometresByTheFirstRow", "656.21;0.95\n656.5\t0.9\n3000;1\n", [](TfrmImportConfig*) {},
                     {{"6562.1", "0.95"}, {"6565", "0.9"}, {"30000", "1"}}, 3},
        SPreviewCase{"AngstromFirstRowConvertsNothing", "6562.1;0.95\n656.2;0.9\n", [](TfrmImportConfig*) {},
                     {{"6562.1", "0.95"}, {"656.2", "0.9"}}, 2},
        SPreviewCase{"ConversionSwitchedOff", "656.21;0.95\n",
                     [](TfrmImportConfig* f) { user::Click(f->chbNmAngstromConversion); }, {{"656.21", "0.95"}}, 1},
        // Row numbers from 0 are never converted, whatever the check box says.
        SPreviewCase{"SingleColumnNumbersTheRowsFromZero", "0.95;7\n0.9\n0.85\n",
                     [](TfrmImportConfig* f) { user::Click(f->chbSingleColumn); },
                     {{"0", "0.95"}, {"1", "0.9"}, {"2", "0.85"}}, 3},
        // Value 1 is characters 0 .. 9, value 2 characters 10 .. 29; "Number chars" takes no part.
        SPreviewCase{"FixedColumnsFromTheTwoStarts", "6562.1    0.95\n12345678901234567890123456789999\n",
                     [](TfrmImportConfig* f) {
                         // Start 1 stays 0 and start 2 becomes 10, so "6562.1    0.95" splits at
                         // character 10. The widths typed next do not change the rows.
                         user::Click(f->rabFixedCol);
                         user::Type(f->edStartValue2, "10");
                         user::Type(f->edWidthValue1, "3");
                         user::Type(f->edWidthValue2, "2");
                     },
                     {{"6562.1", "0.95"}, {"1234567890", "1.23456789012346E19"}}, 2},
        // Two lines skipped of five: three rows, and the raw view lists all five lines.
        SPreviewCase{"LinesSkippedWithTheArrows", "star\nlambda;I\n6000;2\n6001;4\n6002;6\n",
                     [](TfrmImportConfig* f) {
                         // Two steps up from 0 skip the two heading lines, "star" and "lambda;I".
                         user::Step(f->udbLinesToSkip, true);
                         user::Step(f->udbLinesToSkip, true);
                     },
                     {{"6000", "2"}, {"6001", "4"}, {"6002", "6"}}, 5},
        SPreviewCase{"BlanksTreatedAsOne", "6562.1   0.95\n",
                     [](TfrmImportConfig* f) {
                         // Space becomes a delimiter and the three blanks merge, giving two
                         // fields.
                         user::Click(f->chbSpace);
                         user::Click(f->chbTreatAsOne);
                     },
                     {{"6562.1", "0.95"}}, 1},
        SPreviewCase{"BlanksNotTreatedAsOneLeaveAnEmptySecondValue", "6562.1   0.95\n",
                     [](TfrmImportConfig* f) { user::Click(f->chbSpace); }, {{"6562.1", "0"}}, 1},
        SPreviewCase{"NoDelimiterReadsTheLeadingNumber", "6562.1;0.95\n",
                     [](TfrmImportConfig* f) {
                         // Both default delimiters are switched off, leaving none, so the second
                         // value reads 0.
                         user::Click(f->chbTab);
                         user::Click(f->chbSemicolon);
                     },
                     {{"6562.1", "0"}}, 1},
        SPreviewCase{"CommaIsADecimalMarkInFiles", "6562,1;0,95\n", [](TfrmImportConfig*) {},
                     {{"6562.1", "0.95"}}, 1},
        SPreviewCase{"CommaAsDelimiter", "6562.1,0.95\n", [](TfrmImportConfig* f) { user::Click(f->chbComma); },
                     {{"6562.1", "0.95"}}, 1}),
    [](const ::testing::TestParamInfo<SPreviewCase>& oInfo) { return std::string(oInfo.param.pcName); });

TEST_F(ImportConfigTest, OtherDelimitersTypedRefreshOnlyOnAClickIntoTheField)
{
    const std::string sFile = WriteFile("pipe.txt", "6562.1|0.95\n");
    Import(sFile, [&](TfrmImportConfig* f) {
        // '|' is not a delimiter yet, so the line's second value is 0.
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0"}}));
        user::Click(f->chbOthers);
        ExpectEnabled(f->edOthers, true, "edOthers");
        user::Type(f->edOthers, "|");
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0"}})) << "typing alone refreshed";
        // Releasing the mouse in the field refreshes the preview with '|' as a delimiter.
        user::MouseUp(f->edOthers, mbLeft, 4, 4);
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0.95"}}));
        // Other delimiters are placed between the semicolon and the tab.
        EXPECT_EQ(f->GetSeparators(), ";|\t");
        // Unchecking disables the field and drops '|' again, with a refresh.
        user::Click(f->chbOthers);
        ExpectEnabled(f->edOthers, false, "edOthers");
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0"}}));
    });
}

TEST_F(ImportConfigTest, SingleColumnDisablesTheSecondValueFields)
{
    const std::string sFile = WriteFile("one.txt", "0.5\n");
    Import(sFile, [&](TfrmImportConfig* f) {
        // One column: only value 1's start and width stay editable.
        user::Click(f->chbSingleColumn);
        ExpectEnabled(f->edStartValue2, false, "edStartValue2");
        ExpectEnabled(f->edWidthValue2, false, "edWidthValue2");
        EXPECT_TRUE(f->edStartValue1->Enabled());
        user::Click(f->chbSingleColumn);
        ExpectEnabled(f->edStartValue2, true, "edStartValue2");
        ExpectEnabled(f->edWidthValue2, true, "edWidthValue2");
    });
}

TEST_F(ImportConfigTest, CloseBoxAndCancelLeaveSpectrumAndSettingsUntouched)
{
    const std::string sFile = WriteFile("star.txt", "6562.1;0.95\n");
    // Settings written by hand before any showing; they must still be byte for byte the same after
    // the close box and after Cancel.
    std::ofstream(m_sIni, std::ios::binary) << "[FilterSettings]\r\nUseComma=1\r\n";
    const std::string sBefore = ReadFile(m_sIni);

    // An import with OK first, so that the flag has been cleared once.
    ASSERT_FALSE(Import(sFile, [](TfrmImportConfig* f) { user::Click(f->btnOK); }));
    // The first OK filled the spectrum and rewrote the settings, so both are set back before the
    // two ways out are tried.
    const double fNone = 0.0;
    m_pSpectrum->SetValues(0, &fNone, &fNone);
    std::ofstream(m_sIni, std::ios::binary | std::ios::trunc) << sBefore;

    // Fixed columns and three skipped lines are chosen, then the close box.
    const bool bClosed = Import(sFile, [](TfrmImportConfig* f) {
        user::Click(f->rabFixedCol);
        user::Type(f->edLinesToSkip, "3");
        user::CloseBox(f);
    });
    EXPECT_TRUE(bClosed) << "the close box counts as Cancel";
    EXPECT_EQ(ReadFile(m_sIni), sBefore);
    // Neither way out touches the spectrum.
    EXPECT_EQ(m_pSpectrum->GetNumberValues(), 0);

    const bool bCancelled = Import(sFile, [](TfrmImportConfig* f) {
        user::Click(f->chbSemicolon);
        user::Click(f->btnCancel);
    });
    EXPECT_TRUE(bCancelled);
    EXPECT_EQ(ReadFile(m_sIni), sBefore);
    EXPECT_EQ(m_pSpectrum->GetNumberValues(), 0);
}

TEST_F(ImportConfigTest, SecondUseAfterAFixedColumnImportShowsTheFixedColumnPanel)
{
    const std::string sFile = WriteFile("fixed.txt", "6562.1    0.95\n");
    Import(sFile, [](TfrmImportConfig* f) {
        user::Click(f->rabFixedCol);
        EXPECT_FALSE(f->pnlDelimiters->Visible());
        EXPECT_TRUE(f->pnlFixedCol->Visible());
        user::Type(f->edStartValue2, "10");
        user::Click(f->btnOK);
    });
    // Between the uses the controls go back to delimiters, as another window's use might leave them.
    m_pForm->rabUseDelimiters->SetChecked(true);
    Import(sFile, [&](TfrmImportConfig* f) {
        EXPECT_TRUE(f->rabFixedCol->Checked());
        EXPECT_FALSE(f->rabUseDelimiters->Checked());
        EXPECT_TRUE(f->pnlFixedCol->Visible());
        EXPECT_FALSE(f->pnlDelimiters->Visible());
        // The stored start of 10 comes back, and the preview splits "6562.1    0.95" there again.
        EXPECT_EQ(f->edStartValue2->Text(), "10");
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0.95"}}));
    });
}

TEST_F(ImportConfigTest, StoredSettingsGoIntoTheControlsAndOKWritesThemBack)
{
    const std::string sFile = WriteFile("star.txt", "x\n12\n");
    // "0x1" for the lines to skip and "2" for UseOther, values that a hand edit might leave.
    std::ofstream(m_sIni, std::ios::binary)
        << "[FilterSettings]\r\nUseDelimiters=0\r\nSingleCol=1\r\nAutomNmAngstromConversion=0\r\nLinesToSkip=0x1\r\n"
           "UseTab=0\r\nUseSem=0\r\nUseComma=1\r\nUseSpace=1\r\nUseOther=2\r\nOtherString=|#\r\n"
           "TreatConsecutiveAsOne=1\r\nStartValue1=3\r\nNumberCharValue1=4\r\nStartValue2=6\r\nNumberCharValue2=7\r\n";
    Import(sFile, [&](TfrmImportConfig* f) {
        EXPECT_TRUE(f->rabFixedCol->Checked());
        EXPECT_TRUE(f->pnlFixedCol->Visible());
        EXPECT_FALSE(f->pnlDelimiters->Visible());
        EXPECT_TRUE(f->chbSingleColumn->Checked());
        EXPECT_FALSE(f->chbNmAngstromConversion->Checked());
        // "0x1" comes into the field as 1.
        EXPECT_EQ(f->edLinesToSkip->Text(), "1");
        EXPECT_FALSE(f->chbTab->Checked());
        EXPECT_FALSE(f->chbSemicolon->Checked());
        EXPECT_TRUE(f->chbComma->Checked());
        EXPECT_TRUE(f->chbSpace->Checked());
        EXPECT_TRUE(f->chbOthers->Checked());
        ExpectEnabled(f->edOthers, true, "edOthers");
        EXPECT_EQ(f->edOthers->Text(), "|#");
        EXPECT_TRUE(f->chbTreatAsOne->Checked());
        EXPECT_EQ(f->edStartValue1->Text(), "3");
        EXPECT_EQ(f->edWidthValue1->Text(), "4");
        EXPECT_EQ(f->edStartValue2->Text(), "6");
        EXPECT_EQ(f->edWidthValue2->Text(), "7");
        // Single column disables the second value's fields under fixed columns too.
        ExpectEnabled(f->edStartValue2, false, "edStartValue2");
        // Fixed columns from 3 to 5 of "12": nothing but the row number.
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"0", "0"}}));
        user::Click(f->btnOK);
    });
    // OK writes the values back in normal form: LinesToSkip=1 and UseOther=1.
    EXPECT_EQ(ReadFile(m_sIni),
              "[FilterSettings]\r\nUseDelimiters=0\r\nSingleCol=1\r\nAutomNmAngstromConversion=0\r\nLinesToSkip=1\r\n"
              "UseTab=0\r\nUseSem=0\r\nUseComma=1\r\nUseSpace=1\r\nUseOther=1\r\nOtherString=|#\r\n"
              "TreatConsecutiveAsOne=1\r\nStartValue1=3\r\nNumberCharValue1=4\r\nStartValue2=6\r\nNumberCharValue2=7\r\n");
}

TEST_F(ImportConfigTest, FieldsWithoutAnIntegerAreWrittenAsTheirDefaults)
{
    const std::string sFile = WriteFile("star.txt", "6562.1;0.95\n");
    Import(sFile, [](TfrmImportConfig* f) {
        // None of these fields holds an integer, and an empty width counts the same.
        user::Type(f->edStartValue1, "a");
        user::Type(f->edWidthValue1, "b");
        user::Type(f->edStartValue2, "c");
        user::Type(f->edWidthValue2, "");
        user::Type(f->edLinesToSkip, "many");
        user::Click(f->btnOK);
    });
    const std::string sIni = ReadFile(m_sIni);
    // Each such field is written as its first-showing default: 0 lines to skip, starts of 0 and 5,
    // widths of 5.
    EXPECT_NE(sIni.find("LinesToSkip=0\r\n"), std::string::npos) << sIni;
    EXPECT_NE(sIni.find("StartValue1=0\r\nNumberCharValue1=5\r\nStartValue2=5\r\nNumberCharValue2=5\r\n"),
              std::string::npos)
        << sIni;
}

TEST_F(ImportConfigTest, AFieldWithoutAnIntegerKeepsTheLastPreviewWhichOKHandsOver)
{
    const std::string sFile = WriteFile("star.txt", "header\n6562.1;0.95\n6563.1;0.9\n");
    const bool bCancelled = Import(sFile, [&](TfrmImportConfig* f) {
        // Skipping the header leaves both data rows.
        user::Type(f->edLinesToSkip, "1");
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0.95"}, {"6563.1", "0.9"}}));
        // "1x" is no integer: one exception reaches the application and the preview stays as it
        // was.
        user::Type(f->edLinesToSkip, "1x");
        ASSERT_EQ(m_vsErrors.size(), 1u) << "the conversion error goes to the application";
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0.95"}, {"6563.1", "0.9"}}));
        EXPECT_EQ(RawLines().size(), 3u);

        // In fixed columns the raw lines are read before the start positions.
        user::Click(f->rabFixedCol);
        EXPECT_EQ(m_vsErrors.size(), 2u);
        user::Type(f->edLinesToSkip, "2");
        // Two skipped lines leave "6563.1;0.9". Value 1 spans characters 0 to 4, "6563.", and
        // value 2 starts at 5 with "1;0.9", read as 1.
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6563", "1"}})) << "value 1 is characters 0 .. 4";
        // A start of "-" is no integer: the third error.
        user::Type(f->edStartValue1, "-");
        EXPECT_EQ(m_vsErrors.size(), 3u);
        // A line appended while the dialog is still open.
        std::ofstream(sFile, std::ios::binary | std::ios::app) << "6564.1;0.8\n";
        user::Type(f->edLinesToSkip, "1");
        // Skip 1 again: the raw lines are read, now four, and then the start "-" raises the fourth
        // error, so the values keep the last preview.
        EXPECT_EQ(m_vsErrors.size(), 4u);
        EXPECT_EQ(RawLines().size(), 4u) << "the raw lines are read again";
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6563", "1"}})) << "the values keep the last preview";
        user::Click(f->btnOK);
    });
    // OK hands over that last preview, not the file's present contents.
    EXPECT_FALSE(bCancelled);
    const auto vValues = SpectrumValues();
    ASSERT_EQ(vValues.size(), 1u);
    EXPECT_DOUBLE_EQ(vValues[0].first, 6563.0);
    EXPECT_DOUBLE_EQ(vValues[0].second, 1.0);
}

TEST_F(ImportConfigTest, AFileThatCannotBeOpenedGivesAnEmptyPreviewAndAnEmptySpectrum)
{
    // A value stored before the import, to show that OK empties the spectrum.
    m_pSpectrum->SetValues(1, std::vector<double>{6562.0}.data(), std::vector<double>{1.0}.data());
    const bool bCancelled = Import(m_sFolder + "/missing.txt", [&](TfrmImportConfig* f) {
        EXPECT_TRUE(RawLines().empty());
        // The heading plus one empty row.
        EXPECT_EQ(f->stgPreview->RowCount(), 2);
        EXPECT_EQ(f->stgPreview->FixedRows(), 1) << "the heading stays fixed";
        EXPECT_EQ(f->stgPreview->Cells(2, 1), "");
        EXPECT_EQ(f->stgPreview->Cells(2, 0), "lambda");
        user::Click(f->btnOK);
    });
    EXPECT_FALSE(bCancelled);
    // A file that cannot be opened imports as an empty spectrum, without an error.
    EXPECT_EQ(m_pSpectrum->GetNumberValues(), 0);
    EXPECT_TRUE(m_vsErrors.empty());

    // The next file shows its rows below the fixed heading again.
    const std::string sFile = WriteFile("star.txt", "6562.1;0.95\n");
    Import(sFile, [&](TfrmImportConfig* f) {
        // After the empty preview, the heading must be fixed again for the next file.
        EXPECT_EQ(f->stgPreview->FixedRows(), 1);
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0.95"}}));
    });
}

// A settings file edited by hand may hold a start position that is no integer.
TEST_F(ImportConfigTest, AStoredStartThatIsNoIntegerStillOpensTheDialog)
{
    // "ten" cannot be read as a start, yet showing the dialog must still succeed.
    const std::string sFile = WriteFile("fixed.txt", "6562.1    0.95\n");
    std::ofstream(m_sIni, std::ios::binary) << "[FilterSettings]\r\nUseDelimiters=0\r\nStartValue2=ten\r\n";
    bool bShown = false;
    const bool bCancelled = Import(sFile, [&](TfrmImportConfig* f) {
        bShown = true;
        EXPECT_TRUE(f->IsCancelled());
        EXPECT_EQ(RawLines().size(), 1u);
        // The raw line is there, but no values yet.
        EXPECT_EQ(f->stgPreview->Cells(2, 1), "") << "no values yet";
        // A valid start fills the preview.
        user::Type(f->edStartValue2, "10");
        EXPECT_EQ(PreviewRows(), (std::vector<TRow>{{"6562.1", "0.95"}}));
        user::CloseBox(f);
    });
    EXPECT_TRUE(bShown);
    EXPECT_TRUE(bCancelled);
}

// Settings that cannot be written (here: a folder that does not exist) must not stop the import.
TEST_F(ImportConfigTest, OKImportsEvenWhenTheSettingsCannotBeWritten)
{
    // A settings path inside a folder that does not exist.
    SetTombasilIniFileName(m_sFolder + "/no such folder/Tombasil.ini");
    const std::string sFile = WriteFile("star.txt", "6562.1;0.95\n");
    const bool bCancelled = Import(sFile, [](TfrmImportConfig* f) { user::Click(f->btnOK); });
    EXPECT_FALSE(bCancelled);
    // The spectrum gets its one row, and no exception reaches the application.
    EXPECT_EQ(m_pSpectrum->GetNumberValues(), 1);
    EXPECT_TRUE(m_vsErrors.empty());
}

// Showing the dialog reads the file once after all settings are in their controls; reading
// it once per control that the settings change, as each change's handler does, ends with the
// same preview, the same raw lines and the same import.
TEST_F(ImportConfigTest, SettingsLoadedAtOnceGiveTheSamePreviewAsOneRefreshPerControl)
{
    // Two comment lines to skip, with blanks and tabs mixed in the data.
    const std::string sFile =
        WriteFile("star.txt", "# demo\n# lambda I\n656.21   0.95\t1\n656.30  0.91\t2\n656.4 0.9\t3\n");
    // Comma, space and '#' as delimiters, runs merged, two lines skipped.
    const std::string sSettings =
        "[FilterSettings]\r\nUseDelimiters=1\r\nSingleCol=0\r\nAutomNmAngstromConversion=1\r\nLinesToSkip=2\r\n"
        "UseTab=0\r\nUseSem=0\r\nUseComma=1\r\nUseSpace=1\r\nUseOther=1\r\nOtherString=#\r\n"
        "TreatConsecutiveAsOne=1\r\nStartValue1=1\r\nNumberCharValue1=2\r\nStartValue2=3\r\nNumberCharValue2=4\r\n";
    struct SState {
        std::vector<TRow> vRows;
        std::vector<std::string> vsRaw;
        std::vector<std::pair<double, double>> vValues;
    };
    // Reads the preview and raw view, then presses OK so that the spectrum receives the import.
    auto fnCapture = [&](SState& s) {
        s.vRows = PreviewRows();
        s.vsRaw = RawLines();
        user::Click(m_pForm->btnOK);
    };

    std::ofstream(m_sIni, std::ios::binary) << sSettings;
    SState oAtOnce;
    // First way: the settings exist before the showing, so they are all in place when the file is
    // first read.
    Import(sFile, [&](TfrmImportConfig*) { fnCapture(oAtOnce); });
    oAtOnce.vValues = SpectrumValues();

    // The same settings loaded into a dialog that is open on the defaults, its preview on.
    delete m_pForm;
    m_pForm = new TfrmImportConfig(nullptr);
    // Without a settings file, the second dialog opens on its defaults.
    std::filesystem::remove(m_sIni);
    SState oOneByOne;
    Import(sFile, [&](TfrmImportConfig* f) {
        EXPECT_NE(PreviewRows().size(), 3u) << "the defaults already give the loaded preview";
        // The settings are written while the dialog is open; LoadSettings then puts them into the
        // controls one by one.
        std::ofstream(m_sIni, std::ios::binary) << sSettings;
        f->LoadSettings();
        fnCapture(oOneByOne);
    });
    oOneByOne.vValues = SpectrumValues();

    // In "656.21   0.95\t1" the merged blanks split off 0.95, and 656.21 nm becomes 6562.1.
    // Likewise 656.30 becomes 6563 and 656.4 becomes 6564.
    EXPECT_EQ(oAtOnce.vRows, (std::vector<TRow>{{"6562.1", "0.95"}, {"6563", "0.91"}, {"6564", "0.9"}}));
    EXPECT_EQ(oOneByOne.vRows, oAtOnce.vRows);
    EXPECT_EQ(oOneByOne.vsRaw, oAtOnce.vsRaw);
    EXPECT_EQ(oOneByOne.vValues, oAtOnce.vValues);
    EXPECT_TRUE(m_vsErrors.empty());
}

namespace {

// What the dialog reads under the settings of its controls, read as it always was: the row
// count first, the raw lines, then each column in a reading of its own.
struct SPlainImport {
    std::vector<double> vfX, vfY;
    std::vector<std::string> vsRaw;
};

// Counts the rows after the skipped lines and takes skip + rows raw lines. It then sets either the
// separators or three column borders from the controls and reads each column in a pass of its own.
SPlainImport PlainImport(const TfrmImportConfig* f, const std::string& sFile)
{
    SPlainImport o;
    CCSVFile oFile;
    // StrToInt reads the field as the dialog holds it; every setting used with this helper leaves
    // an integer there.
    const long lSkip = StrToInt(f->edLinesToSkip->Text());
    long lRows = 0;
    oFile.GetNumberRows(lSkip, sFile.c_str(), lRows);
    std::vector<AnsiString> vsLines;
    // The raw view lists the skipped lines too, hence skip + rows.
    CCSVFile::ReadRawLines(sFile.c_str(), lSkip + lRows, vsLines);
    o.vsRaw.assign(vsLines.begin(), vsLines.end());
    if (f->rabUseDelimiters->Checked()) {
        oFile.SetSeparators(f->GetSeparators().c_str());
    } else {
        const long lStart2 = StrToInt(f->edStartValue2->Text());
        // Value 1 runs from start 1 to start 2, and value 2 from start 2 for 20 characters; the
        // width fields take no part. Starts of 0 and 10 give borders 0, 10 and 30.
        const long alBorders[3] = {StrToInt(f->edStartValue1->Text()), lStart2, lStart2 + 20};
        oFile.SetColumnBorders(3, alBorders);
    }
    const bool bMerge = f->chbTreatAsOne->Checked();
    o.vfX.assign(static_cast<size_t>(lRows), 0.0);
    o.vfY.assign(static_cast<size_t>(lRows), 0.0);
    // With no rows the vectors are empty, and vfX[0] below would not exist.
    if (lRows == 0) return o;
    if (f->chbSingleColumn->Checked()) {
        // Single column: x is the row number from 0, and y is column 0.
        for (long i = 0; i < lRows; ++i) o.vfX[static_cast<size_t>(i)] = static_cast<double>(i);
        oFile.ReadColumn(lRows, 0, lSkip, o.vfY.data(), sFile.c_str(), bMerge);
        return o;
    }
    oFile.ReadColumn(lRows, 0, lSkip, o.vfX.data(), sFile.c_str(), bMerge);
    oFile.ReadColumn(lRows, 1, lSkip, o.vfY.data(), sFile.c_str(), bMerge);
    const CUnits oUnits;
    // Only the first x decides, and only when the box is checked.
    if (f->chbNmAngstromConversion->Checked() && oUnits.IsNanometer(o.vfX[0])) oUnits.ConvertToAngstrom(o.vfX.data(), lRows);
    return o;
}

// Compares bit patterns, so 0 and -0 differ and a NaN equals itself, neither of which EXPECT_EQ on
// doubles would give.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

}  // namespace

// Awkward files under every kind of setting: the preview, the raw lines and the import are
// those of the reading that counted the rows and read each column on its own.
TEST_F(ImportConfigTest, AwkwardFilesGiveTheRowsAndBitsOfTheReadingPerColumn)
{
    // A first line of more than 1100 characters.
    const std::string sLong = "6562.1;" + std::string(1100, '0') + "1\n6563;2\n";
    // sizeof − 1 drops only the closing NUL and keeps the two inside.
    static const char acNul[] = "656.2;1\0;9\n656.3\0;2\n";
    // A CR LF right where a line read is full.
    const std::string sFull = std::string(1020, '7') + "\r\n656.3;2\r\n";
    const std::pair<const char*, std::string> aFiles[] = {
        {"empty", ""},
        {"only line ends", "\n\r\n\n"},
        {"CR LF", "656.21;0.95\r\n656.3;0.9\r\n"},
        {"CR alone", "656.21;0.95\r656.3;0.9\r"},
        {"no last line end", "656.21;0.95\n656.3;0.9"},
        {"short and empty lines", "656.2\n;5\n\n656.4;7;9\n\t\n"},
        {"runs of delimiters", "656.2;;;1\n656.3\t\t2\n656.4;\t3\n 656.5  ;  4\n"},
        {"line longer than a read", sLong},
        {"line end at the limit", sFull},
        {"NUL in a line", std::string(acNul, sizeof acNul - 1)},
        {"awkward numbers", "1e400;-0\n.5;,5\n+1E-5;abc\n-;1,5e3\n12345678901234567890123;4.9e-324\n"},
        {"header", "star X\nlambda;I\n6000;2\n6001;4\n"},
    };
    // Each setting starts from the defaults, because the settings file is removed before every
    // import.
    const std::pair<const char*, TUserSteps> aSettings[] = {
        {"first settings", [](TfrmImportConfig*) {}},
        {"blanks as one", [](TfrmImportConfig* f) {
             user::Click(f->chbSpace);
             user::Click(f->chbTreatAsOne);
         }},
        {"single column after a skip", [](TfrmImportConfig* f) {
             user::Click(f->chbSingleColumn);
             user::Type(f->edLinesToSkip, "1");
         }},
        {"fixed columns", [](TfrmImportConfig* f) {
             user::Click(f->rabFixedCol);
             user::Type(f->edStartValue2, "6");
         }},
        {"merged, more skipped than some files hold", [](TfrmImportConfig* f) {
             user::Click(f->chbTreatAsOne);
             user::Click(f->chbNmAngstromConversion);
             user::Type(f->edLinesToSkip, "3");
         }},
    };
    for (const auto& oFile : aFiles) {
        const std::string sFile = WriteFile("awkward.txt", oFile.second);
        for (const auto& oSettings : aSettings) {
            SCOPED_TRACE(std::string(oFile.first) + ", " + oSettings.first);
            std::filesystem::remove(m_sIni);
            SPlainImport oPlain;
            std::vector<TRow> vShown;
            std::vector<std::string> vsRaw;
            Import(sFile, [&](TfrmImportConfig* f) {
                oSettings.second(f);
                // The reference reads under the controls as the steps left them, while the dialog
                // is still open.
                oPlain = PlainImport(f, sFile);
                // No rows: one empty row below the heading.
                if (oPlain.vfX.empty()) {
                    EXPECT_EQ(f->stgPreview->RowCount(), 2);
                    vShown = {{f->stgPreview->Cells(2, 1), f->stgPreview->Cells(4, 1)}};
                } else {
                    vShown = PreviewRows();
                }
                vsRaw = RawLines();
                user::Click(f->btnOK);
            });
            // The raw view must match the reference line for line.
            EXPECT_EQ(vsRaw, oPlain.vsRaw);
            const auto vValues = SpectrumValues();
            // As many imported rows as reference rows; an empty reference means an empty spectrum.
            ASSERT_EQ(vValues.size(), oPlain.vfX.size());
            if (vValues.empty()) {
                EXPECT_EQ(vShown, (std::vector<TRow>{{"", ""}}));
            } else {
                ASSERT_EQ(vShown.size(), vValues.size());
            }
            for (size_t i = 0; i < vValues.size(); ++i) {
                // Each imported value must equal the reference bit for bit.
                EXPECT_TRUE(SameBits(vValues[i].first, oPlain.vfX[i])) << "row " << i << ": " << vValues[i].first;
                EXPECT_TRUE(SameBits(vValues[i].second, oPlain.vfY[i])) << "row " << i << ": " << vValues[i].second;
                // The preview text equals FloatToStr of the reference values.
                EXPECT_EQ(vShown[i], TRow(FloatToStr(oPlain.vfX[i]), FloatToStr(oPlain.vfY[i]))) << "row " << i;
            }
        }
    }
    EXPECT_TRUE(m_vsErrors.empty());
}

namespace {

// A spectrum of lLines rows below a heading of two lines, with CR LF and LF ends, and now and
// then a line longer than a line read, which is read as two rows.
std::string LargeSpectrumText(long lLines)
{
    // Two heading lines, skipped by setting the lines to skip to 2.
    std::string sText = "star X\r\nlambda;I\r\n";
    char acLine[64];
    for (long i = 0; i < lLines; ++i) {
        std::snprintf(acLine, sizeof acLine, "%.4f;%.6f", 380.0 + 0.001 * static_cast<double>(i),
                      1.0 - 0.3 * static_cast<double>(i % 977) / 977.0);
        sText += acLine;
        // i % 4999 == 7 holds for i = 7, 5006, …, 149977 in 150000 lines. That gives 31 long
        // lines, each read as two rows, hence the count 150000 + 30 + 1 = 150031 checked at the
        // end.
        if (i % 4999 == 7) sText += std::string(1500, ' ') + "2";
        // Every third line ends in LF, the others in CR LF.
        sText += i % 3 == 0 ? "\n" : "\r\n";
    }
    return sText;
}

}  // namespace

// The rows and raw lines of a large file are made as they come into view: at its start, in
// its middle and at its end, in any order and after scrolling there, they are those of the
// reading of the whole file.
TEST_F(ImportConfigTest, ALargeFileShowsTheRowsAndLinesOfTheWholeReadingWhereverItIsScrolledTo)
{
    const std::string sFile = WriteFile("large.txt", LargeSpectrumText(150000));
    Import(sFile, [&](TfrmImportConfig* f) {
        user::Type(f->edLinesToSkip, "2");
        const SPlainImport oPlain = PlainImport(f, sFile);
        const long lRows = static_cast<long>(oPlain.vfX.size());
        // The long lines add rows beyond the 150000 data lines.
        ASSERT_GT(lRows, 150000);
        TStringGrid* g = f->stgPreview;
        ASSERT_EQ(g->RowCount(), lRows + 1);
        const long lMiddle = lRows / 2;
        // Rows around 64 and 128, the middle and the end, then back to 9 near the start.
        for (long r : {1L, 2L, 63L, 64L, 65L, 128L, lMiddle, lMiddle + 1, lRows - 64, lRows - 1, lRows, 9L}) {
            SCOPED_TRACE("row " + std::to_string(r));
            // The top row stops 8 rows before the end, so the view stays full while row r is on
            // screen.
            g->SetTopRow(static_cast<int>(std::min(r, lRows - 8)));
            // Lets the scrolling and the filling of cells take place before the cells are read.
            Application->ProcessMessages();
            EXPECT_EQ(g->Cells(0, static_cast<int>(r)), IntToStr(static_cast<int>(r)));
            EXPECT_EQ(g->Cells(2, static_cast<int>(r)), FloatToStr(oPlain.vfX[static_cast<size_t>(r - 1)]));
            EXPECT_EQ(g->Cells(4, static_cast<int>(r)), FloatToStr(oPlain.vfY[static_cast<size_t>(r - 1)]));
        }
        EXPECT_EQ(g->Cells(2, 0), "lambda") << "the heading is stored";

        // The raw view, through the list and through what its view draws.
        TStrings* pLines = f->lsbFileView->Items();
        ASSERT_EQ(static_cast<size_t>(pLines->Count()), oPlain.vsRaw.size());
        // The raw view's widget is a QListView, whose model is read directly below.
        QListView* pView = qobject_cast<QListView*>(f->lsbFileView->Handle());
        ASSERT_NE(pView, nullptr);
        const int iLast = pLines->Count() - 1;
        for (int i : {iLast, 0, 1, 127, 128, 63, 64, 65, iLast / 2, 8, iLast - 1, 192}) {
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_EQ(pLines->Strings(i), oPlain.vsRaw[static_cast<size_t>(i)]);
            const QModelIndex oIndex = pView->model()->index(i, 0);
            // Each line is scrolled into view before its model data is compared.
            pView->scrollTo(oIndex);
            Application->ProcessMessages();
            EXPECT_EQ(pView->model()->data(oIndex).toString().toStdString(), oPlain.vsRaw[static_cast<size_t>(i)]);
        }
        // Painted at the end of both.
        g->SetTopRow(static_cast<int>(lRows - 4));
        // grab makes the whole dialog paint with both views at their ends before m_vsErrors is
        // checked.
        f->Handle()->grab();
        EXPECT_TRUE(m_vsErrors.empty());
        user::Click(f->btnOK);
    });
    // 150031 rows, as traced in LargeSpectrumText.
    EXPECT_EQ(m_pSpectrum->GetNumberValues(), 150000 + 150000 / 4999 + 1);
}

// The dialog gives the memory of a large preview back when it closes, the room of its
// containers included, not only their contents.
TEST_F(ImportConfigTest, ClosingTheDialogGivesBackTheMemoryOfALargePreview)
{
    auto fnInUse = []() {
        // uordblks counts bytes in use in the heap and hblkhd bytes in mapped blocks; their sum is
        // the memory in use.
        const struct mallinfo2 oInfo = mallinfo2();
        return static_cast<double>(oInfo.uordblks + oInfo.hblkhd);
    };
    // A sanitizer (whichever compiler built it) or another allocator keeps a heap of its own,
    // which the C library's count does not see: nothing to measure then.
    const double fBeforeProbe = fnInUse();
    // volatile keeps the 4 MiB allocation in place, so the probe shows whether the count moves
    // with it.
    void* volatile pProbe = std::malloc(4 << 20);
    const bool bCounted = fnInUse() - fBeforeProbe >= (4 << 20);
    std::free(pProbe);
    if (!bCounted) GTEST_SKIP() << "the heap in use is not counted by the C library here";
    // What a first showing keeps for good (styles, fonts, the settings) is not the preview's.
    const std::string sSmall = WriteFile("small.txt", LargeSpectrumText(100));
    // A first showing on a small file before fBefore, so that what any showing keeps for good is
    // already counted.
    Import(sSmall, [&](TfrmImportConfig* f) {
        // Both the dialog and the raw view are painted, as in the measured showing.
        f->Handle()->grab();
        f->lsbFileView->Handle()->grab();
        Application->ProcessMessages();
        user::Click(f->btnCancel);
    });
    Application->ProcessMessages();
    const std::string sFile = WriteFile("large.txt", LargeSpectrumText(200000));
    double fShown = 0.0;
    const double fBefore = fnInUse();
    Import(sFile, [&](TfrmImportConfig* f) {
        f->Handle()->grab();
        f->lsbFileView->Handle()->grab();
        Application->ProcessMessages();
        // Measured while the large preview is shown and painted.
        fShown = fnInUse();
        user::Click(f->btnCancel);
    });
    Application->ProcessMessages();
    const double fAfter = fnInUse();
    // Two columns of 200 000 values are 3.2 MB; what stays is less than a fifth of that (the
    // places of the raw lines that the list's view keeps would be 0.8 MB at least).
    EXPECT_GT(fShown - fBefore, 3.2e6) << "the preview holds its values while it is shown";
    EXPECT_LT(fAfter - fBefore, 0.6e6) << "want the memory back, got " << (fAfter - fBefore) / 1e6 << " MB kept";
}

TEST_F(ImportConfigTest, PreviewGridDrawsTheHeadingOnButtonFaceAndCentresTheTexts)
{
    const std::string sFile = WriteFile("star.txt", "6562.1;0.95\n");
    Import(sFile, [&](TfrmImportConfig* f) {
        Application->ProcessMessages();
        TStringGrid* g = f->stgPreview;
        // The cells are painted on the scroll area's viewport, in its pixels.
        QAbstractScrollArea* pArea = qobject_cast<QAbstractScrollArea*>(g->Handle());
        ASSERT_NE(pArea, nullptr);
        const QImage oPicture = pArea->viewport()->grab().toImage();
        // The heading cell and the first data cell of the lambda column.
        const TRect oHead = g->CellRect(2, 0);
        const TRect oCell = g->CellRect(2, 1);
        // Turns a pixel into the same colour value that ColorToRGB returns.
        auto fnColor = [&](int x, int y) {
            const QRgb c = oPicture.pixel(x, y);
            return RGB(qRed(c), qGreen(c), qBlue(c));
        };
        // Sampled 3 pixels inside the cell, away from the grid lines.
        EXPECT_EQ(fnColor(oHead.Left + 3, oHead.Top + 3), ColorToRGB(clBtnFace));
        EXPECT_EQ(fnColor(oCell.Left + 3, oCell.Top + 3), ColorToRGB(clWindow));
        // The dark pixels of "6562.1" lie about as far from the left edge as from the right.
        int iLeft = oCell.Right, iRight = oCell.Left;
        // Pixels with a grey level under 100 belong to the text; their leftmost and rightmost
        // columns bound it.
        for (int y = oCell.Top; y < oCell.Bottom; ++y)
            for (int x = oCell.Left; x < oCell.Right; ++x)
                if (qGray(oPicture.pixel(x, y)) < 100) {
                    iLeft = std::min(iLeft, x);
                    iRight = std::max(iRight, x);
                }
        ASSERT_LT(iLeft, iRight) << "no text drawn";
        // The margins left and right of the text must agree within 3 pixels.
        EXPECT_NEAR(iLeft - oCell.Left, oCell.Right - 1 - iRight, 3);
    });
}

// The demonstration spectra are "pixel;intensity" lines that the first settings read; a first
// x below 2500 counts as nanometres, so the pixel numbers come out ten times as large.
TEST_F(ImportConfigTest, DemoSpectraReadWithTheFirstSettings)
{
    // PROJECT_DATA_DIR is set at build time.
    const std::string sFile = std::string(PROJECT_DATA_DIR) + "/demo/Star-01.txt";
    const bool bCancelled = Import(sFile, [&](TfrmImportConfig* f) {
        // 8192 lines, plus the heading row.
        EXPECT_EQ(f->stgPreview->RowCount(), 8193);
        EXPECT_EQ(RawLines().size(), 8192u);
        EXPECT_EQ(RawLines()[0].substr(0, 2), "1;");
        // The first x is 1, below 2500, so pixel 1 becomes 10 and pixel 8192 becomes 81920.
        EXPECT_EQ(f->stgPreview->Cells(2, 1), "10");
        EXPECT_EQ(f->stgPreview->Cells(2, 8192), "81920");
        user::Click(f->btnOK);
    });
    EXPECT_FALSE(bCancelled);
    const auto vValues = SpectrumValues();
    ASSERT_EQ(vValues.size(), 8192u);
    for (const auto& v : vValues) {
        // Every intensity lies between 0.4 and 1.1.
        ASSERT_GT(v.second, 0.4);
        ASSERT_LT(v.second, 1.1);
    }
    EXPECT_TRUE(m_vsErrors.empty());
}

TEST_F(ImportConfigTest, ScreenshotWithAPreview)
{
    const std::string sFile = std::string(PROJECT_DATA_DIR) + "/demo/Neon-lamp.txt";
    Import(sFile, [&](TfrmImportConfig* f) {
        // Pixel numbers, not nanometres.
        user::Click(f->chbNmAngstromConversion);
        Application->ProcessMessages();
        const std::string sPicture = std::string(TEST_OUTPUT_DIR) + "/ImportConfig.png";
        // An old picture is removed first, so a failed save cannot leave one from an earlier run.
        std::remove(sPicture.c_str());
        const QPixmap oPicture = f->Handle()->grab();
        // The picture has the dialog's own size, 407 by 564.
        EXPECT_EQ(oPicture.width(), 407);
        EXPECT_EQ(oPicture.height(), 564);
        ASSERT_TRUE(oPicture.save(QString::fromLocal8Bit(sPicture.c_str()), "PNG"));
        std::printf("dialog picture: %s\n", sPicture.c_str());

        // The second picture shows fixed columns with two lines skipped.
        user::Click(f->rabFixedCol);
        user::Type(f->edLinesToSkip, "2");
        Application->ProcessMessages();
        const std::string sFixed = std::string(TEST_OUTPUT_DIR) + "/ImportConfigFixedColumns.png";
        ASSERT_TRUE(f->Handle()->grab().save(QString::fromLocal8Bit(sFixed.c_str()), "PNG"));
        std::printf("dialog picture: %s\n", sFixed.c_str());
    });
}
