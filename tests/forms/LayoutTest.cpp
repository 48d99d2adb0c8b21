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

TPanel* AlignedPanel(TForm* pForm, TWinControl* pParent, TAlign eAlign, int iTop, int iSize) {
    TPanel* p = new TPanel(pForm);
    p->SetParent(pParent);
    p->SetBevelOuter(bvNone);
    p->SetBounds(0, iTop, iSize, iSize);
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
    const int h = m_pForm->ClientHeight();
    EXPECT_EQ(pnlButtons->BoundsRect(), Rect(0, 0, 500, 41));
    EXPECT_EQ(pnlControlling->BoundsRect(), Rect(0, 41, 500, 245));
    EXPECT_EQ(pnlStatusBar2->BoundsRect(), Rect(0, h - 23, 500, h));
    EXPECT_EQ(pnlStatusBar1->BoundsRect(), Rect(0, h - 45, 500, h - 23));
    EXPECT_EQ(pnlGraphics->BoundsRect(), Rect(0, 245, 500, h - 45));

    // The window grows: the client panel takes the new room; a hidden panel frees its own.
    m_pForm->SetBounds(40, 40, 700, 500);
    EXPECT_EQ(pnlGraphics->BoundsRect(), Rect(0, 245, 700, 455));
    pnlControlling->Hide();
    EXPECT_EQ(pnlGraphics->Top(), 41);
    // A setting of an aligned panel keeps only the size its alignment leaves to it.
    pnlButtons->SetBounds(30, 30, 10, 60);
    EXPECT_EQ(pnlButtons->BoundsRect(), Rect(0, 0, 700, 60));

    // An image filling a lowered panel: the model's image has the control's size.
    TPanel* pnlPlot = new TPanel(m_pForm);
    pnlPlot->SetParent(pnlGraphics);
    pnlPlot->SetBevelOuter(bvLowered);
    pnlPlot->SetBounds(10, 10, 300, 200);
    TImageControl* imgPlot = new TImageControl(m_pForm);
    imgPlot->SetParent(pnlPlot);
    imgPlot->SetAlign(alClient);
    const TImage* pModelImage = imgPlot;
    const TRect rInside = pnlPlot->ClientRect();
    EXPECT_EQ(pModelImage->Width(), rInside.Width());
    EXPECT_EQ(pModelImage->Height(), rInside.Height());
    EXPECT_LT(pModelImage->Width(), 300);
    pnlPlot->SetWidth(400);
    EXPECT_EQ(pModelImage->Width(), pnlPlot->ClientRect().Width());
}

TEST_F(Layout, StatusBarPanelsKeepTheirFixedWidths) {
    TStatusBar* stb = Add<TStatusBar>(0, 0, 400, 22);
    const int aiWidths[] = {100, 60, 140, 75};
    for (int w : aiWidths) stb->Panels()->Add()->SetWidth(w);
    stb->Panels()->Items(0)->SetText("   wavelength");
    stb->Panels()->Items(0)->SetAlignment(taRightJustify);
    stb->Panels()->Items(0)->SetBevel(pbNone);
    stb->Panels()->Items(2)->SetText("  7\xB0" "30'");
    EXPECT_THROW(stb->Panels()->Items(4), EStringListError);
    const QList<QLabel*> vLabels = stb->Handle()->findChildren<QLabel*>();
    ASSERT_EQ(vLabels.size(), 4);
    int x = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vLabels[i]->geometry(), QRect(x, 0, aiWidths[i], stb->Height())) << i;
        x += aiWidths[i];
    }
    EXPECT_EQ(vLabels[2]->text(), QString::fromUtf8("  7°30'")) << "8-bit Latin-1 text";
    EXPECT_EQ(stb->Align(), alBottom) << "a status bar sits at the bottom";
}

TEST_F(Layout, TabKeyFollowsTheTabOrderThroughNestedGroups) {
    // As the tool's window: groups in their tab order, and inside each group its own.
    TGroupBox* grbSecond = Add<TGroupBox>(10, 120, 200, 100);
    TGroupBox* grbFirst = Add<TGroupBox>(10, 10, 200, 100);
    TEdit* edB2 = Add<TEdit>(10, 20, 50, 21, grbSecond);
    TEdit* edB1 = Add<TEdit>(10, 50, 50, 21, grbSecond);
    TEdit* edA1 = Add<TEdit>(10, 20, 50, 21, grbFirst);
    TButton* btn = Add<TButton>(250, 10, 75, 25);
    grbFirst->SetTabOrder(0);
    grbSecond->SetTabOrder(1);
    btn->SetTabOrder(2);
    edB1->SetTabOrder(0);
    edB2->SetTabOrder(1);
    std::vector<QWidget*> vChain;
    for (QWidget* w = edA1->Handle()->nextInFocusChain(); w != edA1->Handle() && vChain.size() < 50; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) vChain.push_back(w);
    ASSERT_GE(vChain.size(), 3u);
    EXPECT_EQ(vChain[0], edB1->Handle());
    EXPECT_EQ(vChain[1], edB2->Handle());
    EXPECT_EQ(vChain[2], btn->Handle());
}

