// Layout: aligned panels, status bar panels of fixed widths, the image control sharing its
// size with the model's image, and a demonstration form grabbed to a picture.
#include <QAbstractScrollArea>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <sys/stat.h>

#include "FormsTestSupport.h"

namespace {

using Layout = FormsTest;

// A panel aligned after being placed at iTop: the place decides the stacking.
TPanel* AlignedPanel(TForm* pForm, TWinControl* pParent, TAlign eAlign, int iTop, int iSize) {
    // Placed first as an iSize square at iTop, then aligned: the top given here decides the order
    // among panels of one alignment, and the alignment keeps iSize as the height of a top or
    // bottom panel and drops the other sizes.
    TPanel* p = NewPlaced<TPanel>(pForm, pParent, 0, iTop, iSize, iSize, NO_TAB_ORDER);
    p->SetBevelOuter(bvNone);
    p->SetAlign(eAlign);
    return p;
}

TEST_F(Layout, AlignedPanelsShareTheClientAreaTopBottomThenClient) {
    m_pForm->SetBounds(40, 40, 500, 400);
    // Created out of order on purpose: panels of one alignment stack by their position.
    TPanel* pnlControlling = AlignedPanel(m_pForm, m_pForm, alTop, 50, 204);
    TPanel* pnlButtons = AlignedPanel(m_pForm, m_pForm, alTop, 0, 41);
    TPanel* pnlStatusBar2 = AlignedPanel(m_pForm, m_pForm, alBottom, 380, 23);
    TPanel* pnlStatusBar1 = AlignedPanel(m_pForm, m_pForm, alBottom, 350, 22);
    TPanel* pnlGraphics = AlignedPanel(m_pForm, m_pForm, alClient, 0, 10);
    // h is the form's client height, read after all panels exist; the bottom panels are checked
    // against it rather than against the 400 passed to SetBounds.
    const int h = m_pForm->ClientHeight();
    // Top panels: pnlButtons was placed at 0, so it comes first, 0 to 41, and pnlControlling
    // follows, 41 to 41 + 204 = 245. Bottom panels: pnlStatusBar2 was placed lower (380), so it
    // takes the very bottom, h - 23 to h, and pnlStatusBar1 sits above it, h - 45 to h - 23. The
    // client panel gets what is left, 245 to h - 45.
    EXPECT_EQ(pnlButtons->BoundsRect(), Rect(0, 0, 500, 41));
    EXPECT_EQ(pnlControlling->BoundsRect(), Rect(0, 41, 500, 245));
    EXPECT_EQ(pnlStatusBar2->BoundsRect(), Rect(0, h - 23, 500, h));
    EXPECT_EQ(pnlStatusBar1->BoundsRect(), Rect(0, h - 45, 500, h - 23));
    EXPECT_EQ(pnlGraphics->BoundsRect(), Rect(0, 245, 500, h - 45));

    // The window grows: the client panel takes the new room; a hidden panel frees its own.
    m_pForm->SetBounds(40, 40, 700, 500);
    // 455 is 500 minus the 45 of both status bars, so here the client area is the full 700 by 500
    // of the new bounds.
    EXPECT_EQ(pnlGraphics->BoundsRect(), Rect(0, 245, 700, 455));
    pnlControlling->Hide();
    // Without the 204 rows of pnlControlling, the client panel moves up right under pnlButtons,
    // which ends at 41.
    EXPECT_EQ(pnlGraphics->Top(), 41);
    // A setting of an aligned panel keeps only the size its alignment leaves to it.
    pnlButtons->SetBounds(30, 30, 10, 60);
    // Left, top and width come from the alTop alignment (0, 0 and the full 700); only the height
    // of 60 is taken from the call.
    EXPECT_EQ(pnlButtons->BoundsRect(), Rect(0, 0, 700, 60));

    // An image filling a lowered panel: the model's image has the control's size.
    TPanel* pnlPlot = NewPlaced<TPanel>(m_pForm, pnlGraphics, 10, 10, 300, 200, 0);
    pnlPlot->SetBevelOuter(bvLowered);
    TImageControl* imgPlot = NewAligned<TImageControl>(m_pForm, pnlPlot, alClient, 0);
    // The control is looked at through its TImage side, the model's image, to show that this image
    // follows the control's size.
    const TImage* pModelImage = imgPlot;
    const TRect rInside = pnlPlot->ClientRect();
    EXPECT_EQ(pModelImage->Width(), rInside.Width());
    EXPECT_EQ(pModelImage->Height(), rInside.Height());
    EXPECT_LT(pModelImage->Width(), 300);
    // Widening the panel resizes the client-aligned control, and the model's image takes the new
    // width with it.
    pnlPlot->SetWidth(400);
    EXPECT_EQ(pModelImage->Width(), pnlPlot->ClientRect().Width());
}

TEST_F(Layout, StatusBarPanelsKeepTheirFixedWidthsAndTheLastReachesTheEnd) {
    TStatusBar* stb = Add<TStatusBar>(0, 0, 400, 22);
    const int aiWidths[] = {100, 60, 140, 75};
    // Four panels, one per width, in order; each becomes one QLabel inside the bar's Qt widget.
    for (int w : aiWidths) stb->Panels()->Add()->SetWidth(w);
    stb->Panels()->Items(0)->SetText("   wavelength");
    stb->Panels()->Items(0)->SetAlignment(taRightJustify);
    stb->Panels()->Items(0)->SetBevel(pbNone);
    stb->Panels()->Items(2)->SetText("  7\xB0" "30'");
    // Only indices 0 to 3 exist, so index 4 throws.
    EXPECT_THROW(stb->Panels()->Items(4), EStringListError);
    // The labels are expected in panel order, one per panel.
    const QList<QLabel*> vLabels = stb->Handle()->findChildren<QLabel*>();
    ASSERT_EQ(vLabels.size(), 4);
    // x runs 0, 100, 160: each panel starts where the previous one ended, and the third ends at
    // 160 + 140 = 300.
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vLabels[i]->geometry(), QRect(x, 0, aiWidths[i], stb->Height())) << i;
        x += aiWidths[i];
    }
    // The fourth panel starts at 300 but stretches to the bar's right edge, whatever width the bar
    // has, instead of keeping its 75.
    EXPECT_EQ(vLabels[3]->geometry(), QRect(300, 0, stb->Width() - 300, stb->Height())) << "the last panel reaches the end";
    // A status bar is bottom-aligned by default (see the last check), so its alignment is removed
    // first; otherwise its width would follow the form's width.
    stb->SetAlign(alNone);
    stb->SetWidth(320);
    // At a bar width of 320, the last panel would stretch only 20 pixels to reach the end, yet it
    // keeps its full 75, reaching past the bar's edge.
    EXPECT_EQ(vLabels[3]->geometry(), QRect(300, 0, 75, stb->Height())) << "but keeps its own width";
    EXPECT_EQ(vLabels[2]->text(), QString::fromUtf8("  7°30'")) << "8-bit Latin-1 text";
    TStatusBar* stbNew = Add<TStatusBar>(0, 0, 400, 22);
    EXPECT_EQ(stbNew->Align(), alBottom) << "a status bar sits at the bottom";
}

