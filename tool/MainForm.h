// The single window of Orlimbex: date and time (civil in a time zone, or a Julian date), the
// measured radial velocity, the observer's and the star's coordinates, and the velocity
// corrected for the observer's motion.
#pragma once

#include "common/DateAndTimeGroup.h"
#include "common/ObjectCoordinatesGroup.h"
#include "foundation/astronomy/RVCorrectionClass.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "tool/RegistrySettingsClass.h"

class TfrmMainForm : public TForm, public TDateAndTimeGroup, public TObjectCoordinatesGroup {
public:
    // Controls besides the date-and-time and the star's coordinates groups; the form owns them.
    TGroupBox* grbRadialVelocity;
    TEdit* edRadialVelocity;
    TLabel* lblKmPerSeconds1;

    TGroupBox* grbGeographicCoordinates;
    TLabel* lblDegreeChar;
    TLabel* lblMinuteChar;
    TLabel* lblLongitude;
    TEdit* edLongitudeDegree;
    TEdit* edLongitudeMinutes;
    TLabel* lblLatitude;
    TEdit* edLatitudeDegree;
    TEdit* edLatitudeMinutes;

    TGroupBox* grbCoordinatesOfDoublestar;
    TLabel* lblDegreeOrHours;
    TLabel* lblPosMinutes;

    TGroupBox* grbResultingVelocity;
    TEdit* edResultingVelocity;
    TLabel* lblKmPerSeconds2;

    TBitBtn* btnCalculate;
    TBitBtn* btnHelp;
    TBitBtn* btnQuit;

    explicit TfrmMainForm(TComponent* AOwner);
    ~TfrmMainForm() override;

    // Event handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnCalculateClick(TObject* Sender);
    void btnQuitClick(TObject* Sender);
    void btnHelpClick(TObject* Sender);

private:
    void CreateControls();
    void InitTimeZoneList();
    // The window's own copy of the shared helper, with its behaviour.
    AnsiString NormalizeDecimalSeparator(const AnsiString& sText);

    orlimbex::CRVCorrection m_oRVCorrection;
    CRegistrySettings m_oRegistrySettings;
};

// The program's window, created by the entry point.
extern TfrmMainForm* frmMainForm;
