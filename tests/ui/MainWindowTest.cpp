// The frame of the main window: the first start, the INI settings at showing and closing,
// the status panels, the enabling of commands, the question about an unsaved table and
// the help menu.
#include <QLabel>

#include "MainWindowSupport.h"
#include "analysis/CrossCorrelationClass.h"

namespace {

using MainWindowFrame = MainWindowTest;

TEST_F(MainWindowFrame, FirstStartWithoutIniFileAsksForBothLineListsAndShowsTheDefaults)
{
    // Open starts a window with no INI file in the test folder, so every setting takes its
    // built-in value. Each of the two missing lists raises one message and one file dialog, and
    // the panels still show the names the window started with.
    TfrmMain* f = Open();
    EXPECT_EQ(f->Left(), 125);
    EXPECT_EQ(f->Top(), 99);
    EXPECT_EQ(f->Width(), 882);
    EXPECT_EQ(f->Height(), 582);
    EXPECT_EQ(f->Caption(), "Tombasil 2.1.3");

    // No LinesX.txt here and the calibration path "." names no list: each message is
    // followed by its file dialog, both cancelled.
    ASSERT_EQ(m_vMessages.size(), 2u);
    EXPECT_EQ(m_vMessages[0].sText,
              "Inertial spectral lines file (e.g. LinesX.txt) not found!\n\rPlease select a different one.");
    EXPECT_EQ(m_vMessages[1].sText,
              "Calibration reference file (e.g. Neon.txt) not found!\n\rPlease select a different one.");
    for (const SMessage& m : m_vMessages) {
        EXPECT_EQ(m.sCaption, "Error!");
        EXPECT_EQ(m.iFlags, MB_OK | MB_ICONEXCLAMATION);
    }
    ASSERT_EQ(m_vDialogs.size(), 2u);
    EXPECT_EQ(m_vDialogs[0].sTitle, "Load file with inertial (laboratory) lines");
    // When the stored laboratory path is absent, the dialog starts at the default file name
    // LinesX.txt rather than at a folder. An absent calibration path reads as "." and is passed on
    // unchanged.
    EXPECT_EQ(m_vDialogs[0].sInitialDir, "LinesX.txt");
    EXPECT_EQ(m_vDialogs[1].sTitle, "Load file with calibration reference lines");
    EXPECT_EQ(m_vDialogs[1].sInitialDir, ".");
    // The calibration list we ship shows under the dialog's first filter.
    EXPECT_EQ(m_vDialogs[1].sFilter, "Ascii files (*.asc)|*.asc|All files (*.*)|*.*");
    // access returns 0 when the file can be read, so this checks that the shipped list is there
    // for the dialog's first filter to match.
    EXPECT_EQ(::access((std::string(PROJECT_DATA_DIR) + "/Neon.asc").c_str(), R_OK), 0);

    // The panels hold only the file name. A later test shows a full chosen path reduced to
    // "MyLines.txt".
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 10), "LinesX.txt");
    EXPECT_EQ(Panel(f->stbOrlimb, 5), ".");

    // An absent MaxIntervallWidth gives a maximum of 20, and 20 / 20 gives a tick every 1. The
    // slider table further on checks the same pair for an unreadable value.
    EXPECT_EQ(f->trbWidth->Max(), 20);
    EXPECT_EQ(f->trbWidth->Frequency(), 1);
    EXPECT_EQ(f->trbWidth->Position(), 0);
    EXPECT_EQ(f->trbSensitivity->Position(), 0);
    EXPECT_EQ(f->edWidth->Text(), "");
    EXPECT_EQ(f->edSensitivity->Text(), "");
    EXPECT_TRUE(f->chbKeepYAxisFixed->Checked());
    EXPECT_EQ(f->pgcMisc->ActivePage(), f->tbsMatrix);
    EXPECT_EQ(f->pgcGraph->ActivePage(), f->tbsSpectrum);
    // Both dialogs were cancelled here, and nothing is stored. A file picked at start-up is stored
    // at once, as the next tests show.
    EXPECT_FALSE(IniExists()) << "nothing is written before the window closes";
}

