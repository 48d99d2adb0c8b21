/*
 * Puts the standard controls on Qt widgets made by forms::NewWidget. Each control keeps its own
 * copy of its state (text, check mark, index, position) and shows it on the widget under a
 * QSignalBlocker, so a change made by the program never comes back as a user action. Widget
 * signals go to a User… method that compares them with the kept state and runs the event inside
 * forms::UserAction. Setters called by the program run OnChange or OnClick directly. Item lists
 * are TStrings subclasses: the combo box keeps a vector mirrored into its QComboBox, and the list
 * box keeps a list model that can hold back appends between BeginUpdate and EndUpdate or take its
 * lines from a provider.
 */
#include "StdCtrls.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

#include "FormsInternal.h"

// ---------------------------------------------------------------------------------------------
// TStrings

int TStrings::Add(const AnsiString& s) {
    // Inserts through the subclass at the end and answers the new last index: with 3 lines it
    // inserts at 3 and answers 3.
    Insert(Count(), s);
    return Count() - 1;
}

// The base version adds the lines one by one and leaves the vector empty; a subclass may insert
// them in one step.
void TStrings::Append(std::vector<AnsiString>&& vsLines) {
    for (const AnsiString& s : vsLines) Add(s);
    vsLines.clear();
}

// Case-insensitive search; the first match wins, and -1 means no line matches.
int TStrings::IndexOf(const AnsiString& s) const {
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (SameText(Strings(i), s)) return i;
    return -1;
}

// Calls nest: only the first BeginUpdate and the matching last EndUpdate report a change of state.
// An EndUpdate without a BeginUpdate does nothing.
void TStrings::BeginUpdate() {
    if (m_iUpdateCount++ == 0) UpdateStateChanged(true);
}

void TStrings::EndUpdate() {
    if (m_iUpdateCount > 0 && --m_iUpdateCount == 0) UpdateStateChanged(false);
}

// iCount is the exclusive bound. Insert passes Count() + 1 so that the place after the last line
// is allowed.
void TStrings::CheckIndex(int i, int iCount) const {
    if (i < 0 || i >= iCount) throw EStringListError(Format("List index out of bounds (%d)", i));
}

