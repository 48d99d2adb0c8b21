// The observer's geographic coordinates, edited in the settings file: longitude and latitude,
// each as degrees and minutes.
#pragma once

#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

class TfrmSettings : public TForm {
public:
    // Controls; the form owns them.
    TPanel* pnlClient;
    TGroupBox* grbLongitude;
    TEdit* edLongitudeDegree;
    TLabel* lblLongitudeDegree;
    TEdit* edLongitudeMinutes;
    TLabel* lblLongitudeMinutes;
    TGroupBox* grbLatitude;
    TEdit* edLatitudeDegree;
    TLabel* lblLatitudeDegree;
    TEdit* edLatitudeMinutes;
    TLabel* lblLatitudeMinutes;
    TPanel* pnlBottom;
    TBitBtn* btkOK;
    TBitBtn* btnCancel;

    explicit TfrmSettings(TComponent* AOwner);

    // Event handlers.
    void FormShow(TObject* Sender);
    void btkOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
};

extern TfrmSettings* frmSettings;