TEST_F(MainWindowFrame, LineListsNamedInTheIniFileLoadWithoutAQuestion)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_TRUE(m_vDialogs.empty());
    // More than ten lines in each list shows that both files named by ProvideLineLists were read.
    EXPECT_GT(TfrmMainProbe::Matrix(f).GetNumberSpectralLines(), 10);
    EXPECT_GT(TfrmMainProbe::Calibration(f).GetNumberSpectralLines(), 10);
    EXPECT_EQ(Panel(f->stbOrlimb, 5), "Neon.asc");
}

TEST_F(MainWindowFrame, ALaboratoryListChosenAtStartUpIsLoadedAndRemembered)
{
    // The copy lands in the current folder, which the queued path reaches as m_sFolder +
    // "/MyLines.txt".
    CopyFile(std::string(PROJECT_DATA_DIR) + "/LinesX.txt", "MyLines.txt");
    Ini().WriteString("Paths", "CalibrationFilePath", "missing.txt");
    // The queued answers are taken in the order the dialogs open. The laboratory dialog gets the
    // copy, and the empty string cancels the calibration dialog.
    m_qsFiles = {m_sFolder + "/MyLines.txt", ""};
    TfrmMain* f = Open();
    EXPECT_GT(TfrmMainProbe::Matrix(f).GetNumberSpectralLines(), 10);
    // The full chosen path is written to the INI file while the window is still open.
    EXPECT_EQ(Ini().ReadString("Paths", "InertialLinesFilePath", ""), m_sFolder + "/MyLines.txt");
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 10), "MyLines.txt");
    ASSERT_EQ(m_vDialogs.size(), 2u);
    EXPECT_EQ(m_vDialogs[1].sInitialDir, "missing.txt") << "the calibration dialog starts at the stored name";
    // The calibration file could not be loaded, but its stored name still reaches the panel.
    EXPECT_EQ(Panel(f->stbOrlimb, 5), "missing.txt");
}

TEST_F(MainWindowFrame, TheLargestWidthSetsTheSliderMaximumAndATickEveryTwentieth)
{
    ProvideLineLists();
    struct {
        const char* pcStored;  // [ExtremaDeterminationSettings] MaxIntervallWidth
        const char* pcPosition;
        int iMax, iFrequency, iPosition;
    } const aCases[] = {
        {"45", "30", 45, 2, 30},
        {"10", "30", 10, 0, 10},   // the position is clamped to the maximum read first
        {"0x2D", "0", 45, 2, 0},   // hexadecimal
        {"abc", "5", 20, 1, 5},    // unreadable: the default
        {"-5", "0", 200, 0, 0},    // below the minimum: the form's maximum stays
    };
    // Each case writes both keys and then opens a new window, so the values are read again at
    // every Open. For "45" the tick frequency is 45 / 20 = 2 in integer division, and for "10" it
    // is 10 / 20 = 0.
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcStored);
        Ini().WriteString("ExtremaDeterminationSettings", "MaxIntervallWidth", c.pcStored);
        Ini().WriteString("ExtremaDeterminationSettings", "IntervallWidth", c.pcPosition);
        TfrmMain* f = Open();
        // For "-5" the maximum is the form's own 200. An absent key gives 20 instead, as the first
        // test shows.
        EXPECT_EQ(f->trbWidth->Max(), c.iMax);
        EXPECT_EQ(f->trbWidth->Frequency(), c.iFrequency);
        // The position is checked against the maximum in force when it is read. That is why 30
        // becomes 10 when the stored maximum is 10.
        EXPECT_EQ(f->trbWidth->Position(), c.iPosition);
    }
}

