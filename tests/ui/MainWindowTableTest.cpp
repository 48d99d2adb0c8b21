// The table commands of the main window: adding the active spectrum's lines with the time and
// coordinate questions, the grid, deleting, closing the project, opening, saving, dumping and
// exporting, and the questions that keep an unsaved table.
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "MainWindowSupport.h"
#include "ui/FormObjectCoordinates.h"
#include "ui/FormSettings.h"
#include "ui/FormTimeStamp.h"

namespace {

// Fixture for the table commands, built on MainWindowTest. It creates the time-stamp, settings and
// coordinates dialogs for each test and scripts how every modal dialog is answered.
// m_qbCoordinatesOK queues the coordinates dialog's answers, and m_iSpectra gives each written
// spectrum a different length.
class MainWindowTable : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first. The three dialogs are created without an owner, so TearDown
        // deletes them itself.
        MainWindowTest::SetUp();
        frmObjectCoordinates = new TfrmObjectCoordinates(nullptr);
        frmSettings = new TfrmSettings(nullptr);
        frmTimeStamp = new TfrmTimeStamp(nullptr);
        // The coordinates dialog: OK with the queued right ascension, or Cancel.
        Application->SetModalPlayer([this](TForm* pForm) {
            // Every modal caption is recorded in showing order, so a test can check afterwards
            // which dialog a command opened, as the observer-coordinates test does with the
            // settings dialog.
            m_vsModal.push_back(pForm->Caption());
            // The import configuration is always confirmed, so opening a spectrum never stops at
            // it.
            if (pForm == frmImportConfig) {
                user::Click(frmImportConfig->btnOK);
            } else if (pForm == frmTimeStamp) {
                // Cancelling here makes any spectrum without an observation time stay without one
                // after the time dialog.
                user::Click(frmTimeStamp->btnCancel);  // closed without a time
            } else if (pForm == frmObjectCoordinates) {
                // Each showing of the coordinates dialog consumes one queued answer, and an empty
                // queue counts as Cancel. With {false, true}, the first showing is cancelled and
                // the second is confirmed with the values below.
                const bool bOK = !m_qbCoordinatesOK.empty() && m_qbCoordinatesOK.front();
                if (!m_qbCoordinatesOK.empty()) m_qbCoordinatesOK.pop_front();
                if (!bOK) {
                    user::Click(frmObjectCoordinates->btnCancel);
                    return;
                }
                // These are the same 5h30m and +20°0' that SetCoordinates writes, so the tests can
                // compare the matrix's velocity correction with a CRadialVelocity given those
                // numbers.
                frmObjectCoordinates->edRightAscensionHours->SetText("5");
                frmObjectCoordinates->edRightAscensionMinutes->SetText("30");
                frmObjectCoordinates->edDeclinationDegrees->SetText("20");
                frmObjectCoordinates->edDeclinationMinutes->SetText("0");
                user::Click(frmObjectCoordinates->btkOK);
            }
        });
    }
    void TearDown() override
    {
        // The base tear-down runs before the dialogs are deleted. Resetting each pointer to
        // nullptr leaves nothing pointing at a deleted form.
        MainWindowTest::TearDown();
        delete frmObjectCoordinates;
        frmObjectCoordinates = nullptr;
        delete frmSettings;
        frmSettings = nullptr;
        delete frmTimeStamp;
        frmTimeStamp = nullptr;
    }

    // Converts a calendar date to a Julian date through CJulianDate. The day and minutes are
    // fractional, so 59.7 minutes is passed on unrounded and the grid's rounding can be tested.
    static double JulianDate(int iYear, int iMonth, double fDay, double fHours, double fMinutes)
    {
        return static_cast<double>(CJulianDate().CalendarToJulianDate(iYear, iMonth, fDay, fHours, fMinutes));
    }

    // A spectrum with absorption lines near the laboratory lines 3, 7 and 12 (He I 4026,
    // H-gamma, He II 4686), opened, its lines found and identified; fJulianDate 0 gives no time.
    CSpectrum* OpenIdentifiedSpectrum(const std::string& sName, double fJulianDate, double fShift = 0.5)
    {
        // Spectra of different lengths: the table tells spectra apart by their intensity sums.
        OpenSpectrum(WriteSpectrum(sName, 7000 + 10 * m_iSpectra++, 4000.0, 0.1,
                                   {4026.19 + fShift, 4340.47 + fShift, 4685.68 + fShift}));
        // EXPECT is used rather than ASSERT because gtest's fatal assertions only work in
        // functions returning void. The null return lets the caller stop instead.
        CSpectrum* p = TfrmMainProbe::ActiveSpectrum(frmMain);
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        // Exactly the three written absorption lines must be found. The loop below pairs found
        // line i with key alKeys[i].
        p->FindSpectralLines(20, 0.2);
        EXPECT_EQ(p->GetSpectralLineCount(), 3);
        CMatrix& oMatrix = TfrmMainProbe::Matrix(frmMain);
        const long alKeys[] = {3, 7, 12};
        // The bound stops at the shorter of the found lines and the three keys, so a wrong count
        // fails the expectation above without reading past alKeys.
        for (long i = 0; i < p->GetSpectralLineCount() && i < 3; ++i) {
            double fWavelength = 0.0;
            char acName[64] = {};
            // The laboratory wavelength and name for each key come from the matrix's loaded list.
            // The zeroed buffer stays empty if the key is missing.
            oMatrix.GetSpectralLine(alKeys[i], fWavelength, acName);
            p->SetSpectralLineIdentification(i, alKeys[i], fWavelength, acName);
        }
        // A Julian date of 0 leaves the spectrum without a time, which the test of the time
        // question relies on.
        if (fJulianDate != 0.0) p->SetObservationTime(fJulianDate);
        return p;
    }

    // Sets the target and observer coordinates straight on the matrix, so later adds to the table
    // ask no coordinates question and show no dialog.
    void SetCoordinates()
    {
        CMatrix& oMatrix = TfrmMainProbe::Matrix(frmMain);
        oMatrix.SetObjectCoordinates(5.0, 30.0, 20.0, 0.0);
        oMatrix.SetGeographicCoordinates(9.0, 0.0, 52.0, 0.0);
    }

    // a.txt, b.txt and c.txt of three days, with the coordinates set, each added to the table
    // but c.txt only when bAddLast; c.txt is the active spectrum.
    CSpectrum* MeasureThreeDays(bool bAddLast)
    {
        // The coordinates are set before the first add, so none of the three adds asks about them.
        // The days differ by one, keeping the rows in a,b,c order.
        SetCoordinates();
        OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
        user::Choose(frmMain->mniAddToMatrix);
        OpenIdentifiedSpectrum("b.txt", JulianDate(2006, 3, 15, 21, 5));
        user::Choose(frmMain->mniAddToMatrix);
        CSpectrum* pLast = OpenIdentifiedSpectrum("c.txt", JulianDate(2006, 3, 16, 21, 5));
        if (bAddLast) user::Choose(frmMain->mniAddToMatrix);
        return pLast;
    }

    // Counts measurement rows of the matrix, not grid rows. The grid adds two heading rows and
    // keeps one blank row when empty: zero or one measurement gives RowCount 3, two give 4.
    long Rows() const
    {
        long lRows = 0, lColumns = 0;
        TfrmMainProbe::Matrix(frmMain).GetDimension(lRows, lColumns);
        return lRows;
    }

    // Read in binary mode, so saved files compare byte for byte. A file that cannot be opened
    // reads as an empty string, which the export checks treat as nothing written.
    static std::string ReadFile(const std::string& sPath)
    {
        std::ifstream oIn(sPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
    }

    bool HasMessage(const AnsiString& sCaption) const
    {
        for (const SMessage& m : m_vMessages)
            if (m.sCaption == sCaption) return true;
        return false;
    }

    // Answers for the coordinates dialog, taken front first by the modal player.
    std::deque<bool> m_qbCoordinatesOK;
    // Adds 10 samples to each new spectrum, so every spectrum has its own intensity sum and is
    // never taken for an earlier one.
    int m_iSpectra = 0;
};