namespace {

// The background of a text area (edits, lists): the palette's base colour.
void SetBaseColor(QWidget* pWidget, TColor cColor) {
    if (pWidget == nullptr) return;
    QPalette oPalette = pWidget->palette();
    // clDefault takes the base colour the application's palette gives this widget, so a default
    // colour follows the style.
    const QColor oColor =
        cColor == clDefault ? QApplication::palette(pWidget).color(QPalette::Base) : forms::ToQColor(cColor);
    // All three colour groups are set, so the colour stays the same when the window loses focus or
    // the control is disabled.
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        oPalette.setColor(eGroup, QPalette::Base, oColor);
    pWidget->setPalette(oPalette);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, forms::NewWidget<QLabel>()) {
    m_pLabel = static_cast<QLabel*>(Handle());
    // Plain text keeps a caption from being read as rich text.
    m_pLabel->setTextFormat(Qt::PlainText);
    m_pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A new label has no size until AutoSize fits it or the program sets its bounds.
    SetBoundsInternal(0, 0, 0, 0);
}

void TLabel::SetAutoSize(bool bAutoSize) {
    m_bAutoSize = bAutoSize;
    FitToText();
}

void TLabel::SetAlignment(TAlignment eAlignment) {
    m_eAlignment = eAlignment;
    // Only the horizontal part follows eAlignment; the text always sits at the top.
    Qt::Alignment uHorizontal = Qt::AlignLeft;
    if (eAlignment == taRightJustify) uHorizontal = Qt::AlignRight;
    else if (eAlignment == taCenter) uHorizontal = Qt::AlignHCenter;
    m_pLabel->setAlignment(uHorizontal | Qt::AlignTop);
}

void TLabel::ApplyCaption() {
    m_pLabel->setText(forms::CaptionWithoutAccelerator(Caption()));
    FitToText();
}

void TLabel::ApplyFont() {
    TControl::ApplyFont();
    FitToText();
}

void TLabel::FitToText() {
    // Without AutoSize the bounds stay as set. With it, the label keeps its place and takes the
    // widget's size hint, so each caption or font change refits it.
    if (!m_bAutoSize) return;
    const QSize oSize = m_pLabel->sizeHint();
    SetBoundsInternal(Left(), Top(), oSize.width(), oSize.height());
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<QLineEdit>()) {
    m_pEdit = static_cast<QLineEdit*>(Handle());
    // textChanged also fires for text set by the program, but SetText blocks it, so only typing
    // reaches UserTextChanged.
    QObject::connect(m_pEdit, &QLineEdit::textChanged,
                     [this](const QString& sText) { UserTextChanged(forms::FromQt(sText)); });
    ApplyFocusPolicy();
    SetBoundsInternal(0, 0, 121, 21);
}

void TEdit::SetText(const AnsiString& sText) {
    // An equal text changes nothing and raises no OnChange; a new one runs OnChange directly, not
    // as a user action.
    if (sText == m_sText) return;
    m_sText = sText;
    {
        const QSignalBlocker oBlock(m_pEdit);
        m_pEdit->setText(forms::ToQt(sText));
        // A text set by the program shows from its start, the cursor before the first
        // character; only typing leaves the cursor behind what was typed.
        m_pEdit->setCursorPosition(0);
    }
    if (OnChange) OnChange(this);
}

void TEdit::UserTextChanged(const AnsiString& sText) {
    // A signal that repeats the kept text is dropped.
    if (sText == m_sText) return;
    m_sText = sText;
    forms::UserAction(this, [&]() {
        if (OnChange) OnChange(this);
    });
}

void TEdit::ApplyColor() { SetBaseColor(m_pEdit, Color()); }

void TEdit::MouseReleased(TMouseButton eButton, TShiftState, int, int) {
    // Only a release of the left button counts as a click.
    if (eButton == mbLeft && OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<QPushButton>()) {
    m_pButton = static_cast<QPushButton*>(Handle());
    // Keeps the button from becoming the dialog's default button whenever it has the focus.
    m_pButton->setAutoDefault(false);
    QObject::connect(m_pButton, &QPushButton::clicked, [this](bool) {
        forms::UserAction(this, [&]() {
            if (OnClick) OnClick(this);
        });
    });
    ApplyFocusPolicy();
    SetBoundsInternal(0, 0, 75, 25);
}

// Runs OnClick directly, without the widget and outside forms::UserAction.
void TButton::Click() {
    if (OnClick) OnClick(this);
}

void TButton::ApplyCaption() { m_pButton->setText(forms::ToQt(Caption())); }

// ---------------------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<QCheckBox>()) {
    m_pCheckBox = static_cast<QCheckBox*>(Handle());
    // Qt emits clicked only for the user's clicks and keys, not for setChecked, so SetChecked
    // cannot reach UserToggled.
    QObject::connect(m_pCheckBox, &QCheckBox::clicked, [this](bool bChecked) { UserToggled(bChecked); });
    ApplyFocusPolicy();
    SetBoundsInternal(0, 0, 97, 17);
}

void TCheckBox::ApplyCaption() { m_pCheckBox->setText(forms::ToQt(Caption())); }

void TCheckBox::SetChecked(bool bChecked) {
    // An unchanged state raises nothing. A change is shown with signals blocked, and OnClick then
    // runs for the program's change too.
    if (bChecked == m_bChecked) return;
    m_bChecked = bChecked;
    {
        const QSignalBlocker oBlock(m_pCheckBox);
        m_pCheckBox->setChecked(bChecked);
    }
    if (OnClick) OnClick(this);
}

void TCheckBox::UserToggled(bool bChecked) {
    // Takes the widget's new state as it is, without comparing it with the kept one.
    m_bChecked = bChecked;
    forms::UserAction(this, [&]() {
        if (OnClick) OnClick(this);
    });
}

// ---------------------------------------------------------------------------------------------
// TRadioButton

// A radio button that leaves its check mark to the control: a click only reports itself,
// and an arrow key goes to the group's next or previous button.
class TRadioButton::TRadioWidget : public QRadioButton {
public:
    // Set by the control's constructor; while null, the arrow keys stay with QRadioButton.
    TRadioButton* m_pOwner = nullptr;

protected:
    // Left empty so a click does not change the mark; UserClicked then checks the button through
    // SetChecked.
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent* pEvent) override {
        int iStep = 0;
        switch (pEvent->key()) {
            case Qt::Key_Down:
            case Qt::Key_Right: iStep = 1; break;
            case Qt::Key_Up:
            case Qt::Key_Left: iStep = -1; break;
            default: break;
        }
        // The arrows of the number pad count as arrows; with Shift, Ctrl or Alt they do not.
        const bool bPlain = (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Other keys, modified arrows, or a widget without a control get the ordinary handling.
        if (iStep == 0 || m_pOwner == nullptr || !bPlain) {
            QRadioButton::keyPressEvent(pEvent);
            return;
        }
        m_pOwner->UserArrowKey(iStep);
    }
};

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<TRadioWidget>()) {
    m_pRadio = static_cast<TRadioWidget*>(Handle());
    m_pRadio->m_pOwner = this;
    // Exclusivity is kept by SetChecked across the parent's radio buttons rather than by Qt, which
    // would otherwise uncheck buttons behind the control's back.
    m_pRadio->setAutoExclusive(false);
    QObject::connect(m_pRadio, &QRadioButton::clicked, [this](bool) { UserClicked(); });
    ApplyFocusPolicy();
    SetBoundsInternal(0, 0, 113, 17);
}

