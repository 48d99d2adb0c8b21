/*
 * Drives controls as a user would, for tests. Each function first asks Reachable whether the
 * control can take input at all, then usually moves the focus with Focus and acts on the control's
 * Qt widget: it clicks it, sets its text, index or value, or sends it synthetic key and mouse
 * events. The widget's own signals then reach the control's handlers, just as they do for real
 * input. Menu functions check the item's chain of parents instead of the control chain. TypeInCell
 * builds on ClickCell and then opens the grid's editor with keys.
 */
#include "UserInput.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>

#include "FormsInternal.h"

namespace {

// Whether the user can reach the control at all.
bool Reachable(const TControl* pControl) {
    // A control without a widget cannot take input, and neither can a null one.
    if (pControl == nullptr || pControl->Handle() == nullptr) return false;
    // Walks up the parents until it reaches the first form; that form and anything above it are
    // not checked for visibility or enabled state.
    for (const TControl* c = pControl; c != nullptr; c = c->Parent()) {
        if (dynamic_cast<const TForm*>(c) != nullptr) break;
        if (!c->Visible() || !c->Enabled()) return false;
    }
    return true;
}

// Only Shift, Ctrl and Alt carry over into the Qt modifiers; any other bit of the shift state is
// dropped.
Qt::KeyboardModifiers ModifiersOf(TShiftState u) {
    Qt::KeyboardModifiers m = Qt::NoModifier;
    if (u & ssShift) m |= Qt::ShiftModifier;
    if (u & ssCtrl) m |= Qt::ControlModifier;
    if (u & ssAlt) m |= Qt::AltModifier;
    return m;
}

// sendEvent delivers the press and then the release at once, so the widget's handlers have run by
// the time this returns.
void SendKey(QWidget* pWidget, int iQtKey, Qt::KeyboardModifiers uModifiers, const QString& sText = QString()) {
    QKeyEvent oPress(QEvent::KeyPress, iQtKey, uModifiers, sText);
    QCoreApplication::sendEvent(pWidget, &oPress);
    QKeyEvent oRelease(QEvent::KeyRelease, iQtKey, uModifiers, sText);
    QCoreApplication::sendEvent(pWidget, &oRelease);
}

// The release carries no held buttons, because none is down after it; the position is in the
// widget's own pixels, and the global point is derived from it.
void SendClick(QWidget* pWidget, const QPoint& oPos, Qt::KeyboardModifiers uModifiers) {
    const QPointF oLocal(oPos);
    const QPointF oGlobal(pWidget->mapToGlobal(oPos));
    QMouseEvent oPress(QEvent::MouseButtonPress, oLocal, oGlobal, Qt::LeftButton, Qt::LeftButton, uModifiers);
    QCoreApplication::sendEvent(pWidget, &oPress);
    QMouseEvent oRelease(QEvent::MouseButtonRelease, oLocal, oGlobal, Qt::LeftButton, Qt::NoButton, uModifiers);
    QCoreApplication::sendEvent(pWidget, &oRelease);
}

// Searches depth first, checking each child before that child's own subitems, and the first match
// in that order wins; pItem itself is never compared.
TMenuItem* FindShortCut(TMenuItem* pItem, TShortCut iShortCut) {
    for (int i = 0; i < pItem->Count(); ++i) {
        TMenuItem* p = pItem->Items(i);
        if (p->ShortCut() == iShortCut) return p;
        if (TMenuItem* pFound = FindShortCut(p, iShortCut)) return pFound;
    }
    return nullptr;
}

}  // namespace

