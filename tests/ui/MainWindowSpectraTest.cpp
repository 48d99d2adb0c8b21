// The spectrum commands of the main window: open through the import dialog, the list and
// the plot, the view each spectrum keeps, removal, the spectrum kind, zoom and scroll, the
// fixed y axis, printing and saving the chart.
#include "MainWindowSupport.h"

namespace {

using MainWindowSpectra = MainWindowTest;

// Opening a file makes it the active spectrum but leaves the list's selection alone, and the
// file's folder becomes the next start folder.
TEST_F(MainWindowSpectra, ASpectrumOpenedThroughTheImportDialogShowsInTheListAndOnThePlot)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // With no spectrum yet, the plot has no drawn pixels.
    EXPECT_EQ(DrawnPixels(f->imgPlot), 0);
    // Set after start-up, so the file dialog's start folder below can only come from this key.
    Ini().WriteString("Paths", "SpectraPath", "/start/here");
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));

    ASSERT_EQ(m_vDialogs.size(), 1u);
    EXPECT_EQ(m_vDialogs[0].sTitle, "Load spectrum");
    EXPECT_EQ(m_vDialogs[0].sInitialDir, "/start/here");
    ASSERT_EQ(m_vsModal.size(), 1u);
    // The one modal form is the import dialog, which the set-up's modal player answers with OK.
    EXPECT_EQ(m_vsModal[0], frmImportConfig->Caption());
    ASSERT_EQ(f->lsbSpectra->Items()->Count(), 1);
    EXPECT_EQ(f->lsbSpectra->Items()->Strings(0), "star.txt");
    CSpectrum* pSpectrum = TfrmMainProbe::ActiveSpectrum(f);
    ASSERT_NE(pSpectrum, nullptr);
    EXPECT_EQ(pSpectrum->GetNumberValues(), 400);
    EXPECT_EQ(f->imgPlot->Bitmap()->Width(), f->imgPlot->Width());
    EXPECT_GT(DrawnPixels(f->imgPlot), 200) << "axes and data are drawn";
    // The folder of the opened file replaces the key's old value.
    EXPECT_EQ(Ini().ReadString("Paths", "SpectraPath", ""), m_sFolder);
    long lPageSize, lPosition, lStart, lWidth;
    pSpectrum->GetViewState(lPageSize, lPosition, lStart, lWidth);
    // The view of a fresh, unzoomed 400-sample spectrum: start 0 and width 400 cover every sample.
    EXPECT_EQ(lPageSize, 50);
    EXPECT_EQ(lPosition, 475);
    EXPECT_EQ(lStart, 0);
    EXPECT_EQ(lWidth, 400);
    EXPECT_EQ(f->lsbSpectra->SelCount(), 0) << "the list's selection is not changed";
    EXPECT_TRUE(f->chbIsReferenceSpectrum->Enabled());
}

TEST_F(MainWindowSpectra, AFileNamedWithoutExtensionOpensByItsNameAndOtherwiseTheExtensionIsAdded)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // "star" exists without an extension and opens under that name. "nova" does not exist, so
    // "nova.txt" is opened and listed.
    OpenSpectrum(WriteSpectrum("star", 400, 6540.0, 0.1));
    WriteSpectrum("nova.txt", 300, 6540.0, 0.1);
    OpenSpectrum(m_sFolder + "/nova");
    ASSERT_EQ(f->lsbSpectra->Items()->Count(), 2);
    EXPECT_EQ(f->lsbSpectra->Items()->Strings(0), "star");
    EXPECT_EQ(f->lsbSpectra->Items()->Strings(1), "nova.txt");
    EXPECT_EQ(TfrmMainProbe::Spectrum(f, 1)->GetNumberValues(), 300);
}

TEST_F(MainWindowSpectra, ACancelledFileOrImportDialogChangesNothing)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // An empty name makes the file dialog answer false, so the import dialog never shows.
    m_qsFiles = {""};
    user::Choose(f->mniLoadSpectrum);
    EXPECT_TRUE(m_vsModal.empty()) << "no import after a cancelled file dialog";
    // This time the file is chosen but the import dialog is cancelled.
    m_qbImportCancel = {true};
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    ASSERT_EQ(m_vsModal.size(), 1u);
    EXPECT_EQ(f->lsbSpectra->Items()->Count(), 0);
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), nullptr);
    // Checked as an inequality with a default, so a key that is untouched or missing both pass.
    EXPECT_FALSE(Ini().ReadString("Paths", "SpectraPath", "unset") == m_sFolder);
    EXPECT_EQ(DrawnPixels(f->imgPlot), 0);
}