void TRadioButton::ApplyCaption() { m_pRadio->setText(forms::ToQt(Caption())); }

// Mirrors m_bChecked into the widget without emitting signals.
void TRadioButton::ShowChecked() {
    const QSignalBlocker oBlock(m_pRadio);
    m_pRadio->setChecked(m_bChecked);
}

// The group is every TRadioButton with the same Parent. A click on a button that is already
// checked returns here with no OnClick.
void TRadioButton::SetChecked(bool bChecked) {
    if (bChecked == m_bChecked) return;
    m_bChecked = bChecked;
    ShowChecked();
    if (!bChecked) return;
    if (Parent() != nullptr) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            TRadioButton* pOther = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
            // Buttons unchecked by this one get no OnClick of their own. Only the button being
            // checked reports, and an unchecking never does.
            if (pOther != nullptr && pOther != this && pOther->m_bChecked) {
                pOther->m_bChecked = false;
                pOther->ShowChecked();
            }
        }
    }
    if (OnClick) OnClick(this);
}

void TRadioButton::UserClicked() {
    // The check and its OnClick run as one user action.
    forms::UserAction(this, [&]() { SetChecked(true); });
}

void TRadioButton::UserArrowKey(int iStep) {
    if (Parent() == nullptr) return;
    // The group's buttons that can take the focus, in the tab order (ties in the order of
    // creation); the way round wraps at either end.
    std::vector<std::pair<int, TRadioButton*>> vGroup;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TRadioButton* p = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
        // A button sorts by its TabOrder, or by its child index when TabOrder is negative. This
        // button always takes part, even if it cannot take the focus, so it can be found below.
        if (p != nullptr && (p == this || p->CanFocus())) vGroup.emplace_back(p->TabOrder() >= 0 ? p->TabOrder() : i, p);
    }
    std::stable_sort(vGroup.begin(), vGroup.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int n = static_cast<int>(vGroup.size());
    int iAt = 0;
    while (iAt < n && vGroup[static_cast<size_t>(iAt)].second != this) ++iAt;
    // With fewer than two buttons, or this one missing, the arrow does nothing.
    if (n < 2 || iAt == n) return;
    // Wraps both ways. With n = 3 and iAt = 0, a step of -1 gives ((−1 % 3) + 3) % 3 = 2, the last
    // button.
    TRadioButton* pNext = vGroup[static_cast<size_t>(((iAt + iStep) % n + n) % n)].second;
    // As on the original platform the arrow selects the button it moves to: the focus goes
    // there, then the button is checked and its OnClick runs.
    pNext->SetFocus();
    pNext->UserClicked();
}

// ---------------------------------------------------------------------------------------------
// TComboBox

