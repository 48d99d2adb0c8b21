// The standard controls: label, edit, button, check box, radio button, combo box (drop-down
// list), list box, group box and scroll bar, and the list of strings that the combo box and
// the list box show.
#pragma once

#include <memory>
#include <vector>

#include "platform/forms/Controls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// An index outside a list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------------------------------------
// TStrings: the lines of a list; an index outside 0 .. Count() − 1 raises EStringListError.
class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    virtual AnsiString Strings(int i) const = 0;
    virtual void SetStrings(int i, const AnsiString& s) = 0;
    AnsiString operator[](int i) const { return Strings(i); }
    // Appends a line; answers its index.
    int Add(const AnsiString& s);
    // i may be Count() (append).
    virtual void Insert(int i, const AnsiString& s) = 0;
    // Appends the lines in their order, taking them over (vsLines is left empty); a list box
    // shows them in one step.
    virtual void Append(std::vector<AnsiString>&& vsLines);
    virtual void Delete(int i) = 0;
    virtual void Clear() = 0;
    // The first line equal to s without regard to case; −1 when there is none.
    int IndexOf(const AnsiString& s) const;

    // Between BeginUpdate and EndUpdate the control shows the lines only at the end (for
    // long lists filled line by line).
    void BeginUpdate();
    void EndUpdate();

protected:
    virtual void UpdateStateChanged(bool /*bUpdating*/) {}
    void CheckIndex(int i, int iCount) const;

private:
    int m_iUpdateCount = 0;
};

// ---------------------------------------------------------------------------------------------
// TLabel: a text; with AutoSize (the default) its size follows the text.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    bool AutoSize() const { return m_bAutoSize; }
    void SetAutoSize(bool bAutoSize);
    TAlignment Alignment() const { return m_eAlignment; }
    void SetAlignment(TAlignment eAlignment);

protected:
    void ApplyCaption() override;
    void ApplyFont() override;

private:
    void FitToText();
    QLabel* m_pLabel;
    bool m_bAutoSize = true;
    TAlignment m_eAlignment = taLeftJustify;
};

// ---------------------------------------------------------------------------------------------
// TEdit: one line of text. OnChange runs on every change of the text, typed or set.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);

    const AnsiString& Text() const { return m_sText; }
    void SetText(const AnsiString& sText);

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;

    // For the layer: the text as the user left it in the widget.
    void UserTextChanged(const AnsiString& sText);

protected:
    void ApplyColor() override;
    void MouseReleased(TMouseButton eButton, TShiftState, int, int) override;

private:
    QLineEdit* m_pEdit;
    AnsiString m_sText;
};

// ---------------------------------------------------------------------------------------------
// TButton: a push button; Click() runs OnClick as a click does.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    TNotifyEvent OnClick;
    void Click();

protected:
    void ApplyCaption() override;
    QPushButton* Button() const { return m_pButton; }

private:
    QPushButton* m_pButton;
};

// ---------------------------------------------------------------------------------------------
// TCheckBox: setting Checked to another value runs OnClick, as a click does.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    bool Checked() const { return m_bChecked; }
    void SetChecked(bool bChecked);
    TNotifyEvent OnClick;

    // For the layer: the user clicked it.
    void UserToggled(bool bChecked);

protected:
    void ApplyCaption() override;

private:
    QCheckBox* m_pCheckBox;
    bool m_bChecked = false;
};

// ---------------------------------------------------------------------------------------------
// TRadioButton: the radio buttons of one parent form a group. Checking an unchecked button
// (by code or a click) runs its OnClick and clears the other buttons of the group without
// running theirs; unchecking runs nothing, and a click on the checked button changes nothing.
// The arrow keys move through the group and select the button they reach, as a click does.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    bool Checked() const { return m_bChecked; }
    void SetChecked(bool bChecked);
    TNotifyEvent OnClick;

    // For the layer: the user clicked it.
    void UserClicked();
    // For the layer: an arrow key on it (iStep 1 down or right, −1 up or left) moves the
    // focus to the group's next (previous) button that can take it, round at the ends, and
    // checks that button as a click does.
    void UserArrowKey(int iStep);

protected:
    void ApplyCaption() override;

private:
    void ShowChecked();
    class TRadioWidget;
    TRadioWidget* m_pRadio;
    bool m_bChecked = false;
};

