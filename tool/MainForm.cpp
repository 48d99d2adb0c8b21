#include "tool/MainForm.h"

#include <charconv>
#include <string>

#include "common/DialogButtons.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/Placing.h"
#include "platform/forms/Registry.h"
#include "platform/forms/ShellApi.h"
#include "tool/OrlimbexIcon.h"

TfrmMainForm* frmMainForm = nullptr;

namespace {

// The date-and-time group as this window shows it.
const SDateAndTimeLayout DATE_AND_TIME_LAYOUT = {
    16, 16, 325, 0,                       // group box: left, top, width; tab order
    14,                                   // column heads
    16, 77,                               // radio buttons: left, width
    94, 38, 33, 65,                       // day field: left, top; widths of the year and the Julian date
    174, 59, 268, true,                   // zone list: left, width; offset: left, before the list
    {"1", "3", "2004", "20", "0"}, "0"};  // first texts

// The star's coordinates as this window shows them.
const SObjectCoordinatesLayout OBJECT_COORDINATES_LAYOUT = {
    "  Coordinates of double star  ", 16, 256, 209, 105, 3,  // group box: caption, bounds, tab order
    102, 164, 20,                                             // column heads: lefts, top
    16, 0,                                                    // row labels: left, drop below the edits
    40, 32,                                                   // rows: top of the first, step
    104, 33, 152, 41};                                        // edits: left and width, whole part and minutes

// Calculate and Quit show the dialogs' tick and cross; Help a question mark drawn alike.
void DrawHelpGlyph(TBitmap* pGlyph)  // a blue question mark
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    pCanvas->Pen->Color = RGB(0, 0, 192);
    pCanvas->MoveTo(4, 5);
    pCanvas->LineTo(5, 2);
    pCanvas->LineTo(8, 1);
    pCanvas->LineTo(11, 2);
    pCanvas->LineTo(12, 5);
    pCanvas->LineTo(8, 8);
    pCanvas->LineTo(8, 11);
    pCanvas->MoveTo(8, 13);
    pCanvas->LineTo(8, 15);
}

// "%5.2f" of the extended real, with a point as the decimal mark whatever the locale: at
// least five characters, padded with blanks on the left, no upper limit.
AnsiString FormatVelocity(astro::Extended fVelocity)
{
    char acText[5000];  // the largest extended real has 4933 digits before the point
    const std::to_chars_result oResult =
        std::to_chars(acText, acText + sizeof acText, fVelocity, std::chars_format::fixed, 2);
    AnsiString sText(acText, oResult.ptr);
    if (sText.size() < 5) sText.insert(0, 5 - sText.size(), ' ');
    return sText;
}

}  // namespace

TfrmMainForm::TfrmMainForm(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption("Topocentric correction of spectroscopic radial velocities");
    SetBounds(438, 120, 521, 402);
    SetColor(clBtnFace);
    SetFont(TFont{"MS Sans Serif", 8});  // height -11 at 96 pixels per inch
    CreateControls();
    TBitmap oIcon;
    DrawOrlimbexIcon(&oIcon);
    SetIcon(oIcon);
    OnShow = MakeEvent(this, &TfrmMainForm::FormShow);
    OnClose = MakeEvent(this, &TfrmMainForm::FormClose);
}

TfrmMainForm::~TfrmMainForm() {}