class TComboBox::TComboStrings : public TStrings {
public:
    // Each change edits m_vLines and the QComboBox together with signals blocked, then resets the
    // owner's m_iLastIndex, so UserPicked does not take a shifted current index for a pick.
    explicit TComboStrings(TComboBox* pOwner) : m_pOwner(pOwner) {}
    int Count() const override { return static_cast<int>(m_vLines.size()); }
    AnsiString Strings(int i) const override {
        CheckIndex(i, Count());
        return m_vLines[static_cast<size_t>(i)];
    }
    void SetStrings(int i, const AnsiString& s) override {
        CheckIndex(i, Count());
        m_vLines[static_cast<size_t>(i)] = s;
        const QSignalBlocker oBlock(Combo());
        Combo()->setItemText(i, forms::ToQt(s));
    }
    void Insert(int i, const AnsiString& s) override {
        // Count() + 1 allows i == Count(), an append.
        CheckIndex(i, Count() + 1);
        m_vLines.insert(m_vLines.begin() + i, s);
        const QSignalBlocker oBlock(Combo());
        const int iCurrent = Combo()->currentIndex();
        Combo()->insertItem(i, forms::ToQt(s));
        // Qt selects the first item of an empty list; a new item selects nothing here.
        if (iCurrent < 0) Combo()->setCurrentIndex(-1);
        // Inserting before the current item moves Qt's current index; recording it keeps that move
        // from reaching OnChange.
        m_pOwner->m_iLastIndex = Combo()->currentIndex();
    }
    void Delete(int i) override {
        CheckIndex(i, Count());
        m_vLines.erase(m_vLines.begin() + i);
        const QSignalBlocker oBlock(Combo());
        // Asked before removal, since Qt would otherwise make a neighbour current when the current
        // item goes.
        const bool bWasCurrent = Combo()->currentIndex() == i;
        Combo()->removeItem(i);
        if (bWasCurrent) Combo()->setCurrentIndex(-1);
        m_pOwner->m_iLastIndex = Combo()->currentIndex();
    }
    void Clear() override {
        m_vLines.clear();
        const QSignalBlocker oBlock(Combo());
        Combo()->clear();
        // No item is current after clearing.
        m_pOwner->m_iLastIndex = -1;
    }

private:
    QComboBox* Combo() const { return m_pOwner->m_pCombo; }
    TComboBox* m_pOwner;
    std::vector<AnsiString> m_vLines;
};

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<QComboBox>()) {
    m_pCombo = static_cast<QComboBox*>(Handle());
    // Not editable, so Text is always one of the items or empty.
    m_pCombo->setEditable(false);
    m_pItems.reset(new TComboStrings(this));
    // Every program change blocks this signal, so it carries only the user's picks.
    QObject::connect(m_pCombo, QOverload<int>::of(&QComboBox::currentIndexChanged),
                     [this](int iIndex) { UserPicked(iIndex); });
    ApplyFocusPolicy();
    SetBoundsInternal(0, 0, 145, 21);
}

TComboBox::~TComboBox() = default;

TStrings* TComboBox::Items() const { return m_pItems.get(); }

int TComboBox::ItemIndex() const { return m_pCombo->currentIndex(); }

void TComboBox::SetItemIndex(int iIndex) {
    // Any index outside the list, such as 5 in a list of 3, means no item. The change is silent:
    // no OnChange.
    if (iIndex < 0 || iIndex >= m_pItems->Count()) iIndex = -1;
    const QSignalBlocker oBlock(m_pCombo);
    m_pCombo->setCurrentIndex(iIndex);
    m_iLastIndex = iIndex;
}

AnsiString TComboBox::Text() const {
    const int i = ItemIndex();
    // Empty when nothing is picked.
    return i < 0 ? AnsiString() : m_pItems->Strings(i);
}

void TComboBox::UserPicked(int iIndex) {
    // Reports only a pick that differs from the last known index.
    if (iIndex == m_iLastIndex) return;
    m_iLastIndex = iIndex;
    forms::UserAction(this, [&]() {
        if (OnChange) OnChange(this);
    });
}

// ---------------------------------------------------------------------------------------------
// TListBox