TEST_F(MainWindowTable, AnEmptyTableShowsThreeBlankRowsOfTwoColumnsAndTheDeletesChangeNothing)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // Closing an empty, saved project asks nothing; the message list is checked empty at the end.
    user::Choose(f->mniClearMatrix);
    // With the cursor on the first data cell, each delete command must leave the blank three-row,
    // two-column grid unchanged and the table still saved.
    for (TMenuItem* p : {f->mniClearSingleRow, f->Clearsinglecolumn1, f->mniClearSingleCell}) {
        f->stgMatrix->SetCol(1);
        f->stgMatrix->SetRow(2);
        user::Choose(p);
        EXPECT_EQ(f->stgMatrix->RowCount(), 3);
        EXPECT_EQ(f->stgMatrix->ColCount(), 2);
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 3; ++r) EXPECT_EQ(f->stgMatrix->Cells(c, r), "") << c << "," << r;
    }
    EXPECT_TRUE(TfrmMainProbe::Matrix(f).IsSaved());
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(MainWindowTable, AMeasurementShowsItsDateAndOneColumnPerUsedKeyAndTheDeletesFollowTheGrid)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
    user::Choose(f->mniAddToMatrix);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(f->stgMatrix->RowCount(), 3);
    // Four columns: the date column plus one for each key in use (3, 7 and 12). Row 0 holds the
    // line names, row 1 the laboratory wavelengths, and data starts at row 2.
    ASSERT_EQ(f->stgMatrix->ColCount(), 4);
    // The day is padded to two characters with a space, so 14 March shows as "14. 3.2006".
    EXPECT_EQ(f->stgMatrix->Cells(0, 2), "14. 3.2006 21:05");
    const char* apcNames[] = {"He I 4026", "H-gamma", "He II 4686"};
    const char* apcWavelengths[] = {"4026.19", "4340.47", "4685.68"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(f->stgMatrix->Cells(k + 1, 0), apcNames[k]);
        EXPECT_EQ(f->stgMatrix->Cells(k + 1, 1), apcWavelengths[k]);
        EXPECT_FALSE(f->stgMatrix->Cells(k + 1, 2).empty());
    }
    EXPECT_FALSE(TfrmMainProbe::Matrix(f).IsSaved());

    // A second spectrum one day later; its cell of H-gamma cleared, then the He I column.
    OpenIdentifiedSpectrum("b.txt", JulianDate(2006, 3, 15, 21, 59.7));
    // The button adds the row exactly as the menu command does.
    user::Click(f->btnAddMeasurement);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(f->stgMatrix->Cells(0, 3), "15. 3.2006 21:60") << "minutes of 59.5 or more show as 60";
    // Row 3 is the second measurement, and column 2 is H-gamma, because the columns follow the
    // keys in ascending order after the date.
    f->stgMatrix->SetRow(3);
    f->stgMatrix->SetCol(2);
    user::Choose(f->mniClearSingleCell);
    EXPECT_EQ(f->stgMatrix->Cells(2, 3), "");
    // Only the chosen cell is emptied. The same key's cell in the first row keeps its velocity.
    EXPECT_FALSE(f->stgMatrix->Cells(2, 2).empty());
    // Column 1 is He I. Removing it shifts H-gamma into column 1 and leaves three columns.
    f->stgMatrix->SetCol(1);
    user::Choose(f->mniRemoveSingleColumn);
    EXPECT_EQ(f->stgMatrix->ColCount(), 3);
    EXPECT_EQ(f->stgMatrix->Cells(1, 0), "H-gamma");
    // Row 2 is the 14 March row. Removing it moves the 15 March row up, and the grid stays at
    // three rows.
    f->stgMatrix->SetRow(2);
    user::Choose(f->mniRemoveEvaluation);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(f->stgMatrix->Cells(0, 2), "15. 3.2006 21:60");
    EXPECT_EQ(f->stgMatrix->RowCount(), 3);
}

