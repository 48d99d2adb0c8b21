#include "tool/MainForm.h"

#include <charconv>
#include <string>

#include "foundation/UtilsClass.h"
#include "platform/forms/Placing.h"
#include "platform/forms/Registry.h"
#include "platform/forms/ShellApi.h"
#include "tool/OrlimbexIcon.h"

TfrmMainForm* frmMainForm = nullptr;

namespace {

// The button pictures: 16 x 16 on a background colour that the button keeps transparent.
const TColor GLYPH_BACKGROUND = RGB(255, 0, 255);

TCanvas* StartGlyph(TBitmap* pGlyph)
{
    pGlyph->SetSize(16, 16);
    TCanvas* pCanvas = pGlyph->Canvas();
    pCanvas->Brush->Color = GLYPH_BACKGROUND;
    pCanvas->Brush->Style = bsSolid;
    pCanvas->FillRect(Rect(0, 0, 16, 16));
    pCanvas->Pen->Width = 2;
    return pCanvas;
}

void DrawCalculateGlyph(TBitmap* pGlyph)  // a green tick
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    pCanvas->Pen->Color = RGB(0, 128, 0);
    pCanvas->MoveTo(2, 8);
    pCanvas->LineTo(6, 12);
    pCanvas->LineTo(14, 3);
}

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

void DrawQuitGlyph(TBitmap* pGlyph)  // a red cross
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    pCanvas->Pen->Color = RGB(192, 0, 0);
    pCanvas->MoveTo(3, 3);
    pCanvas->LineTo(13, 13);
    pCanvas->MoveTo(13, 3);
    pCanvas->LineTo(3, 13);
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
    TFont oFont;
    oFont.Name = "MS Sans Serif";
    oFont.Size = 8;  // height -11 at 96 pixels per inch
    SetFont(oFont);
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
    grbDateAndTime = NewCaptioned<TGroupBox>(this, this, "  Date and time  ", 16, 16, 325, 105, 0);
    lblDays = NewLabel(this, grbDateAndTime, "dd", 98, 14);
    lblMonth = NewLabel(this, grbDateAndTime, "mm", 130, 14);
    lblYear = NewLabel(this, grbDateAndTime, "yyyy", 162, 14);
    lblHours = NewLabel(this, grbDateAndTime, "hh", 218, 14);
    lblMinutes = NewLabel(this, grbDateAndTime, "mm", 248, 14);
    rabUseCivilDate = NewCaptioned<TRadioButton>(this, grbDateAndTime, "Civil &date", 16, 40, 77, 17, 0);
    rabUseJulianDate = NewCaptioned<TRadioButton>(this, grbDateAndTime, "&Julian date", 16, 72, 77, 17, 1);
    edCivilDateDays = NewEdit(this, grbDateAndTime, "1", 94, 38, 25, 21, 2);
    edCivilDateMonth = NewEdit(this, grbDateAndTime, "3", 126, 38, 25, 21, 3);
    edCivilDateYear = NewEdit(this, grbDateAndTime, "2004", 158, 38, 33, 21, 4);
    edCivilDateHours = NewEdit(this, grbDateAndTime, "20", 214, 38, 25, 21, 5);
    edCivilDateMinutes = NewEdit(this, grbDateAndTime, "0", 246, 38, 25, 21, 6);
    edJulianDate = NewEdit(this, grbDateAndTime, "", 94, 70, 65, 21, 7);
    cobTimeZone = NewPlaced<TComboBox>(this, grbDateAndTime, 174, 70, 59, 21, 9);
    lblTimeZone = NewLabel(this, grbDateAndTime, "(UT+", 240, 74);
    edTimeZone = NewEdit(this, grbDateAndTime, "0", 268, 70, 25, 21, 8);
    lblH = NewLabel(this, grbDateAndTime, "h)", 296, 74);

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
    grbCoordinatesOfDoublestar = NewCaptioned<TGroupBox>(this, this, "  Coordinates of double star  ", 16, 256, 209, 105, 3);
    lblDegreeOrHours = NewLabel(this, grbCoordinatesOfDoublestar, "hh/deg", 102, 20);
    lblPosMinutes = NewLabel(this, grbCoordinatesOfDoublestar, "min", 164, 20);
    lblRightAscension = NewLabel(this, grbCoordinatesOfDoublestar, "Right ascension", 16, 40);
    edRightAscensionHours = NewEdit(this, grbCoordinatesOfDoublestar, "0", 104, 40, 33, 21, 0);
    edRightAscensionMinutes = NewEdit(this, grbCoordinatesOfDoublestar, "0", 152, 40, 41, 21, 1);
    lblDeclination = NewLabel(this, grbCoordinatesOfDoublestar, "Declination", 16, 72);
    edDeclinationDegrees = NewEdit(this, grbCoordinatesOfDoublestar, "0", 104, 72, 33, 21, 2);
    edDeclinationMinutes = NewEdit(this, grbCoordinatesOfDoublestar, "0", 152, 72, 41, 21, 3);

    // Result.
    grbResultingVelocity = NewCaptioned<TGroupBox>(this, this, "  Corrected radial velocity  ", 280, 192, 185, 105, 6);
    edResultingVelocity = NewEdit(this, grbResultingVelocity, "", 24, 36, 105, 21, 0);
    edResultingVelocity->SetEnabled(false);
    edResultingVelocity->SetColor(clBtnFace);
    lblKmPerSeconds2 = NewLabel(this, grbResultingVelocity, "km/s", 144, 40);

    // Buttons.
    btnCalculate = NewCaptioned<TBitBtn>(this, this, "&Calculate", 252, 144, 97, 25, 4);
    DrawCalculateGlyph(btnCalculate->Glyph());
    btnHelp = NewCaptioned<TBitBtn>(this, this, "&Help", 368, 144, 97, 25, 7);
    DrawHelpGlyph(btnHelp->Glyph());
    btnQuit = NewCaptioned<TBitBtn>(this, this, "&Quit", 320, 328, 97, 25, 5);
    DrawQuitGlyph(btnQuit->Glyph());

    rabUseCivilDate->OnClick = MakeEvent(this, &TfrmMainForm::rabUseCivilDateClick);
    rabUseJulianDate->OnClick = MakeEvent(this, &TfrmMainForm::rabUseJulianDateClick);
    cobTimeZone->OnChange = MakeEvent(this, &TfrmMainForm::cobTimeZoneChange);
    btnCalculate->OnClick = MakeEvent(this, &TfrmMainForm::btnCalculateClick);
    btnHelp->OnClick = MakeEvent(this, &TfrmMainForm::btnHelpClick);
    btnQuit->OnClick = MakeEvent(this, &TfrmMainForm::btnQuitClick);
}

