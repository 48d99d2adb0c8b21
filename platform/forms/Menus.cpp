/*
 * Converts shortcuts between TShortCut values (a key code in the low byte plus the scShift, scCtrl
 * and scAlt bits) and Qt key sequences, and builds menus as trees of TMenuItem, each owning one
 * QAction. A TMenu owns a root item whose m_pRootOf points back to it. The root's children go into
 * the derived menu's RootWidget, and deeper children go into a QMenu that their parent creates on
 * first use. Inserting an item reports every action of its subtree to the menu through
 * ActionAdded, and a main menu adds them to its form's widget so their shortcuts work. Removing an
 * item or detaching the menu takes those actions off the form again.
 */
#include "Menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalBlocker>
#include <algorithm>

#include "FormsInternal.h"

// ---------------------------------------------------------------------------------------------
// Shortcuts

namespace {

// Letters and digits keep their code, since Qt::Key_A..Z and Key_0..9 equal the ASCII capitals and
// digits. F-keys shift by offset: VK_F5 (0x74) is VK_F1 + 4, so it becomes Qt::Key_F1 + 4, which
// is Key_F5. Any other key gives 0, meaning no key.
int QtKeyOf(int iKey) {
    if (iKey >= VK_F1 && iKey <= VK_F12) return Qt::Key_F1 + (iKey - VK_F1);
    if ((iKey >= 'A' && iKey <= 'Z') || (iKey >= '0' && iKey <= '9')) return iKey;
    switch (iKey) {
        case VK_RETURN: return Qt::Key_Return;
        case VK_ESCAPE: return Qt::Key_Escape;
        case VK_INSERT: return Qt::Key_Insert;
        case VK_DELETE: return Qt::Key_Delete;
        default: return 0;
    }
}

// Mirrors QtKeyOf; a Qt key outside the mapped set gives 0.
int KeyOfQt(int iQtKey) {
    if (iQtKey >= Qt::Key_F1 && iQtKey <= Qt::Key_F12) return VK_F1 + (iQtKey - Qt::Key_F1);
    if ((iQtKey >= Qt::Key_A && iQtKey <= Qt::Key_Z) || (iQtKey >= Qt::Key_0 && iQtKey <= Qt::Key_9)) return iQtKey;
    switch (iQtKey) {
        case Qt::Key_Return: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        default: return 0;
    }
}

// Takes the key from the low byte and turns each sc bit into a Qt modifier. For example, scCtrl |
// 'O' becomes Ctrl+O. An unmapped key gives an empty sequence, so a shortcut of 0 clears the
// action's shortcut.
QKeySequence SequenceOf(TShortCut iShortCut) {
    const int iKey = QtKeyOf(iShortCut & 0xFF);
    if (iKey == 0) return QKeySequence();
    int iCombined = iKey;
    if (iShortCut & scShift) iCombined |= Qt::SHIFT;
    if (iShortCut & scCtrl) iCombined |= Qt::CTRL;
    if (iShortCut & scAlt) iCombined |= Qt::ALT;
    return QKeySequence(iCombined);
}

}  // namespace

// A key that QtKeyOf cannot map gives 0 rather than a shortcut that could never be shown or
// triggered.
TShortCut ShortCut(int iKey, TShiftState uShift) {
    if (QtKeyOf(iKey & 0xFF) == 0) return 0;
    TShortCut i = iKey & 0xFF;
    if (uShift & ssShift) i |= scShift;
    if (uShift & ssCtrl) i |= scCtrl;
    if (uShift & ssAlt) i |= scAlt;
    return i;
}

TShortCut TextToShortCut(const AnsiString& sText) {
    forms::EnsureApplication();
    // PortableText parses the English key names ("Ctrl", "F5") whatever the locale. A text with
    // more than one chord, or none, gives 0.
    const QKeySequence oSequence = QKeySequence::fromString(forms::ToQt(sText), QKeySequence::PortableText);
    if (oSequence.count() != 1) return 0;
    const QKeyCombination oKey = oSequence[0];
    const int iKey = KeyOfQt(oKey.key());
    if (iKey == 0) return 0;
    TShortCut i = iKey;
    if (oKey.keyboardModifiers() & Qt::ShiftModifier) i |= scShift;
    if (oKey.keyboardModifiers() & Qt::ControlModifier) i |= scCtrl;
    if (oKey.keyboardModifiers() & Qt::AltModifier) i |= scAlt;
    return i;
}

