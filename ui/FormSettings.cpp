/*
 * Builds the observer-coordinates dialog in code and moves its four values between the edit fields
 * and the GeographicCoordinates section of the settings file. Showing the form fills the fields
 * from the file, falling back to 9 and 52 degrees with zero minutes for a missing key. OK writes
 * all four back and closes, while Cancel only closes. The constructor creates every control the
 * handlers reach through the member pointers, so it has to run before any showing.
 */
#include "ui/FormSettings.h"

#include "common/DialogButtons.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/Placing.h"
#include "ui/TombasilIni.h"

TfrmSettings* frmSettings = nullptr;

namespace {

const char* const SECTION = "GeographicCoordinates";

}  // namespace

TfrmSettings::TfrmSettings(TComponent* AOwner) : TForm(AOwner)
{
    SetName("frmSettings");
    SetCaption("Observer coordinates");
    SetBounds(0, 0, 290, 191);
    SetPosition(poDesktopCenter);
    SetColor(clBtnFace);

    pnlClient = NewAligned<TPanel>(this, this, alClient, 0);
    grbLongitude = NewCaptioned<TGroupBox>(this, pnlClient, "Longitude", 16, 12, 258, 58, 0);
    edLongitudeDegree = NewEdit(this, grbLongitude, "", 16, 24, 73, 21, 0);
    lblLongitudeDegree = NewLabel(this, grbLongitude, "deg", 95, 27);
    edLongitudeMinutes = NewEdit(this, grbLongitude, "", 136, 24, 73, 21, 1);
    lblLongitudeMinutes = NewLabel(this, grbLongitude, "min", 215, 27);
    grbLatitude = NewCaptioned<TGroupBox>(this, pnlClient, "Latitude", 16, 80, 258, 58, 1);
    edLatitudeDegree = NewEdit(this, grbLatitude, "", 16, 24, 73, 21, 0);
    lblLatitudeDegree = NewLabel(this, grbLatitude, "deg", 95, 27);
    edLatitudeMinutes = NewEdit(this, grbLatitude, "", 136, 24, 73, 21, 1);
    lblLatitudeMinutes = NewLabel(this, grbLatitude, "min", 215, 27);

    pnlBottom = NewAligned<TPanel>(this, this, alBottom, 41);
    btkOK = NewOKButton(this, pnlBottom, 48, 8, 89, 0);
    btnCancel = NewCancelButton(this, pnlBottom, 153, 8, 89, 1);

    OnShow = MakeEvent(this, &TfrmSettings::FormShow);
    btkOK->OnClick = MakeEvent(this, &TfrmSettings::btkOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmSettings::btnCancelClick);
}

void TfrmSettings::FormShow(TObject*)
{
    // The file is read again on each showing, so values stored by an earlier OK appear next time
    // and edits left behind by a Cancel are replaced.
    const TIniFile oIni(TombasilIniFileName());
    edLongitudeDegree->SetText(FloatToStr(oIni.ReadFloat(SECTION, "LongDeg", 9.0)));
    edLongitudeMinutes->SetText(FloatToStr(oIni.ReadFloat(SECTION, "LongMin", 0.0)));
    edLatitudeDegree->SetText(FloatToStr(oIni.ReadFloat(SECTION, "LatDeg", 52.0)));
    edLatitudeMinutes->SetText(FloatToStr(oIni.ReadFloat(SECTION, "LatMin", 0.0)));
}

void TfrmSettings::btkOKClick(TObject*)
{
    // Each value is stored as soon as it is read: a text that is no number ends the handler
    // there, with the window still open and the values before it already stored.
    TIniFile oIni(TombasilIniFileName());
    // The order of the writes decides what is already stored when a later field fails to convert.
    oIni.WriteFloat(SECTION, "LongDeg", StringToFloat(edLongitudeDegree->Text()));
    oIni.WriteFloat(SECTION, "LongMin", StringToFloat(edLongitudeMinutes->Text()));
    oIni.WriteFloat(SECTION, "LatDeg", StringToFloat(edLatitudeDegree->Text()));
    oIni.WriteFloat(SECTION, "LatMin", StringToFloat(edLatitudeMinutes->Text()));
    Close();
}

void TfrmSettings::btnCancelClick(TObject*)
{
    Close();
}
