/*
 * Builds the date-and-time controls from a layout, wires their handlers and reads the civil fields
 * back for the window. CreateDateAndTimeGroup must run first, because every other method
 * dereferences the control pointers it sets. The two radio handlers swap which is enabled, the
 * Julian edit or the civil fields. The civil handler then re-runs the zone handler, so the offset
 * edit ends enabled only for "Other". The offset is taken from the zone list's index, so the order
 * in AddTimeZones fixes each zone's offset.
 */
#include "common/DateAndTimeGroup.h"

#include "foundation/UtilsClass.h"
#include "platform/forms/Placing.h"

void TDateAndTimeGroup::CreateDateAndTimeGroup(TComponent* pOwner, TWinControl* pParent,
                                               const SDateAndTimeLayout& o)
{
    const int iDay = o.iFieldLeft;
    const int iJulianTop = o.iCivilTop + 32;
    grbDateAndTime =
        NewCaptioned<TGroupBox>(pOwner, pParent, "  Date and time  ", o.iLeft, o.iTop, o.iWidth, 105, o.iTabOrder);
    // Each head stands 4 pixels right of its field (fields at +0, +32, +64, +120, +152). With
    // iFieldLeft 100, the month head sits at 136 over the month edit at 132.
    lblDays = NewLabel(pOwner, grbDateAndTime, "dd", iDay + 4, o.iHeadTop);
    lblMonth = NewLabel(pOwner, grbDateAndTime, "mm", iDay + 36, o.iHeadTop);
    lblYear = NewLabel(pOwner, grbDateAndTime, "yyyy", iDay + 68, o.iHeadTop);
    lblHours = NewLabel(pOwner, grbDateAndTime, "hh", iDay + 124, o.iHeadTop);
    lblMinutes = NewLabel(pOwner, grbDateAndTime, "mm", iDay + 154, o.iHeadTop);
    // Tab order inside the box runs radio buttons 0 and 1, civil fields 2 to 6, the Julian edit 7,
    // then the zone list and offset edit at 8 and 9.
    rabUseCivilDate = NewCaptioned<TRadioButton>(pOwner, grbDateAndTime, "Civil &date", o.iButtonLeft,
                                                 o.iCivilTop + 2, o.iButtonWidth, 17, 0);
    rabUseJulianDate = NewCaptioned<TRadioButton>(pOwner, grbDateAndTime, "&Julian date", o.iButtonLeft,
                                                  iJulianTop + 2, o.iButtonWidth, 17, 1);
    edCivilDateDays = NewEdit(pOwner, grbDateAndTime, o.apcCivilDate[0], iDay, o.iCivilTop, 25, 21, 2);
    edCivilDateMonth = NewEdit(pOwner, grbDateAndTime, o.apcCivilDate[1], iDay + 32, o.iCivilTop, 25, 21, 3);
    edCivilDateYear =
        NewEdit(pOwner, grbDateAndTime, o.apcCivilDate[2], iDay + 64, o.iCivilTop, o.iYearWidth, 21, 4);
    edCivilDateHours = NewEdit(pOwner, grbDateAndTime, o.apcCivilDate[3], iDay + 120, o.iCivilTop, 25, 21, 5);
    edCivilDateMinutes = NewEdit(pOwner, grbDateAndTime, o.apcCivilDate[4], iDay + 152, o.iCivilTop, 25, 21, 6);
    edJulianDate = NewEdit(pOwner, grbDateAndTime, "", iDay, iJulianTop, o.iJulianDateWidth, 21, 7);
    // bZoneOffsetFirst only swaps tab orders 8 and 9; pixel places stay.
    cobTimeZone = NewPlaced<TComboBox>(pOwner, grbDateAndTime, o.iZoneListLeft, iJulianTop, o.iZoneListWidth, 21,
                                       o.bZoneOffsetFirst ? 9 : 8);
    lblTimeZone = NewLabel(pOwner, grbDateAndTime, "(UT+", o.iZoneListLeft + 66, iJulianTop + 4);
    edTimeZone = NewEdit(pOwner, grbDateAndTime, o.pcZoneOffset, o.iZoneOffsetLeft, iJulianTop, 25, 21,
                         o.bZoneOffsetFirst ? 8 : 9);
    lblH = NewLabel(pOwner, grbDateAndTime, "h)", o.iZoneOffsetLeft + 28, iJulianTop + 4);

    // The handlers reach into every field, so they are connected after all controls exist.
    rabUseCivilDate->OnClick = MakeEvent(this, &TDateAndTimeGroup::rabUseCivilDateClick);
    rabUseJulianDate->OnClick = MakeEvent(this, &TDateAndTimeGroup::rabUseJulianDateClick);
    cobTimeZone->OnChange = MakeEvent(this, &TDateAndTimeGroup::cobTimeZoneChange);
}

