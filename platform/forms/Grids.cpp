/*
 * A string grid drawn on a Qt scroll area. Cells live in a sparse store of rows or come from a
 * provider, and every position on the screen follows from TopRow, LeftCol, the fixed counts, the
 * column widths and one row height. The scroll bars count rows and columns, not pixels:
 * UpdateScrollBars clamps TopRow and LeftCol and writes them into the bars, and scrolling comes
 * back through UserScrolled. Mouse and keys become user actions that move the current cell through
 * MoveCurrent, which asks OnSelectCell first. A line edit over the current cell writes every
 * change straight into the cell and puts the old text back on Escape; painting runs default
 * drawing and OnDrawCell per visible cell and reports the first exception later from the event
 * loop.
 */
#include "Grids.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <exception>

#include "FormsInternal.h"
#include "platform/graphics/QtCanvas.h"

namespace {

// Beyond these a cell index is taken for a mistake rather than a table.
constexpr int MAX_STORED_ROWS = 1 << 24;
// SetCells raises for indexes at or beyond these; Cells answers empty text for unstored ones.
constexpr int MAX_STORED_COLS = 1 << 16;

// The distance within which the mouse grabs a column border.
constexpr int SIZING_MARGIN = 3;

// The modifier flags as plain bits, the form in which UserKey and EditorKey take them.
unsigned ModifiersOf(Qt::KeyboardModifiers u) { return static_cast<unsigned>(u.toInt()); }

}  // namespace

// The cell editor: keys that leave the cell go to the grid.
class TStringGrid::TGridEditor : public QLineEdit {
public:
    explicit TGridEditor(TStringGrid* pOwner, QWidget* pParent) : QLineEdit(pParent), m_pOwner(pOwner) {}

protected:
    // These keys end or leave the edit and go to EditorKey as a user action, never to the line
    // edit; Left, Right, Home and End stay with the editor to move its text cursor.
    void keyPressEvent(QKeyEvent* pEvent) override {
        switch (pEvent->key()) {
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Tab:
            case Qt::Key_Backtab: {
                const int iKey = pEvent->key();
                const unsigned uModifiers = ModifiersOf(pEvent->modifiers());
                forms::UserAction(m_pOwner, [&]() { m_pOwner->EditorKey(iKey, uModifiers); });
                return;
            }
            default: QLineEdit::keyPressEvent(pEvent);
        }
    }
    bool focusNextPrevChild(bool bNext) override {
        // Answering false with goTabs keeps Qt from moving the focus on Tab, so the key arrives in
        // keyPressEvent and moves the current cell.
        if (m_pOwner->m_uOptions & goTabs) return false;
        return QLineEdit::focusNextPrevChild(bNext);
    }

private:
    TStringGrid* m_pOwner;
};