TEST_F(MainWindowFrame, StoredGeometryAndSettingsAreAppliedAtTheShowing)
{
    ProvideLineLists();
    TIniFile oIni = Ini();
    oIni.WriteInteger("FormSettings", "Top", 40);
    oIni.WriteInteger("FormSettings", "Left", 60);
    oIni.WriteInteger("FormSettings", "Height", 450);
    oIni.WriteInteger("FormSettings", "Width", 700);
    oIni.WriteInteger("ExtremaDeterminationSettings", "Sensitivity", 7);
    // The string "0" is read as a false checkbox state. Closing writes the same "0" back, as the
    // closing test checks.
    oIni.WriteString("GraphicsSettings", "KeepYAxisFixed", "0");
    TfrmMain* f = Open();
    // Rect takes left, top, right and bottom. Left 60 plus width 700 gives 760, and top 40 plus
    // height 450 gives 490.
    EXPECT_EQ(f->BoundsRect(), Rect(60, 40, 760, 490));
    EXPECT_EQ(f->trbSensitivity->Position(), 7);
    EXPECT_FALSE(f->chbKeepYAxisFixed->Checked());
}

TEST_F(MainWindowFrame, ClosingWritesTheSettingsAndAnUnsavedTableIsOfferedForSaving)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // SetBounds takes left, top, width and height, so the INI file should later read Left 30, Top
    // 50, Width 800 and Height 500.
    f->SetBounds(30, 50, 800, 500);
    f->trbSensitivity->SetPosition(4);
    f->trbWidth->SetPosition(12);
    f->chbKeepYAxisFixed->SetChecked(false);
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    // Adding a row puts the table into the unsaved state, and that state makes the close ask its
    // question.
    TfrmMainProbe::Matrix(f).AddSingleMeasurement(TfrmMainProbe::ActiveSpectrum(f), 12.5);
    // Clearing the list leaves only the boxes raised by the close for the checks below.
    m_vMessages.clear();

    f->Close();  // the question is answered No: the table is given up
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "Safe changes in RV evaluation?");
    EXPECT_EQ(m_vMessages[0].sCaption, "Warning!");
    EXPECT_EQ(m_vMessages[0].iFlags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(f->lsbSpectra->Items()->Count(), 0) << "the spectra are released";

    TIniFile oIni = Ini();
    EXPECT_EQ(oIni.ReadInteger("FormSettings", "Top", 0), 50);
    EXPECT_EQ(oIni.ReadInteger("FormSettings", "Left", 0), 30);
    EXPECT_EQ(oIni.ReadInteger("FormSettings", "Height", 0), 500);
    EXPECT_EQ(oIni.ReadInteger("FormSettings", "Width", 0), 800);
    EXPECT_EQ(oIni.ReadInteger("ExtremaDeterminationSettings", "IntervallWidth", 0), 12);
    // No maximum was stored before, so the close writes the default maximum of 20.
    EXPECT_EQ(oIni.ReadInteger("ExtremaDeterminationSettings", "MaxIntervallWidth", 0), 20);
    EXPECT_EQ(oIni.ReadInteger("ExtremaDeterminationSettings", "Sensitivity", 0), 4);
    EXPECT_EQ(oIni.ReadString("GraphicsSettings", "KeepYAxisFixed", ""), "0");
}

TEST_F(MainWindowFrame, AtTheCloseASaveThatIsCancelledOrFailsAsksAgain)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    TfrmMainProbe::Matrix(f).AddSingleMeasurement(TfrmMainProbe::ActiveSpectrum(f), 12.5);
    m_vMessages.clear();
    m_vDialogs.clear();

    // Yes, dialog cancelled; Yes, a folder that does not exist; Yes, a good file.
    m_qiAnswers = {IDYES, IDYES, IDOK, IDYES};
    m_qsFiles = {"", m_sFolder + "/no/such/folder/p.mtx", m_sFolder + "/p.mtx"};
    f->Close();
    // Those steps give three questions and one error box, in that order.
    ASSERT_EQ(m_vMessages.size(), 4u);
    EXPECT_EQ(m_vMessages[0].sText, "Safe changes in RV evaluation?");
    EXPECT_EQ(m_vMessages[1].sText, "Safe changes in RV evaluation?");
    EXPECT_EQ(m_vMessages[2].sCaption, "Error!");
    // The error text holds the full path that failed.
    EXPECT_NE(m_vMessages[2].sText.find(m_sFolder + "/no/such/folder/p.mtx"), AnsiString::npos)
        << "the message names the file: " << m_vMessages[2].sText;
    EXPECT_EQ(m_vMessages[3].sText, "Safe changes in RV evaluation?");
    ASSERT_EQ(m_vDialogs.size(), 3u);
    EXPECT_EQ(m_vDialogs[0].sTitle, "Save matrix");
    EXPECT_TRUE(m_vDialogs[0].bSave);
    EXPECT_EQ(::access((m_sFolder + "/p.mtx").c_str(), F_OK), 0);
    // After a good save, MatrixPath holds the folder of the file, not the file name.
    EXPECT_EQ(Ini().ReadString("Paths", "MatrixPath", ""), m_sFolder);
    EXPECT_FALSE(f->Visible());
}

