#include "ui/FormObjectCoordinates.h"

#include "common/DialogButtons.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/Placing.h"
#include "platform/system/SysAssert.h"

TfrmObjectCoordinates* frmObjectCoordinates = nullptr;

namespace {

// The coordinates group as this dialog shows it, in the top panel.
const SObjectCoordinatesLayout OBJECT_COORDINATES_LAYOUT = {
    " Coordinates of target object ", 16, 12, 234, 105, 0,  // group box: caption, bounds, tab order
    111, 176, 22,                                            // column heads: lefts, top
    16, 4,                                                   // row labels: left, drop below the edits
    40, 32,                                                  // rows: top of the first, step
    104, 50, 164, 50};                                       // edits: left and width, whole part and minutes

}  // namespace

TfrmObjectCoordinates::TfrmObjectCoordinates(TComponent* AOwner) : TForm(AOwner)
{
    SetName("frmObjectCoordinates");
    SetCaption("Object coordinates");
    SetBounds(0, 0, 266, 170);
    SetPosition(poDesktopCenter);
    SetColor(clBtnFace);

    pnlTop = NewAligned<TPanel>(this, this, alClient, 0);
    CreateObjectCoordinatesGroup(this, pnlTop, OBJECT_COORDINATES_LAYOUT, grbCoordinatesOfTargetObject,
                                 lblHoursOrDegrees, lblMinutes);

    pnlBottom = NewAligned<TPanel>(this, this, alBottom, 41);
    btkOK = NewOKButton(this, pnlBottom, 36, 8, 89, 0);
    btnCancel = NewCancelButton(this, pnlBottom, 141, 8, 89, 1);

    OnShow = MakeEvent(this, &TfrmObjectCoordinates::FormShow);
    btkOK->OnClick = MakeEvent(this, &TfrmObjectCoordinates::btkOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmObjectCoordinates::btnCancelClick);
}

void TfrmObjectCoordinates::SetMatrix(CMatrix* pMatrix)
{
    m_pMatrix = pMatrix;
}

void TfrmObjectCoordinates::FormShow(TObject*)
{
    SYS_ASSERT(m_pMatrix != NULL);
    // Coordinates not yet set leave the last typed values (or the first zeros) in the edits.
    if (!m_pMatrix->AreObjectCoordinatesSet()) return;
    double fRightAscensionHours = 0.0;
    double fRightAscensionMinutes = 0.0;
    double fDeclinationDegrees = 0.0;
    double fDeclinationMinutes = 0.0;
    m_pMatrix->GetObjectCoordinates(fRightAscensionHours, fRightAscensionMinutes, fDeclinationDegrees,
                                    fDeclinationMinutes);
    edRightAscensionHours->SetText(FloatToStr(fRightAscensionHours));
    edRightAscensionMinutes->SetText(FloatToStr(fRightAscensionMinutes));
    edDeclinationDegrees->SetText(FloatToStr(fDeclinationDegrees));
    edDeclinationMinutes->SetText(FloatToStr(fDeclinationMinutes));
}

void TfrmObjectCoordinates::btkOKClick(TObject*)
{
    // All four are read before the table changes, so a text that is no number stores nothing.
    const SObjectCoordinates oTarget = ReadObjectCoordinates();
    m_pMatrix->SetObjectCoordinates(oTarget.fRightAscensionHours, oTarget.fRightAscensionMinutes,
                                    oTarget.fDeclinationDegrees, oTarget.fDeclinationMinutes);
    Close();
}

void TfrmObjectCoordinates::btnCancelClick(TObject*)
{
    Close();
}