// The lines, kept as 8-bit texts and shown on demand, or asked for by index.
class TListBox::TListModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& oParent = QModelIndex()) const override {
        // A flat list: no item has children.
        if (oParent.isValid()) return 0;
        // Held-back lines are not rows yet; TListStrings adds them to its count.
        return m_fnProvider ? m_iProvided : static_cast<int>(m_vLines.size());
    }
    QVariant data(const QModelIndex& oIndex, int iRole) const override {
        // Only the display role has data. A row beyond the count answers an empty QVariant.
        if (iRole != Qt::DisplayRole || !oIndex.isValid() || oIndex.row() >= rowCount()) return QVariant();
        return forms::ToQt(Line(oIndex.row()));
    }
    // No bounds check here; TListStrings checks indexes before calling.
    AnsiString Line(int i) const { return m_fnProvider ? m_fnProvider(i) : m_vLines[static_cast<size_t>(i)]; }
    std::vector<AnsiString> m_vLines;
    // Lines appended between BeginUpdate and EndUpdate, shown in one step.
    std::vector<AnsiString> m_vPending;
    bool m_bUpdating = false;
    // While set, the m_iProvided lines come from it and none is stored.
    TLineProvider m_fnProvider;
    int m_iProvided = 0;

    // Stores the lines a provider gives, so that single lines can be changed; the list shows
    // the same.
    void Materialize() {
        if (!m_fnProvider) return;
        std::vector<AnsiString> vsLines;
        vsLines.reserve(static_cast<size_t>(m_iProvided));
        // Asks the provider for every line, so a long provided list costs one call per line here.
        for (int i = 0; i < m_iProvided; ++i) vsLines.push_back(m_fnProvider(i));
        m_vLines.swap(vsLines);
        m_fnProvider = nullptr;
        m_iProvided = 0;
    }
    void Provide(int iCount, TLineProvider fnLine) {
        const int iOld = rowCount();
        beginResetModel();
        ReleaseLines();
        // A negative count gives no rows, and a null provider shows an empty list.
        m_iProvided = fnLine ? std::max(iCount, 0) : 0;
        m_fnProvider = std::move(fnLine);
        endResetModel();
        ShrinkLayout(iOld);
    }
    // All held-back lines become rows in one insert notification, after the rows already shown.
    void Flush() {
        if (m_vPending.empty()) return;
        const int iFirst = rowCount();
        beginInsertRows(QModelIndex(), iFirst, iFirst + static_cast<int>(m_vPending.size()) - 1);
        m_vLines.insert(m_vLines.end(), std::make_move_iterator(m_vPending.begin()),
                        std::make_move_iterator(m_vPending.end()));
        m_vPending.clear();
        endInsertRows();
    }
    void Append(std::vector<AnsiString>&& vsLines) {
        // Provided lines are stored and held-back lines shown first, so the new lines follow both.
        Materialize();
        Flush();
        if (vsLines.empty()) return;
        const int iFirst = rowCount();
        beginInsertRows(QModelIndex(), iFirst, iFirst + static_cast<int>(vsLines.size()) - 1);
        if (m_vLines.empty()) {
            // An empty list takes the caller's vector whole instead of copying it.
            m_vLines.swap(vsLines);
        } else {
            m_vLines.insert(m_vLines.end(), std::make_move_iterator(vsLines.begin()),
                            std::make_move_iterator(vsLines.end()));
        }
        vsLines.clear();
        endInsertRows();
    }
    // Index checks are done by TListStrings before this is called.
    void Insert(int i, const AnsiString& s) {
        beginInsertRows(QModelIndex(), i, i);
        m_vLines.insert(m_vLines.begin() + i, s);
        endInsertRows();
    }
    void Delete(int i) {
        beginRemoveRows(QModelIndex(), i, i);
        m_vLines.erase(m_vLines.begin() + i);
        endRemoveRows();
    }
    void Clear() {
        const int iOld = rowCount();
        beginResetModel();
        ReleaseLines();
        endResetModel();
        ShrinkLayout(iOld);
    }
    // Notifies the view that one row's text changed.
    void Changed(int i) { emit dataChanged(index(i), index(i)); }

    QListView* m_pView = nullptr;

private:
    // The view keeps room for the places of as many lines as it ever laid out; only a new
    // layout, made when its mode changes, gives that back after a long list.
    void ShrinkLayout(int iOldCount) {
        // Only a list that had at least 65536 lines and now has fewer than half as many is laid
        // out anew. 100000 → 40000 qualifies; 100000 → 60000 does not.
        if (m_pView == nullptr || iOldCount < 65536 || iOldCount <= 2 * rowCount()) return;
        m_pView->setViewMode(QListView::IconMode);
        m_pView->setViewMode(QListView::ListMode);
    }

    // The memory of a long list goes back, not only its lines.
    void ReleaseLines() {
        // Swapping with empty vectors frees their capacity, which clear() would keep.
        std::vector<AnsiString>().swap(m_vLines);
        std::vector<AnsiString>().swap(m_vPending);
        m_fnProvider = nullptr;
        m_iProvided = 0;
    }
};

class TListBox::TListStrings : public TStrings {
public:
    explicit TListStrings(TListModel* pModel) : m_pModel(pModel) {}
    // Held-back lines count, so Count() grows with every Add even while updating.
    int Count() const override { return m_pModel->rowCount() + static_cast<int>(m_pModel->m_vPending.size()); }
    AnsiString Strings(int i) const override {
        CheckIndex(i, Count());
        const int n = m_pModel->rowCount();
        // Indexes past the shown rows read the held-back lines.
        return i < n ? m_pModel->Line(i) : m_pModel->m_vPending[static_cast<size_t>(i - n)];
    }
    void SetStrings(int i, const AnsiString& s) override {
        CheckIndex(i, Count());
        // Provided lines are stored and held-back lines shown first, so index i in m_vLines is the
        // same line Strings(i) returned.
        m_pModel->Materialize();
        m_pModel->Flush();
        m_pModel->m_vLines[static_cast<size_t>(i)] = s;
        m_pModel->Changed(i);
    }
    void Insert(int i, const AnsiString& s) override {
        CheckIndex(i, Count() + 1);
        m_pModel->Materialize();
        // Only appends are held back during an update. An insert anywhere else shows the held-back
        // lines first, so the order stays right.
        if (m_pModel->m_bUpdating && i == Count()) {
            m_pModel->m_vPending.push_back(s);
            return;
        }
        m_pModel->Flush();
        m_pModel->Insert(i, s);
    }
    // Goes straight to the model, which shows held-back lines first, even during an update.
    void Append(std::vector<AnsiString>&& vsLines) override { m_pModel->Append(std::move(vsLines)); }
    void Delete(int i) override {
        CheckIndex(i, Count());
        m_pModel->Materialize();
        m_pModel->Flush();
        m_pModel->Delete(i);
    }
    // Also drops held-back lines and any provider.
    void Clear() override { m_pModel->Clear(); }

protected:
    void UpdateStateChanged(bool bUpdating) override {
        m_pModel->m_bUpdating = bUpdating;
        // Called only when the outermost EndUpdate ends the update; the held-back lines are shown
        // then.
        if (!bUpdating) m_pModel->Flush();
    }

private:
    TListModel* m_pModel;
};