// A form that uses every kind of control, laid out by positions as the windows are.
class TfrmDemo : public TForm {
public:
    explicit TfrmDemo(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("Demonstration of the window layer");
        SetBounds(20, 20, 640, 480);
        menMain = new TMainMenu(this);
        for (const char* pc : {"&Project", "&Edit", "&Settings", "C&ross correlation", "&Help"}) {
            TMenuItem* p = new TMenuItem(this);
            p->SetCaption(pc);
            menMain->Items()->Add(p);
            TMenuItem* pSub = new TMenuItem(this);
            pSub->SetCaption("O&pen spectrum ...");
            pSub->SetShortCut(ShortCut(VK_F2, 0));
            p->Add(pSub);
        }
        SetMenu(menMain);

        pnlButtons = Panel(this, alTop, 41);
        for (int i = 0; i < 2; ++i) {
            TBitBtn* btn = New<TBitBtn>(pnlButtons, 4 + 45 * i, 0, 41, 41);
            btn->Glyph()->SetSize(20, 20);
            TCanvas* c = btn->Glyph()->Canvas();
            c->Brush->Color = clWhite;
            c->FillRect(Rect(0, 0, 20, 20));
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
        TCheckBox* chbKeep = New<TCheckBox>(pnlButtons, 110, 12, 170, 17);
        chbKeep->SetCaption("keep Y axis scaling fixed");
        chbKeep->SetChecked(true);

        TPanel* pnlStatus = Panel(this, alBottom, 22);
        stbInfo = new TStatusBar(this);
        stbInfo->SetParent(pnlStatus);
        stbInfo->SetAlign(alClient);
        for (const auto& p : {std::make_pair("   wavelength", 100), std::make_pair(" 6562.800", 60),
                              std::make_pair("observation time ", 140), std::make_pair("14.03.2006", 75)}) {
            TStatusPanel* pPanel = stbInfo->Panels()->Add();
            pPanel->SetText(p.first);
            pPanel->SetWidth(p.second);
        }
        stbInfo->Panels()->Items(0)->SetAlignment(taRightJustify);
        stbInfo->Panels()->Items(0)->SetBevel(pbNone);

        TPanel* pnlLeft = Panel(this, alLeft, 270);
        TGroupBox* grbDate = New<TGroupBox>(pnlLeft, 8, 8, 254, 105);
        grbDate->SetCaption("  Date and time  ");
        const char* apcLabels[] = {"dd", "mm", "yyyy", "hh", "mm"};
        const int aiX[] = {86, 114, 142, 190, 218};
        const char* apcTexts[] = {"14", "3", "2006", "21", "5"};
        for (int i = 0; i < 5; ++i) {
            New<TLabel>(grbDate, aiX[i] + 4, 18, 0, 0)->SetCaption(apcLabels[i]);
            New<TEdit>(grbDate, aiX[i], 34, i == 2 ? 40 : 24, 21)->SetText(apcTexts[i]);
        }
        TRadioButton* rabCivil = New<TRadioButton>(grbDate, 8, 36, 80, 17);
        rabCivil->SetCaption("Civil &date");
        rabCivil->SetChecked(true);
        TRadioButton* rabJulian = New<TRadioButton>(grbDate, 8, 70, 80, 17);
        rabJulian->SetCaption("&Julian date");
        TEdit* edJulian = New<TEdit>(grbDate, 86, 68, 80, 21);
        EnableControl(edJulian);
        TComboBox* cobZone = New<TComboBox>(grbDate, 172, 68, 70, 21);
        for (const char* pc : {"UT", "MET", "MEST", "Other"}) cobZone->Items()->Add(pc);
        cobZone->SetItemIndex(1);

        TLabel* lblSkip = New<TLabel>(pnlLeft, 12, 124, 0, 0);
        lblSkip->SetCaption("Lines to skip");
        TEdit* edSkip = New<TEdit>(pnlLeft, 90, 120, 40, 21);
        TUpDown* udbSkip = new TUpDown(this);
        udbSkip->SetMax(1000);
        udbSkip->SetAssociate(edSkip);

        TListBox* lsbSpectra = New<TListBox>(pnlLeft, 8, 150, 120, 108);
        lsbSpectra->SetMultiSelect(true);
        for (int i = 0; i < 40; ++i) lsbSpectra->Items()->Add(Format("spectrum%02d.txt", i));
        lsbSpectra->SetSelected(1, true);

        const char* apcTracks[] = {"Width", "Sensitivity"};
        for (int i = 0; i < 2; ++i) {
            New<TLabel>(pnlLeft, 140 + 62 * i, 150, 0, 0)->SetCaption(apcTracks[i]);
            TTrackBar* trb = New<TTrackBar>(pnlLeft, 146 + 62 * i, 166, 40, 96);
            trb->SetOrientation(trVertical);
            trb->SetMax(20);
            trb->SetTickMarks(tmBoth);
            trb->SetPosition(5 + 8 * i);
        }
        TScrollBar* scb = New<TScrollBar>(pnlLeft, 8, 270, 254, 17);
        scb->SetParams(475, 1, 1000);
        scb->SetPageSize(50);

        pgcMisc = new TPageControl(this);
        pgcMisc->SetParent(this);
        pgcMisc->SetAlign(alClient);
        TTabSheet* tbsMatrix = Sheet(" Table of radial velocities ");
        TTabSheet* tbsSpectrum = Sheet(" Spectrum ");
        Sheet("RV values && Residuals");
        stgMatrix = new TStringGrid(this);
        stgMatrix->SetParent(tbsMatrix);
        stgMatrix->SetAlign(alClient);
        stgMatrix->SetColCount(4);
        stgMatrix->SetRowCount(200);
        stgMatrix->SetFixedRows(2);
        stgMatrix->SetDefaultColWidth(80);
        stgMatrix->SetColWidths(0, 96);
        stgMatrix->SetDefaultRowHeight(18);
        stgMatrix->SetOptions(stgMatrix->Options() | goColSizing);
        stgMatrix->SetCells(1, 0, "Ha");
        stgMatrix->SetCells(1, 1, "6562.817");
        stgMatrix->SetCells(2, 0, "Hb");
        stgMatrix->SetCells(2, 1, "4861.332");
        for (int r = 2; r < 200; ++r) {
            stgMatrix->SetCells(0, r, Format("%2d. 3.2006 %2d:%02d", 1 + r % 28, r % 24, r % 60));
            stgMatrix->SetCells(1, r, Format("%6.2f", -20.0 + 0.37 * r));
        }
        stgMatrix->OnDrawCell = MakeEvent(this, &TfrmDemo::stgMatrixDrawCell);

        imgPlot = new TImageControl(this);
        imgPlot->SetParent(tbsSpectrum);
        imgPlot->SetAlign(alClient);
    }

    void stgMatrixDrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
        TStringGrid* stg = static_cast<TStringGrid*>(Sender);
        TCanvas* c = stg->Canvas();
        c->Brush->Color = (ACol < stg->FixedCols() || ARow < stg->FixedRows()) ? clBtnFace : clWindow;
        c->FillRect(Rect);
        const AnsiString& s = stg->Cells(ACol, ARow);
        c->Font->Color = clBlack;
        c->TextOut(Rect.Left + (Rect.Width() - c->TextWidth(s)) / 2, Rect.Top + (Rect.Height() - c->TextHeight(s)) / 2,
                   s);
    }