namespace user {

// The form is told of the move inside forms::UserAction before the Qt focus changes.
void Focus(TWinControl* pControl) {
    if (!Reachable(pControl) || !pControl->CanFocus()) return;
    TForm* pForm = pControl->GetParentForm();
    if (pForm != nullptr) forms::UserAction(pControl, [&]() { pForm->FocusMovedTo(pControl); });
    pControl->Handle()->setFocus(Qt::MouseFocusReason);
}

void Click(TWinControl* pControl) {
    if (!Reachable(pControl)) return;
    Focus(pControl);
    // Only button widgets are clicked; any other control just takes the focus.
    if (QAbstractButton* p = qobject_cast<QAbstractButton*>(pControl->Handle())) p->click();
}

void Type(TEdit* pEdit, const AnsiString& sText) {
    if (!Reachable(pEdit)) return;
    Focus(pEdit);
    if (QLineEdit* p = qobject_cast<QLineEdit*>(pEdit->Handle())) p->setText(forms::ToQt(sText));
}

void Pick(TComboBox* pCombo, int iIndex) {
    if (!Reachable(pCombo)) return;
    Focus(pCombo);
    QComboBox* p = qobject_cast<QComboBox*>(pCombo->Handle());
    // An index outside the combo's items changes nothing.
    if (p != nullptr && iIndex >= 0 && iIndex < p->count()) p->setCurrentIndex(iIndex);
}

void Move(TTrackBar* pTrackBar, int iPosition) {
    if (!Reachable(pTrackBar)) return;
    Focus(pTrackBar);
    if (QSlider* p = qobject_cast<QSlider*>(pTrackBar->Handle())) p->setValue(iPosition);
}

// Unlike Move, this leaves the focus where it is.
void Scroll(TScrollBar* pScrollBar, int iPosition) {
    if (!Reachable(pScrollBar)) return;
    if (QScrollBar* p = qobject_cast<QScrollBar*>(pScrollBar->Handle())) p->setValue(iPosition);
}

void Step(TUpDown* pUpDown, bool bUp) {
    if (!Reachable(pUpDown)) return;
    const QList<QToolButton*> vButtons = pUpDown->Handle()->findChildren<QToolButton*>();
    for (QToolButton* p : vButtons)
        if (p->arrowType() == (bUp ? Qt::UpArrow : Qt::DownArrow)) p->click();
}

void ClickItem(TListBox* pList, int iIndex, TShiftState uShift) {
    if (!Reachable(pList) || iIndex < 0 || iIndex >= pList->Items()->Count()) return;
    Focus(pList);
    QListView* pView = qobject_cast<QListView*>(pList->Handle());
    if (pView == nullptr) return;
    const QModelIndex oIndex = pView->model()->index(iIndex, 0);
    // The layout is brought up to date and the line is scrolled into view, so that visualRect
    // gives a rectangle inside the viewport; the click then lands on the centre of that line.
    pView->doItemsLayout();
    pView->scrollTo(oIndex);
    const QRect r = pView->visualRect(oIndex);
    if (!r.isValid()) return;
    SendClick(pView->viewport(), r.center(), ModifiersOf(uShift));
}

void SelectPage(TPageControl* pPages, int iIndex) {
    if (!Reachable(pPages)) return;
    QTabBar* pTabs = pPages->Handle()->findChild<QTabBar*>();
    // A disabled tab or an index outside the tabs is ignored, and the focus does not move.
    if (pTabs != nullptr && iIndex >= 0 && iIndex < pTabs->count() && pTabs->isTabEnabled(iIndex))
        pTabs->setCurrentIndex(iIndex);
}

void ClickCell(TStringGrid* pGrid, int iCol, int iRow) {
    if (!Reachable(pGrid)) return;
    // Clicks on fixed cells or outside the grid do nothing.
    if (iCol < pGrid->FixedCols() || iRow < pGrid->FixedRows() || iCol >= pGrid->ColCount() ||
        iRow >= pGrid->RowCount())
        return;
    Focus(pGrid);
    pGrid->UserClickCell(iCol, iRow);
}

void TypeInCell(TStringGrid* pGrid, int iCol, int iRow, const AnsiString& sText) {
    if (!Reachable(pGrid)) return;
    ClickCell(pGrid, iCol, iRow);
    // If the click did not make this the current cell, the keys would go to another cell, so it
    // stops here.
    if (pGrid->Col() != iCol || pGrid->Row() != iRow) return;
    // F2 asks the grid to open its editor; if the editor still does not show (as without
    // goEditing), nothing is typed.
    if (!pGrid->EditorShown()) SendKey(pGrid->Handle(), Qt::Key_F2, Qt::NoModifier);
    if (!pGrid->EditorShown()) return;
    QLineEdit* pEditor = pGrid->Handle()->findChild<QLineEdit*>();
    if (pEditor == nullptr) return;
    // Selecting all and pressing Delete clears the old text before the new text is typed.
    pEditor->selectAll();
    SendKey(pEditor, Qt::Key_Delete, Qt::NoModifier);
    // Letter by letter as shown: a letter of UTF-8 is several bytes.
    for (const QChar c : forms::ToQt(sText)) SendKey(pEditor, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    // Return ends editing, so the grid takes the typed text.
    SendKey(pEditor, Qt::Key_Return, Qt::NoModifier);
}

void PressKey(TWinControl* pControl, int iQtKey, TShiftState uShift) {
    if (!Reachable(pControl)) return;
    Focus(pControl);
    SendKey(pControl->Handle(), iQtKey, ModifiersOf(uShift));
}

void Choose(TMenuItem* pItem) {
    if (pItem == nullptr) return;
    // A disabled or hidden item anywhere up the chain blocks the choice, just as it would in the
    // real menu.
    for (const TMenuItem* p = pItem; p != nullptr; p = p->Parent())
        if (!p->Enabled() || !p->Visible()) return;
    pItem->Action()->trigger();
}

void PressShortCut(TForm* pForm, TShortCut iShortCut) {
    // A shortcut of 0 stands for no shortcut and never matches.
    if (pForm == nullptr || pForm->Menu() == nullptr || iShortCut == 0) return;
    TMenuItem* pItem = FindShortCut(pForm->Menu()->Items(), iShortCut);
    if (pItem != nullptr) Choose(pItem);
}

void MouseUp(TControl* pControl, TMouseButton eButton, int x, int y, TShiftState uShift) {
    if (!Reachable(pControl)) return;
    pControl->UserMouseUp(eButton, uShift, x, y);
}

void CloseBox(TForm* pForm) {
    if (pForm == nullptr || pForm->Handle() == nullptr) return;
    pForm->Handle()->close();
}

void ResizeWindow(TForm* pForm, int iWidth, int iHeight) {
    if (pForm == nullptr || pForm->Handle() == nullptr) return;
    pForm->Handle()->resize(iWidth, iHeight);
    // The reported size is the one the widget actually took, which can differ from the one asked
    // for.
    Application->ProcessMessages();
    // The desktop reports a new size of a window later, or not at all for a hidden one.
    const QSize oSize = pForm->Handle()->size();
    pForm->WindowResized(oSize.width(), oSize.height());
}

}  // namespace user