TEST_F(MainWindowFrame, AFailedSaveKeepsTheTableUnsavedAndTheFolderUnchanged)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    CMatrix& oMatrix = TfrmMainProbe::Matrix(f);
    oMatrix.AddSingleMeasurement(TfrmMainProbe::ActiveSpectrum(f), 12.5);
    // A previous folder is stored first so that any change to it would show.
    Ini().WriteString("Paths", "MatrixPath", "/old/folder");
    m_vMessages.clear();
    m_qsFiles = {m_sFolder + "/missing/p.mtx"};
    // Saving from the menu raises no question. The only box is the error from the failed write.
    user::Choose(f->mniSaveMatrix);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
    EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(oMatrix.IsSaved());
    EXPECT_EQ(Ini().ReadString("Paths", "MatrixPath", ""), "/old/folder");
}

TEST_F(MainWindowFrame, ANewLaboratoryListKeepsAnUnsavedTableWhoseSaveIsCancelled)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    CMatrix& oMatrix = TfrmMainProbe::Matrix(f);
    oMatrix.AddSingleMeasurement(TfrmMainProbe::ActiveSpectrum(f), 12.5);
    m_vMessages.clear();
    m_vDialogs.clear();

    // No: nothing changes.
    user::Choose(f->mniLoadInertialLineData);
    // This question uses the exclamation icon and not the question icon used at the close.
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText,
              "Changing the laboratory wavelengths file \n\rwill clear the RV evaluation table!\n\rDo you want to "
              "continue?");
    EXPECT_EQ(m_vMessages[0].iFlags, MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_TRUE(m_vDialogs.empty());
    // Yes, then the save dialog cancelled: the table and the list stay, no lines dialog.
    m_qiAnswers = {IDYES};
    // Yes brings up the save dialog because the table is unsaved. No file is queued for it, so the
    // command stops before any lines dialog.
    user::Choose(f->mniLoadInertialLineData);
    ASSERT_EQ(m_vDialogs.size(), 1u);
    EXPECT_EQ(m_vDialogs[0].sTitle, "Save matrix");
    // GetDimension fills both counts through its reference parameters.
    long lRows = 0, lColumns = 0;
    oMatrix.GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, 1);
    EXPECT_GT(oMatrix.GetNumberSpectralLines(), 10);

    // Yes and saved: the table is cleared before the lines dialog, which is cancelled.
    m_qiAnswers = {IDYES};
    // The first answer saves the table, and the empty second answer cancels the lines dialog that
    // follows.
    m_qsFiles = {m_sFolder + "/p.mtx", ""};
    user::Choose(f->mniLoadInertialLineData);
    // The dialog list was not cleared after the previous step, so the third entry is the lines
    // dialog of this step.
    ASSERT_EQ(m_vDialogs.size(), 3u);
    EXPECT_EQ(m_vDialogs[2].sTitle, "Load file with inertial (laboratory) lines");
    oMatrix.GetDimension(lRows, lColumns);
    // The table is empty even though the lines dialog was cancelled, so the clearing happens
    // before that dialog.
    EXPECT_EQ(lRows, 0);
    // Once saved and cleared, the table no longer counts as unsaved.
    EXPECT_TRUE(oMatrix.IsSaved());
}

