// The observation-time dialog: the moment a spectrum was taken, typed as a civil date and
// clock time in a time zone or as a Julian date, and handed back as a Julian date in
// universal time. The chosen zone and date mode are kept in the settings file.
#pragma once

#include "common/DateAndTimeGroup.h"
#include "foundation/astronomy/JulianDateClass.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Forms.h"

class TfrmTimeStamp : public TForm, public TDateAndTimeGroup {
public:
    // Controls besides the date-and-time group; the form owns them.
    TBitBtn* btnOK;
    TBitBtn* btnCancel;

    explicit TfrmTimeStamp(TComponent* AOwner);

    // The Julian date (UT, days) accepted with OK during the last showing: true and the date
    // in fJulianDate; false, fJulianDate untouched, when the dialog was not accepted.
    bool GetJulianDate(double& fJulianDate) const;

    // Event handlers.
    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

private:
    void CreateControls();
    void InitTimeZoneList();

    CJulianDate m_oJulianDate;
    bool m_bAccepted;      // OK completed during the current showing
    double m_fJulianDate;  // last accepted Julian date, UT, days
};

extern TfrmTimeStamp* frmTimeStamp;