// Every text of the grid after each change of the table: the columns follow the keys in use
// (one added in front, one deleted, all cleared and a new one), the first cell of a key in a
// row is the one shown, a key the laboratory list does not hold (far beyond it) heads its
// column with empty texts, and a row without cells stays blank.
TEST_F(MainWindowTable, TheGridShowsEveryTextOfTheTableAfterEachChange)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    CMatrix& oMatrix = TfrmMainProbe::Matrix(f);
    // The intensity sum is set to the Julian date, so every inserted row has a distinct sum.
    auto fnAdd = [&](double fJulianDate, std::vector<SLineMeasurement> vCells) {
        SMeasurementRow sRow;
        sRow.fJulianDate = fJulianDate;
        sRow.fIntensitySum = fJulianDate;
        sRow.pasLineMeasurement = std::move(vCells);
        oMatrix.InsertMeasurementRow(std::move(sRow));
    };
    // A cell counts as a double line only when its second velocity is not zero. Such a cell shows
    // both velocities joined by "/", as in " -5.50/ 30.25".
    auto fnCell = [](int32_t lKey, double fVelocity1, double fVelocity2 = 0.0) {
        SLineMeasurement sCell;
        sCell.lInertialLineIndex = lKey;
        sCell.fRadialVelocity1 = fVelocity1;
        sCell.fRadialVelocity2 = fVelocity2;
        sCell.bIsDoubleLine = fVelocity2 != 0.0;
        return sCell;
    };
    // Each grid row is turned into one string of its cells joined by "|", so a whole table
    // compares in one expectation.
    auto fnGrid = [f] {
        std::vector<std::string> vsRows;
        for (int r = 0; r < f->stgMatrix->RowCount(); ++r) {
            std::string sRow;
            for (int c = 0; c < f->stgMatrix->ColCount(); ++c) sRow += (c > 0 ? "|" : "") + f->stgMatrix->Cells(c, r);
            vsRows.push_back(sRow);
        }
        return vsRows;
    };
    // The largest int32_t value, far beyond any key of the laboratory list.
    const int32_t lStray = 2147483647;
    // Cells are given out of key order. The expected grid orders its columns by key (0, 3, 7, 12),
    // puts the stray key last, and prints each velocity six characters wide with two decimals.
    fnAdd(JulianDate(2006, 3, 14, 21, 5), {fnCell(7, 12.25), fnCell(3, -5.5, 30.25)});
    fnAdd(JulianDate(2006, 3, 15, 21, 5), {});
    // Two cells of key 7 are in this row. Only the first, 3.50, is expected in the grid, and 99.00
    // appears nowhere.
    fnAdd(JulianDate(2006, 3, 16, 2, 30), {fnCell(0, 41.75), fnCell(7, 3.5), fnCell(7, 99.0)});
    fnAdd(JulianDate(2006, 3, 17, 21, 5), {fnCell(lStray, -7.75), fnCell(12, 100.5)});
    // Rebuilds the grid from the matrix, so the check sees the rows just inserted.
    TfrmMainProbe::UpdateMatrixGrid(f);
    EXPECT_EQ(fnGrid(), (std::vector<std::string>{
                            "|Ca II K|He I 4026|H-gamma|He II 4686|",
                            "|3933.66|4026.19|4340.47|4685.68|",
                            "14. 3.2006 21:05|| -5.50/ 30.25| 12.25||",
                            "15. 3.2006 21:05|||||",
                            "16. 3.2006  2:30| 41.75||  3.50||",
                            "17. 3.2006 21:05||||100.50| -7.75",
                        }));

    // A row of an earlier date with a key between the others.
    fnAdd(JulianDate(2006, 3, 13, 21, 5), {fnCell(5, 1.5)});
    // The 13 March row is expected first, so rows follow the date and not the insertion order. Key
    // 5 opens a new column between keys 3 and 7.
    TfrmMainProbe::UpdateMatrixGrid(f);
    EXPECT_EQ(fnGrid(), (std::vector<std::string>{
                            "|Ca II K|He I 4026|H-delta|H-gamma|He II 4686|",
                            "|3933.66|4026.19|4101.74|4340.47|4685.68|",
                            "13. 3.2006 21:05|||  1.50|||",
                            "14. 3.2006 21:05|| -5.50/ 30.25|| 12.25||",
                            "15. 3.2006 21:05||||||",
                            "16. 3.2006  2:30| 41.75|||  3.50||",
                            "17. 3.2006 21:05|||||100.50| -7.75",
                        }));

    // The He I column deleted from the grid's menu.
    f->stgMatrix->SetRow(2);
    // Column 2 now holds He I, since Ca II K sits in column 1. Deleting it also drops the
    // double-line cell of 14 March.
    f->stgMatrix->SetCol(2);
    user::Choose(f->mniRemoveSingleColumn);
    EXPECT_EQ(fnGrid(), (std::vector<std::string>{
                            "|Ca II K|H-delta|H-gamma|He II 4686|",
                            "|3933.66|4101.74|4340.47|4685.68|",
                            "13. 3.2006 21:05||  1.50|||",
                            "14. 3.2006 21:05||| 12.25||",
                            "15. 3.2006 21:05|||||",
                            "16. 3.2006  2:30| 41.75||  3.50||",
                            "17. 3.2006 21:05||||100.50| -7.75",
                        }));

    // Cleared (the table's changes discarded), then a row of another key.
    m_qiAnswers = {IDNO};
    // IDNO answers the question about the unsaved table, so its changes are discarded and the grid
    // falls back to three blank rows of two columns.
    user::Choose(f->mniClearMatrix);
    EXPECT_EQ(fnGrid(), (std::vector<std::string>{"|", "|", "|"}));
    // After clearing, only the one key in use gets a column.
    fnAdd(JulianDate(2006, 3, 18, 21, 5), {fnCell(12, -3.25)});
    TfrmMainProbe::UpdateMatrixGrid(f);
    EXPECT_EQ(fnGrid(), (std::vector<std::string>{"|He II 4686", "|4685.68", "18. 3.2006 21:05| -3.25"}));
}

