// The calibration dialog: the calibration points of the main window's calibration, the
// choice of sampling-point or polynomial calibration, and the calibration of the active
// spectrum, kept with OK or undone with Cancel.
#pragma once

#include <vector>

#include "analysis/CalibrationClass.h"
#include "analysis/SpectrumClass.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComCtrls.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grids.h"
#include "platform/forms/StdCtrls.h"

class TfrmCalibration : public TForm {
public:
    // Controls; the form owns them.
    TPanel* pnlBottom;
    TBitBtn* btnOK;
    TBitBtn* btnCancel;
    TPanel* pnlTop;
    TRadioButton* rabSamplingPointCalibration;
    TRadioButton* rabPolynomialRegression;
    TLabel* lblOrder;
    TEdit* edOrder;
    TUpDown* udbOrder;
    TLabel* lblStandardDeviation;
    TEdit* edStandardDeviation;
    TLabel* lblMaxSingleDeviation;
    TEdit* edMaxSingleDeviation;
    TGroupBox* grbSamplingPoints;
    TStringGrid* stgSamplingPoints;
    TBitBtn* btnCalibrate;
    TBitBtn* btnDelete;

    explicit TfrmCalibration(TComponent* AOwner);

    // The calibration to work on and the spectrum to calibrate (not null); neither is owned.
    // Keeps a copy of the spectrum's values, which Cancel brings back. Call before ShowModal.
    void SetData(CCalibration* pCalibration, CSpectrum* pSpectrum);

    // Event handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void rabPolynomialRegressionClick(TObject* Sender);
    void btnCalibrateClick(TObject* Sender);
    void btnDeleteClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

private:
    void CreateControls();
    void SaveSpectrumData();
    void RestoreSpectrumData();
    void Calibrate();
    void UpdateSamplingPointGrid();
    void RedrawSpectrum();

    CCalibration* m_pCalibration;
    CSpectrum* m_pTargetSpectrum;
    std::vector<double> m_pafBackupX;  // the spectrum's wavelengths when SetData was called
    std::vector<double> m_pafBackupY;  // its intensities
    long m_lBackupSize;
    bool m_bAccepted;  // set by OK, consumed by FormClose
};

extern TfrmCalibration* frmCalibration;
