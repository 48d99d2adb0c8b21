#include "ui/FormCC.h"

#include "analysis/CrossCorrelationClass.h"
#include "foundation/UtilsClass.h"
#include "foundation/astronomy/RVCorrectionClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/Placing.h"
#include "ui/TombasilIni.h"

TfrmCC* frmCC = nullptr;

namespace {

// The date-and-time group as this dialog shows it, in the top panel.
const SDateAndTimeLayout DATE_AND_TIME_LAYOUT = {
    16, 32, 341, 1,                       // group box: left, top, width; tab order
    18,                                   // column heads
    12, 90,                               // radio buttons: left, width
    110, 40, 41, 81,                      // day field: left, top; widths of the year and the Julian date
    198, 61, 294, false,                  // zone list: left, width; offset: left, before the list
    {"25", "0", "2000", "0", "0"}, "1"};  // first texts

// The target's coordinates as this dialog shows them, in the top panel.
const SObjectCoordinatesLayout OBJECT_COORDINATES_LAYOUT = {
    "  Coordinates of target object  ", 16, 146, 341, 98, 2,  // group box: caption, bounds, tab order
    112, 174, 18,                                              // column heads: lefts, top
    12, 4,                                                     // row labels: left, drop below the edits
    38, 28,                                                    // rows: top of the first, step
    110, 41, 166, 41};                                         // edits: left and width, whole part and minutes

TRadioButton* NewRadioButton(TComponent* pOwner, TWinControl* pParent, const char* pcCaption, int iLeft, int iTop,
                             int iWidth, int iTabOrder)
{
    return NewCaptioned<TRadioButton>(pOwner, pParent, pcCaption, iLeft, iTop, iWidth, 17, iTabOrder);
}

// A panel that only groups: no bevel, so the window reads as one surface.
TPanel* NewPanel(TComponent* pOwner, TWinControl* pParent, TAlign eAlign, int iTop, int iHeight)
{
    TPanel* pPanel = NewPlaced<TPanel>(pOwner, pParent, 0, iTop, pParent->ClientWidth(), iHeight, 0);
    pPanel->SetBevelOuter(bvNone);
    pPanel->SetAlign(eAlign);
    return pPanel;
}

}  // namespace

TfrmCC::TfrmCC(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption("Cross correlation parameters");
    SetBounds(0, 0, 373, 468);
    SetColor(clBtnFace);
    SetPosition(poScreenCenter);
    SetFont(TFont{"MS Sans Serif", 8});
    CreateControls();
    OnShow = MakeEvent(this, &TfrmCC::FormShow);
}

void TfrmCC::CreateControls()
{
    pnlTop = NewPanel(this, this, alTop, 0, 290);
    pnlBottom = NewPanel(this, this, alBottom, 427, 41);
    pnlClient = NewPanel(this, this, alClient, 290, 137);
    pnlTop->SetTabOrder(0);
    pnlClient->SetTabOrder(1);
    pnlBottom->SetTabOrder(2);

    // The template correction from the template's observation ...
    rabUseObservationParameters = NewRadioButton(this, pnlTop, "Observation parameters", 16, 10, 180, 0);

    CreateDateAndTimeGroup(this, pnlTop, DATE_AND_TIME_LAYOUT);

    CreateObjectCoordinatesGroup(this, pnlTop, OBJECT_COORDINATES_LAYOUT, grbCoordinatesOfTargetObject,
                                 lblDegreeOrHours, lblPosMinutes);

    // ... or typed.
    rabInputOrlimbex = NewRadioButton(this, pnlTop, "Topocentric correction", 16, 260, 160, 3);
    edOrlimbex = NewEdit(this, pnlTop, "0", 190, 258, 65, 21, 4);
    lblOrlimbex = NewLabel(this, pnlTop, "km/s", 262, 262);

    // The parameters of the correlation.
    lblWavelengthRange = NewLabel(this, pnlClient, "Wavelength range", 16, 14);
    lblWavelengthFrom = NewLabel(this, pnlClient, "From", 176, 14);
    edWavelengthFrom = NewEdit(this, pnlClient, "6050", 206, 10, 49, 21, 0);
    lblWavelengthTo = NewLabel(this, pnlClient, "To", 266, 14);
    edWavelengthTo = NewEdit(this, pnlClient, "6650", 286, 10, 49, 21, 1);
    lblAngstrom = NewLabel(this, pnlClient, "\xC5", 340, 14);
    lblSupportingPoints = NewLabel(this, pnlClient, "Supporting points per pixel", 16, 46);
    edSupportingPoints = NewEdit(this, pnlClient, "2", 206, 42, 49, 21, 2);
    lblCorrelationSpan = NewLabel(this, pnlClient, "Correlation span", 16, 78);
    edCorrelationSpan = NewEdit(this, pnlClient, "30", 206, 74, 49, 21, 3);
    lblCorrelationSpanUnit = NewLabel(this, pnlClient, "supporting points", 262, 78);
    lblResolution = NewLabel(this, pnlClient, "Accuracy to achieve", 16, 110);
    edResolution = NewEdit(this, pnlClient, "0.01", 206, 106, 49, 21, 4);
    lblResolutionUnit = NewLabel(this, pnlClient, "km/s", 262, 110);

    btnOK = NewCaptioned<TBitBtn>(this, pnlBottom, "&OK", 102, 8, 75, 25, 0);
    btnCancel = NewCaptioned<TBitBtn>(this, pnlBottom, "&Cancel", 196, 8, 75, 25, 1);

    rabUseObservationParameters->OnClick = MakeEvent(this, &TfrmCC::rabUseObservationParametersClick);
    rabInputOrlimbex->OnClick = MakeEvent(this, &TfrmCC::rabInputOrlimbexClick);
    btnOK->OnClick = MakeEvent(this, &TfrmCC::btnOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmCC::btnCancelClick);
}

