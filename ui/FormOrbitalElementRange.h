// The dialog in which the observer sets, for each of the six elements of a one-component
// orbit (P, T0, e, omega, a1 sin i, gamma), the searched interval and its grid steps, picks
// the elements to search, and starts the orbit fit of the main window.
#pragma once

#include <array>

#include "analysis/OrbitalElementsClass.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grids.h"
#include "platform/forms/StdCtrls.h"

class TfrmOrbitalElementRange : public TForm {
public:
    // Controls; the form owns them.
    TStringGrid* stgRange;
    TCheckBox* chbOptimizeP;
    TCheckBox* chbOptimizeT0;
    TCheckBox* chbOptimizeE;
    TCheckBox* chbOptimizeOmega;
    TCheckBox* chbOptimizeA1SinI;
    TCheckBox* chbOptimizeGamma;
    TBitBtn* btnRestoreDefaults;
    TBitBtn* btnOK;
    TBitBtn* btnCancel;

    explicit TfrmOrbitalElementRange(TComponent* AOwner);

    // The orbit fit to configure and run (the main window's; not owned). Set before every
    // showing.
    void SetOrbitalElements(COrbitalElements* pOrbitalElements);

    // Event handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void btnRestoreDefaultsClick(TObject* Sender);
    void stgRangeDrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
    void stgRangeSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void chbOptimizeClick(TObject* Sender);

private:
    void CreateControls();
    // The check box of a grid row (1 .. 6) lies over that row's cell of column 4.
    void PlaceCheckBoxes();
    TCheckBox* CheckBoxOfRow(int iRow) const;

    // Section [OrbitalElementsRange] of the settings: the e, omega and a1 sin i limits and
    // every step count.
    void ReadSettings();
    void WriteSettings();
    void FillGridHeaders();
    // The grid's rows 1 .. 6: an element's limits and step count, and how its limits are shown.
    struct SGridRow {
        double* pfLower;
        double* pfUpper;
        long* plSteps;
        TFloatFormat eFormat;
        int iPrecision;
    };
    std::array<SGridRow, 6> GridRows();
    void FillGrid();
    // Reads the six rows into the limits and step counts and configures the orbit fit;
    // raises an exception on a cell that is no number, a step count below 1 or a limit
    // outside the admissible ranges.
    void ReadGrid();
    bool IsElementOptimized(int iRow) const;

    COrbitalElements* m_pOrbitalElements;
    SOrbitalElements m_oLowerLimits;        // limits shown in the grid; omega in degrees
    SOrbitalElements m_oUpperLimits;
    SOrbitalElements m_oLowerLimitsBackup;  // restored when the dialog closes
    SOrbitalElements m_oUpperLimitsBackup;
    long m_lStepsP;
    long m_lStepsT0;
    long m_lStepsE;
    long m_lStepsOmega;
    long m_lStepsGamma;
    long m_lStepsA1SinI;
    bool m_bFirstShow;  // the period interval still comes from the data
};

extern TfrmOrbitalElementRange* frmOrbitalElementRange;
