// Creating a control at its place: every window and test builds its controls through these
// few helpers, so that a control gets its owner, parent, bounds and tab position in one line.
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/StdCtrls.h"

// A control of kind T in pParent at (iLeft, iTop) with the given size and tab position; the
// owner frees it.
template <class T>
T* NewPlaced(TComponent* pOwner, TWinControl* pParent, int iLeft, int iTop, int iWidth, int iHeight, int iTabOrder)
{
    T* pControl = new T(pOwner);
    pControl->SetParent(pParent);
    pControl->SetBounds(iLeft, iTop, iWidth, iHeight);
    pControl->SetTabOrder(iTabOrder);
    return pControl;
}

// A placed control with a caption: group box, button, check box, radio button, panel.
template <class T>
T* NewCaptioned(TComponent* pOwner, TWinControl* pParent, const char* pcCaption, int iLeft, int iTop, int iWidth,
                int iHeight, int iTabOrder)
{
    T* pControl = NewPlaced<T>(pOwner, pParent, iLeft, iTop, iWidth, iHeight, iTabOrder);
    pControl->SetCaption(pcCaption);
    return pControl;
}

// A label at (iLeft, iTop) of its parent; its size follows the text. Labels take no focus.
inline TLabel* NewLabel(TComponent* pOwner, TWinControl* pParent, const char* pcCaption, int iLeft, int iTop)
{
    TLabel* pLabel = new TLabel(pOwner);
    pLabel->SetParent(pParent);
    pLabel->SetCaption(pcCaption);
    pLabel->SetLeft(iLeft);
    pLabel->SetTop(iTop);
    return pLabel;
}

// An edit with its first text.
inline TEdit* NewEdit(TComponent* pOwner, TWinControl* pParent, const char* pcText, int iLeft, int iTop, int iWidth,
                      int iHeight, int iTabOrder)
{
    TEdit* pEdit = NewPlaced<TEdit>(pOwner, pParent, iLeft, iTop, iWidth, iHeight, iTabOrder);
    pEdit->SetText(pcText);
    return pEdit;
}