void TfrmMainForm::EnableControl(TEdit* pEdit, bool bEnable)
{
    ::EnableControl(pEdit, bEnable);
}

AnsiString TfrmMainForm::NormalizeDecimalSeparator(const AnsiString& sText)
{
    return ::NormalizeDecimalSeparator(sText);
}

void TfrmMainForm::InitTimeZoneList()
{
    // The window is shown once per run, so the list is filled once.
    cobTimeZone->Items()->Add("UT");
    cobTimeZone->Items()->Add("MET");
    cobTimeZone->Items()->Add("MEST");
    cobTimeZone->Items()->Add("Other");
    cobTimeZone->SetItemIndex(m_oRegistrySettings.ReadIntegerSetting("Settings", "DefTimeZone", 1));
    cobTimeZoneChange(cobTimeZone);
}

void TfrmMainForm::cobTimeZoneChange(TObject*)
{
    // A listed zone's offset in hours is its index; only "Other" takes a typed offset.
    const int iIndex = cobTimeZone->ItemIndex();
    edTimeZone->SetText(IntToStr(iIndex));
    EnableControl(edTimeZone, iIndex == 3);
}

void TfrmMainForm::rabUseCivilDateClick(TObject*)
{
    EnableControl(edJulianDate, false);
    EnableControl(edCivilDateMinutes, true);
    EnableControl(edCivilDateHours, true);
    EnableControl(edCivilDateDays, true);
    EnableControl(edCivilDateMonth, true);
    EnableControl(edCivilDateYear, true);
    EnableControl(edTimeZone, true);
    cobTimeZone->SetEnabled(true);
    cobTimeZoneChange(cobTimeZone);
}

void TfrmMainForm::rabUseJulianDateClick(TObject*)
{
    EnableControl(edJulianDate, true);
    EnableControl(edCivilDateMinutes, false);
    EnableControl(edCivilDateHours, false);
    EnableControl(edCivilDateDays, false);
    EnableControl(edCivilDateMonth, false);
    EnableControl(edCivilDateYear, false);
    EnableControl(edTimeZone, false);
    cobTimeZone->SetEnabled(false);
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
    const TDate oToday = Today();
    edCivilDateDays->SetText(IntToStr(oToday.Day));
    edCivilDateMonth->SetText(IntToStr(oToday.Month));
    edCivilDateYear->SetText(IntToStr(oToday.Year));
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
    } catch (ERegistryException&) {
        // A store that cannot be written would fail again at every try and keep the window
        // open for good: the user is told, and the window closes all the same.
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