TEST_F(Layout, TabKeyFollowsTheTabOrderThroughNestedGroups) {
    // As the tool's window: groups in their tab order, and inside each group its own.
    TGroupBox* grbSecond = Add<TGroupBox>(10, 120, 200, 100);
    TGroupBox* grbFirst = Add<TGroupBox>(10, 10, 200, 100);
    TEdit* edB2 = Add<TEdit>(10, 20, 50, 21, grbSecond);
    TEdit* edB1 = Add<TEdit>(10, 50, 50, 21, grbSecond);
    TEdit* edA1 = Add<TEdit>(10, 20, 50, 21, grbFirst);
    TButton* btn = Add<TButton>(250, 10, 75, 25);
    // Tab orders are set against creation order: grbFirst was made after grbSecond, and edB1 after
    // edB2, yet both come first.
    grbFirst->SetTabOrder(0);
    grbSecond->SetTabOrder(1);
    btn->SetTabOrder(2);
    edB1->SetTabOrder(0);
    edB2->SetTabOrder(1);
    std::vector<QWidget*> vChain;
    // The walk starts after edA1, the only edit of the first group, and counts only widgets that
    // take focus by Tab. The limit of 50 stops the loop if the chain never returns to edA1.
    for (QWidget* w = edA1->Handle()->nextInFocusChain(); w != edA1->Handle() && vChain.size() < 50; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) vChain.push_back(w);
    // From edA1 the Tab key must go into the second group in its own order, edB1 then edB2, then
    // leave it for the button.
    ASSERT_GE(vChain.size(), 3u);
    EXPECT_EQ(vChain[0], edB1->Handle());
    EXPECT_EQ(vChain[1], edB2->Handle());
    EXPECT_EQ(vChain[2], btn->Handle());
}