void TfrmMainForm::CreateControls()
{
    // Date and time.
    CreateDateAndTimeGroup(this, this, DATE_AND_TIME_LAYOUT);

    // Measured radial velocity.
    grbRadialVelocity = NewCaptioned<TGroupBox>(this, this, "  Measured radial velocity  ", 350, 16, 151, 105, 1);
    edRadialVelocity = NewEdit(this, grbRadialVelocity, "0", 16, 48, 77, 21, 0);
    lblKmPerSeconds1 = NewLabel(this, grbRadialVelocity, "km/s", 102, 50);

    // Observer.
    grbGeographicCoordinates = NewCaptioned<TGroupBox>(this, this, "  Observer's geographic coordinates  ", 16, 136, 209, 105, 2);
    lblDegreeChar = NewLabel(this, grbGeographicCoordinates, "deg", 108, 20);
    lblMinuteChar = NewLabel(this, grbGeographicCoordinates, "min", 162, 20);
    lblLongitude = NewLabel(this, grbGeographicCoordinates, "Longitude", 16, 40);
    edLongitudeDegree = NewEdit(this, grbGeographicCoordinates, "10", 104, 40, 33, 21, 0);
    edLongitudeMinutes = NewEdit(this, grbGeographicCoordinates, "0", 152, 40, 41, 21, 1);
    lblLatitude = NewLabel(this, grbGeographicCoordinates, "Latitude", 16, 72);
    edLatitudeDegree = NewEdit(this, grbGeographicCoordinates, "54", 104, 72, 33, 21, 2);
    edLatitudeMinutes = NewEdit(this, grbGeographicCoordinates, "0", 152, 72, 41, 21, 3);

    // Star.
    CreateObjectCoordinatesGroup(this, this, OBJECT_COORDINATES_LAYOUT, grbCoordinatesOfDoublestar, lblDegreeOrHours,
                                 lblPosMinutes);

    // Result.
    grbResultingVelocity = NewCaptioned<TGroupBox>(this, this, "  Corrected radial velocity  ", 280, 192, 185, 105, 6);
    edResultingVelocity = NewEdit(this, grbResultingVelocity, "", 24, 36, 105, 21, 0);
    edResultingVelocity->SetEnabled(false);
    edResultingVelocity->SetColor(clBtnFace);
    lblKmPerSeconds2 = NewLabel(this, grbResultingVelocity, "km/s", 144, 40);

    // Buttons.
    btnCalculate = NewCaptioned<TBitBtn>(this, this, "&Calculate", 252, 144, 97, 25, 4);
    DrawOKGlyph(btnCalculate->Glyph());
    btnHelp = NewCaptioned<TBitBtn>(this, this, "&Help", 368, 144, 97, 25, 7);
    DrawHelpGlyph(btnHelp->Glyph());
    btnQuit = NewCaptioned<TBitBtn>(this, this, "&Quit", 320, 328, 97, 25, 5);
    DrawCancelGlyph(btnQuit->Glyph());

    btnCalculate->OnClick = MakeEvent(this, &TfrmMainForm::btnCalculateClick);
    btnHelp->OnClick = MakeEvent(this, &TfrmMainForm::btnHelpClick);
    btnQuit->OnClick = MakeEvent(this, &TfrmMainForm::btnQuitClick);
}

AnsiString TfrmMainForm::NormalizeDecimalSeparator(const AnsiString& sText)
{
    return ::NormalizeDecimalSeparator(sText);
}

void TfrmMainForm::InitTimeZoneList()
{
    // The window is shown once per run, so the list is filled once.
    AddTimeZones();
    cobTimeZone->SetItemIndex(m_oRegistrySettings.ReadIntegerSetting("Settings", "DefTimeZone", 1));
    cobTimeZoneChange(cobTimeZone);
}

void TfrmMainForm::FormShow(TObject*)
{
    InitTimeZoneList();
    edTimeZone->SetText(IntToStr(m_oRegistrySettings.ReadIntegerSetting("Settings", "OtherTimeZone", 0)));
    edLongitudeDegree->SetText(FloatToStr(m_oRegistrySettings.ReadFloatSetting("GeographicCoordinates", "LongDeg", 9.0)));
    edLongitudeMinutes->SetText(FloatToStr(m_oRegistrySettings.ReadFloatSetting("GeographicCoordinates", "LongMin", 0)));
    edLatitudeDegree->SetText(FloatToStr(m_oRegistrySettings.ReadFloatSetting("GeographicCoordinates", "LatDeg", 52.0)));
    edLatitudeMinutes->SetText(FloatToStr(m_oRegistrySettings.ReadFloatSetting("GeographicCoordinates", "LatMin", 0)));
    // Neither button is checked yet, so this runs rabUseCivilDateClick, and the zone index
    // replaces the offset just read.
    rabUseCivilDate->SetChecked(true);
    rabUseJulianDate->SetChecked(m_oRegistrySettings.ReadBoolSetting("Settings", "UseJulianDate", false));
    ShowTodaysDate();
}