// The list's view: reports the user's selection changes, one per click or key, and keeps the
// selection on a right click and on gaining the focus.
class TListBox::TListView : public QListView {
public:
    explicit TListView(TListBox* pOwner) : m_pOwner(pOwner) {}
    // Must run after setModel, because setting a model gives the view a new selection model.
    void Watch() {
        auto Count = [this]() {
            // Changes outside Track, such as those from SetItemIndex or SetSelected, are not
            // counted and reach no OnClick.
            if (m_bTracking) ++m_iChanges;
        };
        QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, Count);
        QObject::connect(selectionModel(), &QItemSelectionModel::currentChanged, Count);
    }

protected:
    void mousePressEvent(QMouseEvent* pEvent) override {
        if (pEvent->button() == Qt::RightButton) {
            // Right clicks never reach the view, so they change neither the selection nor the
            // current line.
            pEvent->accept();
            return;
        }
        // Remembers a left press on a line so the release can count the click.
        m_bPressOnLine = pEvent->button() == Qt::LeftButton && indexAt(pEvent->pos()).isValid();
        // Records whether the press already reported a change, so the same click is not reported
        // twice.
        m_bPressChanged = Track([&]() { QListView::mousePressEvent(pEvent); });
    }
    void mouseReleaseEvent(QMouseEvent* pEvent) override {
        const bool bChanged = Track([&]() { QListView::mouseReleaseEvent(pEvent); });
        // A click on a line counts once, also when it leaves the selection as it was.
        if (pEvent->button() == Qt::LeftButton && m_bPressOnLine && !m_bPressChanged && !bChanged &&
            indexAt(pEvent->pos()).isValid())
            m_pOwner->UserSelectionChanged();
        m_bPressOnLine = false;
    }
    void mouseMoveEvent(QMouseEvent* pEvent) override {
        Track([&]() { QListView::mouseMoveEvent(pEvent); });
    }
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override {
        Track([&]() { QListView::mouseDoubleClickEvent(pEvent); });
    }
    void keyPressEvent(QKeyEvent* pEvent) override {
        Track([&]() { QListView::keyPressEvent(pEvent); });
    }
    void focusInEvent(QFocusEvent* pEvent) override {
        // The item views would make the first line current (and selected) on focus.
        QAbstractScrollArea::focusInEvent(pEvent);
        viewport()->update();
    }

private:
    // Runs the view's own handling of an event; true when it changed the selection, which
    // then counts as one click.
    template <class F>
    bool Track(F&& fn) {
        // A nested call runs uncounted, so the outer call reports at most once.
        if (m_bTracking) {
            fn();
            return false;
        }
        m_iChanges = 0;
        m_bTracking = true;
        fn();
        m_bTracking = false;
        // One event may fire both selectionChanged and currentChanged: a click on a new line gives
        // 2 changes but still one OnClick.
        if (m_iChanges == 0) return false;
        m_pOwner->UserSelectionChanged();
        return true;
    }
    TListBox* m_pOwner;
    bool m_bTracking = false;
    int m_iChanges = 0;
    bool m_bPressOnLine = false;
    bool m_bPressChanged = false;
};

// The view gets this control as its owner. The model is parented to the view so Qt deletes it with
// the view.
TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<TListView>(this)) {
    m_pView = static_cast<TListView*>(Handle());
    m_pModel = new TListModel;
    m_pModel->setParent(m_pView);
    // Gives ShrinkLayout the view it relays out.
    m_pModel->m_pView = m_pView;
    m_pView->setModel(m_pModel);
    m_pView->Watch();
    // Lets the view lay out long lists without measuring each line.
    m_pView->setUniformItemSizes(true);
    m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pItems.reset(new TListStrings(m_pModel));
    forms::WatchWidget(m_pView->viewport(), this);
    ApplySelectionMode();
    ApplyFocusPolicy();
    SetBoundsInternal(0, 0, 121, 97);
}