TEST_F(MainWindowTable, WithoutATimeOrWithTheCoordinatesDeclinedNothingIsAdded)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenIdentifiedSpectrum("a.txt", 0.0);
    // The first click's question is cancelled. On the second, OK opens the time dialog, which the
    // modal player cancels, so neither click adds a row.
    m_qiAnswers = {IDCANCEL, IDOK};  // the time question cancelled, then answered OK
    user::Click(f->btnAddMeasurement);
    user::Click(f->btnAddMeasurement);
    ASSERT_EQ(m_vMessages.size(), 2u);
    EXPECT_EQ(m_vMessages[0].sText, "Please specify date and time before evaluating!");
    EXPECT_EQ(m_vMessages[0].sCaption, "No time stamp specified!");
    EXPECT_EQ(m_vMessages[0].iFlags, MB_OKCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(Rows(), 0) << "no time after the time dialog either";

    // With a time: the coordinates question cancelled, then the dialog cancelled: each time
    // the observer is told that nothing was added, and the table stays empty and saved; then
    // the dialog's OK adds the row with the INI's observer place.
    TfrmMainProbe::ActiveSpectrum(f)->SetObservationTime(JulianDate(2006, 3, 14, 21, 5));
    // The expected correction below uses a longitude of 13°, so it shows that the add took the
    // observer place from the INI file.
    Ini().WriteFloat("GeographicCoordinates", "LongDeg", 13.0);
    // First pass: IDCANCEL to the question, IDOK to the warning. Second pass: IDOK opens the
    // dialog, which takes the queued false and cancels, then IDOK to the warning. The final add:
    // IDOK, then the queued true confirms the dialog.
    m_qiAnswers = {IDCANCEL, IDOK, IDOK, IDOK, IDOK};
    m_qbCoordinatesOK = {false, true};
    for (const char* pcWay : {"question cancelled", "dialog cancelled"}) {
        SCOPED_TRACE(pcWay);
        m_vMessages.clear();
        user::Click(f->btnAddMeasurement);
        ASSERT_EQ(m_vMessages.size(), 2u);
        EXPECT_EQ(m_vMessages[0].sText, "Please specify object coordinates before evaluating!");
        EXPECT_EQ(m_vMessages[0].sCaption, "No object coordinates specified!");
        EXPECT_EQ(m_vMessages[1].sCaption, "Warning!");
        EXPECT_EQ(m_vMessages[1].iFlags, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_NE(m_vMessages[1].sText.find("coordinates"), AnsiString::npos) << m_vMessages[1].sText;
        EXPECT_NE(m_vMessages[1].sText.find("nothing was added"), AnsiString::npos) << m_vMessages[1].sText;
        EXPECT_EQ(Rows(), 0);
    }
    // Declined attempts change nothing: the table stays saved and no observer place is set.
    EXPECT_TRUE(TfrmMainProbe::Matrix(f).IsSaved());
    EXPECT_FALSE(TfrmMainProbe::Matrix(f).AreGeographicCoordinatesSet());
    m_vMessages.clear();
    user::Click(f->btnAddMeasurement);
    EXPECT_EQ(m_vMessages.size(), 1u) << "the question only";
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(TfrmMainProbe::Matrix(f).AreGeographicCoordinatesSet());
    CRadialVelocity oExpected;
    oExpected.SetObjectCoordinates(5.0, 30.0, 20.0, 0.0);
    oExpected.SetGeographicCoordinates(13.0, 0.0, 52.0, 0.0);
    const long double fJulianDate = JulianDate(2006, 3, 14, 21, 5);
    // Both sides get identical inputs, so exact equality of the long double results is expected.
    EXPECT_EQ(TfrmMainProbe::Matrix(f).CorrectRadialVelocity(0.0L, fJulianDate),
              oExpected.CorrectRadialVelocity(0.0L, fJulianDate))
        << "the dialog's target and the INI's observer place";
}

TEST_F(MainWindowTable, ASavedTableReopensByteIdenticallyAndOpeningAsksForAnUnsavedOne)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
    user::Choose(f->mniAddToMatrix);
    // A shift of 1.5 gives b velocities that differ from a's, so the two rows are told apart in
    // the saved file.
    OpenIdentifiedSpectrum("b.txt", JulianDate(2006, 3, 16, 2, 30), 1.5);
    user::Choose(f->mniAddToMatrix);
    const std::string sFirst = m_sFolder + "/first.mtx", sSecond = m_sFolder + "/second.mtx";
    m_qsFiles = {AnsiString(sFirst)};
    user::Choose(f->mniSaveMatrix);
    EXPECT_TRUE(TfrmMainProbe::Matrix(f).IsSaved());
    // A successful save stores the file's folder in the INI as the next starting path.
    EXPECT_EQ(Ini().ReadString("Paths", "MatrixPath", ""), m_sFolder);
    // Captures every grid text, headings included, to compare with the grid after reopening.
    const std::vector<AnsiString> vsCells = [&] {
        std::vector<AnsiString> v;
        for (int r = 0; r < f->stgMatrix->RowCount(); ++r)
            for (int c = 0; c < f->stgMatrix->ColCount(); ++c) v.push_back(f->stgMatrix->Cells(c, r));
        return v;
    }();

    // Closing right after a save asks nothing. It unloads the spectra but keeps the target
    // coordinates.
    user::Choose(f->mniClearMatrix);
    EXPECT_TRUE(m_vMessages.empty()) << "a saved table is cleared without a question";
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(f->lsbSpectra->Items()->Count(), 0) << "closing the project unloads the spectra";
    EXPECT_TRUE(TfrmMainProbe::Matrix(f).AreObjectCoordinatesSet()) << "the coordinates stay";

    m_qsFiles = {AnsiString(sFirst)};
    user::Choose(f->mniLoadMatrix);
    EXPECT_EQ(m_vDialogs.back().sTitle, "Load matrix");
    ASSERT_EQ(Rows(), 2);
    std::vector<AnsiString> vsReopened;
    for (int r = 0; r < f->stgMatrix->RowCount(); ++r)
        for (int c = 0; c < f->stgMatrix->ColCount(); ++c) vsReopened.push_back(f->stgMatrix->Cells(c, r));
    EXPECT_EQ(vsReopened, vsCells);
    // Panel 10 of the status bar names the laboratory list that the opened project refers to.
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 10), "LinesX.txt") << "the project names its laboratory list";
    m_qsFiles = {AnsiString(sSecond)};
    user::Choose(f->mniSaveMatrix);
    // A reopened project saved under a second name must produce the same bytes as the first file.
    EXPECT_EQ(ReadFile(sSecond), ReadFile(sFirst));

    // An unsaved table before "Open project": No discards it, Yes with a cancelled save
    // keeps it and opens nothing.
    f->stgMatrix->SetRow(2);
    user::Choose(f->mniClearSingleRow);
    ASSERT_EQ(Rows(), 1);
    m_vMessages.clear();
    m_vDialogs.clear();
    // IDYES leads to the save dialog, and the empty file name cancels it. The open is then
    // dropped, so no load dialog follows and the table keeps its one row.
    m_qiAnswers = {IDYES};
    m_qsFiles = {""};
    user::Choose(f->mniLoadMatrix);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "Safe changes in RV evaluation?");
    ASSERT_EQ(m_vDialogs.size(), 1u) << "only the save dialog";
    EXPECT_EQ(m_vDialogs[0].sTitle, "Save matrix");
    EXPECT_EQ(Rows(), 1);
    // IDNO discards the change, and the load proceeds to the saved two rows.
    m_qiAnswers = {IDNO};
    m_qsFiles = {AnsiString(sFirst)};
    user::Choose(f->mniLoadMatrix);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(MainWindowTable, ASaveThatIsCancelledOrFailsKeepsTheTableAtCloseAndTheFailureIsReported)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
    user::Choose(f->mniAddToMatrix);
    Ini().WriteString("Paths", "MatrixPath", "/old/folder");
    const AnsiString sBad = m_sFolder + "/missing/x.mtx";

    // First close: IDYES, then the empty name cancels the save. Second close: IDYES, then saving
    // into the missing folder fails and IDOK dismisses the error. That makes two questions and one
    // error, three messages in all.
    m_qiAnswers = {IDYES, IDYES, IDOK};
    m_qsFiles = {"", sBad};
    user::Choose(f->mniClearMatrix);  // save dialog cancelled
    EXPECT_EQ(Rows(), 1);
    // A second menu entry for closing the project. A failed save keeps the table and its spectrum
    // loaded.
    user::Choose(f->CleartableofRV1);  // the save fails
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(f->lsbSpectra->Items()->Count(), 1);
    ASSERT_EQ(m_vMessages.size(), 3u);
    EXPECT_EQ(m_vMessages[2].sCaption, "Error!");
    EXPECT_NE(m_vMessages[2].sText.find(sBad.c_str()), std::string::npos);
    EXPECT_FALSE(TfrmMainProbe::Matrix(f).IsSaved());
    // A failed save leaves the INI's project path as it was.
    EXPECT_EQ(Ini().ReadString("Paths", "MatrixPath", ""), "/old/folder");

    // The failed dump and results export are reported too and keep their INI paths.
    Ini().WriteString("Paths", "MatrixDumpPath", "/old/dump");
    Ini().WriteString("Paths", "ExportPath", "/old/export.txt");
    m_vMessages.clear();
    // Both the dump and the export get the same unwritable path.
    m_qsFiles = {sBad, sBad};
    user::Choose(f->mniDumpMatrix);
    user::Choose(f->mniExportResults);
    ASSERT_EQ(m_vMessages.size(), 2u);
    for (const SMessage& m : m_vMessages) {
        EXPECT_EQ(m.sCaption, "Error!");
        EXPECT_NE(m.sText.find(sBad.c_str()), std::string::npos);
    }
    EXPECT_EQ(Ini().ReadString("Paths", "MatrixDumpPath", ""), "/old/dump");
    EXPECT_EQ(Ini().ReadString("Paths", "ExportPath", ""), "/old/export.txt");

    // No: the table goes.
    m_qiAnswers = {IDNO};
    // IDNO discards the unsaved table, and the project closes along with its active spectrum.
    user::Choose(f->mniClearMatrix2);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), nullptr);
}