    template <class T>
    T* New(TWinControl* pParent, int l, int t, int w, int h) {
        T* p = new T(this);
        p->SetParent(pParent);
        p->SetBounds(l, t, w, h);
        return p;
    }
    TPanel* Panel(TWinControl* pParent, TAlign eAlign, int iSize) {
        TPanel* p = New<TPanel>(pParent, 0, 0, iSize, iSize);
        p->SetAlign(eAlign);
        return p;
    }
    TTabSheet* Sheet(const char* pcCaption) {
        TTabSheet* p = new TTabSheet(this);
        p->SetCaption(pcCaption);
        p->SetPageControl(pgcMisc);
        return p;
    }
    static void EnableControl(TEdit* p) {
        p->SetEnabled(false);
        p->SetColor(clBtnFace);
    }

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
    struct stat oStat {};
    ASSERT_EQ(stat(sFile.c_str(), &oStat), 0);
    EXPECT_GT(oStat.st_size, 5000);
    // The grid on the first page, the image on the second, both filling their sheets.
    EXPECT_EQ(frm->stgMatrix->Width(), frm->pgcMisc->ActivePage()->Width());
    user::SelectPage(frm->pgcMisc, 1);
    frm->imgPlot->Bitmap()->SetSize(frm->imgPlot->Width(), frm->imgPlot->Height());
    TCanvas* c = frm->imgPlot->Canvas();
    c->Brush->Color = clWhite;
    c->FillRect(Rect(0, 0, frm->imgPlot->Width(), frm->imgPlot->Height()));
    c->Pen->Color = clBlue;
    c->MoveTo(0, frm->imgPlot->Height() / 2);
    c->LineTo(frm->imgPlot->Width(), frm->imgPlot->Height() / 2);
    const QImage oShot = frm->imgPlot->Handle()->grab().toImage();
    EXPECT_EQ(QColor(oShot.pixel(10, frm->imgPlot->Height() / 2)), QColor(0, 0, 255)) << "the bitmap on the screen";
    ASSERT_TRUE(frm->Handle()->grab().save(QString::fromStdString(std::string(TEST_OUTPUT_DIR) + "/demonstration-form-2.png")));
}

}  // namespace
