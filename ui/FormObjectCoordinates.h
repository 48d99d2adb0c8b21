// The target's equatorial coordinates (right ascension and declination, each as a whole part
// and minutes), edited in the table of radial velocities.
#pragma once

#include "analysis/MatrixClass.h"
#include "common/ObjectCoordinatesGroup.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

class TfrmObjectCoordinates : public TForm, public TObjectCoordinatesGroup {
public:
    // Controls besides the coordinates group; the form owns them.
    TPanel* pnlTop;
    TGroupBox* grbCoordinatesOfTargetObject;
    TLabel* lblHoursOrDegrees;
    TLabel* lblMinutes;
    TPanel* pnlBottom;
    TBitBtn* btkOK;
    TBitBtn* btnCancel;

    explicit TfrmObjectCoordinates(TComponent* AOwner);

    // The table whose target coordinates the dialog edits; set before every showing, not owned.
    void SetMatrix(CMatrix* pMatrix);

    // Event handlers.
    void FormShow(TObject* Sender);
    void btkOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

private:
    CMatrix* m_pMatrix = nullptr;
};

extern TfrmObjectCoordinates* frmObjectCoordinates;
