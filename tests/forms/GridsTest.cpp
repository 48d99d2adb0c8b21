// The string grid: only the cells on the screen are drawn, however many rows, and only their
// texts are asked for when a function gives them; owner drawing reaches the screen through
// the canvas; fixed rows, counts and cells; the current cell and OnSelectCell; the cell editor
// with editing on and off; Tab between cells.
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <set>
#include <utility>

#include "FormsTestSupport.h"

namespace {

using Grids = FormsTest;

// A grid like the table of radial velocities: 2 fixed rows, 1 fixed column, rows of 18.
TStringGrid* TableGrid(TForm* pForm, int iRows) {
    TStringGrid* stg = NewPlaced<TStringGrid>(pForm, pForm, 0, 0, 400, 200, 0);
    stg->SetColCount(4);
    stg->SetRowCount(iRows);
    stg->SetFixedRows(2);
    stg->SetFixedCols(1);
    stg->SetDefaultColWidth(80);
    stg->SetColWidths(0, 96);
    stg->SetDefaultRowHeight(18);
    return stg;
}

struct TDrawn {
    int iCol, iRow;
    TRect oRect;
    TGridDrawState uState;
};

TEST_F(Grids, DrawsOnlyTheCellsOnTheScreenOfAGridOfManyRows) {
    TStringGrid* stg = TableGrid(m_pForm, 200002);
    for (int r = 2; r < 200002; ++r) stg->SetCells(1, r, Format("%6.2f", 0.01 * r));
    std::vector<TDrawn> vDrawn;
    stg->OnDrawCell = [&](TObject*, int c, int r, const TRect& oRect, TGridDrawState u) {
        vDrawn.push_back({c, r, oRect, u});
    };
    stg->Handle()->grab();
    ASSERT_FALSE(vDrawn.empty());
    EXPECT_LT(vDrawn.size(), 100u);
    std::set<int> oRows;
    for (const TDrawn& d : vDrawn) {
        oRows.insert(d.iRow);
        EXPECT_EQ((d.uState & gdFixed) != 0, d.iCol < 1 || d.iRow < 2) << d.iCol << "," << d.iRow;
        if (d.iCol == 1 && d.iRow == 2) {
            // Below two fixed rows of 18 pixels and their grid lines, right of the 96-pixel column.
            EXPECT_EQ(d.oRect, Rect(97, 38, 177, 56));
            EXPECT_TRUE(d.uState & gdSelected) << "the current cell";
        }
    }
    EXPECT_EQ(*oRows.begin(), 0);
    EXPECT_EQ(oRows.count(2), 1u);

    // The last row brought into view: the fixed rows stay on top.
    vDrawn.clear();
    stg->SetRow(200001);
    EXPECT_EQ(stg->Row(), 200001);
    EXPECT_GT(stg->TopRow(), 199000);
    stg->Handle()->grab();
    oRows.clear();
    for (const TDrawn& d : vDrawn) oRows.insert(d.iRow);
    EXPECT_EQ(oRows.count(0), 1u);
    EXPECT_EQ(oRows.count(1), 1u);
    EXPECT_EQ(oRows.count(200001), 1u);
    EXPECT_EQ(oRows.count(2), 0u);
    EXPECT_EQ(stg->Cells(1, 200001), "2000.01");
}

// Texts given by a function are asked for only for the cells on the screen; the fixed rows
// keep their stored texts, and the stored texts below them show again without it.
TEST_F(Grids, CellProviderGivesTheTextsBelowTheFixedRowsOfTheCellsOnTheScreen) {
    TStringGrid* stg = TableGrid(m_pForm, 200002);
    stg->SetCells(1, 0, "heading");
    stg->SetCells(1, 5, "stored");
    std::set<int> oAsked;
    stg->SetCellProvider([&](int c, int r) {
        oAsked.insert(r);
        return Format("%d:%d", c, r);
    });
    stg->Handle()->grab();
    ASSERT_FALSE(oAsked.empty());
    EXPECT_LT(oAsked.size(), 20u) << "rows asked for";
    EXPECT_EQ(*oAsked.begin(), 2) << "the fixed rows are stored";
    EXPECT_EQ(stg->Cells(1, 0), "heading");
    EXPECT_EQ(stg->Cells(1, 5), "1:5");
    EXPECT_EQ(stg->Cells(3, 200001), "3:200001");
    EXPECT_EQ(stg->Cells(1, 200002), "") << "beyond the rows";
    oAsked.clear();
    stg->SetRow(200001);
    stg->Handle()->grab();
    EXPECT_EQ(oAsked.count(200001), 1u);
    EXPECT_EQ(oAsked.count(2), 0u);
    stg->SetCellProvider(nullptr);
    EXPECT_EQ(stg->Cells(1, 5), "stored");
    EXPECT_EQ(stg->Cells(3, 200001), "");
}

TEST_F(Grids, OwnerDrawingReachesTheScreenAndEachCellStartsWithTheGridsTools) {
    TStringGrid* stg = TableGrid(m_pForm, 5);
    stg->SetCells(0, 3, "w");
    std::vector<AnsiString> vsFontAtStart;
    stg->OnDrawCell = [&](TObject* Sender, int c, int r, const TRect& oRect, TGridDrawState) {
        TCanvas* pCanvas = static_cast<TStringGrid*>(Sender)->Canvas();
        vsFontAtStart.push_back(pCanvas->Font->Name);
        pCanvas->Brush->Color = (c == 0 && r == 0) ? clBlue : clWindow;
        pCanvas->FillRect(oRect);
        // A font changed for one cell must not carry over to the next.
        if (c == 0 && r == 3) pCanvas->Font->Name = "Symbol";
        pCanvas->Brush->Color = clRed;
        pCanvas->FillRect(Rect(oRect.Right - 4, oRect.Top, oRect.Right + 20, oRect.Bottom));
    };
    const QImage oShot = stg->Handle()->grab().toImage();
    const QWidget* pViewport = static_cast<QAbstractScrollArea*>(stg->Handle())->viewport();
    const QPoint oInside = pViewport->mapTo(stg->Handle(), QPoint(20, 8));
    EXPECT_EQ(QColor(oShot.pixel(oInside)), QColor(0, 0, 255)) << "the fixed top-left cell painted blue";
    // The first column is 96 pixels wide: red from 92 to 95, nothing of it beyond.
    EXPECT_EQ(QColor(oShot.pixel(oInside + QPoint(74, 0))), QColor(255, 0, 0)) << "red at the cell's right edge";
    EXPECT_NE(QColor(oShot.pixel(oInside + QPoint(80, 0))), QColor(255, 0, 0)) << "cut at the cell";
    for (const AnsiString& s : vsFontAtStart) EXPECT_EQ(s, stg->Font().Name);
}

TEST_F(Grids, ACellWhoseDrawingRaisesLeavesTheOthersDrawnAndTheExceptionGoesToTheApplication) {
    // The default five by five grid, every cell on the screen.
    TStringGrid* stg = NewPlaced<TStringGrid>(m_pForm, m_pForm, 0, 0, 400, 200, 0);
    std::set<std::pair<int, int>> oDrawn;
    stg->OnDrawCell = [&](TObject* Sender, int c, int r, const TRect& oRect, TGridDrawState) {
        TCanvas* pCanvas = static_cast<TStringGrid*>(Sender)->Canvas();
        // Two cells raise after drawing a part of themselves, one of them before all others.
        if ((c == 1 && r == 1) || (c == 0 && r == 0)) {
            pCanvas->Brush->Color = clRed;
            pCanvas->FillRect(oRect);
            throw EConvertError(Format("'cell %d,%d' is not a valid floating point value", c, r));
        }
        oDrawn.insert({c, r});
        pCanvas->Brush->Color = clBlue;
        pCanvas->FillRect(oRect);
    };
    std::vector<AnsiString> vsHandled;
    Application->OnException = [&](TObject* Sender, Exception* E) {
        EXPECT_EQ(Sender, stg);
        vsHandled.push_back(E->Message);
    };
    const QImage oShot = stg->Handle()->grab().toImage();
    EXPECT_EQ(oDrawn.size(), 23u) << "every other cell drawn";
    EXPECT_TRUE(vsHandled.empty()) << "not inside the painting";
    const QWidget* pViewport = static_cast<QAbstractScrollArea*>(stg->Handle())->viewport();
    const TRect oLast = stg->CellRect(4, 4);
    ASSERT_GT(oLast.Width(), 0);
    const QPoint oInLast = pViewport->mapTo(stg->Handle(), QPoint(oLast.Left + 5, oLast.Top + 5));
    EXPECT_EQ(QColor(oShot.pixel(oInLast)), QColor(0, 0, 255)) << "the last cell reaches the screen";
    const TRect oRaised = stg->CellRect(1, 1);
    const QPoint oInRaised = pViewport->mapTo(stg->Handle(), QPoint(oRaised.Left + 5, oRaised.Top + 5));
    EXPECT_EQ(QColor(oShot.pixel(oInRaised)), QColor(255, 0, 0)) << "what the raising cell drew stays";
    const QPoint oBeyondRaised = pViewport->mapTo(stg->Handle(), QPoint(oRaised.Right + 3, oRaised.Top + 5));
    EXPECT_EQ(QColor(oShot.pixel(oBeyondRaised)), QColor(0, 0, 255)) << "its clipping ended with it";

    Application->ProcessMessages();
    EXPECT_EQ(vsHandled, std::vector<AnsiString>({"'cell 0,0' is not a valid floating point value"}))
        << "the first exception of the painting, once";
    stg->Handle()->grab();
    Application->ProcessMessages();
    EXPECT_EQ(vsHandled.size(), 2u) << "each painting that raises reports again";
}

TEST_F(Grids, CountsFixedRowsAndCellsFollowTheGridsRules) {
    TStringGrid* stg = TableGrid(m_pForm, 3);
    EXPECT_THROW(stg->SetFixedRows(3), EInvalidGridOperation);
    stg->SetCells(2, 7, "kept");
    EXPECT_EQ(stg->Cells(2, 7), "kept") << "a cell beyond the row count is stored";
    stg->SetRowCount(8);
    EXPECT_EQ(stg->Cells(2, 7), "kept");
    stg->SetRowCount(4);
    stg->SetRowCount(8);
    EXPECT_EQ(stg->Cells(2, 7), "") << "dropped when the grid shrank below it";
    EXPECT_EQ(stg->Cells(3, 100000), "");
    EXPECT_THROW(stg->SetCells(-1, 0, "x"), EInvalidGridOperation);
    EXPECT_THROW(stg->Cells(0, -1), EInvalidGridOperation);

    // One row left: no fixed row any more (a header needs a row below it).
    stg->SetRow(5);
    stg->SetRowCount(1);
    EXPECT_EQ(stg->FixedRows(), 0);
    EXPECT_EQ(stg->Row(), 0);
    stg->SetRowCount(0);
    EXPECT_EQ(stg->RowCount(), 1);
    EXPECT_THROW(stg->SetColWidths(4, 10), EInvalidGridOperation);

    // No fixed column: the first column becomes the current one and is drawn.
    stg->SetRowCount(12);
    stg->SetFixedRows(1);
    stg->SetFixedCols(0);
    EXPECT_EQ(stg->Col(), 0);
    EXPECT_EQ(stg->LeftCol(), 0);
    EXPECT_EQ(stg->Row(), 1);
    std::set<std::pair<int, int>> oDrawn;
    stg->OnDrawCell = [&](TObject*, int c, int r, const TRect&, TGridDrawState) { oDrawn.insert({c, r}); };
    stg->Handle()->grab();
    EXPECT_EQ(oDrawn.count({0, 0}), 1u);
    EXPECT_EQ(oDrawn.count({0, 1}), 1u);
}

TEST_F(Grids, CurrentCellMovesOnlyWhereOnSelectCellAllowsIt) {
    TStringGrid* stg = TableGrid(m_pForm, 6);
    stg->OnSelectCell = [&](TObject*, int c, int r, bool& CanSelect) {
        m_vsLog.push_back(Format("%d,%d", c, r));
        CanSelect = c != 3;
    };
    EXPECT_EQ(stg->Col(), 1);
    EXPECT_EQ(stg->Row(), 2);
    user::ClickCell(stg, 3, 4);
    EXPECT_EQ(stg->Col(), 1);
    EXPECT_EQ(stg->Row(), 2);
    user::ClickCell(stg, 2, 4);
    user::ClickCell(stg, 0, 5);  // a fixed cell cannot be selected
    stg->SetRow(5);
    EXPECT_EQ(m_vsLog, std::vector<std::string>({"3,4", "2,4", "2,5"}));
    EXPECT_EQ(stg->Col(), 2);
    EXPECT_EQ(stg->Row(), 5);
    EXPECT_THROW(stg->SetRow(1), EInvalidGridOperation);
}

TEST_F(Grids, CellEditorWritesTheCellOnlyWhileEditingIsOn) {
    TStringGrid* stg = TableGrid(m_pForm, 6);
    stg->SetCells(2, 3, "10");
    user::TypeInCell(stg, 2, 3, "20");
    EXPECT_EQ(stg->Cells(2, 3), "10") << "not editable";
    // As the orbit range dialog does: editing on, then off again for the last column.
    stg->OnSelectCell = [&](TObject*, int c, int, bool&) {
        stg->SetOptions(stg->Options() | goEditing);
        if (c == 3) stg->SetOptions(stg->Options() & ~goEditing);
    };
    user::TypeInCell(stg, 2, 4, "0.25");
    EXPECT_EQ(stg->Cells(2, 4), "0.25");
    EXPECT_FALSE(stg->EditorShown());
    user::TypeInCell(stg, 3, 4, "x");
    EXPECT_EQ(stg->Cells(3, 4), "");
    // Escape gives the cell its text back.
    user::ClickCell(stg, 2, 4);
    user::ClickCell(stg, 2, 4);
    ASSERT_TRUE(stg->EditorShown());
    QLineEdit* pEditor = stg->Handle()->findChild<QLineEdit*>();
    ASSERT_NE(pEditor, nullptr);
    pEditor->selectAll();
    pEditor->insert("9");
    EXPECT_EQ(stg->Cells(2, 4), "9");
    QKeyEvent oEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(pEditor, &oEscape);
    EXPECT_EQ(stg->Cells(2, 4), "0.25");
    EXPECT_FALSE(stg->EditorShown());
}

TEST_F(Grids, TabMovesBetweenCellsOnlyWithTabsOn) {
    TStringGrid* stg = TableGrid(m_pForm, 4);
    stg->SetOptions(stg->Options() | goTabs);
    user::ClickCell(stg, 3, 2);
    user::PressKey(stg, Qt::Key_Tab);
    EXPECT_EQ(std::make_pair(stg->Col(), stg->Row()), std::make_pair(1, 3)) << "from the last column to the next row";
    user::PressKey(stg, Qt::Key_Tab, ssShift);
    EXPECT_EQ(std::make_pair(stg->Col(), stg->Row()), std::make_pair(3, 2));
    stg->SetOptions(stg->Options() & ~goTabs);
    user::PressKey(stg, Qt::Key_Tab);
    EXPECT_EQ(stg->Col(), 3);
}

TEST_F(Grids, ClientRectIsWhereTheCellsLieInsideTheFrame) {
    TStringGrid* stg = TableGrid(m_pForm, 4);
    stg->SetScrollBars(ssNone);
    const QWidget* pViewport = static_cast<QAbstractScrollArea*>(stg->Handle())->viewport();
    const TRect oInside = stg->ClientRect();
    EXPECT_EQ(oInside, Rect(pViewport->x(), pViewport->y(), pViewport->x() + pViewport->width(),
                            pViewport->y() + pViewport->height()));
    EXPECT_LE(oInside.Width(), stg->Width());
    // A control of the same parent placed by it lands on the cell.
    const TRect oCell = stg->CellRect(2, 3);
    TCheckBox* chb = Add<TCheckBox>(stg->Left() + oInside.Left + oCell.Left, stg->Top() + oInside.Top + oCell.Top, 12, 12);
    const QPoint oCellOnForm = pViewport->mapTo(m_pForm->ClientWidget(), QPoint(oCell.Left, oCell.Top));
    EXPECT_EQ(chb->Handle()->pos(), oCellOnForm);
}

}  // namespace
