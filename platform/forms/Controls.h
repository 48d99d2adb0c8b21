// The component tree and the control base of the window layer: owners that free what they
// own, parents that hold and align child controls, focus, colours and the event types.
//
// Values are read with the property's name and written with Set + name (Width(), SetWidth()).
// A value set from code runs the control's change or click handler when the value changes,
// exactly as the user's action does; an exception of a handler run from code goes back to
// the code that set the value, one of a user's action goes to the application's exception
// handling (Application->OnException).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/graphics/Graphics.h"

class QWidget;
class TWinControl;
class TPopupMenu;
class TForm;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

typedef std::function<void(TObject* Sender)> TNotifyEvent;

// A member function as an event handler: btnOK->OnClick = MakeEvent(this, &TfrmX::btnOKClick).
template <class C, class... A>
std::function<void(A...)> MakeEvent(C* pObject, void (C::*pMethod)(A...)) {
    return [pObject, pMethod](A... a) { (pObject->*pMethod)(std::forward<A>(a)...); };
}

// A misuse of a control (an index out of range, a parent that cannot hold it, ...).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------------------------------------
// TComponent: something with an owner. An owner frees what it owns when it is freed, the
// component created last first; a component that is freed earlier leaves its owner's list.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return m_pOwner; }
    const AnsiString& Name() const { return m_sName; }
    void SetName(const AnsiString& sName) { m_sName = sName; }
    int ComponentCount() const { return static_cast<int>(m_vComponents.size()); }
    TComponent* Components(int i) const;

    // Frees every owned component now, the last created first.
    void DestroyComponents();

private:
    TComponent* m_pOwner = nullptr;
    std::vector<TComponent*> m_vComponents;
    AnsiString m_sName;
};

// ---------------------------------------------------------------------------------------------
// Event types shared by the controls.

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse or key event.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
typedef unsigned TShiftState;

// Coordinates in the control's pixels.
typedef std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> TMouseEvent;

// ---------------------------------------------------------------------------------------------
// TControl: a rectangle of a window. Left and Top count in the parent's client area.
class TControl : public TComponent {
public:
    ~TControl() override;

    TWinControl* Parent() const { return m_pParent; }
    // Moves the control into pParent (nullptr takes it out of any window).
    virtual void SetParent(TWinControl* pParent);

    int Left() const { return m_iLeft; }
    int Top() const { return m_iTop; }
    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    void SetLeft(int iLeft) { SetBounds(iLeft, m_iTop, m_iWidth, m_iHeight); }
    void SetTop(int iTop) { SetBounds(m_iLeft, iTop, m_iWidth, m_iHeight); }
    void SetWidth(int iWidth) { SetBounds(m_iLeft, m_iTop, iWidth, m_iHeight); }
    void SetHeight(int iHeight) { SetBounds(m_iLeft, m_iTop, m_iWidth, iHeight); }
    // An aligned control keeps only the size that its alignment leaves to it (the height of a
    // control aligned to the top, ...); negative sizes count as 0.
    virtual void SetBounds(int iLeft, int iTop, int iWidth, int iHeight);
    TRect BoundsRect() const { return Rect(m_iLeft, m_iTop, m_iLeft + m_iWidth, m_iTop + m_iHeight); }
    virtual int ClientWidth() const { return m_iWidth; }
    virtual int ClientHeight() const { return m_iHeight; }

    // Aligned controls fill their parent's client area in the order top, bottom, left, right,
    // client; several with the same alignment stack by their Top (or Left) position.
    TAlign Align() const { return m_eAlign; }
    void SetAlign(TAlign eAlign);

    bool Visible() const { return m_bVisible; }
    virtual void SetVisible(bool bVisible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    bool Enabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool bEnabled);

    // The background colour (the text area of edits, lists and grids); clDefault leaves the
    // desktop's colour.
    TColor Color() const { return m_cColor; }
    void SetColor(TColor cColor);

    const TFont& Font() const { return m_oFont; }
    void SetFont(const TFont& oFont);

    // The text shown on the control; "&" marks the accelerator letter where the control has
    // one ("&&" shows one ampersand).
    const AnsiString& Caption() const { return m_sCaption; }
    void SetCaption(const AnsiString& sCaption);

    const AnsiString& Hint() const { return m_sHint; }
    void SetHint(const AnsiString& sHint);
    bool ShowHint() const { return m_bShowHint; }
    void SetShowHint(bool bShowHint);

