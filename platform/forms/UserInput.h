// Acting as the user, for tests (with the modal player, the message-box answerer and the
// file-dialog answerer of the application object). Each step goes through the control's
// widget as a user's click, key or choice does: the same handlers run, once per change, and
// an exception of a handler goes to Application->OnException. A disabled or hidden control
// (or one on a disabled or hidden parent) takes no input.
#pragma once

#include "platform/forms/ComCtrls.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grids.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"

namespace user {

// The focus moves to the control, as by a click into it or by Tab (OnExit, OnEnter).
void Focus(TWinControl* pControl);
// A click on a button, bitmap button, check box or radio button; the focus moves there
// first, as the mouse press does.
void Click(TWinControl* pControl);
// Types into the edit: the focus moves there and the text becomes sText.
void Type(TEdit* pEdit, const AnsiString& sText);
// Picks an item of the drop-down list.
void Pick(TComboBox* pCombo, int iIndex);
// Drags the thumb to a position (kept within the limits).
void Move(TTrackBar* pTrackBar, int iPosition);
void Scroll(TScrollBar* pScrollBar, int iPosition);
// The upper (true) or lower arrow of an up-down control.
void Step(TUpDown* pUpDown, bool bUp);
// A click on a line of the list; ssCtrl toggles it, ssShift selects from the focused line.
void ClickItem(TListBox* pList, int iIndex, TShiftState uShift = 0);
// A click on a tab.
void SelectPage(TPageControl* pPages, int iIndex);
// A click on a cell (a click on the current cell of an editable grid opens its editor).
void ClickCell(TStringGrid* pGrid, int iCol, int iRow);
// Clicks the cell, types sText into it and presses Enter; without goEditing (or when the cell
// cannot be selected) the keys change nothing.
void TypeInCell(TStringGrid* pGrid, int iCol, int iRow, const AnsiString& sText);
// A key pressed on the control that has the focus (a Qt key code, e.g. Qt::Key_Tab).
void PressKey(TWinControl* pControl, int iQtKey, TShiftState uShift = 0);
// A click on a menu item.
void Choose(TMenuItem* pItem);
// The shortcut key on the form: chooses the item of its main menu that carries it.
void PressShortCut(TForm* pForm, TShortCut iShortCut);
// A mouse button released over the control at (x, y) of its pixels; the right button then
// opens its pop-up menu.
void MouseUp(TControl* pControl, TMouseButton eButton, int x, int y, TShiftState uShift = 0);
// The window's close box.
void CloseBox(TForm* pForm);
// Drags the window's frame to a new size.
void ResizeWindow(TForm* pForm, int iWidth, int iHeight);

}  // namespace user