// A refused save names the file and, on a line of its own below, the system's reason: a
// file without any write bit (refused to the superuser too), a path through a regular file,
// and a file that another save is writing in place (it has a second name, so saves write it
// in place, and its lock is held: the save waits for it a few seconds, then gives up).
TEST_F(MainWindowTable, ARefusedSaveTellsTheSystemsReasonBelowTheFileName)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
    user::Choose(f->mniAddToMatrix);
    const std::string sReadOnly = m_sFolder + "/read-only.mtx", sBusy = m_sFolder + "/busy.txt";
    for (const std::string& s : {sReadOnly, sBusy}) std::ofstream(s, std::ios::binary) << "old";
    // No write bit at all, so the save is refused even when the test runs as superuser.
    ASSERT_EQ(::chmod(sReadOnly.c_str(), 0444), 0);
    // The hard link gives the file a second name, which makes the export write it in place.
    ASSERT_EQ(::link(sBusy.c_str(), (m_sFolder + "/busy-too.txt").c_str()), 0);
    // O_CLOEXEC keeps the descriptor out of child processes. The exclusive flock held here is what
    // the save waits on and then gives up.
    const int iBusy = ::open(sBusy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(iBusy, 0);
    ASSERT_EQ(::flock(iBusy, LOCK_EX), 0);

    struct SCase {
        TMenuItem* pCommand;
        const char* pcText;
        std::string sFile;
        const char* pcReason;
    };
    // The message is the text, then the file name with "!", then the system's reason, each on its
    // own line. The dump path runs through the regular file read-only.mtx, hence "Not a
    // directory".
    const SCase aCases[] = {
        {f->mniSaveMatrix, "Unable to save the project file", sReadOnly, "Permission denied"},
        {f->mniDumpMatrix, "Unable to save the measurements file", sReadOnly + "/dump.txt", "Not a directory"},
        {f->mniExportResults, "Unable to save the results file", sBusy, "another save is writing the file"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pcText);
        m_vMessages.clear();
        m_qsFiles = {AnsiString(c.sFile)};
        user::Choose(c.pCommand);
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sText, std::string(c.pcText) + "\n" + c.sFile + "!\n" + c.pcReason);
        EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
        EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONEXCLAMATION);
    }
    ::close(iBusy);
    // The refused saves leave both files' old content in place.
    EXPECT_EQ(ReadFile(sReadOnly), "old");
    EXPECT_EQ(ReadFile(sBusy), "old");
    EXPECT_FALSE(TfrmMainProbe::Matrix(f).IsSaved());
}

// The old content that interrupted saves left beside a project: named when the project does
// not load (copies given with their times, oldest first), and left alone when it loads.
TEST_F(MainWindowTable, AProjectThatDoesNotLoadNamesTheCopiesOfItsOldContentLeftBesideIt)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
    user::Choose(f->mniAddToMatrix);
    m_qsFiles = {AnsiString(m_sFolder + "/saved.mtx")};
    user::Choose(f->mniSaveMatrix);
    const std::string sProject = ReadFile(m_sFolder + "/saved.mtx");
    // The project must be long enough for the cuts below, which remove its last 20 bytes or keep
    // only its first 60.
    ASSERT_GT(sProject.size(), 200u);
    // The project was just saved, so closing it asks nothing before the cases begin.
    user::Choose(f->mniClearMatrix);

    struct SCopy {
        const char* pcLetters;
        time_t tModified;
    };
    struct SCase {
        const char* pcCase;
        std::string sContent;
        std::vector<SCopy> vCopies;  // oldest first
        bool bLoads;
    };
    const SCase aCases[] = {
        {"cut short, one copy", sProject.substr(0, sProject.size() - 20), {{"a1B2c3D4", 1000000000}}, false},
        {"bytes after the end, two copies", sProject + "Tombasil",
         {{"zZ9yY8xX", 1000000000}, {"a1B2c3D4", 1100000000}}, false},
        {"cut in the head, no copy", sProject.substr(0, 60), {}, false},
        {"whole, one copy", sProject, {{"a1B2c3D4", 1000000000}}, true},
    };
    // The copies go by the folder's full name as the system has it, its links resolved.
    char* pcFolder = ::realpath(m_sFolder.c_str(), nullptr);
    ASSERT_NE(pcFolder, nullptr);
    const std::string sFolder = pcFolder;
    std::free(pcFolder);
    int iCase = 0;
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pcCase);
        // Each case gets its own project name, so copies left for one case are never listed for
        // another.
        const std::string sName = "orbit" + std::to_string(iCase++) + ".mtx", sPath = m_sFolder + "/" + sName;
        { std::ofstream(sPath, std::ios::binary) << c.sContent; }
        std::vector<std::string> vsCopies;
        for (const SCopy& o : c.vCopies) {
            // Each copy sits beside the project as a hidden file named after it, holding the whole
            // valid project.
            vsCopies.push_back(sFolder + "/." + sName + ".TombasilBackup-" + o.pcLetters);
            { std::ofstream(vsCopies.back(), std::ios::binary) << sProject; }
            // utimensat sets both the access and modification times. In the two-copy case,
            // zZ9yY8xX gets the older time and must be listed first, so the order follows time,
            // not name.
            const struct timespec aTimes[2] = {{o.tModified, 0}, {o.tModified, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, vsCopies.back().c_str(), aTimes, 0), 0);
        }
        // Reset before each open, to show that only a successful load records the project's
        // folder.
        Ini().WriteString("Paths", "MatrixPath", "/old/folder");
        m_vMessages.clear();
        m_qsFiles = {AnsiString(sPath)};
        user::Choose(f->mniLoadMatrix);

        if (c.bLoads) {
            EXPECT_TRUE(m_vMessages.empty()) << m_vMessages.front().sText;
            EXPECT_EQ(Rows(), 1);
            EXPECT_EQ(Ini().ReadString("Paths", "MatrixPath", ""), m_sFolder);
            // A successful load leaves every copy untouched.
            for (const std::string& s : vsCopies) EXPECT_EQ(ReadFile(s), sProject) << "opening keeps " << s;
            user::Choose(f->mniClearMatrix);
            continue;
        }
        EXPECT_EQ(Rows(), 0);
        EXPECT_EQ(Ini().ReadString("Paths", "MatrixPath", ""), "/old/folder");
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sCaption, "File format error!");
        EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONEXCLAMATION);
        std::string sExpected = "Unable to load matrix file!";
        // The list of copies is introduced only when there is one; each entry follows a "\n\r"
        // separator.
        if (!vsCopies.empty()) sExpected += "\n\rAn interrupted save left the former content of this file in:";
        for (const std::string& s : vsCopies) sExpected += "\n\r" + s;
        EXPECT_EQ(m_vMessages[0].sText, sExpected);
    }
}