TEST_F(MainWindowSpectra, TwoSpectraKeepTheirOwnZoomAndScroll)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // The sample counts differ (2000 and 3000), so the two ranges cannot match by chance.
    OpenSpectrum(WriteSpectrum("first.txt", 2000, 6500.0, 0.1));
    CSpectrum* pFirst = TfrmMainProbe::ActiveSpectrum(f);
    OpenSpectrum(WriteSpectrum("second.txt", 3000, 6500.0, 0.1));
    CSpectrum* pSecond = TfrmMainProbe::ActiveSpectrum(f);
    ASSERT_NE(pSecond, pFirst);

    user::ClickItem(f->lsbSpectra, 0);
    ASSERT_EQ(TfrmMainProbe::ActiveSpectrum(f), pFirst);
    user::Click(f->btnZoomIn);
    user::Click(f->btnZoomIn);
    user::Scroll(f->scbClipping, 300);
    long lFirstStart, lFirstWidth;
    pFirst->GetRange(lFirstStart, lFirstWidth);
    const int iFirstPosition = f->scbClipping->Position();
    // The two zoom-ins must have narrowed the window, or the later comparisons prove nothing.
    ASSERT_LT(lFirstWidth, 2000);

    user::ClickItem(f->lsbSpectra, 1);
    ASSERT_EQ(TfrmMainProbe::ActiveSpectrum(f), pSecond);
    user::Click(f->btnZoomIn);
    user::Scroll(f->scbClipping, 700);
    long lSecondStart, lSecondWidth;
    pSecond->GetRange(lSecondStart, lSecondWidth);
    const int iSecondPosition = f->scbClipping->Position();
    ASSERT_LT(lSecondWidth, 3000);

    // Back to the first: its window and scroll position return, the second's are kept.
    user::ClickItem(f->lsbSpectra, 0);
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), pFirst);
    long lStart, lWidth;
    pFirst->GetRange(lStart, lWidth);
    EXPECT_EQ(lStart, lFirstStart);
    EXPECT_EQ(lWidth, lFirstWidth);
    EXPECT_EQ(f->scbClipping->Position(), iFirstPosition);

    user::ClickItem(f->lsbSpectra, 1);
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), pSecond);
    pSecond->GetRange(lStart, lWidth);
    EXPECT_EQ(lStart, lSecondStart);
    EXPECT_EQ(lWidth, lSecondWidth);
    EXPECT_EQ(f->scbClipping->Position(), iSecondPosition);

    // Two entries selected with Ctrl activate nothing.
    user::ClickItem(f->lsbSpectra, 0, ssCtrl);
    EXPECT_EQ(f->lsbSpectra->SelCount(), 2);
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), pSecond);
}

