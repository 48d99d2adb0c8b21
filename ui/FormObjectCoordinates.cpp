#include "ui/FormObjectCoordinates.h"

#include "common/DialogButtons.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/Placing.h"
#include "platform/system/SysAssert.h"

TfrmObjectCoordinates* frmObjectCoordinates = nullptr;

TfrmObjectCoordinates::TfrmObjectCoordinates(TComponent* AOwner) : TForm(AOwner)
{
    SetName("frmObjectCoordinates");
    SetCaption("Object coordinates");
    SetBounds(0, 0, 266, 170);
    SetPosition(poDesktopCenter);
    SetColor(clBtnFace);

    pnlTop = NewAligned<TPanel>(this, this, alClient, 0);
    grbCoordinatesOfTargetObject =
        NewCaptioned<TGroupBox>(this, pnlTop, " Coordinates of target object ", 16, 12, 234, 105, 0);
    lblHoursOrDegrees = NewLabel(this, grbCoordinatesOfTargetObject, "hh/deg", 111, 22);
    lblMinutes = NewLabel(this, grbCoordinatesOfTargetObject, "min", 176, 22);
    lblRightAscension = NewLabel(this, grbCoordinatesOfTargetObject, "Right ascension", 16, 44);
    edRightAscensionHours = NewEdit(this, grbCoordinatesOfTargetObject, "0", 104, 40, 50, 21, 0);
    edRightAscensionMinutes = NewEdit(this, grbCoordinatesOfTargetObject, "0", 164, 40, 50, 21, 1);
    lblDeclination = NewLabel(this, grbCoordinatesOfTargetObject, "Declination", 16, 76);
    edDeclinationDegrees = NewEdit(this, grbCoordinatesOfTargetObject, "0", 104, 72, 50, 21, 2);
    edDeclinationMinutes = NewEdit(this, grbCoordinatesOfTargetObject, "0", 164, 72, 50, 21, 3);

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
    const double fRightAscensionHours = StringToFloat(edRightAscensionHours->Text());
    const double fRightAscensionMinutes = StringToFloat(edRightAscensionMinutes->Text());
    const double fDeclinationDegrees = StringToFloat(edDeclinationDegrees->Text());
    const double fDeclinationMinutes = StringToFloat(edDeclinationMinutes->Text());
    m_pMatrix->SetObjectCoordinates(fRightAscensionHours, fRightAscensionMinutes, fDeclinationDegrees,
                                    fDeclinationMinutes);
    Close();
}

void TfrmObjectCoordinates::btnCancelClick(TObject*)
{
    Close();
}
