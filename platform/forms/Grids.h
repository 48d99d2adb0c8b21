// The string grid: a table of texts with fixed (heading) rows and columns, drawn cell by
// cell through OnDrawCell on a canvas, with a current cell, an optional cell editor and room
// for hundreds of thousands of rows (only the cells on the screen are ever drawn).
#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "platform/forms/Controls.h"

class QPainter;
class TQtCanvas;

// A grid index outside the grid, or fixed rows or columns that leave no other.
class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

enum TGridOption : unsigned {
    goFixedVertLine = 0x0001,
    goFixedHorzLine = 0x0002,
    goVertLine = 0x0004,
    goHorzLine = 0x0008,
    goRangeSelect = 0x0010,
    goDrawFocusSelected = 0x0020,
    goColSizing = 0x0080,
    goEditing = 0x0200,
    goTabs = 0x0400,
    goRowSelect = 0x0800,
    goAlwaysShowEditor = 0x1000,
};
typedef unsigned TGridOptions;

enum TGridDrawFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
typedef unsigned TGridDrawState;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

typedef std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>
    TDrawCellEvent;
typedef std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)> TSelectCellEvent;
typedef std::function<AnsiString(int iCol, int iRow)> TCellProvider;

class TStringGrid : public TWinControl {
public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;

    // At least one row and one column. Fewer rows than fixed rows leave one row that is not
    // fixed (the same for columns); cells beyond new, smaller counts are dropped.
    int ColCount() const { return m_iColCount; }
    int RowCount() const { return m_iRowCount; }
    void SetColCount(int iCount);
    void SetRowCount(int iCount);
    // Raise EInvalidGridOperation when no row (column) would be left that is not fixed; the
    // current cell and the view then start at the first row (column) that is not fixed.
    int FixedCols() const { return m_iFixedCols; }
    int FixedRows() const { return m_iFixedRows; }
    void SetFixedCols(int iCount);
    void SetFixedRows(int iCount);

    // Setting the default width gives every column that width.
    int DefaultColWidth() const { return m_iDefaultColWidth; }
    void SetDefaultColWidth(int iWidth);
    int DefaultRowHeight() const { return m_iDefaultRowHeight; }
    void SetDefaultRowHeight(int iHeight);
    int ColWidths(int iCol) const;
    void SetColWidths(int iCol, int iWidth);

    // Texts may also be stored outside the counts (they show once the grid grows); a
    // negative index raises EInvalidGridOperation. Reading an empty cell gives "".
    AnsiString Cells(int iCol, int iRow) const;
    void SetCells(int iCol, int iRow, const AnsiString& sText);
    // Texts of the rows below the fixed ones given by a function instead of stored, for a
    // grid too long to hold its texts: while it is set, the grid asks it (iRow within the
    // rows) for the cells it draws and those Cells reads, and the texts stored there stay
    // hidden until an empty function removes it.
    void SetCellProvider(TCellProvider fnCell);

    // The current cell, never a fixed one. Setting it asks OnSelectCell as a click does and
    // scrolls it into view; an index outside the cells that are not fixed raises
    // EInvalidGridOperation.
    int Col() const { return m_iCol; }
    int Row() const { return m_iRow; }
    void SetCol(int iCol);
    void SetRow(int iRow);
    // First row and column shown after the fixed ones.
    int TopRow() const { return m_iTopRow; }
    int LeftCol() const { return m_iLeftCol; }
    void SetTopRow(int iRow);
    // Rows that fit wholly below the fixed ones.
    int VisibleRowCount() const;

    TGridOptions Options() const { return m_uOptions; }
    // Turning goEditing off closes an open cell editor.
    void SetOptions(TGridOptions uOptions);
    TScrollStyle ScrollBars() const { return m_eScrollBars; }
    void SetScrollBars(TScrollStyle eScrollBars);
    // With default drawing the grid fills each cell and writes its text before OnDrawCell.
    bool DefaultDrawing() const { return m_bDefaultDrawing; }
    void SetDefaultDrawing(bool bDefaultDrawing);

    // The canvas of the cell being drawn (pen, brush and font start as the grid's for each
    // cell, and drawing is cut to the cell); outside drawing it measures texts only.
    TCanvas* Canvas() const;
    // A cell's rectangle in the grid's client pixels; an empty one when it is not on screen.
    TRect CellRect(int iCol, int iRow) const;
    // Where the client pixels lie: the area inside the grid's frame, in the grid's own
    // coordinates (a control placed over a cell adds its Left and Top to the cell's).
    TRect ClientRect() const override;
    // The cell under a client pixel; −1 for each coordinate outside the cells.
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;

    // An exception of OnDrawCell ends the drawing of that cell only: every other cell is
    // drawn, and the first exception of the painting goes to the application's exception
    // handling (Application->OnException) from the message loop afterwards.
    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;

    // For the layer: what the user does on the grid.
    void UserClickCell(int iCol, int iRow);
    void UserDoubleClickCell(int iCol, int iRow);
    void UserKey(int iQtKey, unsigned uQtModifiers, const AnsiString& sTyped);
    void UserEditText(const AnsiString& sText);
    void UserScrolled(int iTopRow, int iLeftCol);
    bool EditorShown() const;
    void Paint(QPainter* pPainter, int iLeft, int iTop, int iRight, int iBottom);

protected:
    void ApplyColor() override;

private:
    class TGridWidget;
    class TGridEditor;
    friend class TGridWidget;
    friend class TGridEditor;

    bool MoveCurrent(int iCol, int iRow);
    void ScrollIntoView();
    void UpdateScrollBars();
    void ClampCurrent();
    int LineV() const;
    int LineH() const;
    int FixedWidth() const;
    int FixedHeight() const;
    int ViewWidth() const;
    int ViewHeight() const;
    int MaxTopRow() const;
    int MaxLeftCol() const;
    int ColumnX(int iCol) const;
    int RowY(int iRow) const;
    void ShowEditor(const AnsiString* pTyped);
    void HideEditor();
    void EditorKey(int iQtKey, unsigned uQtModifiers);
    void ReportDrawError(std::exception_ptr pError);

    TGridWidget* m_pGrid;
    TGridEditor* m_pEditor;
    std::unique_ptr<TQtCanvas> m_pCanvas;
    int m_iColCount = 5, m_iRowCount = 5, m_iFixedCols = 1, m_iFixedRows = 1;
    int m_iDefaultColWidth = 64, m_iDefaultRowHeight = 24;
    std::vector<int> m_viColWidths;
    std::vector<std::vector<AnsiString>> m_vvCells;  // [row][column], rows grown on demand
    TCellProvider m_fnCellProvider;                  // when set, the texts below the fixed rows
    int m_iCol = 1, m_iRow = 1, m_iTopRow = 1, m_iLeftCol = 1;
    TGridOptions m_uOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TScrollStyle m_eScrollBars = ssBoth;
    bool m_bDefaultDrawing = true;
    int m_iEditCol = -1, m_iEditRow = -1;
    AnsiString m_sEditOriginal;
    bool m_bPainting = false;
    bool m_bDrawErrorPending = false;
};
