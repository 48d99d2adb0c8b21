// The date-and-time group of Orlimbex's window and of Tombasil's observation-time and
// cross-correlation dialogs: a civil date and clock time in a time zone, or a Julian date,
// and the two radio buttons that choose between them. A window derives from it beside
// TForm, so that the controls and their handlers keep their names on the window.
#pragma once

#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

// Where a window puts the group, in pixels. The fields of the civil row stand at fixed steps
// from the day field, the Julian date and the zone 32 pixels below them, each label beside
// its field.
struct SDateAndTimeLayout {
    int iLeft, iTop, iWidth;         // the group box (105 high) in its parent
    int iTabOrder;                   // the group box's among its parent's controls
    int iHeadTop;                    // the column heads "dd" ... "mm"
    int iButtonLeft, iButtonWidth;   // the two radio buttons
    int iFieldLeft, iCivilTop;       // the day field
    int iYearWidth, iJulianDateWidth;
    int iZoneListLeft, iZoneListWidth;
    int iZoneOffsetLeft;             // the offset edit between "(UT+" and "h)"
    bool bZoneOffsetFirst;           // the offset edit comes before the zone list in tab order
    const char* apcCivilDate[5];     // first texts: day, month, year, hours, minutes
    const char* pcZoneOffset;        // first text of the offset
};

// The civil date and clock time as Tombasil's dialogs read them from the group.
struct SCivilDateTime {
    double fDay, fHours, fMinutes;
    int lMonth, lYear;
    int lOffset;  // the zone's offset in hours: local time = UT + offset
};

class TDateAndTimeGroup {
public:
    // Controls; the window owns them.
    TGroupBox* grbDateAndTime;
    TLabel* lblDays;
    TLabel* lblMonth;
    TLabel* lblYear;
    TLabel* lblHours;
    TLabel* lblMinutes;
    TRadioButton* rabUseCivilDate;
    TRadioButton* rabUseJulianDate;
    TEdit* edCivilDateDays;
    TEdit* edCivilDateMonth;
    TEdit* edCivilDateYear;
    TEdit* edCivilDateHours;
    TEdit* edCivilDateMinutes;
    TEdit* edJulianDate;
    TComboBox* cobTimeZone;
    TLabel* lblTimeZone;
    TEdit* edTimeZone;
    TLabel* lblH;

    // Event handlers.
    void cobTimeZoneChange(TObject* Sender);
    void rabUseCivilDateClick(TObject* Sender);
    void rabUseJulianDateClick(TObject* Sender);

protected:
    TDateAndTimeGroup() = default;
    ~TDateAndTimeGroup() = default;

    // Creates the group in pParent, owned by pOwner, and connects its handlers.
    void CreateDateAndTimeGroup(TComponent* pOwner, TWinControl* pParent, const SDateAndTimeLayout& oLayout);
    // Appends the zones "UT", "MET", "MEST" and "Other" to the zone list.
    void AddTimeZones();
    // Today's date in the civil-date fields; the clock time stays.
    void ShowTodaysDate();
    // Day, hours and minutes are read in this order, and a field that is no number raises
    // EConvertError; a month, year or offset that is no integer gives 1, 2006 or 0.
    SCivilDateTime ReadCivilDateTime() const;
    // Enables or disables the civil date, the clock time and the zone's offset (not the zone
    // list), with their colours.
    void EnableCivilDateFields(bool bEnable);
};