TEST_F(MainWindowTable, ThePeriodSearchAndTheResidualGridFollowEveryChangeOfTheTable)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    for (int i = 0; i < 11; ++i) {
        // Each spectrum is shifted by 0.1 × i Å, so the eleven rows carry different velocities.
        OpenIdentifiedSpectrum("s" + std::to_string(i) + ".txt", JulianDate(2006, 3, 1 + i, 21, 5), 0.1 * i);
        user::Choose(f->mniAddToMatrix);
        ASSERT_EQ(Rows(), i + 1);
        // The residual grid has one more row than the table.
        EXPECT_EQ(f->stgResiduals->RowCount(), i + 2) << "a row of the residual grid per table row";
        // The period search is offered only once the table has more than ten rows, so only the
        // eleventh add enables it.
        EXPECT_EQ(f->mniPDM->Enabled(), i + 1 > 10) << i + 1 << " rows";
    }
    const std::string sProject = m_sFolder + "/eleven.mtx";
    m_qsFiles = {AnsiString(sProject)};
    user::Choose(f->mniSaveMatrix);

    f->stgMatrix->SetRow(2);
    user::Choose(f->mniClearSingleRow);
    ASSERT_EQ(Rows(), 10);
    EXPECT_FALSE(f->mniPDM->Enabled());
    EXPECT_EQ(f->stgResiduals->RowCount(), 11);
    // With ten rows left, the last residual row is numbered 10.
    EXPECT_EQ(f->stgResiduals->Cells(0, 10), "10");

    // The project opened again (its unsaved change discarded): the search is offered at once.
    m_qiAnswers = {IDNO};
    m_qsFiles = {AnsiString(sProject)};
    user::Choose(f->mniLoadMatrix);
    ASSERT_EQ(Rows(), 11);
    EXPECT_TRUE(f->mniPDM->Enabled());
    EXPECT_TRUE(f->mniCalculateElements->Enabled());
    EXPECT_EQ(f->stgResiduals->RowCount(), 12);
    EXPECT_EQ(f->stgResiduals->Cells(0, 11), "11");
}

TEST_F(MainWindowTable, DumpAndExportWriteTheirFilesAlsoWithTheTargetsCoordinatesDeclined)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // Only the observer place is set, so the add asks for the target. IDOK and the queued true
    // confirm the dialog.
    TfrmMainProbe::Matrix(f).SetGeographicCoordinates(9.0, 0.0, 52.0, 0.0);
    m_qiAnswers = {IDOK};
    m_qbCoordinatesOK = {true};
    OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
    user::Choose(f->mniAddToMatrix);
    ASSERT_EQ(Rows(), 1);
    const std::string sDump = m_sFolder + "/dump.txt", sExport = m_sFolder + "/rv.txt";
    // The dump consumes the first file name and the export the second.
    m_qsFiles = {AnsiString(sDump), AnsiString(sExport)};
    user::Choose(f->mniDumpMatrix);
    user::Choose(f->mniExportResults);
    EXPECT_FALSE(ReadFile(sDump).empty());
    EXPECT_FALSE(ReadFile(sExport).empty());
    // The dump remembers its folder, while the export remembers the full file path.
    EXPECT_EQ(Ini().ReadString("Paths", "MatrixDumpPath", ""), m_sFolder);
    EXPECT_EQ(Ini().ReadString("Paths", "ExportPath", ""), sExport);
    EXPECT_EQ(m_vDialogs.back().sTitle, "Export matrix");

    // A project without target coordinates: the results average the table's velocities
    // only, so the export follows the question whatever its answer.
    CMatrix oOther;
    // A separate matrix without target coordinates holding the same measurement, saved so the main
    // window can open it.
    oOther.AddMeasurement(TfrmMainProbe::ActiveSpectrum(f));
    ASSERT_TRUE(oOther.SaveMatrix((m_sFolder + "/bare.mtx").c_str()));
    m_qsFiles = {AnsiString(m_sFolder + "/bare.mtx")};
    user::Choose(f->mniLoadMatrix);
    ASSERT_FALSE(TfrmMainProbe::Matrix(f).AreObjectCoordinatesSet());
    // First export: the question is cancelled. Second: IDOK, then the dialog takes the queued
    // false and cancels. Either way one question and the export dialog follow, and the file is
    // written.
    m_qiAnswers = {IDCANCEL, IDOK};
    m_qbCoordinatesOK = {false};
    for (const char* pcWay : {"question-cancelled", "dialog-cancelled"}) {
        SCOPED_TRACE(pcWay);
        const std::string sBare = m_sFolder + "/" + pcWay + ".txt";
        m_vDialogs.clear();
        m_vMessages.clear();
        m_qsFiles = {AnsiString(sBare)};
        user::Choose(f->mniExportResults);
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sCaption, "No object coordinates specified!");
        ASSERT_EQ(m_vDialogs.size(), 1u);
        EXPECT_EQ(m_vDialogs[0].sTitle, "Export matrix");
        EXPECT_FALSE(ReadFile(sBare).empty());
        EXPECT_EQ(Ini().ReadString("Paths", "ExportPath", ""), sBare);
    }
}