TEST_F(MainWindowFrame, AListThatCannotBeLoadedIsReportedAndItsNameStillStored)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // Neither queued file exists. Each command takes one name, in the order the commands are
    // chosen.
    m_qsFiles = {m_sFolder + "/nothing.asc", m_sFolder + "/nothing2.asc"};
    user::Choose(f->mniLoadInertialLineData);
    user::Choose(f->mniOpenCalibrationReference);
    ASSERT_EQ(m_vMessages.size(), 2u);
    EXPECT_EQ(m_vMessages[0].sText, "Unable to load laboratory wavelengths!");
    EXPECT_EQ(m_vMessages[1].sText, "Unable to load calibration reference file!");
    for (const SMessage& m : m_vMessages) EXPECT_EQ(m.sCaption, "File not found error!");
    // The failed load leaves the laboratory list empty and does not keep the earlier lines.
    EXPECT_EQ(TfrmMainProbe::Matrix(f).GetNumberSpectralLines(), 0);
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 10), "nothing.asc");
    // Both names are stored even though neither file could be read.
    EXPECT_EQ(Ini().ReadString("Paths", "InertialLinesFilePath", ""), m_sFolder + "/nothing.asc");
    EXPECT_EQ(Ini().ReadString("Paths", "CalibrationFilePath", ""), m_sFolder + "/nothing2.asc");
}

TEST_F(MainWindowFrame, IniPathsReadDotWhenAbsentAndTheLaboratoryDefaultIsLinesX)
{
    TfrmMain* f = Open();
    // With the default program name, the INI file name is the program name plus ".ini" in the same
    // folder.
    EXPECT_EQ(TfrmMainProbe::IniFileName(f), m_sFolder + "/Tombasil.ini");
    Application->SetExeName(m_sFolder + "/Tombasil.exe");
    EXPECT_EQ(TfrmMainProbe::IniFileName(f), m_sFolder + "/Tombasil.ini") << "the extension is replaced";
    // The original program name is set back so the later commands read the same INI file.
    Application->SetExeName(m_sFolder + "/Tombasil");
    m_vDialogs.clear();
    // An empty stored folder is passed to the dialog as it stands and is not turned into ".".
    Ini().WriteString("Paths", "SpectraPath", "");
    user::Choose(f->mniLoadSpectrum);
    // A stored "." for the laboratory list is replaced by the default name LinesX.txt.
    Ini().WriteString("Paths", "InertialLinesFilePath", ".");
    user::Choose(f->mniLoadInertialLineData);
    ASSERT_EQ(m_vDialogs.size(), 2u);
    EXPECT_EQ(m_vDialogs[0].sInitialDir, "") << "an empty folder stays empty";
    EXPECT_EQ(m_vDialogs[1].sInitialDir, "LinesX.txt");
}

TEST_F(MainWindowFrame, StatusPanelsShowTimeCoordinatesAndTheSelectedLine)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    CSpectrum* pSpectrum = TfrmMainProbe::ActiveSpectrum(f);

    // 21 h 59.7 min shows the minutes rounded to 60.
    const double fJulianDate = CJulianDate().CalendarToJulianDate(2006, 3, 14, 21, 59.7);
    pSpectrum->SetObservationTime(fJulianDate);
    TfrmMainProbe::ShowObservationTime(f);
    // The date panel uses day, month and year with leading zeros, as in 14.03.2006.
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 3), "14.03.2006");
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 4), "21:60");
    EXPECT_EQ(Panel(f->stbOrlimb, 1), "") << "no target coordinates yet";

    // The arguments 5, 3, 7, 30 come out as RA " 5h03'" and declination "  7" plus degree sign
    // plus "30'". The hour is padded to two places, the minutes are zero-filled, and the degrees
    // are padded to three places.
    TfrmMainProbe::Matrix(f).SetObjectCoordinates(5, 3, 7, 30);
    TfrmMainProbe::ShowObjectCoordinates(f);
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 6), " 5h03'");
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 8), "  7\xB0" "30'");
    // The status bar has one label per panel, so label index 8 matches panel 8.
    const QList<QLabel*> vLabels = f->stbProvideStateInformation->Handle()->findChildren<QLabel*>();
    ASSERT_EQ(vLabels.size(), 11);
    // The panel is checked as bytes and the label as Qt Unicode text, so both the stored form and
    // the shown form are fixed.
    EXPECT_EQ(vLabels[8]->text(), QString::fromUtf8("  7°30'")) << "the degree sign on the screen";
    // With both the time and the coordinates set, the correction now fills the panel. It is six
    // characters with two decimals, such as " 12.34".
    const AnsiString sCorrection = Panel(f->stbOrlimb, 1);
    EXPECT_EQ(sCorrection.size(), 6u) << sCorrection;
    EXPECT_EQ(sCorrection[sCorrection.size() - 3], '.') << "two decimals: " << sCorrection;

    // A spectrum without time empties date, time and correction; the labels stay.
    OpenSpectrum(WriteSpectrum("second.txt", 400, 6540.0, 0.1));
    // Selecting the second spectrum, which has no observation time, refreshes the panels.
    user::ClickItem(f->lsbSpectra, 1);
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 3), "");
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 4), "");
    EXPECT_EQ(Panel(f->stbOrlimb, 1), "");
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 5), "RA");
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 7), "Decl.");
}