void TfrmCC::InitTimeZoneList()
{
    // Rebuilt at every showing, so that the selection follows the zone stored last.
    cobTimeZone->Items()->Clear();
    AddTimeZones();
    cobTimeZone->SetItemIndex(TIniFile(TombasilIniFileName()).ReadInteger("Settings", "DefTimeZone", 1));
    cobTimeZoneChange(cobTimeZone);
}

void TfrmCC::rabUseObservationParametersClick(TObject*)
{
    if (rabUseJulianDate->Checked()) rabUseJulianDateClick(rabUseJulianDate);
    if (rabUseCivilDate->Checked()) rabUseCivilDateClick(rabUseCivilDate);
    EnableControl(edOrlimbex, false);
    EnableObjectCoordinates(true);
}

void TfrmCC::rabInputOrlimbexClick(TObject*)
{
    // The date-mode buttons stay enabled; their fields wait for the observation mode.
    EnableControl(edJulianDate, false);
    EnableCivilDateFields(false);
    EnableObjectCoordinates(false);
    EnableControl(edOrlimbex, true);
    cobTimeZone->SetEnabled(false);
}

void TfrmCC::FormShow(TObject*)
{
    InitTimeZoneList();
    // Every showing starts with the computed correction.
    rabUseObservationParameters->SetChecked(true);
    {
        const TIniFile oIni(TombasilIniFileName());
        edTimeZone->SetText(IntToStr(oIni.ReadInteger("Settings", "OtherTimeZone", 0)));
        // Checking a button that was not checked runs its click, which shows the zone index
        // again in place of the offset just read.
        rabUseCivilDate->SetChecked(true);
        rabUseJulianDate->SetChecked(oIni.ReadBool("Settings", "UseJulianDate", false));
    }
    if (edCivilDateMonth->Text() == "0") ShowTodaysDate();
    if (g_oCrossCorrelation.AreParametersSet()) {
        double fWavelengthFrom, fWavelengthTo, fAccuracy;
        long lSupportingPoints, lCorrelationSpan;
        g_oCrossCorrelation.GetParameters(fWavelengthFrom, fWavelengthTo, lSupportingPoints, lCorrelationSpan,
                                          fAccuracy);
        edWavelengthFrom->SetText(FloatToStr(fWavelengthFrom));
        edWavelengthTo->SetText(FloatToStr(fWavelengthTo));
        edSupportingPoints->SetText(IntToStr(lSupportingPoints));
        edCorrelationSpan->SetText(IntToStr(lCorrelationSpan));
        edResolution->SetText(FloatToStr(fAccuracy));
    }
    btnOK->SetFocus();
}

double TfrmCC::ComputeTemplateCorrection()
{
    CRVCorrection oCorrection;
    const SObjectCoordinates oTarget = ReadObjectCoordinates();
    oCorrection.SetObjectCoordinates(oTarget.fRightAscensionHours, oTarget.fRightAscensionMinutes,
                                     oTarget.fDeclinationDegrees, oTarget.fDeclinationMinutes);

    // The template's observation time as a Julian date (universal time).
    astro::Extended fJulianDate;
    if (rabUseCivilDate->Checked()) {
        const SCivilDateTime oDate = ReadCivilDateTime();
        fJulianDate = CJulianDate().CalendarToJulianDate(oDate.lYear, oDate.lMonth, oDate.fDay, oDate.fHours,
                                                         oDate.fMinutes) -
                      static_cast<astro::Extended>(oDate.lOffset) / 24;
    } else {
        fJulianDate = StringToFloat(edJulianDate->Text());
    }

    // The observer, as the settings keep it.
    const TIniFile oIni(TombasilIniFileName());
    const double fLongitude = oIni.ReadFloat("GeographicCoordinates", "LongDeg", 9.0) +
                              oIni.ReadFloat("GeographicCoordinates", "LongMin", 0) / 60;
    const double fLatitude = oIni.ReadFloat("GeographicCoordinates", "LatDeg", 52.0) +
                             oIni.ReadFloat("GeographicCoordinates", "LatMin", 0) / 60;
    oCorrection.SetGeographicCoordinates(fLongitude, fLatitude);
    oCorrection.SetJulianDate(fJulianDate);

    // The correction is what it adds to a velocity of 0.
    astro::Extended fVelocity = 0;
    oCorrection.CorrectRadialVelocity(fVelocity);
    return static_cast<double>(fVelocity);
}

void TfrmCC::btnOKClick(TObject*)
{
    // A field that is no number ends the handler where it stands and keeps the dialog open.
    const double fTemplateCorrection =
        rabInputOrlimbex->Checked() ? StringToFloat(edOrlimbex->Text()) : ComputeTemplateCorrection();
    g_oCrossCorrelation.SetTemplateCorrection(fTemplateCorrection);

    const double fAccuracy = StringToFloat(edResolution->Text());
    const long lCorrelationSpan = StringToInt(edCorrelationSpan->Text(), 0);
    const long lSupportingPoints = StringToInt(edSupportingPoints->Text(), 0);
    const double fWavelengthTo = StringToFloat(edWavelengthTo->Text());
    const double fWavelengthFrom = StringToFloat(edWavelengthFrom->Text());
    g_oCrossCorrelation.SetParameters(fWavelengthFrom, fWavelengthTo, lSupportingPoints, lCorrelationSpan, fAccuracy);
    Close();
}

void TfrmCC::btnCancelClick(TObject*) { Close(); }