TEST_F(Layout, PlacingHelpersGiveEachControlItsOwnerParentPlaceAndTabOrder) {
    m_pForm->SetBounds(40, 40, 500, 400);
    // NewCaptioned takes owner, parent, caption, left, top, width, height and tab order; NewEdit
    // takes a text in place of the caption.
    TGroupBox* grb = NewCaptioned<TGroupBox>(m_pForm, m_pForm, "  Date  ", 10, 10, 200, 100, 3);
    TEdit* ed = NewEdit(m_pForm, grb, "1", 94, 38, 25, 21, 2);
    EXPECT_EQ(ed->Owner(), m_pForm);
    EXPECT_EQ(ed->Parent(), grb);
    // Rect holds left, top, right and bottom: 94 + 25 = 119 and 38 + 21 = 59.
    EXPECT_EQ(ed->BoundsRect(), Rect(94, 38, 119, 59));
    EXPECT_EQ(ed->TabOrder(), 2);
    EXPECT_EQ(ed->Text(), "1");
    EXPECT_EQ(grb->Caption(), "  Date  ");
    EXPECT_EQ(grb->TabOrder(), 3);
    // NewLabel takes no size, so the label's size comes from its text.
    TLabel* lbl = NewLabel(m_pForm, grb, "dd", 98, 14);
    EXPECT_EQ(lbl->Left(), 98);
    EXPECT_EQ(lbl->Top(), 14);
    EXPECT_GT(lbl->Width(), 0) << "the size follows the text";
    // An image takes no focus: it has no tab order to give.
    TImageControl* img = NewPlaced<TImageControl>(m_pForm, m_pForm, 220, 10, 120, 80, NO_TAB_ORDER);
    // 220 + 120 = 340 and 10 + 80 = 90.
    EXPECT_EQ(img->BoundsRect(), Rect(220, 10, 340, 90));

    // Aligned controls stack in the order of creation, top to bottom and left to right.
    TPanel* pnlWork = NewAligned<TPanel>(m_pForm, m_pForm, alClient, 0);
    TPanel* pnlButtons = NewAligned<TPanel>(pnlWork, pnlWork, alTop, 41);
    TPanel* pnlControlling = NewAligned<TPanel>(pnlWork, pnlWork, alTop, 50);
    TPanel* pnlStatusBar1 = NewAligned<TPanel>(pnlWork, pnlWork, alBottom, 22);
    TStatusBar* stbInfo = NewAligned<TStatusBar>(pnlWork, pnlWork, alBottom, 23);
    TPanel* pnlList = NewAligned<TPanel>(pnlWork, pnlWork, alLeft, 100);
    TPanel* pnlTools = NewAligned<TPanel>(pnlWork, pnlWork, alLeft, 60);
    TPageControl* pgcGraph = NewAligned<TPageControl>(pnlWork, pnlWork, alClient, 0);
    // Expected places are taken relative to pnlWork's client rectangle, so they hold whatever
    // border the panel keeps.
    const TRect r = pnlWork->ClientRect();
    // Top panels: 41 and then 50 rows, which puts the middle band at r.Top + 91. Bottom controls:
    // stbInfo, made after pnlStatusBar1, takes the very bottom, so both read top to bottom in
    // creation order, 23 + 22 = 45. Left panels: pnlList, made first, is leftmost at 0 to 100 and
    // pnlTools follows at 100 to 160, leaving the rest to pgcGraph.
    EXPECT_EQ(pnlButtons->BoundsRect(), Rect(r.Left, r.Top, r.Right, r.Top + 41));
    EXPECT_EQ(pnlControlling->BoundsRect(), Rect(r.Left, r.Top + 41, r.Right, r.Top + 91));
    EXPECT_EQ(stbInfo->BoundsRect(), Rect(r.Left, r.Bottom - 23, r.Right, r.Bottom));
    EXPECT_EQ(pnlStatusBar1->BoundsRect(), Rect(r.Left, r.Bottom - 45, r.Right, r.Bottom - 23));
    EXPECT_EQ(pnlList->BoundsRect(), Rect(r.Left, r.Top + 91, r.Left + 100, r.Bottom - 45));
    EXPECT_EQ(pnlTools->BoundsRect(), Rect(r.Left + 100, r.Top + 91, r.Left + 160, r.Bottom - 45));
    EXPECT_EQ(pgcGraph->BoundsRect(), Rect(r.Left + 160, r.Top + 91, r.Right, r.Bottom - 45));

    // NewTabSheet adds a page with the given caption to the page control.
    TTabSheet* tbsSpectrum = NewTabSheet(m_pForm, pgcGraph, " Spectrum ");
    TTabSheet* tbsRVGraph = NewTabSheet(m_pForm, pgcGraph, " Radial velocity graph ");
    EXPECT_EQ(pgcGraph->PageCount(), 2);
    EXPECT_EQ(pgcGraph->ActivePage(), tbsSpectrum) << "the first page is the active one";
    EXPECT_EQ(tbsRVGraph->Caption(), " Radial velocity graph ");

    TMainMenu* menMain = new TMainMenu(m_pForm);
    // Items are attached to menMain's root item; the handler and the shortcut are optional
    // arguments of NewMenuItem.
    TMenuItem* mniProject = NewMenuItem(m_pForm, menMain->Items(), "&Project");
    TObject* pSender = nullptr;
    TMenuItem* mniOpen =
        NewMenuItem(m_pForm, mniProject, "&Open ...", [&](TObject* Sender) { pSender = Sender; }, ShortCut(VK_F3, 0));
    // A caption of "-" is still an item: it makes the second entry, so Count is 2.
    TMenuItem* mniLine = NewMenuItem(m_pForm, mniProject, "-");
    m_pForm->SetMenu(menMain);
    ASSERT_EQ(mniProject->Count(), 2);
    EXPECT_EQ(mniProject->Items(1), mniLine);
    EXPECT_EQ(ShortCutToText(mniOpen->ShortCut()), "F3");
    // Choosing the item runs its handler with the item itself as Sender.
    user::Choose(mniOpen);
    EXPECT_EQ(pSender, mniOpen);
}