TEST_F(MainWindowFrame, TheSelectedLineShowsItsCentresAndTheNearestLaboratoryLine)
{
    // The flag picks two centres joined by a slash. Without it, an optional name and its
    // laboratory wavelength follow a semicolon.
    EXPECT_EQ(TfrmMainProbe::FormatSelectedLine(6562.8, 6563.1, true, nullptr, 0), " 6562.800/6563.100");
    EXPECT_EQ(TfrmMainProbe::FormatSelectedLine(6562.8, 0, false, "Ha", 6562.817), " 6562.800;Ha (6562.817)");
    // The format's own space comes first, and %7.3f pads nothing for 656.200, which is exactly
    // seven characters.
    EXPECT_EQ(TfrmMainProbe::FormatSelectedLine(656.2, 0, false, nullptr, 0), " 656.200");

    // Through the window: a line found, selected and identified with another laboratory
    // line still names the nearest one.
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 1000, 6520.0, 0.1));
    CSpectrum* pSpectrum = TfrmMainProbe::ActiveSpectrum(f);
    // The call must find at least one line, otherwise the checks below would have nothing to
    // select.
    pSpectrum->FindSpectralLines(20, 0.1);
    ASSERT_GE(pSpectrum->GetSpectralLineCount(), 1);
    TfrmMainProbe::ShowSelectedLineInfo(f);
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 1), "") << "no line selected";
    pSpectrum->ToggleSpectralLineSelection(0);
    TfrmMainProbe::ShowSelectedLineInfo(f);
    const double c = pSpectrum->GetSpectralLineCenter1(0);
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 1), Format(" %7.3f", c)) << "not identified: no name";
    // Identifying the line with another wavelength does not change the name on the panel.
    pSpectrum->SetSpectralLineIdentification(0, 0, 3933.66, "Ca II K");
    TfrmMainProbe::ShowSelectedLineInfo(f);
    long lIndex;
    double fWavelength;
    char acName[32];
    // The expected text is built from the nearest line in the laboratory list, found from the same
    // centre.
    ASSERT_TRUE(TfrmMainProbe::Matrix(f).GetNearestSpectralLine(c, lIndex, fWavelength, acName));
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 1), Format(" %7.3f;%s (%7.3f)", c, acName, fWavelength));
    // The shown name comes from the nearest laboratory line and not from the identification.
    EXPECT_NE(AnsiString(acName), "Ca II K");
}