    // A right click on the control opens the menu (after OnMouseUp has run).
    TPopupMenu* PopupMenu() const { return m_pPopupMenu; }
    void SetPopupMenu(TPopupMenu* pPopupMenu);

    void BringToFront();
    // Paints the control at once / later.
    void Repaint();
    void Invalidate();

    // The form the control lies on (nullptr outside a form).
    TForm* GetParentForm() const;

    // Mouse button released over the control.
    TMouseEvent OnMouseUp;

    // The widget on the screen (tests grab it into a picture).
    QWidget* Handle() const { return m_pWidget; }

    // For the layer: the user released a mouse button over the control.
    void UserMouseUp(TMouseButton eButton, TShiftState uShift, int x, int y);
    // For the layer: sets the bounds without asking the parent to realign (the parent's own
    // layout uses it).
    void SetBoundsInternal(int iLeft, int iTop, int iWidth, int iHeight);

protected:
    TControl(TComponent* AOwner, QWidget* pWidget);

    // Hooks for the kinds of control.
    virtual void ApplyCaption() {}
    virtual void ApplyColor();
    virtual void ApplyFont();
    virtual void SizeChanged() {}
    virtual void MouseReleased(TMouseButton, TShiftState, int, int) {}
    // Where the Qt widget takes its size from; a form places its window instead.
    virtual void PlaceWidget();

    // The widget is gone (Qt freed it with its parent).
    void WidgetDestroyed() { m_pWidget = nullptr; }

private:
    friend class TWinControl;
    friend class TForm;
    friend class TPopupMenu;

    QWidget* m_pWidget = nullptr;
    TWinControl* m_pParent = nullptr;
    int m_iLeft = 0, m_iTop = 0, m_iWidth = 0, m_iHeight = 0;
    TAlign m_eAlign = alNone;
    bool m_bVisible = true;
    bool m_bEnabled = true;
    TColor m_cColor = clDefault;
    TFont m_oFont;
    bool m_bFontSet = false;
    AnsiString m_sCaption;
    AnsiString m_sHint;
    bool m_bShowHint = false;
    TPopupMenu* m_pPopupMenu = nullptr;
};

// The colours EnableControl (foundation/UtilsClass.h) gives an enabled and a disabled control.
inline TColor ControlColorWindow(const TControl*) { return clWindow; }
inline TColor ControlColorBtnFace(const TControl*) { return clBtnFace; }

// ---------------------------------------------------------------------------------------------
// TWinControl: a control that can hold other controls and take the keyboard focus.
class TWinControl : public TControl {
public:
    // Frees the owned components, then the child controls, then itself.
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(m_vControls.size()); }
    TControl* Controls(int i) const;

    // Moves the focus here: OnExit of the control that had it runs, then OnEnter of this one.
    // Nothing happens when the control or one of its parents is hidden or disabled.
    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;

    // Tab skips a control without tab stop (a click still focuses it); the tab order runs
    // over the controls of one parent by TabOrder, the ones created first first.
    bool TabStop() const { return m_bTabStop; }
    void SetTabStop(bool bTabStop);
    int TabOrder() const { return m_iTabOrder; }
    void SetTabOrder(int iTabOrder);

    // Focus gained and lost (within the window; leaving for another window does not count).
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Lays the aligned child controls out again.
    void Realign() { RealignFor(nullptr); }

    // The area in which aligned children lie, in the client widget's coordinates.
    virtual TRect ClientRect() const;
    // The widget that holds the child controls' widgets.
    virtual QWidget* ClientWidget() const { return Handle(); }

protected:
    TWinControl(TComponent* AOwner, QWidget* pWidget);
    void SizeChanged() override { Realign(); }
    virtual void ApplyFocusPolicy();

private:
    friend class TControl;
    friend class TForm;
    void InsertControl(TControl* pControl);
    void RemoveControl(TControl* pControl);
    // Realigns after pMoved was placed or aligned: it goes before a control of its
    // alignment that stands at the same position.
    void RealignFor(const TControl* pMoved);
    void CollectTabChain(std::vector<QWidget*>& vChain) const;

    std::vector<TControl*> m_vControls;
    bool m_bTabStop = true;
    int m_iTabOrder = -1;
    bool m_bRealigning = false;
};
