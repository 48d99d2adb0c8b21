// The dialog of the cross-correlation parameters: the wavelength range, the oversampling,
// the correlation span and the accuracy, and the correction of the template's own radial
// velocity, typed in km/s or computed from the template's observation. It edits the
// program's one correlation object, g_oCrossCorrelation.
#pragma once

#include "common/DateAndTimeGroup.h"
#include "common/ObjectCoordinatesGroup.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

class TfrmCC : public TForm, public TDateAndTimeGroup, public TObjectCoordinatesGroup {
public:
    // Controls besides the date-and-time and the target's coordinates groups; the form owns them.
    TPanel* pnlTop;
    TPanel* pnlClient;
    TPanel* pnlBottom;

    TRadioButton* rabUseObservationParameters;

    TGroupBox* grbCoordinatesOfTargetObject;
    TLabel* lblDegreeOrHours;
    TLabel* lblPosMinutes;

    TRadioButton* rabInputOrlimbex;
    TEdit* edOrlimbex;
    TLabel* lblOrlimbex;

    TLabel* lblWavelengthRange;
    TLabel* lblWavelengthFrom;
    TEdit* edWavelengthFrom;
    TLabel* lblWavelengthTo;
    TEdit* edWavelengthTo;
    TLabel* lblAngstrom;
    TLabel* lblSupportingPoints;
    TEdit* edSupportingPoints;
    TLabel* lblCorrelationSpan;
    TEdit* edCorrelationSpan;
    TLabel* lblCorrelationSpanUnit;
    TLabel* lblResolution;
    TEdit* edResolution;
    TLabel* lblResolutionUnit;

    TBitBtn* btnOK;
    TBitBtn* btnCancel;

    explicit TfrmCC(TComponent* AOwner);

    // Event handlers.
    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void rabUseObservationParametersClick(TObject* Sender);
    void rabInputOrlimbexClick(TObject* Sender);

private:
    void CreateControls();
    void InitTimeZoneList();
    // The topocentric correction (km/s) of the template's observation: its time, the
    // target's coordinates typed here and the observer's from the settings.
    double ComputeTemplateCorrection();
};

extern TfrmCC* frmCC;