TEST_F(MainWindowFrame, CommandsAreEnabledFromTheStateOfTheWorkingData)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    EXPECT_FALSE(f->mniExportElements->Enabled());
    EXPECT_FALSE(f->mniExportResiduals->Enabled());
    EXPECT_FALSE(f->chbPhasePlot->Enabled());
    EXPECT_FALSE(f->mniRunCC->Enabled());
    // The correlation parameters outlive a window: an earlier test of this process may have set them.
    EXPECT_EQ(f->mniSaveCCParams->Enabled(), g_oCrossCorrelation.AreParametersSet());
    EXPECT_FALSE(f->mniOpenCCParams->Enabled());
    EXPECT_FALSE(f->mniPDM->Enabled());
    EXPECT_FALSE(f->mniCalculateElements->Enabled());
    EXPECT_FALSE(f->chbIsReferenceSpectrum->Enabled());
    EXPECT_FALSE(f->mniIsEmissionSpectrum->Enabled());
    EXPECT_FALSE(f->mniHandbookEnglish->Enabled());
    EXPECT_FALSE(f->mniTutorialEnglish->Enabled());

    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    TfrmMainProbe::Matrix(f).AddSingleMeasurement(TfrmMainProbe::ActiveSpectrum(f), 12.5);
    // These global parameters stay set for the later tests that run in the same process.
    g_oCrossCorrelation.SetParameters(6500, 6600, 4, 50, 0.5);
    user::Choose(f->mniClearReferences);  // any command; the states follow at the next update
    // Clicking a spectrum makes it active, so the commands that depend on an active spectrum can
    // be enabled.
    user::ClickItem(f->lsbSpectra, 0);
    EXPECT_TRUE(f->mniCalculateElements->Enabled()) << "the table has a row";
    EXPECT_TRUE(f->mniSaveCCParams->Enabled());
    // Parameters alone do not enable Run while no template is open.
    EXPECT_FALSE(f->mniRunCC->Enabled()) << "no template";
    EXPECT_TRUE(f->chbIsReferenceSpectrum->Enabled());
    EXPECT_TRUE(f->cmniIsEmissionSpectrum->Enabled());
    EXPECT_FALSE(f->mniHandbookEnglish->Enabled()) << "never enabled";
}

TEST_F(MainWindowFrame, HelpOpensTheGermanManualsOfTheCurrentFolderAndAboutShowsItsWindow)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // With no manual file in the current folder, the command does nothing and reports nothing.
    user::Choose(f->mniHandbookGerman);
    EXPECT_TRUE(m_vsOpened.empty()) << "a missing manual gives no message and opens nothing";
    EXPECT_TRUE(m_vMessages.empty());
    // Each temporary stream writes its file and closes it at the end of the statement.
    std::ofstream("Tombasil-Handbuch.pdf") << "%PDF";
    std::ofstream("Tombasil-Referenz.pdf") << "%PDF";
    user::Choose(f->mniHandbookGerman);
    // The German tutorial item opens the "Referenz" file.
    user::Choose(f->mniTutorialGerman);
    ASSERT_EQ(m_vsOpened.size(), 2u);
    // The opened paths are built from the current folder and the fixed file names.
    EXPECT_EQ(m_vsOpened[0], m_sFolder + "/Tombasil-Handbuch.pdf");
    EXPECT_EQ(m_vsOpened[1], m_sFolder + "/Tombasil-Referenz.pdf");
    // The About window is recorded by its caption when it is shown modally.
    user::Choose(f->mniAbout);
    ASSERT_EQ(m_vsModal.size(), 1u);
    EXPECT_EQ(m_vsModal[0], "About Tombasil");
}

TEST_F(MainWindowFrame, ExitClosesTheWindowAndAnExceptionOfACommandIsDropped)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    // The fixture's exception handler must be set, or the exception thrown below would leave the
    // test.
    ASSERT_TRUE(static_cast<bool>(Application->OnException));
    // A command that fails: its file dialog raises.
    Application->SetFileDialogAnswerer([](const TOpenDialog&, AnsiString&) -> bool { throw Exception("no dialog"); });
    user::Choose(f->mniLoadSpectrum);
    // Setting the answerer back to null lets later dialogs in this test use the fixture's answers
    // again.
    Application->SetFileDialogAnswerer(nullptr);
    EXPECT_TRUE(m_vMessages.empty()) << "no message";
    EXPECT_TRUE(f->Visible());
    // No table was filled here, so Exit closes the window without asking.
    user::Choose(f->mniExit);
    EXPECT_FALSE(f->Visible());
}

}  // namespace

