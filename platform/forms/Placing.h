// Creating a control at its place: every window and test builds its controls through these
// few helpers, so that a control gets its owner, parent, bounds and tab position in one line.
//
//   grbDate = NewCaptioned<TGroupBox>(this, this, "  Date and time  ", 16, 16, 325, 105, 0);
//   lblDays = NewLabel(this, grbDate, "dd", 98, 14);
//   edDays = NewEdit(this, grbDate, "1", 94, 38, 25, 21, 2);
//   cobZone = NewPlaced<TComboBox>(this, grbDate, 174, 70, 59, 21, 9);
//   pnlButtons = NewAligned<TPanel>(this, this, alTop, 41);
//   tbsSpectrum = NewTabSheet(this, pgcGraph, " Spectrum ");
//   mniOpen = NewMenuItem(this, mniProject, "&Open project ...", MakeEvent(this, &TfrmMain::mniOpenClick));
//
// The owner (usually the form) frees what these create. Bounds count in the parent's client
// area (a group box's from its top-left corner, as its caption and frame lie inside it). The
// tab order counts among the controls of one parent; NO_TAB_ORDER keeps a control in the
// order of creation.
#pragma once

#include <algorithm>
#include <type_traits>
#include <utility>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"

// A tab order that leaves the control where its creation puts it among its parent's controls.
constexpr int NO_TAB_ORDER = -1;

// A control of kind T in pParent at (iLeft, iTop) with the given size and tab position; the
// owner frees it. A control that takes no focus (an image) has no tab position: iTabOrder
// is ignored for it.
template <class T>
T* NewPlaced(TComponent* pOwner, TWinControl* pParent, int iLeft, int iTop, int iWidth, int iHeight, int iTabOrder)
{
    T* pControl = new T(pOwner);
    pControl->SetParent(pParent);
    pControl->SetBounds(iLeft, iTop, iWidth, iHeight);
    if constexpr (std::is_base_of<TWinControl, T>::value) pControl->SetTabOrder(iTabOrder);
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

// A control aligned to a side of its parent (panel, status bar, page control, grid, image):
// iSize is its height at the top or bottom, its width at the left or right, and is not used
// for alClient, which fills what the others leave. Several on one side stack in the order of
// creation, from top to bottom and from left to right (of two status bars at the bottom, the
// one created first lies above the other).
template <class T>
T* NewAligned(TComponent* pOwner, TWinControl* pParent, TAlign eAlign, int iSize)
{
    // Aligned controls stack by their position: beyond every one already on that side.
    const bool bVertical = eAlign == alTop || eAlign == alBottom;
    int iPosition = 0;
    for (int i = 0; i < pParent->ControlCount(); ++i) {
        const TControl* pOther = pParent->Controls(i);
        if (pOther->Align() != eAlign || eAlign == alClient) continue;
        const int iEnd = bVertical ? pOther->Top() + std::max(pOther->Height(), 1)
                                   : pOther->Left() + std::max(pOther->Width(), 1);
        iPosition = std::max(iPosition, iEnd);
    }
    T* pControl = new T(pOwner);
    pControl->SetParent(pParent);
    if (bVertical) pControl->SetBounds(0, iPosition, iSize, iSize);
    else pControl->SetBounds(iPosition, 0, iSize, iSize);
    pControl->SetAlign(eAlign);
    return pControl;
}

// A page of a page control with its tab's caption; the first page becomes the active one.
inline TTabSheet* NewTabSheet(TComponent* pOwner, TPageControl* pPageControl, const char* pcCaption)
{
    TTabSheet* pSheet = new TTabSheet(pOwner);
    pSheet->SetCaption(pcCaption);
    pSheet->SetPageControl(pPageControl);
    return pSheet;
}

// An entry at the end of a menu (pParent: the menu's Items() or an item that opens a
// sub-menu) with its caption ("-" for a separator), click handler and shortcut key.
inline TMenuItem* NewMenuItem(TComponent* pOwner, TMenuItem* pParent, const char* pcCaption,
                              TNotifyEvent fnOnClick = nullptr, TShortCut iShortCut = 0)
{
    TMenuItem* pItem = new TMenuItem(pOwner);
    pItem->SetCaption(pcCaption);
    pItem->SetShortCut(iShortCut);
    pItem->OnClick = std::move(fnOnClick);
    pParent->Add(pItem);
    return pItem;
}