TEST_F(Layout, AGroupBoxsCaptionSitsOnTheFrameAboveItsControls) {
    // As the tool's date group: a row of labels right under the caption.
    TGroupBox* grbDate = NewCaptioned<TGroupBox>(m_pForm, m_pForm, "  Date and time  ", 10, 10, 200, 105, 0);
    TLabel* lblDays = NewLabel(m_pForm, grbDate, "dd", 98, 14);
    // Pending layout and painting are handled before the grab, so the picture shows the final
    // state.
    Application->ProcessMessages();
    const QImage oShot = grbDate->Handle()->grab().toImage();
    // The grey of the frame's shadow line.
    const QColor oShadow = QColor(160, 160, 160);
    // The frame's top line: the first shadow pixel of a column left of the caption.
    int yLine = -1;
    // Column 4 is scanned top to bottom; the first shadow pixel found is taken as the frame's top
    // line.
    for (int y = 0; y < oShot.height() && yLine < 0; ++y)
        if (QColor(oShot.pixel(4, y)) == oShadow) yLine = y;
    ASSERT_GE(yLine, 0) << "no frame";
    // The label's height stands for one line of text: the frame line must lie in the upper half of
    // the caption's line.
    EXPECT_LT(yLine, lblDays->Height() / 2 + 1) << "the line runs through the middle of the caption";
    EXPECT_LT(yLine, lblDays->Top()) << "above the first row of labels";
    // At x = 12 the top line is broken by the caption.
    EXPECT_NE(QColor(oShot.pixel(12, yLine)), oShadow) << "the caption interrupts the line";
    EXPECT_EQ(QColor(oShot.pixel(4, oShot.height() - 2)), oShadow) << "the frame closes at the bottom";
    EXPECT_EQ(QColor(oShot.pixel(0, yLine + 30)), oShadow) << "the left side";
    // Next to the grey outer line at x = 0, x = 1 must be white: the frame is drawn as a grey line
    // with a light one beside it.
    EXPECT_EQ(QColor(oShot.pixel(1, yLine + 30)), QColor(255, 255, 255)) << "etched: a light line inside";
    // Every pixel between the two sides, in the row through the middle of the labels, must be free
    // of the shadow grey; ASSERT stops at the first pixel that fails.
    for (int x = 2; x < oShot.width() - 2; ++x)
        ASSERT_NE(QColor(oShot.pixel(x, lblDays->Top() + lblDays->Height() / 2)), oShadow)
            << "nothing of the frame inside the sides in the labels' row at " << x;

    // Aligned controls fill the area inside the frame, below the caption.
    TGroupBox* grbList = NewCaptioned<TGroupBox>(m_pForm, m_pForm, "  loaded spectra  ", 220, 10, 150, 120, 1);
    TListBox* lsbSpectra = NewAligned<TListBox>(m_pForm, grbList, alClient, 0);
    // The label height again stands for the caption's text height: the list must start below it
    // and stay within the 150 by 120 box on every side.
    EXPECT_GE(lsbSpectra->Top(), lblDays->Height()) << "below the caption";
    EXPECT_GT(lsbSpectra->Left(), 0);
    EXPECT_LT(lsbSpectra->Left() + lsbSpectra->Width(), 150);
    EXPECT_LT(lsbSpectra->Top() + lsbSpectra->Height(), 120);
    // The form's picture is saved to the test output directory for a look by eye.
    ASSERT_TRUE(m_pForm->Handle()->grab().save(QString::fromStdString(std::string(TEST_OUTPUT_DIR) + "/group-boxes.png")));
}

