// The target's equatorial coordinates as Orlimbex's window and Tombasil's cross-correlation and
// object-coordinates dialogs show them: right ascension and declination, each a whole part
// (hours or degrees) and minutes, in a group box under the column heads "hh/deg" and "min". A
// window derives from it beside TForm, so that the edits keep their names on the window.
#pragma once

#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

// Where a window puts the group, in pixels. The declination row stands iRowStep below the right
// ascension row; each row's label is iLabelDrop lower than its edits.
struct SObjectCoordinatesLayout {
    const char* pcCaption;
    int iLeft, iTop, iWidth, iHeight;  // the group box in its parent
    int iTabOrder;                     // the group box's among its parent's controls
    int iWholeHeadLeft, iMinutesHeadLeft, iHeadTop;  // the column heads "hh/deg" and "min"
    int iLabelLeft, iLabelDrop;
    int iRightAscensionTop, iRowStep;
    int iWholeLeft, iWholeWidth;      // the hours and degrees edits
    int iMinutesLeft, iMinutesWidth;  // the minutes edits
};

// The four numbers of the coordinates.
struct SObjectCoordinates {
    double fRightAscensionHours, fRightAscensionMinutes;
    double fDeclinationDegrees, fDeclinationMinutes;
};

class TObjectCoordinatesGroup {
public:
    // Controls; the window owns them.
    TLabel* lblRightAscension;
    TEdit* edRightAscensionHours;
    TEdit* edRightAscensionMinutes;
    TLabel* lblDeclination;
    TEdit* edDeclinationDegrees;
    TEdit* edDeclinationMinutes;

protected:
    TObjectCoordinatesGroup() = default;
    ~TObjectCoordinatesGroup() = default;

    // Creates the group in pParent, owned by pOwner. The group box and the two column heads go
    // to the window's own members, whose names differ between the windows.
    void CreateObjectCoordinatesGroup(TComponent* pOwner, TWinControl* pParent, const SObjectCoordinatesLayout& oLayout,
                                      TGroupBox*& rpGroupBox, TLabel*& rpWholeHead, TLabel*& rpMinutesHead);
    // Reads right ascension hours and minutes, then declination degrees and minutes, in this
    // order; a field that is no number raises EConvertError.
    SObjectCoordinates ReadObjectCoordinates() const;
    // Enables or disables the four edits, with their colours.
    void EnableObjectCoordinates(bool bEnable);
};