TListBox::~TListBox() = default;

TStrings* TListBox::Items() const { return m_pItems.get(); }

void TListBox::Clear() { m_pItems->Clear(); }

void TListBox::SetLineProvider(int iCount, TLineProvider fnLine) { m_pModel->Provide(iCount, std::move(fnLine)); }

void TListBox::SetMultiSelect(bool bMultiSelect) {
    m_bMultiSelect = bMultiSelect;
    ApplySelectionMode();
}

void TListBox::SetExtendedSelect(bool bExtendedSelect) {
    m_bExtendedSelect = bExtendedSelect;
    ApplySelectionMode();
}

void TListBox::ApplySelectionMode() {
    // Without MultiSelect only one line is selected. With it, ExtendedSelection works with Shift
    // and Ctrl, and MultiSelection toggles each clicked line.
    if (!m_bMultiSelect) m_pView->setSelectionMode(QAbstractItemView::SingleSelection);
    else if (m_bExtendedSelect) m_pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else m_pView->setSelectionMode(QAbstractItemView::MultiSelection);
}

void TListBox::ApplyColor() { SetBaseColor(m_pView, Color()); }

int TListBox::ItemIndex() const {
    // Answers the current line, which in multi-select may be unselected.
    const QModelIndex oCurrent = m_pView->selectionModel()->currentIndex();
    return oCurrent.isValid() ? oCurrent.row() : -1;
}

void TListBox::SetItemIndex(int iIndex) {
    // Held-back lines are shown first, so any index below Count() has a model row.
    m_pModel->Flush();
    QItemSelectionModel* pSelection = m_pView->selectionModel();
    if (iIndex < 0 || iIndex >= m_pItems->Count()) {
        pSelection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        // In multi-select, an index out of range only clears the current line and leaves the
        // selection.
        if (!m_bMultiSelect) pSelection->clearSelection();
        return;
    }
    const QModelIndex oIndex = m_pModel->index(iIndex);
    // In multi-select only the current line moves. Otherwise the line becomes the only selected
    // one.
    pSelection->setCurrentIndex(oIndex, m_bMultiSelect ? QItemSelectionModel::NoUpdate
                                                       : QItemSelectionModel::ClearAndSelect);
    m_pView->scrollTo(oIndex);
}

bool TListBox::Selected(int i) const {
    if (i < 0 || i >= m_pItems->Count()) throw EStringListError(Format("List index out of bounds (%d)", i));
    // Held-back lines are shown first so index i has a row to ask about.
    m_pModel->Flush();
    return m_pView->selectionModel()->isSelected(m_pModel->index(i));
}

void TListBox::SetSelected(int i, bool bSelected) {
    if (i < 0 || i >= m_pItems->Count()) throw EStringListError(Format("List index out of bounds (%d)", i));
    m_pModel->Flush();
    QItemSelectionModel::SelectionFlags eFlags = QItemSelectionModel::Deselect;
    // Deselect for false. In single-select, selecting replaces the selection.
    if (bSelected) eFlags = m_bMultiSelect ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    m_pView->selectionModel()->select(m_pModel->index(i), eFlags);
}

int TListBox::SelCount() const {
    m_pModel->Flush();
    // With row selection and one column, each selected line gives one index.
    return static_cast<int>(m_pView->selectionModel()->selectedIndexes().size());
}

void TListBox::UserSelectionChanged() {
    // Reached only from TListView's handling of the user's clicks and keys.
    forms::UserAction(this, [&]() {
        if (OnClick) OnClick(this);
    });
}

// ---------------------------------------------------------------------------------------------
// TGroupBox