TEST_F(MainWindowTable, ANewLinesFileOnASavedTableAsksNothingAndEmptiesTheTable)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
    user::Choose(f->mniAddToMatrix);
    // The second, empty name cancels the line list's file dialog.
    m_qsFiles = {AnsiString(m_sFolder + "/t.mtx"), ""};
    user::Choose(f->mniSaveMatrix);
    m_vMessages.clear();
    const long lLines = TfrmMainProbe::Matrix(f).GetNumberSpectralLines();
    // With the table saved, this command empties it without asking, even though no new list is
    // loaded, so the spectral line count stays the same.
    user::Choose(f->mniLoadInertialLineData);  // its file dialog cancelled
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(f->stgMatrix->RowCount(), 3);
    EXPECT_EQ(f->stgMatrix->Cells(0, 2), "");
    EXPECT_EQ(TfrmMainProbe::Matrix(f).GetNumberSpectralLines(), lLines) << "the old list stays";
}

TEST_F(MainWindowTable, RemovingTheActiveSpectrumFromTheTableUnloadsTheSelectedSpectra)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    MeasureThreeDays(false);
    CSpectrum* pB = TfrmMainProbe::Spectrum(f, 1);
    // Selecting b and calling the click handler makes b the active spectrum.
    f->lsbSpectra->SetItemIndex(1);
    f->lsbSpectra->SetSelected(1, true);
    f->lsbSpectraClick(f->lsbSpectra);
    ASSERT_EQ(TfrmMainProbe::ActiveSpectrum(f), pB);
    // c is selected too, so both b's and c's spectra are unloaded along with the row that goes.
    // Only a remains, and it becomes active.
    f->lsbSpectra->SetSelected(2, true);
    user::Choose(f->mniRemoveFromMatrix);
    EXPECT_EQ(Rows(), 1);
    ASSERT_EQ(f->lsbSpectra->Items()->Count(), 1);
    EXPECT_EQ(f->lsbSpectra->Items()->Strings(0), "a.txt");
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), TfrmMainProbe::Spectrum(f, 0));
}

// The active spectrum whose row goes but which is not selected stays loaded: it keeps the
// zoom and scroll it had, to find again when it is activated.
TEST_F(MainWindowTable, RemovingFromTheTableKeepsTheViewOfAnActiveSpectrumThatStaysLoaded)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    CSpectrum* pC = MeasureThreeDays(true);
    ASSERT_EQ(Rows(), 3);
    user::Click(f->btnZoomIn);
    user::Click(f->btnZoomIn);
    // Two zoom steps and a scroll leave c showing only part of its values, as the width check
    // below confirms.
    user::Scroll(f->scbClipping, 300);
    long lStart = 0, lWidth = 0;
    pC->GetRange(lStart, lWidth);
    const int iPosition = f->scbClipping->Position();
    ASSERT_LT(lWidth, pC->GetNumberValues());

    f->lsbSpectra->SetSelected(1, true);  // b, while c stays active
    // Opening the popup lets it set which entries are visible; the remove entry must be among
    // them.
    f->popSpectra->Popup(0, 0);
    ASSERT_TRUE(f->mniRemoveFromMatrix->Visible());
    user::Choose(f->mniRemoveFromMatrix);
    EXPECT_EQ(Rows(), 2);
    ASSERT_EQ(f->lsbSpectra->Items()->Count(), 2);
    EXPECT_EQ(f->lsbSpectra->Items()->Strings(1), "c.txt");
    // b's row goes and b unloads, and a becomes active while c stays loaded at index 1.
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), TfrmMainProbe::Spectrum(f, 0));

    // Activating c again must bring back the range and scroll position recorded before.
    user::ClickItem(f->lsbSpectra, 1);
    ASSERT_EQ(TfrmMainProbe::ActiveSpectrum(f), pC);
    long lStartNow = 0, lWidthNow = 0;
    pC->GetRange(lStartNow, lWidthNow);
    EXPECT_EQ(lStartNow, lStart);
    EXPECT_EQ(lWidthNow, lWidth);
    EXPECT_EQ(f->scbClipping->Position(), iPosition);
}

TEST_F(MainWindowTable, TheObserverCoordinatesCommandTakesThePlaceFromTheSettingsFile)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // A southern-hemisphere place in the INI, set before the command so that the command reads it.
    Ini().WriteFloat("GeographicCoordinates", "LongDeg", -70.0);
    Ini().WriteFloat("GeographicCoordinates", "LatDeg", -30.0);
    TfrmMainProbe::Matrix(f).SetObjectCoordinates(5.0, 30.0, 20.0, 0.0);
    user::Choose(f->mniObserverCoordinates);
    ASSERT_FALSE(m_vsModal.empty());
    // The command shows the settings dialog, and the correction below must use the INI's −70° and
    // −30°.
    EXPECT_EQ(m_vsModal.back(), frmSettings->Caption());
    EXPECT_TRUE(TfrmMainProbe::Matrix(f).AreGeographicCoordinatesSet());
    CRadialVelocity oExpected;
    oExpected.SetObjectCoordinates(5.0, 30.0, 20.0, 0.0);
    oExpected.SetGeographicCoordinates(-70.0, 0.0, -30.0, 0.0);
    const long double fJulianDate = JulianDate(2006, 3, 14, 21, 5);
    EXPECT_EQ(TfrmMainProbe::Matrix(f).CorrectRadialVelocity(0.0L, fJulianDate),
              oExpected.CorrectRadialVelocity(0.0L, fJulianDate));
}

TEST_F(MainWindowTable, TheTablePageWithAFewRows)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    const char* apcNames[] = {"a.txt", "b.txt", "c.txt", "d.txt"};
    for (int i = 0; i < 4; ++i) {
        // Minutes step by 7 and shifts by 0.3 Å, so each of the four rows shows different texts.
        OpenIdentifiedSpectrum(apcNames[i], JulianDate(2006, 3, 14 + i, 21, 5 + 7 * i), 0.3 * i);
        user::Choose(f->mniAddToMatrix);
    }
    ASSERT_EQ(Rows(), 4);
    f->pgcMisc->SetActivePage(f->tbsMatrix);
    // The window is grabbed with the table page active and saved as a PNG to the test output
    // folder.
    const QPixmap oPicture = f->Handle()->grab();
    ASSERT_FALSE(oPicture.isNull());
    ASSERT_TRUE(oPicture.save(QString::fromLocal8Bit((std::string(TEST_OUTPUT_DIR) + "/MainWindow-Table.png").c_str()),
                              "PNG"));
}

