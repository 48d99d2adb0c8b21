// The line selection dialog: the list it shows for the laboratory lines and for the lamp's
// reference lines, and the row the caller gets after OK, Cancel or the close box.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "OwnSettingsFileTest.h"
#include "analysis/CalibrationClass.h"
#include "analysis/InertialLinesClass.h"
#include "ui/FormInertialLineSelect.h"

namespace {

class LineSelectTest : public OwnSettingsFileTest {
protected:
    void SetUp() override
    {
        OwnSettingsFileTest::SetUp();
        // WriteFile builds its paths from m_sIniFile, so the base SetUp runs before the line files
        // are written.
        m_pDialog = new TfrmInertialLineSelect(nullptr);
        // Each line of a list file is a name and a wavelength separated by a semicolon. The
        // laboratory list gets three lines and the lamp list two. An ASSERT failing here ends
        // SetUp early, and gtest then skips the test body.
        ASSERT_TRUE(m_oLaboratory.LoadInertialLines(
            WriteFile("Lines.txt", "Ha;6562.817\nHe I 6678;6678.15\nNa D2;5889.95\n").c_str()));
        ASSERT_TRUE(m_oCalibration.LoadInertialLines(
            WriteFile("Neon.txt", "Ne I 5852;5852.488\nNe I 6402;6402.246\n").c_str()));
    }
    void TearDown() override
    {
        // The dialog is deleted before the base TearDown, which closes the fixture's own settings.
        delete m_pDialog;
        OwnSettingsFileTest::TearDown();
    }

    // A line-list file of this test's own, beside its settings file.
    std::string WriteFile(const char* pcName, const char* pcText) const
    {
        // The file name is appended to the settings path. For example, "X.ini" and "Lines.txt"
        // give "X.ini-Lines.txt", so each test's files stay apart from other tests' files.
        const std::string sPath = m_sIniFile + "-" + pcName;
        // The stream is opened in binary mode, so "\n" is written unchanged. The temporary stream
        // is flushed and closed at the end of this statement, before the path is returned.
        std::ofstream(sPath, std::ios::binary) << pcText;
        return sPath;
    }

    // One showing played by fnPlay; answers GetSelectedRow.
    long Show(const std::function<void(TfrmInertialLineSelect*)>& fnPlay)
    {
        // fnPlay is captured by reference, which is valid only because Play returns before Show
        // does. The selected row is read only after the showing is over.
        Play(m_pDialog, [this, &fnPlay]() { fnPlay(m_pDialog); });
        return m_pDialog->GetSelectedRow();
    }

    // Checks one grid row in all three columns. Column 0 holds the name, column 2 the wavelength,
    // and column 1 must stay blank in every row, the header included.
    static void ExpectRow(const TStringGrid* pGrid, int iRow, const char* pcName, const char* pcLambda)
    {
        EXPECT_EQ(pGrid->Cells(0, iRow), pcName) << "row " << iRow;
        EXPECT_EQ(pGrid->Cells(1, iRow), "") << "row " << iRow << ": the narrow column stays empty";
        EXPECT_EQ(pGrid->Cells(2, iRow), pcLambda) << "row " << iRow;
    }

    // Owned by the fixture: a new one is created in SetUp and deleted in TearDown.
    TfrmInertialLineSelect* m_pDialog = nullptr;
    CInertialLines m_oLaboratory;
    CCalibration m_oCalibration;
};

}  // namespace

TEST_F(LineSelectTest, TheLaboratoryListIsShownAndTheChosenRowIsTheLineIndexPlusOne)
{
    // The caption changes once a list is set, so this first check is made before SetInertialLines.
    EXPECT_EQ(m_pDialog->Caption(), "Select inertial spectral line");
    m_pDialog->SetInertialLines(&m_oLaboratory);
    EXPECT_EQ(m_pDialog->Caption(), "Set inertial spectral line");
    const long lRow = Show([](TfrmInertialLineSelect* d) {
        const TStringGrid* g = d->stgInertialLines;
        // Four rows are the header plus the three laboratory lines.
        ASSERT_EQ(g->RowCount(), 4);
        EXPECT_EQ(g->FixedRows(), 1);
        EXPECT_EQ(g->FixedCols(), 0);
        ASSERT_EQ(g->ColCount(), 3);
        EXPECT_EQ(g->ColWidths(0), 122);
        EXPECT_EQ(g->ColWidths(1), 14);
        EXPECT_EQ(g->ColWidths(2), 118);
        EXPECT_TRUE(g->Options() & goRowSelect);
        ExpectRow(g, 0, "Spectral line", "lambda");
        ExpectRow(g, 1, "Ha", "6562.817");
        ExpectRow(g, 2, "He I 6678", "6678.15");
        ExpectRow(g, 3, "Na D2", "5889.95");
        // ClickCell takes the column first. Row 2 is "He I 6678", which is line index 1, so OK
        // must report 1 + 1 = 2.
        user::ClickCell(d->stgInertialLines, 2, 2);
        user::Click(d->btkOK);
    });
    EXPECT_EQ(lRow, 2) << "the second line, index 1";
    EXPECT_FALSE(m_pDialog->Visible());
}