TEST_F(MainWindowSpectra, RemovingSelectedSpectraMakesTheFirstRemainingActive)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("a.txt", 300, 6500.0, 0.1));
    OpenSpectrum(WriteSpectrum("b.txt", 300, 6500.0, 0.1));
    OpenSpectrum(WriteSpectrum("c.txt", 300, 6500.0, 0.1));
    CSpectrum* pFirst = TfrmMainProbe::Spectrum(f, 0);
    // Entry 1 is selected, then entry 2 is added with Ctrl, so b.txt and c.txt are removed
    // together.
    user::ClickItem(f->lsbSpectra, 1);
    user::ClickItem(f->lsbSpectra, 2, ssCtrl);
    user::Choose(f->mniRemove);
    ASSERT_EQ(f->lsbSpectra->Items()->Count(), 1);
    EXPECT_EQ(f->lsbSpectra->Items()->Strings(0), "a.txt");
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), pFirst);
    EXPECT_GT(DrawnPixels(f->imgPlot), 200);

    // Removing the last spectrum leaves none active, clears the plot and disables the emission
    // check box.
    user::ClickItem(f->lsbSpectra, 0);
    user::Choose(f->mniRemove);
    EXPECT_EQ(f->lsbSpectra->Items()->Count(), 0);
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), nullptr);
    EXPECT_EQ(DrawnPixels(f->imgPlot), 0) << "the plot is cleared";
    EXPECT_FALSE(f->chbIsEmissionSpectrum->Enabled());
    // Zoom and scroll without spectra do nothing.
    user::Click(f->btnZoomIn);
    user::Click(f->btnZoomOut);
    user::Scroll(f->scbClipping, 100);
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(MainWindowSpectra, TheSpectrumKindIsMirroredByMenusPopUpAndCheckBoxes)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("lamp.txt", 300, 6500.0, 0.1));
    CSpectrum* pSpectrum = TfrmMainProbe::ActiveSpectrum(f);

    user::Choose(f->mniIsReferenceSpectrum);
    EXPECT_TRUE(pSpectrum->IsReferenceSpectrum());
    // Both the menu bar item and the pop-up menu item show the mark.
    for (const TMenuItem* p : {f->mniIsReferenceSpectrum, f->cmniIsReferenceSpectrum}) EXPECT_TRUE(p->Checked());
    EXPECT_TRUE(f->chbIsReferenceSpectrum->Checked());

    // The check box clears the flag and all three marks, once.
    user::Click(f->chbIsReferenceSpectrum);
    EXPECT_FALSE(pSpectrum->IsReferenceSpectrum());
    EXPECT_FALSE(f->mniIsReferenceSpectrum->Checked());
    EXPECT_FALSE(f->cmniIsReferenceSpectrum->Checked());
    EXPECT_FALSE(f->chbIsReferenceSpectrum->Checked());

    // Set from the pop-up menu, the mark shows on the check box and the menu bar item, and the
    // reference flag stays off.
    user::Choose(f->cmniIsEmissionSpectrum);
    EXPECT_TRUE(pSpectrum->IsEmissionSpectrum());
    EXPECT_FALSE(pSpectrum->IsReferenceSpectrum());
    EXPECT_TRUE(f->chbIsEmissionSpectrum->Checked());
    EXPECT_TRUE(f->mniIsEmissionSpectrum->Checked());
    // Choosing the menu bar item again clears the flag and the pop-up mark.
    user::Choose(f->mniIsEmissionSpectrum);
    EXPECT_FALSE(pSpectrum->IsEmissionSpectrum());
    EXPECT_FALSE(f->cmniIsEmissionSpectrum->Checked());
}

TEST_F(MainWindowSpectra, AZoomedSpectrumScrollsFromItsFirstToItsLastSample)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // 8000 samples from 5000.0 in steps of 0.25.
    OpenSpectrum(WriteSpectrum("long.txt", 8000, 5000.0, 0.25));
    CSpectrum* p = TfrmMainProbe::ActiveSpectrum(f);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; ++i) user::Click(f->btnZoomIn);
    long lStart = 0, lWidth = 0;
    p->GetRange(lStart, lWidth);
    ASSERT_LT(lWidth, 2000);
    // The thumb stops a page before the maximum; there the window ends at the last sample.
    user::Scroll(f->scbClipping, f->scbClipping->Max());
    EXPECT_EQ(f->scbClipping->Position(), f->scbClipping->Max() - f->scbClipping->PageSize() + 1);
    p->GetRange(lStart, lWidth);
    EXPECT_EQ(lStart + lWidth, 8000);
    // Scrolling back to Min returns the window to the first sample.
    user::Scroll(f->scbClipping, f->scbClipping->Min());
    p->GetRange(lStart, lWidth);
    EXPECT_EQ(lStart, 0);
}

TEST_F(MainWindowSpectra, ZoomStopsAtTwentyFourSamplesAndTheYAxisFollowsTheCheckMark)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    CSpectrum* pSpectrum = TfrmMainProbe::ActiveSpectrum(f);
    long lStart = 0, lWidth = 0;
    // Forty zoom-ins run into the lower limit, and the range must not shrink to zero.
    for (int i = 0; i < 40; ++i) user::Click(f->btnZoomIn);
    pSpectrum->GetRange(lStart, lWidth);
    EXPECT_LE(lWidth, 24);
    EXPECT_GT(lWidth, 0);
    // Forty zoom-outs return to the full 400 samples and go no wider.
    for (int i = 0; i < 40; ++i) user::Click(f->btnZoomOut);
    pSpectrum->GetRange(lStart, lWidth);
    EXPECT_EQ(lWidth, 400);

    // The check mark is stored at once.
    user::Click(f->chbKeepYAxisFixed);
    EXPECT_FALSE(f->chbKeepYAxisFixed->Checked());
    EXPECT_EQ(Ini().ReadString("GraphicsSettings", "KeepYAxisFixed", ""), "0");
    // A second spectrum is opened between the two clicks, and the next click still stores its
    // state.
    OpenSpectrum(WriteSpectrum("second.txt", 400, 6540.0, 0.1));
    user::Click(f->chbKeepYAxisFixed);
    EXPECT_EQ(Ini().ReadString("GraphicsSettings", "KeepYAxisFixed", ""), "1");
}