TEST_F(Layout, AWindowShowsItsOwnIconOrElseTheApplications) {
    // A green square on a background colour that stays transparent.
    TBitmap oIcon(32, 32);
    TCanvas* c = oIcon.Canvas();
    // Magenta fills the whole bitmap as background, then a green square covers 8 to 24 in both
    // directions.
    c->Brush->Color = RGB(255, 0, 255);
    c->FillRect(Rect(0, 0, 32, 32));
    c->Brush->Color = clGreen;
    c->FillRect(Rect(8, 8, 24, 24));
    m_pForm->SetIcon(oIcon);
    const QImage oShown = m_pForm->Handle()->windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(oShown.isNull());
    // Pixel (2,30) lies outside the green square, on the background.
    EXPECT_EQ(qAlpha(oShown.pixel(2, 30)), 0) << "the background is transparent";
    EXPECT_EQ(QColor(oShown.pixel(16, 16)), QColor(0, 128, 0));

    TBitmap oProgramIcon(32, 32);
    oProgramIcon.Canvas()->Brush->Color = clBlue;
    // A blue fill of 4 to 32 by 0 to 28; the centre pixel (16,16) is blue.
    oProgramIcon.Canvas()->FillRect(Rect(4, 0, 32, 28));
    Application->SetIcon(oProgramIcon);
    // frmDialog has no icon of its own, so it shows the program's icon set just before.
    TForm* frmDialog = new TForm(m_pForm);
    const QImage oDialogIcon = frmDialog->Handle()->windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(oDialogIcon.isNull());
    EXPECT_EQ(QColor(oDialogIcon.pixel(16, 16)), QColor(0, 0, 255)) << "a window without an icon shows the program's";
    EXPECT_EQ(QColor(m_pForm->Handle()->windowIcon().pixmap(32, 32).toImage().pixel(16, 16)), QColor(0, 128, 0))
        << "a window's own icon goes first";
    // An empty bitmap removes the program's icon, so the dialog ends up with none.
    Application->SetIcon(TBitmap());
    EXPECT_TRUE(frmDialog->Handle()->windowIcon().isNull()) << "an empty picture takes the icon away";
}