namespace {

// The group box drawn as on the original platform: an etched frame whose top line runs
// through the middle of the caption, the caption on that line 8 pixels from the left, and
// the room below the caption for the controls.
class TGroupWidget : public QGroupBox {
public:
    // The caption's height: the frame's top line lies at half of it.
    int CaptionHeight() const { return QFontMetrics(font()).height(); }

protected:
    // Draws the whole box itself, not through the style's group box.
    void paintEvent(QPaintEvent*) override {
        QPainter oPainter(this);
        const int iCaption = CaptionHeight();
        const QString sTitle = title();
        const QRect oText = sTitle.isEmpty() ? QRect()
                                             : QRect(QPoint(8, 0), QFontMetrics(font()).size(Qt::TextShowMnemonic, sTitle));
        // The frame around the caption, not through it.
        oPainter.setClipRegion(QRegion(rect()).subtracted(QRegion(oText)));
        // The top line lies one pixel above half the caption height: 16 pixels high gives 7.
        const int iTop = iCaption / 2 - 1;
        const int w = width(), h = height();
        // Two frames one pixel apart, light below right and dark above left, give the etched line.
        oPainter.setPen(forms::ToQColor(clBtnHighlight));
        oPainter.drawRect(1, iTop + 1, w - 2, h - iTop - 2);
        oPainter.setPen(forms::ToQColor(clBtnShadow));
        oPainter.drawRect(0, iTop, w - 2, h - iTop - 2);
        if (oText.isEmpty()) return;
        oPainter.setClipping(false);
        // The caption takes the palette's window text colour, dimmed when the box is disabled.
        oPainter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        oPainter.drawText(oText, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, sTitle);
    }
};

}  // namespace

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<TGroupWidget>()) {
    m_pGroup = static_cast<QGroupBox*>(Handle());
    // A group box never takes the focus; its controls do.
    m_pGroup->setFocusPolicy(Qt::NoFocus);
    SetBoundsInternal(0, 0, 185, 105);
}

void TGroupBox::ApplyCaption() {
    m_pGroup->setTitle(forms::ToQt(Caption()));
    m_pGroup->update();
}

void TGroupBox::ApplyFont() {
    TWinControl::ApplyFont();
    // A new font changes the caption height and so the client area; the controls are placed again.
    Realign();
}

TRect TGroupBox::ClientRect() const {
    // Inside the frame, below the caption.
    const int iTop = std::min(static_cast<const TGroupWidget*>(m_pGroup)->CaptionHeight() + 2, Height());
    return Rect(2, iTop, std::max(Width() - 2, 2), std::max(Height() - 2, iTop));
}

// ---------------------------------------------------------------------------------------------
// TScrollBar

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<QScrollBar>(Qt::Horizontal)) {
    m_pBar = static_cast<QScrollBar*>(Handle());
    // Program changes go through ShowRange with signals blocked, so this signal carries only the
    // user's scrolling.
    QObject::connect(m_pBar, &QScrollBar::valueChanged, [this](int iValue) { UserScrolled(iValue); });
    ShowRange();
    ApplyFocusPolicy();
    SetBoundsInternal(0, 0, 121, 17);
}

void TScrollBar::SetKind(TScrollBarKind eKind) {
    m_eKind = eKind;
    m_pBar->setOrientation(eKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
}

void TScrollBar::ShowRange() {
    const QSignalBlocker oBlock(m_pBar);
    // The thumb covers PageSize positions, so it reaches Max − PageSize + 1 at most.
    const int iLast = m_iPageSize > 0 ? std::max(m_iMin, m_iMax - m_iPageSize + 1) : m_iMax;
    m_pBar->setRange(m_iMin, iLast);
    // The page step is PageSize when set, otherwise LargeChange.
    m_pBar->setPageStep(m_iPageSize > 0 ? m_iPageSize : m_iLargeChange);
    m_pBar->setSingleStep(m_iSmallChange);
    m_pBar->setValue(std::clamp(m_iPosition, m_iMin, iLast));
}

void TScrollBar::SetParams(int iPosition, int iMin, int iMax) {
    // A range with Max below Min is ignored and the old range kept; the position is still clamped
    // into it.
    if (iMax >= iMin) {
        m_iMin = iMin;
        m_iMax = iMax;
    }
    iPosition = std::clamp(iPosition, m_iMin, m_iMax);
    const bool bChanged = iPosition != m_iPosition;
    m_iPosition = iPosition;
    ShowRange();
    // Runs OnChange directly, and only when the position changed.
    if (bChanged && OnChange) OnChange(this);
}

void TScrollBar::SetPageSize(int iPageSize) {
    // The page can cover the whole range but no more: 0..99 allows up to 100.
    m_iPageSize = std::clamp(iPageSize, 0, m_iMax - m_iMin + 1);
    ShowRange();
}

void TScrollBar::SetSmallChange(int iSmallChange) {
    // A step is at least one position.
    m_iSmallChange = std::max(iSmallChange, 1);
    ShowRange();
}

void TScrollBar::SetLargeChange(int iLargeChange) {
    m_iLargeChange = std::max(iLargeChange, 1);
    ShowRange();
}

void TScrollBar::UserScrolled(int iPosition) {
    // Reports only a position that differs from the kept one.
    if (iPosition == m_iPosition) return;
    m_iPosition = iPosition;
    forms::UserAction(this, [&]() {
        if (OnChange) OnChange(this);
    });
}
