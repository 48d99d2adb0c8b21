/*
 * Builds the coordinates group inside a box and reads and enables its four edits. The box pointer
 * and the two column heads go back to the caller through reference parameters.
 * CreateObjectCoordinatesGroup must run first, because the other two methods dereference the edit
 * pointers it sets. Each edit starts at "0", so a read before any typing gives four zeros.
 */
#include "common/ObjectCoordinatesGroup.h"

#include "foundation/UtilsClass.h"
#include "platform/forms/Placing.h"

void TObjectCoordinatesGroup::CreateObjectCoordinatesGroup(TComponent* pOwner, TWinControl* pParent,
                                                           const SObjectCoordinatesLayout& o, TGroupBox*& rpGroupBox,
                                                           TLabel*& rpWholeHead, TLabel*& rpMinutesHead)
{
    // With iRightAscensionTop 20 and iRowStep 28, the declination edits stand at 48 and their
    // label at 48 + iLabelDrop.
    const int iDeclinationTop = o.iRightAscensionTop + o.iRowStep;
    rpGroupBox = NewCaptioned<TGroupBox>(pOwner, pParent, o.pcCaption, o.iLeft, o.iTop, o.iWidth, o.iHeight,
                                         o.iTabOrder);
    TGroupBox* pBox = rpGroupBox;
    rpWholeHead = NewLabel(pOwner, pBox, "hh/deg", o.iWholeHeadLeft, o.iHeadTop);
    rpMinutesHead = NewLabel(pOwner, pBox, "min", o.iMinutesHeadLeft, o.iHeadTop);
    lblRightAscension = NewLabel(pOwner, pBox, "Right ascension", o.iLabelLeft, o.iRightAscensionTop + o.iLabelDrop);
    // Tab orders 0 to 3 walk the box row by row: right ascension hours, then its minutes, then
    // declination degrees and minutes.
    edRightAscensionHours = NewEdit(pOwner, pBox, "0", o.iWholeLeft, o.iRightAscensionTop, o.iWholeWidth, 21, 0);
    edRightAscensionMinutes =
        NewEdit(pOwner, pBox, "0", o.iMinutesLeft, o.iRightAscensionTop, o.iMinutesWidth, 21, 1);
    lblDeclination = NewLabel(pOwner, pBox, "Declination", o.iLabelLeft, iDeclinationTop + o.iLabelDrop);
    edDeclinationDegrees = NewEdit(pOwner, pBox, "0", o.iWholeLeft, iDeclinationTop, o.iWholeWidth, 21, 2);
    edDeclinationMinutes = NewEdit(pOwner, pBox, "0", o.iMinutesLeft, iDeclinationTop, o.iMinutesWidth, 21, 3);
}

SObjectCoordinates TObjectCoordinatesGroup::ReadObjectCoordinates() const
{
    // One statement per field, so that the fields are read in this order on every compiler.
    SObjectCoordinates oCoordinates;
    oCoordinates.fRightAscensionHours = StringToFloat(edRightAscensionHours->Text());
    oCoordinates.fRightAscensionMinutes = StringToFloat(edRightAscensionMinutes->Text());
    oCoordinates.fDeclinationDegrees = StringToFloat(edDeclinationDegrees->Text());
    oCoordinates.fDeclinationMinutes = StringToFloat(edDeclinationMinutes->Text());
    return oCoordinates;
}

void TObjectCoordinatesGroup::EnableObjectCoordinates(bool bEnable)
{
    // Only the edits change; the labels and column heads stay as they are.
    EnableControl(edRightAscensionHours, bEnable);
    EnableControl(edRightAscensionMinutes, bEnable);
    EnableControl(edDeclinationDegrees, bEnable);
    EnableControl(edDeclinationMinutes, bEnable);
}
