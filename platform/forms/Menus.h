// Menus: the main menu of a form and pop-up menus, made of items with an accelerator letter
// ("&"), a shortcut key, and enabled, visible and checked states.
#pragma once

#include <vector>

#include "platform/forms/Controls.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TMenu;

// A key with Shift, Ctrl and Alt: the key code plus scShift, scCtrl, scAlt; 0 is none.
typedef int TShortCut;
constexpr int scShift = 0x2000;
constexpr int scCtrl = 0x4000;
constexpr int scAlt = 0x8000;

// Key codes (letters and digits are their capital character, 'A', '7').
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;

TShortCut ShortCut(int iKey, TShiftState uShift);
// "F5", "Ctrl+O", "Shift+F2"; 0 for a text that names no key.
TShortCut TextToShortCut(const AnsiString& sText);
AnsiString ShortCutToText(TShortCut iShortCut);

// ---------------------------------------------------------------------------------------------
// TMenuItem: one entry; the caption "-" makes it a separator. The check mark is only shown,
// a click does not change it. A parent item frees its remaining children when it is freed.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const AnsiString& Caption() const { return m_sCaption; }
    void SetCaption(const AnsiString& sCaption);
    TShortCut ShortCut() const { return m_iShortCut; }
    void SetShortCut(TShortCut iShortCut);
    bool Enabled() const { return m_bEnabled; }
    void SetEnabled(bool bEnabled);
    bool Visible() const { return m_bVisible; }
    void SetVisible(bool bVisible);
    bool Checked() const { return m_bChecked; }
    void SetChecked(bool bChecked);

    // The handler gets the item as Sender.
    TNotifyEvent OnClick;
    // Runs OnClick when the item is enabled.
    void Click();

    // Sub-items.
    void Add(TMenuItem* pItem);
    void Insert(int iIndex, TMenuItem* pItem);
    void Remove(TMenuItem* pItem);
    int Count() const { return static_cast<int>(m_vItems.size()); }
    TMenuItem* Items(int i) const;
    TMenuItem* Parent() const { return m_pParent; }
    int IndexOf(const TMenuItem* pItem) const;

    // For the layer: the user chose the item (from its menu or by its shortcut).
    void UserChoose();
    QAction* Action() const { return m_pAction; }
    // The menu this item belongs to (nullptr while it hangs in no menu).
    TMenu* GetParentMenu() const;

private:
    friend class TMenu;
    friend class TMainMenu;
    friend class TPopupMenu;
    QWidget* ContainerWidget();
    void ApplyCheck();
    void ForEachAction(const std::function<void(QAction*)>& fn) const;

    AnsiString m_sCaption;
    TShortCut m_iShortCut = 0;
    bool m_bEnabled = true;
    bool m_bVisible = true;
    bool m_bChecked = false;
    QAction* m_pAction = nullptr;
    QMenu* m_pSubMenu = nullptr;
    TMenuItem* m_pParent = nullptr;
    std::vector<TMenuItem*> m_vItems;
    TMenu* m_pRootOf = nullptr;  // the menu whose root this item is
};

// ---------------------------------------------------------------------------------------------
// TMenu: the items of a main menu or a pop-up menu hang from Items().
class TMenu : public TComponent {
public:
    ~TMenu() override;
    TMenuItem* Items() const { return m_pItems; }

protected:
    explicit TMenu(TComponent* AOwner);
    friend class TMenuItem;
    // A new item's action is known to the window (for its shortcut).
    virtual void ActionAdded(QAction*) {}
    // The widget that shows the root's children.
    virtual QWidget* RootWidget() = 0;

private:
    TMenuItem* m_pItems = nullptr;
};

// The menu bar of a form (TForm::SetMenu).
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;

    // For the layer.
    void AttachTo(TForm* pForm);
    void DetachFrom(TForm* pForm);
    int BarHeight() const;
    QMenuBar* BarWidget() const { return m_pBar; }
    TForm* Form() const { return m_pForm; }

protected:
    void ActionAdded(QAction* pAction) override;
    QWidget* RootWidget() override;

private:
    TForm* m_pForm = nullptr;
    QMenuBar* m_pBar = nullptr;
};

// A menu that opens at the mouse on a right click over a control that names it
// (TControl::SetPopupMenu). OnPopup runs before it opens; PopupComponent is that control.
class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    TNotifyEvent OnPopup;
    // Opens the menu at the screen position (X, Y). On a display without a user only OnPopup
    // runs; a test then chooses an item itself.
    void Popup(int X, int Y);
    TComponent* PopupComponent() const { return m_pPopupComponent; }
    void SetPopupComponent(TComponent* pComponent) { m_pPopupComponent = pComponent; }

    // For the layer: a right click on pControl; the controls that name this menu.
    void PopupFor(TControl* pControl, int X, int Y);
    QMenu* MenuWidget() const { return m_pMenu; }
    void AddUser(TControl* pControl);
    void RemoveUser(TControl* pControl);

protected:
    QWidget* RootWidget() override;

private:
    QMenu* m_pMenu = nullptr;
    TComponent* m_pPopupComponent = nullptr;
    std::vector<TControl*> m_vUsers;
};