TEST_F(MainWindowSpectra, PrintingStretchesTheChartOverTheUpperHalfOrTellsWhyItCannot)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));

    // A printer that is present, with a page 4800 wide and 6801 high.
    TTestPrinter oPrinter(false);
    TPrinter* pOld = SetPrinter(&oPrinter);
    user::Choose(f->mniPrintSpectrum);
    EXPECT_EQ(oPrinter.m_iDocuments, 1);
    ASSERT_EQ(oPrinter.m_oCanvas.Stretches.size(), 1u);
    // The chart fills the page width and the upper half of its height: 6801 / 2 = 3400 in integer
    // division.
    EXPECT_EQ(oPrinter.m_oCanvas.Stretches[0].Rect, Rect(0, 0, 4800, 3400));
    EXPECT_EQ(oPrinter.m_oCanvas.Stretches[0].SourceWidth, f->imgPlot->Width());
    EXPECT_TRUE(m_vMessages.empty());

    // A missing printer throws from BeginDoc, and the window reports the exception's text in the
    // message.
    TTestPrinter oMissing(true);
    SetPrinter(&oMissing);
    user::Choose(f->mniPrintSpectrum);
    // The old printer is restored before the asserts, since a failing ASSERT would return and
    // leave this local printer installed.
    SetPrinter(pOld);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
    EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_NE(m_vMessages[0].sText.find("There is no default printer."), AnsiString::npos) << m_vMessages[0].sText;
}

TEST_F(MainWindowSpectra, SavingTheChartWritesABitmapOrTellsWhyAndKeepsTheFolder)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    Ini().WriteString("Paths", "BitmapPath", "/old/charts");

    // A plain file named afile in the current folder, so afile/chart.bmp cannot be created.
    std::ofstream("afile") << "x";
    m_qsFiles = {m_sFolder + "/afile/chart.bmp"};
    user::Choose(f->mniSaveAsBitmap);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
    EXPECT_NE(m_vMessages[0].sText.find(m_sFolder + "/afile/chart.bmp"), AnsiString::npos) << m_vMessages[0].sText;
    // A failed save keeps the old bitmap folder, which was also the dialog's start folder.
    EXPECT_EQ(Ini().ReadString("Paths", "BitmapPath", ""), "/old/charts");
    EXPECT_EQ(m_vDialogs.back().sInitialDir, "/old/charts");

    m_qsFiles = {m_sFolder + "/chart.bmp"};
    user::Choose(f->mniSaveAsBitmap);
    // A successful save adds no message, the saved bitmap has the plot's size, and its folder
    // becomes the new BitmapPath.
    EXPECT_EQ(m_vMessages.size(), 1u);
    TBitmap oSaved;
    oSaved.LoadFromFile(m_sFolder + "/chart.bmp");
    EXPECT_EQ(oSaved.Width(), f->imgPlot->Width());
    EXPECT_EQ(oSaved.Height(), f->imgPlot->Height());
    EXPECT_EQ(Ini().ReadString("Paths", "BitmapPath", ""), m_sFolder);

    // The chart of the shown page: the template page has its own image, empty so far.
    f->pgcGraph->SetActivePage(f->tbsCCTemplate);
    const size_t nDialogs = m_vDialogs.size();
    user::Choose(f->mniSaveAsBitmap);
    user::Choose(f->mniPrintSpectrum);
    EXPECT_EQ(m_vDialogs.size(), nDialogs) << "nothing to save";
    EXPECT_EQ(m_vMessages.size(), 1u) << "nothing to print";
}

TEST_F(MainWindowSpectra, ClearingTheReferenceLinesEmptiesTheCalibrationPoints)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // The points are added straight to the calibration, since no control reaches it here.
    TfrmMainProbe::Calibration(f).AddCalibrationPoint(100.0, 5852.488);
    TfrmMainProbe::Calibration(f).AddCalibrationPoint(400.0, 6402.246);
    user::Choose(f->mniClearReferences);
    EXPECT_EQ(TfrmMainProbe::Calibration(f).GetCalibrationPointCount(), 0);
    EXPECT_TRUE(m_vMessages.empty());
}

}  // namespace