// A form that uses every kind of control, built with the placing helpers as the windows are.
class TfrmDemo : public TForm {
public:
    // Builds a full window in the same order as the tool's windows: menu, button panel at the top,
    // status panel at the bottom, left panel with the date group and controls, then the page
    // control that takes the rest. The grid, the page control and the image are kept as members
    // for the test below.
    explicit TfrmDemo(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("Demonstration of the window layer");
        SetBounds(20, 20, 640, 480);
        menMain = new TMainMenu(this);
        // Each of the five top-level menus gets the same single entry, with F2 as its shortcut.
        for (const char* pc : {"&Project", "&Edit", "&Settings", "C&ross correlation", "&Help"}) {
            TMenuItem* p = NewMenuItem(this, menMain->Items(), pc);
            NewMenuItem(this, p, "O&pen spectrum ...", nullptr, ShortCut(VK_F2, 0));
        }
        SetMenu(menMain);

        pnlButtons = NewAligned<TPanel>(this, this, alTop, 41);
        for (int i = 0; i < 2; ++i) {
            // Two 41 by 41 buttons, at x = 4 and x = 49, with tab orders 0 and 1.
            TBitBtn* btn = NewPlaced<TBitBtn>(this, pnlButtons, 4 + 45 * i, 0, 41, 41, i);
            btn->Glyph()->SetSize(20, 20);
            TCanvas* c = btn->Glyph()->Canvas();
            c->Brush->Color = clWhite;
            c->FillRect(Rect(0, 0, 20, 20));
            // The first glyph gets a green plus (a horizontal and a vertical stroke); the second
            // only the red horizontal stroke, a minus.
            c->Pen->Color = i == 0 ? clGreen : clRed;
            c->Pen->Width = 3;
            c->MoveTo(3, 10);
            c->LineTo(17, 10);
            if (i == 0) {
                c->MoveTo(10, 3);
                c->LineTo(10, 17);
            }
            btn->SetHint(i == 0 ? "Zoom in" : "Zoom out");
            btn->SetShowHint(true);
        }
        // Tab order 2 follows the two buttons.
        TCheckBox* chbKeep = NewCaptioned<TCheckBox>(this, pnlButtons, "keep Y axis scaling fixed", 110, 12, 170, 17, 2);
        chbKeep->SetChecked(true);

        TPanel* pnlStatus = NewAligned<TPanel>(this, this, alBottom, 22);
        // The status bar fills a 22-pixel bottom panel instead of aligning itself to the form's
        // bottom.
        stbInfo = NewAligned<TStatusBar>(this, pnlStatus, alClient, 0);
        for (const auto& p : {std::make_pair("   wavelength", 100), std::make_pair(" 6562.800", 60),
                              std::make_pair("observation time ", 140), std::make_pair("14.03.2006", 75)}) {
            TStatusPanel* pPanel = stbInfo->Panels()->Add();
            pPanel->SetText(p.first);
            pPanel->SetWidth(p.second);
        }
        stbInfo->Panels()->Items(0)->SetAlignment(taRightJustify);
        stbInfo->Panels()->Items(0)->SetBevel(pbNone);

        TPanel* pnlLeft = NewAligned<TPanel>(this, this, alLeft, 270);
        TGroupBox* grbDate = NewCaptioned<TGroupBox>(this, pnlLeft, "  Date and time  ", 8, 8, 254, 105, 0);
        const char* apcLabels[] = {"dd", "mm", "yyyy", "hh", "mm"};
        const int aiX[] = {86, 114, 142, 190, 218};
        const char* apcTexts[] = {"14", "3", "2006", "21", "5"};
        // Each label sits 4 pixels right of its edit; the year edit (i == 2) is 40 wide, the
        // others 24. The edits get tab orders 2 to 6, after the two radio buttons (0 and 1); the
        // Julian edit and the zone box follow with 7 and 8.
        for (int i = 0; i < 5; ++i) {
            NewLabel(this, grbDate, apcLabels[i], aiX[i] + 4, 14);
            NewEdit(this, grbDate, apcTexts[i], aiX[i], 34, i == 2 ? 40 : 24, 21, 2 + i);
        }
        TRadioButton* rabCivil = NewCaptioned<TRadioButton>(this, grbDate, "Civil &date", 8, 36, 80, 17, 0);
        rabCivil->SetChecked(true);
        NewCaptioned<TRadioButton>(this, grbDate, "&Julian date", 8, 70, 80, 17, 1);
        TEdit* edJulian = NewEdit(this, grbDate, "", 86, 68, 80, 21, 7);
        EnableControl(edJulian);
        TComboBox* cobZone = NewPlaced<TComboBox>(this, grbDate, 172, 68, 70, 21, 8);
        for (const char* pc : {"UT", "MET", "MEST", "Other"}) cobZone->Items()->Add(pc);
        // Index 1 selects "MET".
        cobZone->SetItemIndex(1);

        NewLabel(this, pnlLeft, "Lines to skip", 12, 124);
        TEdit* edSkip = NewEdit(this, pnlLeft, "0", 90, 120, 40, 21, 1);
        // An up-down owned by the form, tied to edSkip through Associate, with 1000 as its top
        // value.
        TUpDown* udbSkip = new TUpDown(this);
        udbSkip->SetMax(1000);
        udbSkip->SetAssociate(edSkip);

        TListBox* lsbSpectra = NewPlaced<TListBox>(this, pnlLeft, 8, 150, 120, 108, 2);
        lsbSpectra->SetMultiSelect(true);
        // Forty names, spectrum00.txt to spectrum39.txt, in a multi-select list whose second item
        // is selected.
        for (int i = 0; i < 40; ++i) lsbSpectra->Items()->Add(Format("spectrum%02d.txt", i));
        lsbSpectra->SetSelected(1, true);

        const char* apcTracks[] = {"Width", "Sensitivity"};
        // Two vertical bars at x = 146 and 208 under labels at 140 and 202, positions 5 and 13 out
        // of 20, tab orders 3 and 4.
        for (int i = 0; i < 2; ++i) {
            NewLabel(this, pnlLeft, apcTracks[i], 140 + 62 * i, 150);
            TTrackBar* trb = NewPlaced<TTrackBar>(this, pnlLeft, 146 + 62 * i, 166, 40, 96, 3 + i);
            trb->SetOrientation(trVertical);
            trb->SetMax(20);
            trb->SetTickMarks(tmBoth);
            trb->SetPosition(5 + 8 * i);
        }
        TScrollBar* scb = NewPlaced<TScrollBar>(this, pnlLeft, 8, 270, 254, 17, 5);
        // Position 475 in a range of 1 to 1000, with a page of 50.
        scb->SetParams(475, 1, 1000);
        scb->SetPageSize(50);

        // The page control is aligned last, so it takes the area right of pnlLeft, between the
        // button panel and the status panel.
        pgcMisc = NewAligned<TPageControl>(this, this, alClient, 0);
        TTabSheet* tbsMatrix = NewTabSheet(this, pgcMisc, " Table of radial velocities ");
        TTabSheet* tbsSpectrum = NewTabSheet(this, pgcMisc, " Spectrum ");
        // The doubled ampersand shows one literal "&" instead of marking a mnemonic.
        NewTabSheet(this, pgcMisc, "RV values && Residuals");
        stgMatrix = NewAligned<TStringGrid>(this, tbsMatrix, alClient, 0);
        stgMatrix->SetColCount(4);
        stgMatrix->SetRowCount(200);
        // Two fixed rows hold the line names and their wavelengths; column 0 is 96 wide, the
        // others 80.
        stgMatrix->SetFixedRows(2);
        stgMatrix->SetDefaultColWidth(80);
        stgMatrix->SetColWidths(0, 96);
        stgMatrix->SetDefaultRowHeight(18);
        stgMatrix->SetOptions(stgMatrix->Options() | goColSizing);
        stgMatrix->SetCells(1, 0, "Ha");
        stgMatrix->SetCells(1, 1, "6562.817");
        stgMatrix->SetCells(2, 0, "Hb");
        stgMatrix->SetCells(2, 1, "4861.332");
        // Data rows 2 to 199: for r = 2, column 0 reads " 3. 3.2006  2:02" and column 1 reads
        // "-19.26", that is -20 + 0.37 * 2.
        for (int r = 2; r < 200; ++r) {
            stgMatrix->SetCells(0, r, Format("%2d. 3.2006 %2d:%02d", 1 + r % 28, r % 24, r % 60));
            stgMatrix->SetCells(1, r, Format("%6.2f", -20.0 + 0.37 * r));
        }
        // From here on the grid's cells are painted by stgMatrixDrawCell below.
        stgMatrix->OnDrawCell = MakeEvent(this, &TfrmDemo::stgMatrixDrawCell);

        imgPlot = NewAligned<TImageControl>(this, tbsSpectrum, alClient, 0);
    }

