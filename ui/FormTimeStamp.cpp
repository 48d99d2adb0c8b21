#include "ui/FormTimeStamp.h"

#include <charconv>

#include "common/DialogButtons.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "ui/TombasilIni.h"

TfrmTimeStamp* frmTimeStamp = nullptr;

namespace {

// The date-and-time group as this dialog shows it.
const SDateAndTimeLayout DATE_AND_TIME_LAYOUT = {
    16, 16, 340, 0,                       // group box: left, top, width; tab order
    14,                                   // column heads
    12, 80,                               // radio buttons: left, width
    94, 38, 33, 92,                       // day field: left, top; widths of the year and the Julian date
    194, 59, 288, false,                  // zone list: left, width; offset: left, before the list
    {"25", "0", "2000", "0", "0"}, "1"};  // first texts

// "%15.5f" with a point as the decimal mark whatever the locale.
AnsiString FormatJulianDate(double fJulianDate)
{
    char acText[400];
    const std::to_chars_result oResult =
        std::to_chars(acText, acText + sizeof acText, fJulianDate, std::chars_format::fixed, 5);
    AnsiString sText(acText, oResult.ptr);
    if (sText.size() < 15) sText.insert(0, 15 - sText.size(), ' ');
    return sText;
}

}  // namespace

TfrmTimeStamp::TfrmTimeStamp(TComponent* AOwner) : TForm(AOwner), m_bAccepted(false), m_fJulianDate(0)
{
    SetCaption("Observation time");
    SetBounds(0, 0, 372, 178);
    SetPosition(poDesktopCenter);
    SetColor(clBtnFace);
    SetFont(TFont{"MS Sans Serif", 8});
    CreateControls();
    OnShow = MakeEvent(this, &TfrmTimeStamp::FormShow);
    InitTimeZoneList();
}

void TfrmTimeStamp::CreateControls()
{
    CreateDateAndTimeGroup(this, this, DATE_AND_TIME_LAYOUT);

    btnOK = NewOKButton(this, this, 152, 137, 97, 1);
    btnCancel = NewCancelButton(this, this, 259, 137, 97, 2);

    btnOK->OnClick = MakeEvent(this, &TfrmTimeStamp::btnOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmTimeStamp::btnCancelClick);
}

bool TfrmTimeStamp::GetJulianDate(double& fJulianDate) const
{
    if (!m_bAccepted) return false;
    fJulianDate = m_fJulianDate;
    return true;
}

void TfrmTimeStamp::InitTimeZoneList()
{
    AddTimeZones();
    {
        const TIniFile oIniFile(TombasilIniFileName());
        cobTimeZone->SetItemIndex(oIniFile.ReadInteger("Settings", "DefTimeZone", 1));
    }
    cobTimeZoneChange(cobTimeZone);
}

void TfrmTimeStamp::FormShow(TObject*)
{
    m_bAccepted = false;
    bool bUseJulianDate;
    {
        const TIniFile oIniFile(TombasilIniFileName());
        edTimeZone->SetText(IntToStr(oIniFile.ReadInteger("Settings", "OtherTimeZone", 0)));
        bUseJulianDate = oIniFile.ReadBool("Settings", "UseJulianDate", false);
    }
    // When the civil mode was not on, this runs rabUseCivilDateClick, and the zone index
    // replaces the offset just read.
    rabUseCivilDate->SetChecked(true);
    rabUseJulianDate->SetChecked(bUseJulianDate);
    // The design text: only the first showing offers today's date.
    if (edCivilDateMonth->Text() == "0") ShowTodaysDate();
    btnOK->SetFocus();
}

void TfrmTimeStamp::btnOKClick(TObject*)
{
    // A field that is no number raises the conversion error here, before anything is kept.
    if (rabUseCivilDate->Checked()) {
        const SCivilDateTime oDate = ReadCivilDateTime();
        m_fJulianDate = static_cast<double>(m_oJulianDate.CalendarToJulianDate(oDate.lYear, oDate.lMonth, oDate.fDay,
                                                                                oDate.fHours, oDate.fMinutes)) -
                        oDate.lOffset * (1.0 / 24.0);
        edJulianDate->SetText(FormatJulianDate(m_fJulianDate));
    } else {
        m_fJulianDate = StringToFloat(edJulianDate->Text());
    }

    {
        TIniFile oIniFile(TombasilIniFileName());
        oIniFile.WriteInteger("Settings", "DefTimeZone", cobTimeZone->ItemIndex());
        oIniFile.WriteInteger("Settings", "OtherTimeZone", StrToIntDef(edTimeZone->Text(), 1));
        oIniFile.WriteBool("Settings", "UseJulianDate", rabUseJulianDate->Checked());
    }
    m_bAccepted = true;
    Close();
}

void TfrmTimeStamp::btnCancelClick(TObject*)
{
    m_bAccepted = false;
    Close();
}