TEST_F(LineSelectTest, CancelOrTheCloseBoxYieldNoRowAlsoAfterAnEarlierOK)
{
    m_pDialog->SetInertialLines(&m_oLaboratory);
    // Row 3 is "Na D2", index 2, reported as 3.
    ASSERT_EQ(Show([](TfrmInertialLineSelect* d) {
                  user::ClickCell(d->stgInertialLines, 0, 3);
                  user::Click(d->btkOK);
              }),
              3);
    EXPECT_EQ(m_pDialog->GetSelectedRow(), 3) << "asked again, the answer stays";

    const struct {
        const char* pcHow;
        std::function<void(TfrmInertialLineSelect*)> fnClose;
    } aCloses[] = {{"Cancel", [](TfrmInertialLineSelect* d) { user::Click(d->btnCancel); }},
                   {"close box", [](TfrmInertialLineSelect* d) { user::CloseBox(d); }}};
    // Each close path is played after row 2 is clicked. Both must give -1, neither the 3 of the
    // earlier OK nor the clicked 2.
    for (const auto& c : aCloses) {
        SCOPED_TRACE(c.pcHow);
        EXPECT_EQ(Show([&c](TfrmInertialLineSelect* d) {
                      user::ClickCell(d->stgInertialLines, 0, 2);
                      c.fnClose(d);
                  }),
                  -1);
    }
}

TEST_F(LineSelectTest, TheCalibrationShowsTheLampsReferenceLinesNotTheLaboratoryLines)
{
    m_pDialog->SetInertialLines(&m_oLaboratory);
    // The calibration setter is called last, and its lamp lines replace the laboratory lines in
    // the grid.
    m_pDialog->SetCalibration(&m_oCalibration);
    EXPECT_EQ(m_pDialog->Caption(), "Set calibration spectral line");
    EXPECT_EQ(Show([](TfrmInertialLineSelect* d) {
                  const TStringGrid* g = d->stgInertialLines;
                  ASSERT_EQ(g->RowCount(), 3) << "two lamp lines, the three laboratory lines are gone";
                  ExpectRow(g, 1, "Ne I 5852", "5852.488");
                  ExpectRow(g, 2, "Ne I 6402", "6402.246");
                  user::ClickCell(d->stgInertialLines, 0, 2);
                  user::Click(d->btkOK);
              }),
              2);

    // The other list pointer stayed: the laboratory list comes back with its setter.
    m_pDialog->SetInertialLines(&m_oLaboratory);
    // This showing clicks nothing and never presses OK, so the earlier answer of 2 must not carry
    // over.
    EXPECT_EQ(Show([](TfrmInertialLineSelect* d) {
                  EXPECT_EQ(d->stgInertialLines->RowCount(), 4);
                  ExpectRow(d->stgInertialLines, 1, "Ha", "6562.817");
              }),
              -1);
}

TEST_F(LineSelectTest, AnEmptyListShowsOneEmptyRowThatIsNoLine)
{
    m_pDialog->SetInertialLines(&m_oLaboratory);
    // A showing with the full list first fills the grid with four rows. The empty list must then
    // shrink it, not leave stale rows.
    Show([](TfrmInertialLineSelect*) {});
    CInertialLines oEmpty;
    m_pDialog->SetInertialLines(&oEmpty);
    EXPECT_EQ(Show([](TfrmInertialLineSelect* d) {
                  const TStringGrid* g = d->stgInertialLines;
                  ASSERT_EQ(g->RowCount(), 2);
                  EXPECT_EQ(g->FixedRows(), 1);
                  ExpectRow(g, 0, "Spectral line", "lambda");
                  ExpectRow(g, 1, "", "");
                  // Clicking the blank row and pressing OK still gives -1, not 1, because the row
                  // holds no line.
                  user::ClickCell(d->stgInertialLines, 0, 1);
                  user::Click(d->btkOK);
              }),
              -1);
    // The blank row selection must not raise an exception either.
    EXPECT_TRUE(m_vsExceptions.empty());
}

TEST_F(LineSelectTest, ScreenshotAsShown)
{
    CInertialLines oLines;
    // The line list comes from the project's data folder, not from a file written by this test.
    // Row 3 is selected before the picture is saved.
    ASSERT_TRUE(oLines.LoadInertialLines(PROJECT_DATA_DIR "/LinesX.txt"));
    m_pDialog->SetInertialLines(&oLines);
    Show([](TfrmInertialLineSelect* d) {
        user::ClickCell(d->stgInertialLines, 0, 3);
        SavePicture(d, "FormInertialLineSelect.png");
    });
}