TEST_F(MainWindowTable, ARowWithoutIdentifiedLinesShowsNoFormerVelocityAndGivesTheFitNoPoint)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    CSpectrum* p = OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
    user::Choose(f->mniAddToMatrix);
    ASSERT_FALSE(f->stgMatrix->Cells(1, 2).empty());
    // The same spectrum measured again with no line identified: its row has no cell left.
    for (long i = 0; i < p->GetSpectralLineCount(); ++i) p->SetSpectralLineIdentification(i, -1, 0.0, "");
    user::Choose(f->mniAddToMatrix);
    ASSERT_EQ(Rows(), 1);
    // No key is in use any more, so only the date column and one blank column remain.
    ASSERT_EQ(f->stgMatrix->ColCount(), 2);
    EXPECT_EQ(f->stgMatrix->Cells(0, 2), "14. 3.2006 21:05");
    for (int r = 0; r < 3; ++r) EXPECT_EQ(f->stgMatrix->Cells(1, r), "") << r;
    // A row without velocities gives the orbit fit no point, yet the fit command stays enabled and
    // reports that there is nothing to fit.
    EXPECT_EQ(f->OrbitalElements().GetDataArray().GetArraySize(), 0) << "no velocity, no point to fit";
    EXPECT_TRUE(f->mniCalculateElements->Enabled()) << "the table has a row";
    m_vMessages.clear();
    user::Choose(f->mniCalculateElements);
    ASSERT_EQ(m_vMessages.size(), 1u) << "nothing to fit is told";
    EXPECT_EQ(m_vMessages[0].sText, "There are no radial velocities to fit.");

    // Beside a measured row, only the measured one goes to the orbit fit.
    OpenIdentifiedSpectrum("b.txt", JulianDate(2006, 3, 15, 21, 5));
    user::Choose(f->mniAddToMatrix);
    ASSERT_EQ(Rows(), 2);
    const CMeasuredDataArray oData = f->OrbitalElements().GetDataArray();
    ASSERT_EQ(oData.GetArraySize(), 1);
    // The single point is b's row: its x is the row-1 Julian date and its y a non-zero velocity.
    EXPECT_EQ(oData.GetX(0), TfrmMainProbe::Matrix(f).GetJulianDate(1));
    EXPECT_NE(oData.GetY(0), 0.0);
    EXPECT_TRUE(f->mniCalculateElements->Enabled());
    // Deleting the measured row leaves the fit without a point again.
    f->stgMatrix->SetRow(3);
    user::Choose(f->mniClearSingleRow);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(f->OrbitalElements().GetDataArray().GetArraySize(), 0);
    EXPECT_TRUE(f->mniCalculateElements->Enabled());
}

TEST_F(MainWindowTable, NamesInUtf8OrLatin1ImportSaveAndReopenUnderTheirNamesAndShowAsNamed)
{
    struct {
        const char* pcCase;
        std::string sName;
        std::u16string sShown;
    } const aNames[] = {
        {"ASCII", "Stern 01", u"Stern 01"},
        {"Latin-1", "Stern 01 \xE9", u"Stern 01 é"},
        {"Czech in UTF-8", "Stern 01 \xE2\x80\x93 \xC4\x8D", u"Stern 01 – č"},
        {"UTF-8 with two spaces", "Ond\xC5\x99" "ejov  02", u"Ondřejov  02"},
    };
    ProvideLineLists();
    TfrmMain* f = Open();
    for (const auto& c : aNames) {
        SCOPED_TRACE(c.pcCase);
        // A laboratory list of that name, which the project then names.
        CopyFile(std::string(PROJECT_DATA_DIR) + "/LinesX.txt", c.sName + " L.txt");
        m_qsFiles = {m_sFolder + "/" + c.sName + " L.txt"};
        user::Choose(f->mniLoadInertialLineData);
        // The Latin-1 byte and the UTF-8 sequences must both show as the intended characters.
        EXPECT_EQ(ShownPanel(f->stbProvideStateInformation, 10), c.sShown + u" L.txt");

        SetCoordinates();
        OpenIdentifiedSpectrum(c.sName + ".txt", JulianDate(2006, 3, 14, 21, 5));
        user::Choose(f->mniAddToMatrix);
        ASSERT_EQ(Rows(), 1);
        ASSERT_EQ(f->lsbSpectra->Items()->Count(), 1);
        EXPECT_EQ(f->lsbSpectra->Items()->Strings(0), c.sName + ".txt");
        EXPECT_EQ(ShownEntry(f->lsbSpectra, 0), c.sShown + u".txt");

        // Saved and opened as typed, without the extension that the dialogs add.
        m_qsFiles = {m_sFolder + "/" + c.sName};
        user::Choose(f->mniSaveMatrix);
        EXPECT_TRUE(TfrmMainProbe::Matrix(f).IsSaved());
        EXPECT_EQ(::access((m_sFolder + "/" + c.sName + ".mtx").c_str(), R_OK), 0);
        user::Choose(f->mniClearMatrix);
        // Loading another list first shows that opening the project restores the project's own
        // list name.
        m_qsFiles = {m_sFolder + "/LinesX.txt"};
        user::Choose(f->mniLoadInertialLineData);
        EXPECT_EQ(ShownPanel(f->stbProvideStateInformation, 10), u"LinesX.txt");
        m_qsFiles = {m_sFolder + "/" + c.sName};
        user::Choose(f->mniLoadMatrix);
        EXPECT_EQ(Rows(), 1);
        EXPECT_EQ(Panel(f->stbProvideStateInformation, 10), c.sName + " L.txt");
        EXPECT_EQ(ShownPanel(f->stbProvideStateInformation, 10), c.sShown + u" L.txt");
        user::Choose(f->mniClearMatrix);
    }
    EXPECT_TRUE(m_vMessages.empty()) << m_vMessages.front().sText;
}

TEST_F(MainWindowTable, AProjectNamedWithoutItsExtensionOpensByItsName)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    SetCoordinates();
    OpenIdentifiedSpectrum("a.txt", JulianDate(2006, 3, 14, 21, 5));
    user::Choose(f->mniAddToMatrix);
    m_qsFiles = {AnsiString(m_sFolder + "/orbit.mtx")};
    user::Choose(f->mniSaveMatrix);
    // The saved project loses its extension, and opening it by the bare name must still load its
    // row without any message.
    ASSERT_EQ(::rename((m_sFolder + "/orbit.mtx").c_str(), (m_sFolder + "/orbit").c_str()), 0);
    user::Choose(f->mniClearMatrix);
    ASSERT_EQ(Rows(), 0);
    m_qsFiles = {AnsiString(m_sFolder + "/orbit")};
    user::Choose(f->mniLoadMatrix);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(m_vMessages.empty()) << m_vMessages.front().sText;
}

}  // namespace