    void stgMatrixDrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
        // The cast holds since this handler is only attached to stgMatrix.
        TStringGrid* stg = static_cast<TStringGrid*>(Sender);
        TCanvas* c = stg->Canvas();
        // Fixed rows and columns are painted in the button face colour, all other cells in the
        // window colour.
        c->Brush->Color = (ACol < stg->FixedCols() || ARow < stg->FixedRows()) ? clBtnFace : clWindow;
        c->FillRect(Rect);
        const AnsiString& s = stg->Cells(ACol, ARow);
        c->Font->Color = clBlack;
        // The text is centred both ways: a 40-pixel text in an 80-pixel cell starts at Rect.Left +
        // 20.
        c->TextOut(Rect.Left + (Rect.Width() - c->TextWidth(s)) / 2, Rect.Top + (Rect.Height() - c->TextHeight(s)) / 2,
                   s);
    }

    // Disables the edit and paints its background in the button face colour.
    static void EnableControl(TEdit* p) {
        p->SetEnabled(false);
        p->SetColor(clBtnFace);
    }

    // Public, so the test can reach the grid, the page control and the image after construction.
    TMainMenu* menMain;
    TPanel* pnlButtons;
    TStatusBar* stbInfo;
    TPageControl* pgcMisc;
    TStringGrid* stgMatrix;
    TImageControl* imgPlot;
};

TEST_F(Layout, DemonstrationFormIsGrabbedToAPicture) {
    TfrmDemo* frm = new TfrmDemo(m_pForm);
    frm->Show();
    Application->ProcessMessages();
    const std::string sFile = std::string(TEST_OUTPUT_DIR) + "/demonstration-form.png";
    ASSERT_TRUE(frm->Handle()->grab().save(QString::fromStdString(sFile)));
    // The file must exist and exceed 5000 bytes, so the saved picture holds more than an empty
    // window.
    struct stat oStat {};
    ASSERT_EQ(stat(sFile.c_str(), &oStat), 0);
    EXPECT_GT(oStat.st_size, 5000);
    // The grid on the first page, the image on the second, both filling their sheets.
    EXPECT_EQ(frm->stgMatrix->Width(), frm->pgcMisc->ActivePage()->Width());
    // The spectrum page is selected first, so the image is on screen when grabbed.
    user::SelectPage(frm->pgcMisc, 1);
    // The bitmap gets the control's size, then a white fill and a blue line across the middle row.
    frm->imgPlot->Bitmap()->SetSize(frm->imgPlot->Width(), frm->imgPlot->Height());
    TCanvas* c = frm->imgPlot->Canvas();
    c->Brush->Color = clWhite;
    c->FillRect(Rect(0, 0, frm->imgPlot->Width(), frm->imgPlot->Height()));
    c->Pen->Color = clBlue;
    c->MoveTo(0, frm->imgPlot->Height() / 2);
    c->LineTo(frm->imgPlot->Width(), frm->imgPlot->Height() / 2);
    const QImage oShot = frm->imgPlot->Handle()->grab().toImage();
    // Pixel (10, half height) lies on the blue line, so the drawn bitmap reaches the screen.
    EXPECT_EQ(QColor(oShot.pixel(10, frm->imgPlot->Height() / 2)), QColor(0, 0, 255)) << "the bitmap on the screen";
    ASSERT_TRUE(frm->Handle()->grab().save(QString::fromStdString(std::string(TEST_OUTPUT_DIR) + "/demonstration-form-2.png")));
}

}  // namespace