AnsiString ShortCutToText(TShortCut iShortCut) {
    // The empty sequence of an unmapped or zero shortcut gives an empty text.
    return forms::FromQt(SequenceOf(iShortCut).toString(QKeySequence::PortableText));
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {
    forms::EnsureApplication();
    // The action has no Qt parent; the item deletes it in its destructor, so the triggered handler
    // never runs on a freed item.
    m_pAction = new QAction();
    QObject::connect(m_pAction, &QAction::triggered, [this](bool) { UserChoose(); });
}

TMenuItem::~TMenuItem() {
    // Each child's destructor calls Remove on this item and so erases itself from m_vItems, which
    // is what lets this loop end.
    if (m_pParent != nullptr) m_pParent->Remove(this);
    while (!m_vItems.empty()) delete m_vItems.back();
    delete m_pSubMenu;
    delete m_pAction;
}

void TMenuItem::SetCaption(const AnsiString& sCaption) {
    m_sCaption = sCaption;
    // The caption "-" turns the action into a separator and drops its text.
    if (m_sCaption == "-") {
        m_pAction->setText(QString());
        m_pAction->setSeparator(true);
    } else {
        m_pAction->setSeparator(false);
        m_pAction->setText(forms::ToQt(m_sCaption));
    }
}

void TMenuItem::SetShortCut(TShortCut iShortCut) {
    m_iShortCut = iShortCut;
    m_pAction->setShortcut(SequenceOf(iShortCut));
}

void TMenuItem::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
    m_pAction->setEnabled(bEnabled);
}

void TMenuItem::SetVisible(bool bVisible) {
    m_bVisible = bVisible;
    m_pAction->setVisible(bVisible);
}

void TMenuItem::SetChecked(bool bChecked) {
    m_bChecked = bChecked;
    ApplyCheck();
}

void TMenuItem::ApplyCheck() {
    // Signals are blocked while the state is set. The action is made checkable only while checked,
    // so an unchecked item shows no check box at all.
    const QSignalBlocker oBlock(m_pAction);
    m_pAction->setCheckable(m_bChecked);
    m_pAction->setChecked(m_bChecked);
}

void TMenuItem::Click() {
    if (m_bEnabled && OnClick) OnClick(this);
}

void TMenuItem::UserChoose() {
    // Qt turns the check mark over on a click; here only the program sets it.
    ApplyCheck();
    for (const TMenuItem* p = this; p != nullptr; p = p->m_pParent)
        if (!p->m_bEnabled || !p->m_bVisible) return;
    forms::UserAction(this, [&]() {
        if (OnClick) OnClick(this);
    });
}

QWidget* TMenuItem::ContainerWidget() {
    // A root item puts its children straight into the menu's bar or pop-up. Any other item gets a
    // sub-menu on its first child, attached to its own action.
    if (m_pRootOf != nullptr) return m_pRootOf->RootWidget();
    if (m_pSubMenu == nullptr) {
        m_pSubMenu = new QMenu();
        m_pAction->setMenu(m_pSubMenu);
    }
    return m_pSubMenu;
}

void TMenuItem::ForEachAction(const std::function<void(QAction*)>& fn) const {
    fn(m_pAction);
    for (const TMenuItem* p : m_vItems) p->ForEachAction(fn);
}

void TMenuItem::Add(TMenuItem* pItem) { Insert(Count(), pItem); }

void TMenuItem::Insert(int iIndex, TMenuItem* pItem) {
    // A pointer to an item already in this list is first removed from it, so the index is clamped
    // against the shortened count: -5 becomes 0, and 10 becomes Count().
    if (pItem == nullptr || pItem == this) throw EInvalidOperation("Cannot insert this menu item");
    if (pItem->m_pParent != nullptr) pItem->m_pParent->Remove(pItem);
    iIndex = std::clamp(iIndex, 0, Count());
    m_vItems.insert(m_vItems.begin() + iIndex, pItem);
    pItem->m_pParent = this;
    // The new action is inserted before the next item's action. For example, inserting at 1 into
    // two items gives three, and pBefore is the action of m_vItems[2]; at the end it is null,
    // which appends.
    QAction* pBefore = static_cast<size_t>(iIndex) + 1 < m_vItems.size() ? m_vItems[iIndex + 1]->m_pAction : nullptr;
    ContainerWidget()->insertAction(pBefore, pItem->m_pAction);
    TMenu* pMenu = GetParentMenu();
    if (pMenu != nullptr) pItem->ForEachAction([pMenu](QAction* a) { pMenu->ActionAdded(a); });
}

void TMenuItem::Remove(TMenuItem* pItem) {
    auto it = std::find(m_vItems.begin(), m_vItems.end(), pItem);
    if (it == m_vItems.end()) return;
    m_vItems.erase(it);
    ContainerWidget()->removeAction(pItem->m_pAction);
    // Looked up before m_pParent is cleared, because afterwards the item no longer reaches the
    // root.
    TMenu* pMenu = GetParentMenu();
    pItem->m_pParent = nullptr;
    // The window forgets the shortcuts of an item taken out of its menu.
    if (pMenu != nullptr) {
        if (auto* pMain = dynamic_cast<TMainMenu*>(pMenu); pMain != nullptr && pMain->Form() != nullptr) {
            QWidget* w = pMain->Form()->Handle();
            if (w != nullptr) pItem->ForEachAction([w](QAction* a) { w->removeAction(a); });
        }
    }
}