namespace {

// The captions of a menu in their order, "-" for a separator.
std::vector<AnsiString> Captions(const TMenuItem* pMenu)
{
    std::vector<AnsiString> v;
    // Items(i) is read from index 0 up to Count(), so the vector keeps the menu's order.
    for (int i = 0; i < pMenu->Count(); ++i) v.push_back(pMenu->Items(i)->Caption());
    return v;
}

TEST_F(MainWindowTest, MenusHoldTheirItemsSeparatorsAndShortcuts)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    EXPECT_EQ(Captions(f->menMain->Items()),
              (std::vector<AnsiString>{"&Project", "&Edit", "&Calibration", "&Settings", "&Gaussian fit",
                                       "C&ross correlation", "&Analysis", "&Help"}));
    EXPECT_EQ(Captions(f->mniProject),
              (std::vector<AnsiString>{"O&pen spectrum ...", "-", "Open &project ...", "&Save project ...",
                                       "&Close project", "-", "&Open measurements", "Save &measurements ...",
                                       "Save &RV results", "-", "Save chart as .&bmp ...", "&Print spectrum", "-",
                                       "E&xit Tombasil (Alt+F4)"}));
    EXPECT_EQ(Captions(f->mniSettings),
              (std::vector<AnsiString>{"Observation &time ...", "&Object coordinates ...", "O&bserver coordinates ...",
                                       "-", "&Misc settings ..."}));
    EXPECT_EQ(Captions(f->mniCalculation),
              (std::vector<AnsiString>{"&Open lines file ...", "-", "Indicate as &reference spectrum",
                                       "Indicate as &emission spectrum", "-", "&Find spectral lines",
                                       "&Add to measurements", "&Optimize fit"}));
    EXPECT_EQ(Captions(f->mniCrossCorrelation),
              (std::vector<AnsiString>{"&Open template", "O&pen parameters", "&New parameters", "Sa&ve parameters", "-",
                                       "R&un"}));
    EXPECT_EQ(Captions(f->mniHelp),
              (std::vector<AnsiString>{"&Manual (english)", "&Handbuch (deutsch)", "&Reference (english)",
                                       "R&eferenz (deutsch)", "-", "&About Tombasil ..."}));
    // The captions are compared exactly, including the trailing space of "Identify with ".
    EXPECT_EQ(Captions(f->popSpectra->Items()),
              (std::vector<AnsiString>{"&Remove spectrum", "&Indicate as reference", "Indicate as emission spectrum",
                                       "Calibrate ...", "Identify with ", "Identify with ...",
                                       "Identify inertial line ...", "Optimize &Fit", "-", "&Observation time ...",
                                       "-", "Remove from RV table", "-"}));
    // ShortCut with modifier 0 means the bare function key.
    EXPECT_EQ(f->mniLoadSpectrum->ShortCut(), ShortCut(VK_F2, 0));
    EXPECT_EQ(f->mniOpenCCTemplate->ShortCut(), ShortCut(VK_F3, 0));
    EXPECT_EQ(f->mniOpenCCParams->ShortCut(), ShortCut(VK_F4, 0));
    EXPECT_EQ(f->mniRunCC->ShortCut(), ShortCut(VK_F5, 0));
    EXPECT_FALSE(f->mniSpecifyObjectCoordinates->Visible());
    EXPECT_EQ(f->btnZoomIn->Hint(), "Zoom in");
    EXPECT_EQ(f->btnAddMeasurement->Hint(), "Add measurement");
    // A doubled ampersand shows as a single "&" and does not mark an accelerator.
    EXPECT_EQ(f->tbsResiduals->Caption(), "RV values && Residuals");

    // F2 opens a spectrum.
    m_qsFiles = {WriteSpectrum("star.txt", 300, 6540.0, 0.1)};
    // The queued file answers the dialog that the shortcut opens, so one spectrum lands in the
    // list.
    user::PressShortCut(f, ShortCut(VK_F2, 0));
    EXPECT_EQ(f->lsbSpectra->Items()->Count(), 1);
}

}  // namespace