namespace {

// The darkest grey level among the control's pixels: its text, as frames are lighter.
int DarkestLevel(TControl* p) {
    // The whole control is grabbed, and every pixel's grey level is compared; with no pixels the
    // result stays 255.
    const QImage oShot = p->Handle()->grab().toImage();
    int iDarkest = 255;
    for (int y = 0; y < oShot.height(); ++y)
        for (int x = 0; x < oShot.width(); ++x) iDarkest = std::min(iDarkest, qGray(oShot.pixel(x, y)));
    return iDarkest;
}

// Every kind of control with text, enabled on the left and disabled on the right, on a form
// with its own font as the windows have: the disabled ones show grey text. (A string grid
// draws its cells as its owner says, disabled or not.)
TEST_F(Layout, DisabledControlsGreyTheirText) {
    // The form gets a font of its own, as the tool's windows do.
    m_pForm->SetFont(TFont{"MS Sans Serif", 8});
    m_pForm->SetBounds(40, 40, 420, 420);
    std::vector<std::pair<const char*, std::pair<TControl*, TControl*>>> vPairs;
    int iTop = 8;
    // Makes one control at x = 8 and one at x = 210 on the same row and disables the second. The
    // next row starts the height plus 6 pixels lower: after the 16-pixel label, at 8 + 22 = 30.
    auto Pair = [&](const char* pcKind, auto fnMake, int iHeight) {
        TControl* pOn = fnMake(8, iTop);
        TControl* pOff = fnMake(210, iTop);
        pOff->SetEnabled(false);
        vPairs.push_back({pcKind, {pOn, pOff}});
        iTop += iHeight + 6;
    };
    Pair("label", [&](int x, int y) { TLabel* p = Add<TLabel>(x, y, 120, 16); p->SetCaption("Label text"); return p; }, 16);
    Pair("edit", [&](int x, int y) { TEdit* p = Add<TEdit>(x, y, 120, 21); p->SetText("2454101.86458"); return p; }, 21);
    Pair("button", [&](int x, int y) { TButton* p = Add<TButton>(x, y, 90, 25); p->SetCaption("&Calculate"); return p; }, 25);
    Pair("bitmap button", [&](int x, int y) { TBitBtn* p = Add<TBitBtn>(x, y, 90, 25); p->SetCaption("&OK"); return p; }, 25);
    Pair("check box", [&](int x, int y) { TCheckBox* p = Add<TCheckBox>(x, y, 150, 17); p->SetCaption("Phase plot"); return p; }, 17);
    Pair("radio button", [&](int x, int y) { TRadioButton* p = Add<TRadioButton>(x, y, 150, 17); p->SetCaption("Julian date"); return p; }, 17);
    Pair("combo box", [&](int x, int y) {
        TComboBox* p = Add<TComboBox>(x, y, 90, 21);
        p->Items()->Add("MET");
        p->SetItemIndex(0);
        return p;
    }, 21);
    Pair("list box", [&](int x, int y) { TListBox* p = Add<TListBox>(x, y, 150, 40); p->Items()->Add("Star-01.txt"); return p; }, 40);
    Pair("group box", [&](int x, int y) { TGroupBox* p = Add<TGroupBox>(x, y, 150, 40); p->SetCaption("Date and time"); return p; }, 40);
    // Painting is completed before the grabs below.
    Application->ProcessMessages();
    ASSERT_TRUE(m_pForm->Handle()->grab().save(QString::fromStdString(std::string(TEST_OUTPUT_DIR) + "/disabled-controls.png")));
    for (const auto& oPair : vPairs) {
        SCOPED_TRACE(oPair.first);
        // The darkest pixel of an enabled control must be below 60, that of the disabled one above
        // 90, leaving a gap between the two.
        EXPECT_LT(DarkestLevel(oPair.second.first), 60) << "enabled text is black";
        EXPECT_GT(DarkestLevel(oPair.second.second), 90) << "disabled text is grey";
    }
}

}  // namespace