TMenuItem* TMenuItem::Items(int i) const {
    if (i < 0 || i >= Count()) throw EInvalidOperation("Menu index out of range");
    return m_vItems[static_cast<size_t>(i)];
}

int TMenuItem::IndexOf(const TMenuItem* pItem) const {
    auto it = std::find(m_vItems.begin(), m_vItems.end(), pItem);
    return it == m_vItems.end() ? -1 : static_cast<int>(it - m_vItems.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* p = this;
    while (p->m_pParent != nullptr) p = p->m_pParent;
    return p->m_pRootOf;
}

// ---------------------------------------------------------------------------------------------
// TMenu, TMainMenu, TPopupMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    m_pItems = new TMenuItem(nullptr);
    m_pItems->m_pRootOf = this;
}

TMenu::~TMenu() {
    // The items hang in widgets of the derived menus, which are already gone.
    TMenuItem* pRoot = m_pItems;
    m_pItems = nullptr;
    // Unlinking first means deleting the root neither deletes the children nor reaches RootWidget,
    // whose derived overrides are already destroyed.
    pRoot->m_pRootOf = nullptr;
    for (TMenuItem* p : pRoot->m_vItems) p->m_pParent = nullptr;
    pRoot->m_vItems.clear();
    delete pRoot;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) { m_pBar = new QMenuBar(); }

TMainMenu::~TMainMenu() {
    if (m_pForm != nullptr) m_pForm->SetMenu(nullptr);
    // Items still held go with the menu; their actions leave the bar as they are freed.
    TMenuItem* pRoot = Items();
    while (pRoot->Count() > 0) delete pRoot->Items(pRoot->Count() - 1);
    delete m_pBar;
    m_pBar = nullptr;
}

QWidget* TMainMenu::RootWidget() { return m_pBar; }

void TMainMenu::ActionAdded(QAction* pAction) {
    // Shortcuts work while the window is active, also for items of closed sub-menus.
    if (m_pForm != nullptr && m_pForm->Handle() != nullptr) m_pForm->Handle()->addAction(pAction);
}

void TMainMenu::AttachTo(TForm* pForm) {
    // A menu moved to another form is first taken off the previous one.
    if (m_pForm != nullptr && m_pForm != pForm) m_pForm->SetMenu(nullptr);
    m_pForm = pForm;
    m_pBar->setParent(pForm->Handle());
    m_pBar->show();
    for (int i = 0; i < Items()->Count(); ++i) Items()->Items(i)->ForEachAction([this](QAction* a) { ActionAdded(a); });
}

void TMainMenu::DetachFrom(TForm* pForm) {
    // A call for a form other than the current one is ignored.
    if (m_pForm != pForm) return;
    QWidget* w = pForm->Handle();
    if (w != nullptr)
        for (int i = 0; i < Items()->Count(); ++i) Items()->Items(i)->ForEachAction([w](QAction* a) { w->removeAction(a); });
    m_pBar->hide();
    m_pBar->setParent(nullptr);
    m_pForm = nullptr;
}

int TMainMenu::BarHeight() const { return m_pBar->sizeHint().height(); }

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
    forms::EnsureApplication();
    m_pMenu = new QMenu();
}

TPopupMenu::~TPopupMenu() {
    // The controls that name this menu forget it.
    for (TControl* p : m_vUsers) p->m_pPopupMenu = nullptr;
    m_vUsers.clear();
    TMenuItem* pRoot = Items();
    while (pRoot->Count() > 0) delete pRoot->Items(pRoot->Count() - 1);
    delete m_pMenu;
}

QWidget* TPopupMenu::RootWidget() { return m_pMenu; }

void TPopupMenu::Popup(int X, int Y) {
    // OnPopup runs before the menu opens, so its handler can set up the items first.
    forms::UserAction(this, [&]() {
        if (OnPopup) OnPopup(this);
    });
    if (!forms::IsHeadless()) m_pMenu->popup(QPoint(X, Y));
}

void TPopupMenu::AddUser(TControl* pControl) { m_vUsers.push_back(pControl); }

void TPopupMenu::RemoveUser(TControl* pControl) {
    m_vUsers.erase(std::remove(m_vUsers.begin(), m_vUsers.end(), pControl), m_vUsers.end());
    // A control that leaves also stops being the pop-up component.
    if (m_pPopupComponent == pControl) m_pPopupComponent = nullptr;
}

void TPopupMenu::PopupFor(TControl* pControl, int X, int Y) {
    m_pPopupComponent = pControl;
    Popup(X, Y);
}
