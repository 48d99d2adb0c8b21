#include "ui/FormTimeStamp.h"

#include <charconv>

#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/Placing.h"
#include "ui/DialogGlyphs.h"
#include "ui/TombasilIni.h"

TfrmTimeStamp* frmTimeStamp = nullptr;

namespace {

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
    TFont oFont;
    oFont.Name = "MS Sans Serif";
    oFont.Size = 8;
    SetFont(oFont);
    CreateControls();
    OnShow = MakeEvent(this, &TfrmTimeStamp::FormShow);
    InitTimeZoneList();
}

void TfrmTimeStamp::CreateControls()
{
    grbDateAndTime = NewCaptioned<TGroupBox>(this, this, "  Date and time  ", 16, 16, 340, 105, 0);
    lblDays = NewLabel(this, grbDateAndTime, "dd", 98, 14);
    lblMonth = NewLabel(this, grbDateAndTime, "mm", 130, 14);
    lblYear = NewLabel(this, grbDateAndTime, "yyyy", 162, 14);
    lblHours = NewLabel(this, grbDateAndTime, "hh", 218, 14);
    lblMinutes = NewLabel(this, grbDateAndTime, "mm", 248, 14);
    rabUseCivilDate = NewCaptioned<TRadioButton>(this, grbDateAndTime, "Civil &date", 12, 40, 80, 17, 0);
    rabUseJulianDate = NewCaptioned<TRadioButton>(this, grbDateAndTime, "&Julian date", 12, 72, 80, 17, 1);
    edCivilDateDays = NewEdit(this, grbDateAndTime, "25", 94, 38, 25, 21, 2);
    edCivilDateMonth = NewEdit(this, grbDateAndTime, "0", 126, 38, 25, 21, 3);
    edCivilDateYear = NewEdit(this, grbDateAndTime, "2000", 158, 38, 33, 21, 4);
    edCivilDateHours = NewEdit(this, grbDateAndTime, "0", 214, 38, 25, 21, 5);
    edCivilDateMinutes = NewEdit(this, grbDateAndTime, "0", 246, 38, 25, 21, 6);
    edJulianDate = NewEdit(this, grbDateAndTime, "", 94, 70, 92, 21, 7);
    cobTimeZone = NewPlaced<TComboBox>(this, grbDateAndTime, 194, 70, 59, 21, 8);
    lblTimeZone = NewLabel(this, grbDateAndTime, "(UT+", 260, 74);
    edTimeZone = NewEdit(this, grbDateAndTime, "1", 288, 70, 25, 21, 9);
    lblH = NewLabel(this, grbDateAndTime, "h)", 316, 74);

    btnOK = NewCaptioned<TBitBtn>(this, this, "&OK", 152, 137, 97, 25, 1);
    DrawOKGlyph(btnOK->Glyph());
    btnCancel = NewCaptioned<TBitBtn>(this, this, "&Cancel", 259, 137, 97, 25, 2);
    DrawCancelGlyph(btnCancel->Glyph());

    rabUseCivilDate->OnClick = MakeEvent(this, &TfrmTimeStamp::rabUseCivilDateClick);
    rabUseJulianDate->OnClick = MakeEvent(this, &TfrmTimeStamp::rabUseJulianDateClick);
    cobTimeZone->OnChange = MakeEvent(this, &TfrmTimeStamp::cobTimeZoneChange);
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
    cobTimeZone->Items()->Add("UT");
    cobTimeZone->Items()->Add("MET");
    cobTimeZone->Items()->Add("MEST");
    cobTimeZone->Items()->Add("Other");
    {
        const TIniFile oIniFile(TombasilIniFileName());
        cobTimeZone->SetItemIndex(oIniFile.ReadInteger("Settings", "DefTimeZone", 1));
    }
    cobTimeZoneChange(cobTimeZone);
}

void TfrmTimeStamp::cobTimeZoneChange(TObject*)
{
    // A listed zone's offset in hours is its index; only "Other" takes a typed offset.
    const int iIndex = cobTimeZone->ItemIndex();
    edTimeZone->SetText(IntToStr(iIndex));
    EnableControl(edTimeZone, iIndex == 3);
}

void TfrmTimeStamp::rabUseCivilDateClick(TObject*)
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

void TfrmTimeStamp::rabUseJulianDateClick(TObject*)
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
    if (edCivilDateMonth->Text() == "0") {
        const TDate oToday = Today();
        edCivilDateDays->SetText(IntToStr(oToday.Day));
        edCivilDateMonth->SetText(IntToStr(oToday.Month));
        edCivilDateYear->SetText(IntToStr(oToday.Year));
    }
    btnOK->SetFocus();
}

void TfrmTimeStamp::btnOKClick(TObject*)
{
    // A field that is no number raises the conversion error here, before anything is kept.
    if (rabUseCivilDate->Checked()) {
        const double fDay = StringToFloat(edCivilDateDays->Text());
        const double fHours = StringToFloat(edCivilDateHours->Text());
        const double fMinutes = StringToFloat(edCivilDateMinutes->Text());
        const int lMonth = StrToIntDef(edCivilDateMonth->Text(), 1);
        const int lYear = StrToIntDef(edCivilDateYear->Text(), 2006);
        // Local time = UT + offset.
        const int lOffset = StrToIntDef(edTimeZone->Text(), 0);
        m_fJulianDate = static_cast<double>(m_oJulianDate.CalendarToJulianDate(lYear, lMonth, fDay, fHours, fMinutes)) -
                        lOffset * (1.0 / 24.0);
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