void TfrmMainForm::btnCalculateClick(TObject*)
{
    astro::Extended fZone;
    if (rabUseJulianDate->Checked()) {
        // A Julian date is universal time; it is shown as the civil date it stands for.
        const astro::Extended fJulianDate = StrToExtended(NormalizeDecimalSeparator(edJulianDate->Text()));
        const orlimbex::SCalendarDate oDate = orlimbex::CJulianDate().JulianDateToCalendar(fJulianDate);
        edCivilDateDays->SetText(FloatToStr(static_cast<double>(oDate.m_fDay)));
        edCivilDateHours->SetText(FloatToStr(static_cast<double>(oDate.m_fHours)));
        edCivilDateMinutes->SetText(FloatToStr(static_cast<double>(oDate.m_fMinutes)));
        edCivilDateMonth->SetText(IntToStr(oDate.m_lMonth));
        edCivilDateYear->SetText(IntToStr(oDate.m_lYear));
        fZone = 0;
    } else {
        fZone = StrToIntDef(edTimeZone->Text(), 1);
    }

    const astro::Extended fMinutes = StrToExtended(NormalizeDecimalSeparator(edCivilDateMinutes->Text()));
    const astro::Extended fHours = StrToExtended(NormalizeDecimalSeparator(edCivilDateHours->Text()));
    const int32_t lYear = StrToIntDef(edCivilDateYear->Text(), 2005);
    const int32_t lMonth = StrToIntDef(edCivilDateMonth->Text(), 1);
    const astro::Extended fDay = StrToExtended(NormalizeDecimalSeparator(edCivilDateDays->Text()));
    m_oRVCorrection.SetCivilDateTime(fDay, lMonth, lYear, fHours, fMinutes, fZone);

    // One statement per field: the order of the two operands of a sum is the compiler's choice,
    // and the field read first is the one whose error is shown.
    const astro::Extended fLongitudeDegree = StrToExtended(NormalizeDecimalSeparator(edLongitudeDegree->Text()));
    const astro::Extended fLongitudeMinutes = StrToExtended(NormalizeDecimalSeparator(edLongitudeMinutes->Text()));
    const astro::Extended fLatitudeDegree = StrToExtended(NormalizeDecimalSeparator(edLatitudeDegree->Text()));
    const astro::Extended fLatitudeMinutes = StrToExtended(NormalizeDecimalSeparator(edLatitudeMinutes->Text()));
    const astro::Extended fLongitude = fLongitudeDegree + fLongitudeMinutes / 60;
    const astro::Extended fLatitude = fLatitudeDegree + fLatitudeMinutes / 60;
    m_oRVCorrection.SetGeographicCoordinates(fLongitude, fLatitude);

    const astro::Extended fDeclinationMinutes = StrToExtended(NormalizeDecimalSeparator(edDeclinationMinutes->Text()));
    const astro::Extended fDeclinationDegrees = StrToExtended(NormalizeDecimalSeparator(edDeclinationDegrees->Text()));
    const astro::Extended fRightAscensionMinutes =
        StrToExtended(NormalizeDecimalSeparator(edRightAscensionMinutes->Text()));
    const astro::Extended fRightAscensionHours = StrToExtended(NormalizeDecimalSeparator(edRightAscensionHours->Text()));
    m_oRVCorrection.SetObjectCoordinates(fRightAscensionHours, fRightAscensionMinutes, fDeclinationDegrees,
                                         fDeclinationMinutes);

    astro::Extended fVelocity = StrToExtended(NormalizeDecimalSeparator(edRadialVelocity->Text()));
    m_oRVCorrection.CorrectRadialVelocity(fVelocity);
    edResultingVelocity->SetText(FormatVelocity(fVelocity));
}

void TfrmMainForm::FormClose(TObject*, TCloseAction&)
{
    // Each value is written as soon as it is read, so a field that is no number stops the
    // close after the values before it, and the user can mend the field. The coordinates are
    // stored as doubles: each text goes straight to its nearest double.
    try {
        m_oRegistrySettings.WriteIntegerSetting("Settings", "DefTimeZone", cobTimeZone->ItemIndex());
        m_oRegistrySettings.WriteIntegerSetting("Settings", "OtherTimeZone", StrToIntDef(edTimeZone->Text(), 1));
        m_oRegistrySettings.WriteBoolSetting("Settings", "UseJulianDate", rabUseJulianDate->Checked());
        m_oRegistrySettings.WriteFloatSetting("GeographicCoordinates", "LongDeg",
                                              StrToFloat(NormalizeDecimalSeparator(edLongitudeDegree->Text())));
        m_oRegistrySettings.WriteFloatSetting("GeographicCoordinates", "LongMin",
                                              StrToFloat(NormalizeDecimalSeparator(edLongitudeMinutes->Text())));
        m_oRegistrySettings.WriteFloatSetting("GeographicCoordinates", "LatDeg",
                                              StrToFloat(NormalizeDecimalSeparator(edLatitudeDegree->Text())));
        m_oRegistrySettings.WriteFloatSetting("GeographicCoordinates", "LatMin",
                                              StrToFloat(NormalizeDecimalSeparator(edLatitudeMinutes->Text())));
    } catch (EConvertError&) {
        throw;
    } catch (...) {
        // A store that cannot be written (or runs out of memory) would fail again at every try
        // and keep the window open for good: the user is told, and the window closes all the
        // same.
        Application->HandleException(this);
    }
}

void TfrmMainForm::btnQuitClick(TObject*)
{
    Close();
}

void TfrmMainForm::btnHelpClick(TObject*)
{
    // A missing manual gives no message: the result is not looked at.
    ShellExecute(this, "open", "Orlimbex.pdf", "", ".", SW_SHOW);
}