// The grid's widget: paints the cells on screen and turns mouse and keys into the grid's
// user actions.
class TStringGrid::TGridWidget : public QAbstractScrollArea {
public:
    TStringGrid* m_pOwner = nullptr;

protected:
    void paintEvent(QPaintEvent* pEvent) override {
        if (m_pOwner == nullptr) return;
        QPainter oPainter(viewport());
        const QRect r = pEvent->rect();
        // QRect's right and bottom are inclusive while Paint takes exclusive edges: a dirty rect
        // at 0,0 of 100 x 20 has right() 99 and is passed as 100.
        m_pOwner->Paint(&oPainter, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
    void resizeEvent(QResizeEvent* pEvent) override {
        QAbstractScrollArea::resizeEvent(pEvent);
        // A new viewport size changes how many rows and columns fit, so the scroll ranges are
        // computed again.
        if (m_pOwner != nullptr) m_pOwner->UpdateScrollBars();
    }
    void scrollContentsBy(int, int) override {
        if (m_pOwner == nullptr) return;
        // The pixel deltas are ignored; bar values plus the fixed counts give TopRow and LeftCol,
        // so value 3 with one fixed row puts row 4 at the top.
        m_pOwner->UserScrolled(m_pOwner->m_iFixedRows + verticalScrollBar()->value(),
                               m_pOwner->m_iFixedCols + horizontalScrollBar()->value());
    }
    void mousePressEvent(QMouseEvent* pEvent) override {
        if (m_pOwner == nullptr || pEvent->button() != Qt::LeftButton) return;
        const QPoint p = pEvent->position().toPoint();
        // A column border under the mouse starts a drag and takes precedence over selecting a
        // cell.
        const int iBorder = SizingColumnAt(p);
        if (iBorder >= 0) {
            m_iSizingCol = iBorder;
            m_iSizingStartX = p.x();
            m_iSizingStartWidth = m_pOwner->ColWidths(iBorder);
            return;
        }
        int c = -1, r = -1;
        m_pOwner->MouseToCell(p.x(), p.y(), c, r);
        // Fixed cells and the empty space past the last row or column (-1) select nothing.
        if (c < m_pOwner->m_iFixedCols || r < m_pOwner->m_iFixedRows) return;
        m_pOwner->UserClickCell(c, r);
    }
    void mouseMoveEvent(QMouseEvent* pEvent) override {
        if (m_pOwner == nullptr) return;
        const QPoint p = pEvent->position().toPoint();
        if (m_iSizingCol >= 0) {
            // The width follows the mouse from where the drag began: width 64 grabbed at x 200
            // becomes 94 at x 230, and dragging far left stops at 0.
            m_pOwner->SetColWidths(m_iSizingCol, std::max(0, m_iSizingStartWidth + p.x() - m_iSizingStartX));
            return;
        }
        // The split cursor shows while the mouse is over a border it could grab.
        viewport()->setCursor(SizingColumnAt(p) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
    // Any released button ends a border drag.
    void mouseReleaseEvent(QMouseEvent*) override { m_iSizingCol = -1; }
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override {
        if (m_pOwner == nullptr || pEvent->button() != Qt::LeftButton) return;
        int c = -1, r = -1;
        const QPoint p = pEvent->position().toPoint();
        m_pOwner->MouseToCell(p.x(), p.y(), c, r);
        // Fixed cells and empty space do not open the editor.
        if (c < m_pOwner->m_iFixedCols || r < m_pOwner->m_iFixedRows) return;
        m_pOwner->UserDoubleClickCell(c, r);
    }
    void keyPressEvent(QKeyEvent* pEvent) override {
        if (m_pOwner == nullptr) return;
        // The typed text goes on in 8-bit form, so UserKey can start the editor with it.
        m_pOwner->UserKey(pEvent->key(), ModifiersOf(pEvent->modifiers()), forms::FromQt(pEvent->text()));
    }
    bool focusNextPrevChild(bool bNext) override {
        // As in the editor: with goTabs Tab moves the current cell instead of the focus.
        if (m_pOwner != nullptr && (m_pOwner->m_uOptions & goTabs)) return false;
        return QAbstractScrollArea::focusNextPrevChild(bNext);
    }
    void focusInEvent(QFocusEvent* pEvent) override {
        QAbstractScrollArea::focusInEvent(pEvent);
        // The focus frame and gdFocused depend on the focus, so the cells are repainted.
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* pEvent) override {
        QAbstractScrollArea::focusOutEvent(pEvent);
        viewport()->update();
    }

private:
    // The column whose right border lies under p within the fixed rows; −1 when none.
    int SizingColumnAt(const QPoint& p) const {
        // Only the band of fixed rows grabs borders, and only with goColSizing; a right edge
        // within three pixels of the mouse counts, so an edge at 100 is grabbed from 97 to 103.
        // Scrolled-away columns (INT_MIN) are skipped and the search stops once a column starts
        // right of the margin.
        if (!(m_pOwner->m_uOptions & goColSizing) || p.y() >= m_pOwner->FixedHeight()) return -1;
        for (int c = 0; c < m_pOwner->m_iColCount; ++c) {
            const int x = m_pOwner->ColumnX(c);
            if (x == INT_MIN) continue;
            const int iRight = x + m_pOwner->ColWidths(c);
            if (std::abs(p.x() - iRight) <= SIZING_MARGIN) return c;
            if (x > p.x() + SIZING_MARGIN) break;
        }
        return -1;
    }
    // The column being resized, -1 while no drag runs.
    int m_iSizingCol = -1;
    int m_iSizingStartX = 0;
    int m_iSizingStartWidth = 0;
};

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControl(AOwner, forms::NewWidget<TGridWidget>()) {
    m_pGrid = static_cast<TGridWidget*>(Handle());
    m_pGrid->m_pOwner = this;
    // Paint fills the background itself.
    m_pGrid->viewport()->setAutoFillBackground(false);
    // The viewport, not the scroll area, receives the mouse and the focus, so it is the one
    // watched.
    forms::WatchWidget(m_pGrid->viewport(), this);
    // A child of the viewport, so the cell rectangles from CellRect place it directly.
    m_pEditor = new TGridEditor(this, m_pGrid->viewport());
    m_pEditor->setFrame(false);
    m_pEditor->hide();
    // Every edit writes its text into the cell at once.
    QObject::connect(m_pEditor, &QLineEdit::textEdited,
                     [this](const QString& sText) { UserEditText(forms::FromQt(sText)); });
    // The canvas has no painter here; Paint lends it the painter of each paint event.
    m_pCanvas.reset(new TQtCanvas(static_cast<QPainter*>(nullptr)));
    // One width per column, all starting at the default width.
    m_viColWidths.assign(static_cast<size_t>(m_iColCount), m_iDefaultColWidth);
    ApplyFocusPolicy();
    SetBoundsInternal(0, 0, 320, 120);
    UpdateScrollBars();
}

TStringGrid::~TStringGrid() {
    // With the back pointer cleared, the widget's handlers and any pending draw-error report do
    // nothing once the grid is gone.
    if (m_pGrid != nullptr) m_pGrid->m_pOwner = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Geometry

int TStringGrid::LineV() const { return (m_uOptions & (goFixedVertLine | goVertLine)) ? 1 : 0; }
int TStringGrid::LineH() const { return (m_uOptions & (goFixedHorzLine | goHorzLine)) ? 1 : 0; }

int TStringGrid::FixedWidth() const {
    int x = 0;
    // Two fixed columns 64 wide with lines on give 130.
    for (int c = 0; c < m_iFixedCols; ++c) x += m_viColWidths[static_cast<size_t>(c)] + LineV();
    return x;
}

// Two fixed rows of height 24 with lines on give 50.
int TStringGrid::FixedHeight() const { return m_iFixedRows * (m_iDefaultRowHeight + LineH()); }

int TStringGrid::ViewWidth() const {
    // A widget that was never shown has not laid out its viewport yet.
    return m_pGrid->isVisible() ? m_pGrid->viewport()->width() : m_pGrid->maximumViewportSize().width();
}

int TStringGrid::ViewHeight() const {
    return m_pGrid->isVisible() ? m_pGrid->viewport()->height() : m_pGrid->maximumViewportSize().height();
}

int TStringGrid::VisibleRowCount() const {
    const int iStep = m_iDefaultRowHeight + LineH();
    // Whole rows that fit below the fixed ones: a 120-pixel view, one fixed row and a step of 25
    // give (120 - 25) / 25 = 3, at most the number of scrollable rows.
    const int n = iStep > 0 ? (ViewHeight() - FixedHeight()) / iStep : 0;
    return std::clamp(n, 0, m_iRowCount - m_iFixedRows);
}

int TStringGrid::MaxTopRow() const {
    // TopRow may go down until the last row is on screen: 100 rows, one fixed, 3 visible give 97.
    return std::max(m_iFixedRows, m_iRowCount - std::max(1, VisibleRowCount()));
}

// Counts back from the last column as many columns as fit right of the fixed ones, the last column
// counting even when wider than the view. A 300 view, one fixed column of 65 and steps of 65 leave
// 235, room for 3 columns, so LeftCol reaches ColCount - 3.
int TStringGrid::MaxLeftCol() const {
    const int iAvailable = ViewWidth() - FixedWidth();
    int iLeft = m_iColCount - 1;
    int iUsed = m_viColWidths[static_cast<size_t>(iLeft)] + LineV();
    while (iLeft - 1 >= m_iFixedCols) {
        const int w = m_viColWidths[static_cast<size_t>(iLeft - 1)] + LineV();
        if (iUsed + w > iAvailable) break;
        iUsed += w;
        --iLeft;
    }
    return std::max(m_iFixedCols, iLeft);
}

// INT_MIN stands for a column out of range or scrolled off to the left.
int TStringGrid::ColumnX(int iCol) const {
    if (iCol < 0 || iCol >= m_iColCount) return INT_MIN;
    int x = 0;
    if (iCol < m_iFixedCols) {
        for (int c = 0; c < iCol; ++c) x += m_viColWidths[static_cast<size_t>(c)] + LineV();
        return x;
    }
    if (iCol < m_iLeftCol) return INT_MIN;
    x = FixedWidth();
    for (int c = m_iLeftCol; c < iCol; ++c) {
        x += m_viColWidths[static_cast<size_t>(c)] + LineV();
        if (x > ViewWidth()) return x;  // beyond the screen; the exact place does not matter
    }
    return x;
}

int TStringGrid::RowY(int iRow) const {
    if (iRow < 0 || iRow >= m_iRowCount) return INT_MIN;
    const int iStep = m_iDefaultRowHeight + LineH();
    if (iRow < m_iFixedRows) return iRow * iStep;
    if (iRow < m_iTopRow) return INT_MIN;
    // Computed in 64 bits and capped at INT_MAX / 2 so that adding a row height to the result
    // stays within int.
    const long long y = FixedHeight() + static_cast<long long>(iRow - m_iTopRow) * iStep;
    return y > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(y);
}

TRect TStringGrid::CellRect(int iCol, int iRow) const {
    const int x = ColumnX(iCol), y = RowY(iRow);
    // Cells out of range, scrolled away or starting past the view give an empty rectangle, which
    // ShowEditor takes as not on screen.
    if (x == INT_MIN || y == INT_MIN || x >= ViewWidth() || y >= ViewHeight()) return TRect();
    // The rectangle leaves out the grid line to the cell's right and below.
    return Rect(x, y, x + m_viColWidths[static_cast<size_t>(iCol)], y + m_iDefaultRowHeight);
}

TRect TStringGrid::ClientRect() const {
    // The area inside the scroll area's frame.
    const QRect r = m_pGrid->contentsRect();
    return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// A point on a grid line belongs to the cell left of or above it, because each step includes the
// line. Rows: in the fixed band Y / step, below it TopRow plus whole steps, so a step of 25, one
// fixed row and TopRow 10 put Y 60 in row 11. Anything past the last row or column stays -1.
void TStringGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    ACol = -1;
    ARow = -1;
    if (X >= 0) {
        int x = 0;
        for (int c = 0; c < m_iFixedCols && ACol < 0; ++c) {
            x += m_viColWidths[static_cast<size_t>(c)] + LineV();
            if (X < x) ACol = c;
        }
        // Starts from LeftCol after the fixed columns; the x <= X guard stops once the point has
        // been passed.
        for (int c = m_iLeftCol; c < m_iColCount && ACol < 0 && x <= X; ++c) {
            x += m_viColWidths[static_cast<size_t>(c)] + LineV();
            if (X < x) ACol = c;
        }
    }
    const int iStep = m_iDefaultRowHeight + LineH();
    if (Y >= 0 && iStep > 0) {
        if (Y < FixedHeight()) ARow = Y / iStep;
        else {
            const long long r = m_iTopRow + static_cast<long long>(Y - FixedHeight()) / iStep;
            if (r < m_iRowCount) ARow = static_cast<int>(r);
        }
    }
}

void TStringGrid::UpdateScrollBars() {
    // Clamped first, because a new view size, count or width can leave TopRow or LeftCol past the
    // new maximum.
    m_iTopRow = std::clamp(m_iTopRow, m_iFixedRows, MaxTopRow());
    m_iLeftCol = std::clamp(m_iLeftCol, m_iFixedCols, MaxLeftCol());
    const bool bVertical = m_eScrollBars == ssVertical || m_eScrollBars == ssBoth;
    const bool bHorizontal = m_eScrollBars == ssHorizontal || m_eScrollBars == ssBoth;
    m_pGrid->setVerticalScrollBarPolicy(bVertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_pGrid->setHorizontalScrollBarPolicy(bHorizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QScrollBar* pV = m_pGrid->verticalScrollBar();
    {
        // Blocking the bar's signals keeps the area from calling scrollContentsBy, which would
        // hide the editor, while the values are set.
        const QSignalBlocker oBlock(pV);
        // Values count rows past the fixed ones: 100 rows, one fixed and 3 visible give 0 to 96
        // with a page of 3.
        pV->setRange(0, MaxTopRow() - m_iFixedRows);
        pV->setSingleStep(1);
        pV->setPageStep(std::max(1, VisibleRowCount()));
        pV->setValue(m_iTopRow - m_iFixedRows);
    }
    QScrollBar* pH = m_pGrid->horizontalScrollBar();
    {
        const QSignalBlocker oBlock(pH);
        pH->setRange(0, MaxLeftCol() - m_iFixedCols);
        pH->setSingleStep(1);
        // Column widths differ, so a page is one column.
        pH->setPageStep(1);
        pH->setValue(m_iLeftCol - m_iFixedCols);
    }
    m_pGrid->viewport()->update();
}

void TStringGrid::ClampCurrent() {
    // The current cell stays out of the fixed rows and columns and inside the grid.
    m_iRow = std::clamp(m_iRow, m_iFixedRows, m_iRowCount - 1);
    m_iCol = std::clamp(m_iCol, m_iFixedCols, m_iColCount - 1);
    // An editor whose cell was cut away is closed.
    if (m_iEditCol >= m_iColCount || m_iEditRow >= m_iRowCount) HideEditor();
    UpdateScrollBars();
}

// ---------------------------------------------------------------------------------------------
// Counts, sizes, options

void TStringGrid::SetColCount(int iCount) {
    // At least one column; the fixed columns leave at least one that scrolls, unless there is only
    // one.
    iCount = std::max(iCount, 1);
    if (iCount == m_iColCount) return;
    m_iColCount = iCount;
    if (m_iFixedCols >= iCount) m_iFixedCols = iCount - 1;
    m_iLeftCol = std::min(m_iLeftCol, iCount - 1);
    m_viColWidths.resize(static_cast<size_t>(iCount), m_iDefaultColWidth);
    // Stored rows longer than the grid are cut; shorter ones stay as they are.
    for (auto& vRow : m_vvCells)
        if (vRow.size() > static_cast<size_t>(iCount)) vRow.resize(static_cast<size_t>(iCount));
    ClampCurrent();
}

void TStringGrid::SetRowCount(int iCount) {
    iCount = std::max(iCount, 1);
    if (iCount == m_iRowCount) return;
    m_iRowCount = iCount;
    if (m_iFixedRows >= iCount) m_iFixedRows = iCount - 1;
    m_iTopRow = std::min(m_iTopRow, iCount - 1);
    // Rows beyond the new count are dropped from the store.
    if (m_vvCells.size() > static_cast<size_t>(iCount)) {
        m_vvCells.resize(static_cast<size_t>(iCount));
        // A grid that held many rows gives their room back.
        if (m_vvCells.capacity() > 2 * m_vvCells.size() + 64) m_vvCells.shrink_to_fit();
    }
    ClampCurrent();
}

void TStringGrid::SetFixedCols(int iCount) {
    // Zero fixed columns is allowed; at least one column must scroll.
    if (iCount < 0 || iCount >= m_iColCount) throw EInvalidGridOperation("Fixed column count must be less than column count");
    // The view and the current cell start again at the first column that is not fixed.
    m_iFixedCols = iCount;
    m_iLeftCol = iCount;
    m_iCol = iCount;
    ClampCurrent();
}

void TStringGrid::SetFixedRows(int iCount) {
    if (iCount < 0 || iCount >= m_iRowCount) throw EInvalidGridOperation("Fixed row count must be less than row count");
    m_iFixedRows = iCount;
    m_iTopRow = iCount;
    m_iRow = iCount;
    ClampCurrent();
}

void TStringGrid::SetDefaultColWidth(int iWidth) {
    // Every column, resized ones too, goes back to the new default width.
    m_iDefaultColWidth = std::max(iWidth, 0);
    std::fill(m_viColWidths.begin(), m_viColWidths.end(), m_iDefaultColWidth);
    UpdateScrollBars();
}

void TStringGrid::SetDefaultRowHeight(int iHeight) {
    // At least one pixel, so the row step is never zero.
    m_iDefaultRowHeight = std::max(iHeight, 1);
    UpdateScrollBars();
}

int TStringGrid::ColWidths(int iCol) const {
    // Column widths raise for a bad index instead of answering a default.
    if (iCol < 0 || iCol >= m_iColCount) throw EInvalidGridOperation("Grid index out of range");
    return m_viColWidths[static_cast<size_t>(iCol)];
}

void TStringGrid::SetColWidths(int iCol, int iWidth) {
    if (iCol < 0 || iCol >= m_iColCount) throw EInvalidGridOperation("Grid index out of range");
    m_viColWidths[static_cast<size_t>(iCol)] = std::max(iWidth, 0);
    UpdateScrollBars();
}

void TStringGrid::SetOptions(TGridOptions uOptions) {
    m_uOptions = uOptions;
    // Without goEditing an open editor is closed.
    if (!(uOptions & goEditing)) HideEditor();
    UpdateScrollBars();
}

void TStringGrid::SetScrollBars(TScrollStyle eScrollBars) {
    m_eScrollBars = eScrollBars;
    UpdateScrollBars();
}

void TStringGrid::SetDefaultDrawing(bool bDefaultDrawing) {
    m_bDefaultDrawing = bDefaultDrawing;
    m_pGrid->viewport()->update();
}

void TStringGrid::ApplyColor() { m_pGrid->viewport()->update(); }

TCanvas* TStringGrid::Canvas() const { return m_pCanvas.get(); }

// ---------------------------------------------------------------------------------------------
// Cells

AnsiString TStringGrid::Cells(int iCol, int iRow) const {
    // With a provider, the scrollable rows inside the grid come from it; fixed rows and cells
    // outside come from the store, where rows and columns not stored read as empty.
    if (iCol < 0 || iRow < 0) throw EInvalidGridOperation("Grid index out of range");
    if (m_fnCellProvider && iRow >= m_iFixedRows && iRow < m_iRowCount && iCol < m_iColCount)
        return m_fnCellProvider(iCol, iRow);
    if (static_cast<size_t>(iRow) >= m_vvCells.size()) return AnsiString();
    const auto& vRow = m_vvCells[static_cast<size_t>(iRow)];
    if (static_cast<size_t>(iCol) >= vRow.size()) return AnsiString();
    return vRow[static_cast<size_t>(iCol)];
}

void TStringGrid::SetCellProvider(TCellProvider fnCell) {
    // The editor writes into the store, not into the provider's rows, so it is closed.
    m_fnCellProvider = std::move(fnCell);
    HideEditor();
    m_pGrid->viewport()->update();
}

void TStringGrid::SetCells(int iCol, int iRow, const AnsiString& sText) {
    // Negative indexes and indexes at or past the limits raise, whatever the grid's counts.
    if (iCol < 0 || iRow < 0 || iCol >= MAX_STORED_COLS || iRow >= MAX_STORED_ROWS)
        throw EInvalidGridOperation("Grid index out of range");
    if (static_cast<size_t>(iRow) >= m_vvCells.size()) {
        // Empty text for a cell not stored needs no storage; reading it answers empty anyway.
        if (sText.empty()) return;
        m_vvCells.resize(static_cast<size_t>(iRow) + 1);
    }
    auto& vRow = m_vvCells[static_cast<size_t>(iRow)];
    if (static_cast<size_t>(iCol) >= vRow.size()) {
        if (sText.empty()) return;
        // A row grows to at least ColCount slots, capped at 64, so filling a row left to right
        // does not resize for every cell: ColCount 10 and column 2 give 10 slots, ColCount 200 and
        // column 2 give 64.
        vRow.resize(std::max(static_cast<size_t>(iCol) + 1, std::min(static_cast<size_t>(m_iColCount), size_t(64))));
    }
    vRow[static_cast<size_t>(iCol)] = sText;
    // Only a cell on the screen needs painting; a grid not on the screen paints all of it when it
    // appears (and filling a hidden grid row by row must not measure its view for every cell).
    if (!m_pGrid->isVisible()) return;
    // Cells in the fixed band or among the visible rows (one more for a partly shown row) get a
    // repaint.
    if (iRow < m_iFixedRows || (iRow >= m_iTopRow && iRow <= m_iTopRow + VisibleRowCount() + 1)) {
        // The editor takes text set from elsewhere; the comparison skips the text the editor
        // itself just wrote, so typing does not reset its cursor.
        if (iRow == m_iEditRow && iCol == m_iEditCol && m_pEditor->isVisible() && forms::FromQt(m_pEditor->text()) != sText)
            m_pEditor->setText(forms::ToQt(sText));
        m_pGrid->viewport()->update();
    }
}

// ---------------------------------------------------------------------------------------------
// The current cell

bool TStringGrid::MoveCurrent(int iCol, int iRow) {
    bool bCanSelect = true;
    // OnSelectCell may refuse the cell; then nothing moves and false is returned.
    if (OnSelectCell) OnSelectCell(this, iCol, iRow, bCanSelect);
    if (!bCanSelect) return false;
    // Moving always closes the editor, so its edit stays in the old cell.
    HideEditor();
    m_iCol = iCol;
    m_iRow = iRow;
    ScrollIntoView();
    return true;
}

void TStringGrid::SetCol(int iCol) {
    if (iCol < m_iFixedCols || iCol >= m_iColCount) throw EInvalidGridOperation("Grid index out of range");
    // Setting the current column again fires no OnSelectCell.
    if (iCol != m_iCol) MoveCurrent(iCol, m_iRow);
}

void TStringGrid::SetRow(int iRow) {
    if (iRow < m_iFixedRows || iRow >= m_iRowCount) throw EInvalidGridOperation("Grid index out of range");
    if (iRow != m_iRow) MoveCurrent(m_iCol, iRow);
}

void TStringGrid::SetTopRow(int iRow) {
    // UpdateScrollBars clamps the value afterwards.
    m_iTopRow = iRow;
    HideEditor();
    UpdateScrollBars();
}

void TStringGrid::ScrollIntoView() {
    // Scrolls as little as needed: with 3 visible rows and TopRow 5, row 9 makes TopRow 7.
    if (m_iRow < m_iTopRow) {
        m_iTopRow = m_iRow;
    } else {
        const int iVisible = std::max(1, VisibleRowCount());
        if (m_iRow >= m_iTopRow + iVisible) m_iTopRow = m_iRow - iVisible + 1;
    }
    if (m_iCol < m_iLeftCol) {
        m_iLeftCol = m_iCol;
    } else {
        // Columns scroll one at a time until the current one's right edge fits in the view or
        // LeftCol can go no further.
        while (m_iLeftCol < m_iCol && m_iLeftCol < MaxLeftCol() &&
               ColumnX(m_iCol) + m_viColWidths[static_cast<size_t>(m_iCol)] > ViewWidth())
            ++m_iLeftCol;
    }
    UpdateScrollBars();
}

// ---------------------------------------------------------------------------------------------
// The user

void TStringGrid::UserClickCell(int iCol, int iRow) {
    forms::UserAction(this, [&]() {
        // A click on the current cell opens the editor.
        if (iCol == m_iCol && iRow == m_iRow) {
            ShowEditor(nullptr);
            return;
        }
        // With goAlwaysShowEditor a click on another cell opens the editor there, once the move
        // was allowed.
        if (MoveCurrent(iCol, iRow) && (m_uOptions & goAlwaysShowEditor)) ShowEditor(nullptr);
    });
}

void TStringGrid::UserDoubleClickCell(int iCol, int iRow) {
    forms::UserAction(this, [&]() {
        // Only a double click on the current cell opens the editor.
        if (iCol == m_iCol && iRow == m_iRow) ShowEditor(nullptr);
    });
}

void TStringGrid::UserKey(int iQtKey, unsigned uQtModifiers, const AnsiString& sTyped) {
    forms::UserAction(this, [&]() {
        const bool bCtrl = (uQtModifiers & Qt::ControlModifier) != 0;
        int c = m_iCol, r = m_iRow;
        const int iPage = std::max(1, VisibleRowCount());
        switch (iQtKey) {
            case Qt::Key_Up: --r; break;
            case Qt::Key_Down: ++r; break;
            case Qt::Key_Left: --c; break;
            case Qt::Key_Right: ++c; break;
            // A page is the number of rows visible, at least one.
            case Qt::Key_PageUp: r -= iPage; break;
            case Qt::Key_PageDown: r += iPage; break;
            case Qt::Key_Home:
                // Home goes to the first scrollable column, with Ctrl also to the first scrollable
                // row; End likewise to the last.
                if (bCtrl) r = m_iFixedRows;
                c = m_iFixedCols;
                break;
            case Qt::Key_End:
                if (bCtrl) r = m_iRowCount - 1;
                c = m_iColCount - 1;
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Without goTabs, Tab does not move the current cell.
                if (!(m_uOptions & goTabs)) return;
                if (iQtKey == Qt::Key_Tab && !(uQtModifiers & Qt::ShiftModifier)) {
                    // Tab past the last column wraps to the first scrollable column of the next
                    // row, and Shift+Tab backwards; past the last or first row nothing moves.
                    if (++c >= m_iColCount) c = m_iFixedCols, ++r;
                    if (r >= m_iRowCount) return;
                } else {
                    if (--c < m_iFixedCols) c = m_iColCount - 1, --r;
                    if (r < m_iFixedRows) return;
                }
                break;
            case Qt::Key_F2:
            case Qt::Key_Return:
            case Qt::Key_Enter: ShowEditor(nullptr); return;
            default:
                // A printable first character (not below space and not DEL) opens the editor with
                // that character in place of the cell's text.
                if (!sTyped.empty() && static_cast<unsigned char>(sTyped[0]) >= 0x20 && sTyped[0] != 0x7F)
                    ShowEditor(&sTyped);
                return;
        }
        // Moves past an edge are clamped, so Up in the first row changes nothing.
        c = std::clamp(c, m_iFixedCols, m_iColCount - 1);
        r = std::clamp(r, m_iFixedRows, m_iRowCount - 1);
        if (c != m_iCol || r != m_iRow) MoveCurrent(c, r);
    });
}

void TStringGrid::EditorKey(int iQtKey, unsigned uQtModifiers) {
    switch (iQtKey) {
        case Qt::Key_Escape:
            // Escape puts the text from before the edit back.
            if (m_iEditCol >= 0) SetCells(m_iEditCol, m_iEditRow, m_sEditOriginal);
            HideEditor();
            return;
        case Qt::Key_Return:
        // Enter keeps the edited text, which is already in the cell.
        case Qt::Key_Enter: HideEditor(); return;
        default:
            // The other keys close the editor, then move the current cell as they do in the grid.
            HideEditor();
            UserKey(iQtKey, uQtModifiers, AnsiString());
    }
}

void TStringGrid::UserEditText(const AnsiString& sText) {
    // Changes arriving after the editor was closed are ignored.
    if (m_iEditCol < 0) return;
    SetCells(m_iEditCol, m_iEditRow, sText);
}

void TStringGrid::UserScrolled(int iTopRow, int iLeftCol) {
    // Scrolling closes the editor so it does not stay over the wrong cell.
    HideEditor();
    m_iTopRow = std::clamp(iTopRow, m_iFixedRows, MaxTopRow());
    m_iLeftCol = std::clamp(iLeftCol, m_iFixedCols, MaxLeftCol());
    m_pGrid->viewport()->update();
}

bool TStringGrid::EditorShown() const { return m_iEditCol >= 0; }

void TStringGrid::ShowEditor(const AnsiString* pTyped) {
    if (!(m_uOptions & goEditing)) return;
    // Scrolled into view first, so CellRect can find the cell on the screen.
    ScrollIntoView();
    const TRect r = CellRect(m_iCol, m_iRow);
    // A cell that still is not on screen gets no editor.
    if (r.Width() <= 0 || r.Height() <= 0) return;
    m_iEditCol = m_iCol;
    m_iEditRow = m_iRow;
    // Kept for Escape.
    m_sEditOriginal = Cells(m_iCol, m_iRow);
    m_pEditor->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    m_pEditor->setFont(TQtCanvas::MakeFont(Font()));
    if (pTyped != nullptr) {
        // The typed character replaces the cell's text at once, with the editor's cursor after it.
        SetCells(m_iCol, m_iRow, *pTyped);
        m_pEditor->setText(forms::ToQt(*pTyped));
        m_pEditor->end(false);
    } else {
        m_pEditor->setText(forms::ToQt(m_sEditOriginal));
        // Without typed text the whole text is selected, so typing replaces it.
        m_pEditor->selectAll();
    }
    m_pEditor->show();
    m_pEditor->setFocus(Qt::OtherFocusReason);
}

void TStringGrid::HideEditor() {
    if (m_iEditCol < 0) return;
    m_iEditCol = -1;
    m_iEditRow = -1;
    const bool bHadFocus = m_pEditor->hasFocus();
    // The grid takes the focus back before the editor hides, so the focus stays with the grid.
    if (bHadFocus) m_pGrid->setFocus(Qt::OtherFocusReason);
    m_pEditor->hide();
    m_pGrid->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TStringGrid::Paint(QPainter* pPainter, int iLeft, int iTop, int iRight, int iBottom) {
    // A paint started while painting does nothing.
    if (m_bPainting) return;
    m_bPainting = true;
    const QRect oDirty(iLeft, iTop, iRight - iLeft, iBottom - iTop);
    // clDefault paints in the window colour.
    const TColor cBackground = Color() == clDefault ? clWindow : Color();
    pPainter->fillRect(oDirty, forms::ToQColor(cBackground));
    const int iViewWidth = m_pGrid->viewport()->width();
    const int iViewHeight = m_pGrid->viewport()->height();
    const int iStep = m_iDefaultRowHeight + LineH();
    const bool bFocused = m_pGrid->hasFocus();
    // The rows and columns on the screen: the fixed ones, then from TopRow and LeftCol.
    std::vector<int> viRows, viCols;
    for (int r = 0; r < m_iFixedRows; ++r) viRows.push_back(r);
    // Rows from TopRow down to the bottom of the view, the last one perhaps cut off.
    for (int r = m_iTopRow, y = FixedHeight(); r < m_iRowCount && y < iViewHeight; ++r, y += iStep) viRows.push_back(r);
    for (int c = 0; c < m_iFixedCols; ++c) viCols.push_back(c);
    for (int c = m_iLeftCol, x = FixedWidth(); c < m_iColCount && x < iViewWidth; ++c) {
        viCols.push_back(c);
        x += m_viColWidths[static_cast<size_t>(c)] + LineV();
    }
    // The canvas draws through this paint event's painter until it is taken away below.
    m_pCanvas->SetPainter(pPainter);
    const QColor oFixedLine(160, 160, 160), oLine(212, 212, 212);
    // A cell whose drawing raises does not stop the others; the first exception goes to the
    // application once the painting is over.
    std::exception_ptr pDrawError;
    {
        int y = 0;
        for (int r : viRows) {
            int x = 0;
            for (int c : viCols) {
                const int w = m_viColWidths[static_cast<size_t>(c)];
                const QRect oCell(x, y, w, m_iDefaultRowHeight);
                const bool bFixed = c < m_iFixedCols || r < m_iFixedRows;
                // Cells outside the dirty area are not drawn but still advance x; the extra pixel
                // takes in the grid line.
                if (oCell.adjusted(0, 0, 1, 1).intersects(oDirty)) {
                    // The current cell gets gdSelected, with goRowSelect every scrollable cell of
                    // its row, and gdFocused when the grid has the focus.
                    TGridDrawState uState = bFixed ? static_cast<TGridDrawState>(gdFixed) : 0u;
                    const bool bCurrent = c == m_iCol && r == m_iRow;
                    if (!bFixed && r == m_iRow && (bCurrent || (m_uOptions & goRowSelect))) uState |= gdSelected;
                    if (bCurrent && bFocused) uState |= gdFocused;
                    const TRect oRect = Rect(x, y, x + w, y + m_iDefaultRowHeight);
                    pPainter->save();
                    // The clip keeps what a cell draws inside that cell.
                    pPainter->setClipRect(oCell);
                    TCanvas& oCanvas = *m_pCanvas;
                    *oCanvas.Font = Font();
                    oCanvas.Brush->Style = bsSolid;
                    oCanvas.Brush->Color = bFixed ? clBtnFace : cBackground;
                    oCanvas.Pen->Color = clBlack;
                    oCanvas.Pen->Width = 1;
                    oCanvas.MoveTo(oRect.Left, oRect.Top);
                    try {
                        if (m_bDefaultDrawing) {
                            // Selected cells are highlighted, but the focused current cell only
                            // with goDrawFocusSelected or goRowSelect.
                            const bool bHighlight =
                                (uState & gdSelected) &&
                                (!(uState & gdFocused) || (m_uOptions & (goDrawFocusSelected | goRowSelect)));
                            if (bHighlight) {
                                oCanvas.Brush->Color = clHighlight;
                                oCanvas.Font->Color = clHighlightText;
                            }
                            oCanvas.FillRect(oRect);
                            // The text starts two pixels in from the cell's corner.
                            oCanvas.TextOut(oRect.Left + 2, oRect.Top + 2, Cells(c, r));
                        }
                        // OnDrawCell draws over the default drawing, or alone when DefaultDrawing
                        // is off.
                        if (OnDrawCell) OnDrawCell(this, c, r, oRect, uState);
                    } catch (...) {
                        if (!pDrawError) pDrawError = std::current_exception();
                    }
                    pPainter->restore();
                }
                // Fixed cells use the fixed-line options, the others the normal ones.
                const bool bLineV = bFixed ? (m_uOptions & goFixedVertLine) : (m_uOptions & goVertLine);
                const bool bLineH = bFixed ? (m_uOptions & goFixedHorzLine) : (m_uOptions & goHorzLine);
                if (bLineV && LineV() > 0) {
                    pPainter->setPen(bFixed ? oFixedLine : oLine);
                    pPainter->drawLine(x + w, y, x + w, y + m_iDefaultRowHeight);
                }
                if (bLineH && LineH() > 0) {
                    pPainter->setPen(bFixed ? oFixedLine : oLine);
                    pPainter->drawLine(x, y + m_iDefaultRowHeight, x + w, y + m_iDefaultRowHeight);
                }
                x += w + LineV();
                // Stops once the next column would start past the view.
                if (x >= iViewWidth) break;
            }
            y += iStep;
            if (y >= iViewHeight) break;
        }
    }
    // The canvas lets go of a painter that ends with this paint event.
    m_pCanvas->SetPainter(nullptr);
    // The frame of the current cell (of the row with whole-row selection).
    if (bFocused && !EditorShown()) {
        TRect r = CellRect(m_iCol, m_iRow);
        if (m_uOptions & goRowSelect) {
            const TRect rFirst = CellRect(std::max(m_iLeftCol, m_iFixedCols), m_iRow);
            // With goRowSelect the frame runs from the first scrollable column on the screen to
            // the view's right edge.
            if (rFirst.Width() > 0) r = Rect(rFirst.Left, rFirst.Top, iViewWidth, rFirst.Bottom);
        }
        if (r.Width() > 0 && r.Height() > 0) {
            QPen oPen(Qt::DotLine);
            oPen.setColor(QColor(0, 0, 0));
            pPainter->setPen(oPen);
            pPainter->setBrush(Qt::NoBrush);
            // One pixel less each way keeps the dotted frame inside the cell.
            pPainter->drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
        }
    }
    // Cleared before the report, so a paint caused by the error's handling still draws.
    m_bPainting = false;
    if (pDrawError) ReportDrawError(pDrawError);
}

void TStringGrid::ReportDrawError(std::exception_ptr pError) {
    // Handled from the message loop, not inside the paint event: the application's handler
    // may open a message box. One exception waits at a time; later paints that raise while
    // it waits add none.
    if (m_bDrawErrorPending) return;
    m_bDrawErrorPending = true;
    TGridWidget* pGrid = m_pGrid;
    // The timer belongs to the grid's widget, so Qt drops it if the widget is destroyed first.
    QTimer::singleShot(0, pGrid, [pGrid, pError]() {
        TStringGrid* pOwner = pGrid->m_pOwner;
        // A grid destroyed before the timer fired has nothing to report.
        if (pOwner == nullptr) return;
        // Cleared before the handling, so a later paint error can wait again.
        pOwner->m_bDrawErrorPending = false;
        try {
            std::rethrow_exception(pError);
        } catch (...) {
            Application->HandleException(pOwner);
        }
    });
}