void TDateAndTimeGroup::AddTimeZones()
{
    // The order sets the offset: UT at index 0 gives 0 h, MET 1 h, MEST 2 h, and "Other" at index
    // 3 takes a typed one.
    cobTimeZone->Items()->Add("UT");
    cobTimeZone->Items()->Add("MET");
    cobTimeZone->Items()->Add("MEST");
    cobTimeZone->Items()->Add("Other");
}

void TDateAndTimeGroup::ShowTodaysDate()
{
    const TDate oToday = Today();
    edCivilDateDays->SetText(IntToStr(oToday.Day));
    edCivilDateMonth->SetText(IntToStr(oToday.Month));
    edCivilDateYear->SetText(IntToStr(oToday.Year));
}

SCivilDateTime TDateAndTimeGroup::ReadCivilDateTime() const
{
    SCivilDateTime oDate;
    oDate.fDay = StringToFloat(edCivilDateDays->Text());
    oDate.fHours = StringToFloat(edCivilDateHours->Text());
    oDate.fMinutes = StringToFloat(edCivilDateMinutes->Text());
    oDate.lMonth = StrToIntDef(edCivilDateMonth->Text(), 1);
    oDate.lYear = StrToIntDef(edCivilDateYear->Text(), 2006);
    oDate.lOffset = StrToIntDef(edTimeZone->Text(), 0);
    return oDate;
}

void TDateAndTimeGroup::cobTimeZoneChange(TObject*)
{
    // A listed zone's offset in hours is its index; only "Other" takes a typed offset.
    const int iIndex = cobTimeZone->ItemIndex();
    // Picking MEST writes "2"; picking "Other" writes "3" and enables the edit for the user's own
    // value.
    edTimeZone->SetText(IntToStr(iIndex));
    EnableControl(edTimeZone, iIndex == 3);
}

void TDateAndTimeGroup::EnableCivilDateFields(bool bEnable)
{
    EnableControl(edCivilDateMinutes, bEnable);
    EnableControl(edCivilDateHours, bEnable);
    EnableControl(edCivilDateDays, bEnable);
    EnableControl(edCivilDateMonth, bEnable);
    EnableControl(edCivilDateYear, bEnable);
    // The offset edit is enabled here whatever the zone; rabUseCivilDateClick corrects that
    // through cobTimeZoneChange.
    EnableControl(edTimeZone, bEnable);
}

void TDateAndTimeGroup::rabUseCivilDateClick(TObject*)
{
    EnableControl(edJulianDate, false);
    EnableCivilDateFields(true);
    cobTimeZone->SetEnabled(true);
    // This rewrites the offset from the list index, so an offset typed under "Other" becomes 3
    // again.
    cobTimeZoneChange(cobTimeZone);
}

void TDateAndTimeGroup::rabUseJulianDateClick(TObject*)
{
    EnableControl(edJulianDate, true);
    EnableCivilDateFields(false);
    // The zone list is disabled here, since EnableCivilDateFields leaves it alone.
    cobTimeZone->SetEnabled(false);
}