// ---------------------------------------------------------------------------------------------
// TComboBox: a drop-down list without free text. ItemIndex set from code runs nothing; a pick
// of another item by the user runs OnChange. New items leave the selection as it is (−1
// for none); an index outside the items selects none.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    TStrings* Items() const;
    int ItemIndex() const;
    void SetItemIndex(int iIndex);
    // The selected item's text (empty without selection).
    AnsiString Text() const;

    TNotifyEvent OnChange;

    // For the layer: the user picked item iIndex.
    void UserPicked(int iIndex);

private:
    class TComboStrings;
    QComboBox* m_pCombo;
    std::unique_ptr<TComboStrings> m_pItems;
    int m_iLastIndex = -1;
};

// ---------------------------------------------------------------------------------------------
// The text of line iIndex of a list that does not store its lines.
typedef std::function<AnsiString(int iIndex)> TLineProvider;

// TListBox: a list of lines (hundreds of thousands if need be), one or many selected. Only the
// user's clicks and keys run OnClick: once per left click on a line, also when the selection
// stays as it was, and once per key that changes the selection; ItemIndex and Selected set
// from code run nothing. ItemIndex is the item with the focus frame (in a
// single-selection list also the selected one); setting it does not select in a
// multi-selection list. A right click does not change the selection.
class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;

    TStrings* Items() const;
    // Empties the list and gives back the memory of its lines.
    void Clear();
    // Lines given by index instead of stored, for a list too long to hold its texts: the list
    // has iCount lines and asks fnLine (which must not raise) for those it draws and those
    // Items() is asked for. Replaces the lines; Clear() ends it, and changing single lines
    // through Items() first stores them all.
    void SetLineProvider(int iCount, TLineProvider fnLine);

    bool MultiSelect() const { return m_bMultiSelect; }
    void SetMultiSelect(bool bMultiSelect);
    // With ExtendedSelect (the default) Ctrl and Shift extend the selection; without it a
    // click toggles an item.
    bool ExtendedSelect() const { return m_bExtendedSelect; }
    void SetExtendedSelect(bool bExtendedSelect);

    int ItemIndex() const;
    void SetItemIndex(int iIndex);
    bool Selected(int i) const;
    void SetSelected(int i, bool bSelected);
    int SelCount() const;

    TNotifyEvent OnClick;

    // For the layer.
    void UserSelectionChanged();

protected:
    void ApplyColor() override;

private:
    void ApplySelectionMode();
    class TListModel;
    class TListView;
    class TListStrings;
    TListView* m_pView;
    TListModel* m_pModel;
    std::unique_ptr<TListStrings> m_pItems;
    bool m_bMultiSelect = false;
    bool m_bExtendedSelect = true;
};

// ---------------------------------------------------------------------------------------------
// TGroupBox: a framed group of controls with a caption. The caption lies on the frame's top
// line; controls are placed from the box's top-left corner, and aligned ones fill the area
// inside the frame below the caption (ClientRect).
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* AOwner);

    TRect ClientRect() const override;

protected:
    void ApplyCaption() override;
    void ApplyFont() override;
    void ApplyFocusPolicy() override {}

private:
    QGroupBox* m_pGroup;
};

// ---------------------------------------------------------------------------------------------
// TScrollBar: Position is kept within Min .. Max; a new Position set from code runs OnChange,
// as the user's scrolling does. The user can move the thumb to Max − PageSize + 1 at most.
// A Max below Min is ignored.
enum TScrollBarKind { sbHorizontal, sbVertical };

class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* AOwner);

    TScrollBarKind Kind() const { return m_eKind; }
    void SetKind(TScrollBarKind eKind);
    int Min() const { return m_iMin; }
    int Max() const { return m_iMax; }
    int Position() const { return m_iPosition; }
    int PageSize() const { return m_iPageSize; }
    int SmallChange() const { return m_iSmallChange; }
    int LargeChange() const { return m_iLargeChange; }
    void SetMin(int iMin) { SetParams(m_iPosition, iMin, m_iMax); }
    void SetMax(int iMax) { SetParams(m_iPosition, m_iMin, iMax); }
    void SetPosition(int iPosition) { SetParams(iPosition, m_iMin, m_iMax); }
    void SetParams(int iPosition, int iMin, int iMax);
    void SetPageSize(int iPageSize);
    void SetSmallChange(int iSmallChange);
    void SetLargeChange(int iLargeChange);

    TNotifyEvent OnChange;

    // For the layer: the user moved the thumb to iPosition.
    void UserScrolled(int iPosition);

private:
    void ShowRange();
    QScrollBar* m_pBar;
    TScrollBarKind m_eKind = sbHorizontal;
    int m_iMin = 0, m_iMax = 100, m_iPosition = 0, m_iPageSize = 0, m_iSmallChange = 1, m_iLargeChange = 1;
};
