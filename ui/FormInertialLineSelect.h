// The line selection dialog: the observer picks one line of the laboratory line list or of
// the calibration lamp's reference list; the caller then asks which row was chosen.
#pragma once

#include "analysis/CalibrationClass.h"
#include "analysis/InertialLinesClass.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grids.h"

class TfrmInertialLineSelect : public TForm {
public:
    // Controls; the form owns them.
    TPanel* pnlBottom;
    TBitBtn* btkOK;
    TBitBtn* btnCancel;
    TPanel* pnlClient;
    TStringGrid* stgInertialLines;

    explicit TfrmInertialLineSelect(TComponent* AOwner);

    // The laboratory line list is shown at the next showing (not owned).
    void SetInertialLines(CInertialLines* pInertialLines);
    // The calibration's reference line list is shown at the next showing (not owned).
    void SetCalibration(CCalibration* pCalibration);
    // The chosen line's index + 1 after OK; -1 when nothing was chosen.
    long GetSelectedRow() const;

    // Event handlers.
    void FormShow(TObject* Sender);
    void btkOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

private:
    void CreateControls();

    CInertialLines* m_pInertialLines;
    CCalibration* m_pCalibration;
    bool m_bAccepted;
    char m_cMode;  // 0 laboratory lines, 1 calibration reference lines, 2 none chosen yet
    long m_lShownLines;  // lines listed at the last showing
};

extern TfrmInertialLineSelect* frmInertialLineSelect;
