// The layout of the main window at its design size and at its minimum size: no control
// overlaps another or leaves its parent, no caption is cut, the resize rules hold, and a
// picture of each size with a spectrum drawn.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include "MainWindowSupport.h"

namespace {

using MainWindowLayout = MainWindowTest;

bool Overlap(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The controls that the window places itself (not aligned, not a page of a page control).
std::vector<TControl*> PlacedControls(TForm* pForm)
{
    std::vector<TControl*> v;
    for (int i = 0; i < pForm->ComponentCount(); ++i) {
        TControl* p = dynamic_cast<TControl*>(pForm->Components(i));
        if (p == nullptr || p->Parent() == nullptr || !p->Visible() || p->Align() != alNone) continue;
        // The resize rules leave some controls no room at the smallest size.
        if (p->Width() <= 0 || p->Height() <= 0) continue;
        if (dynamic_cast<TTabSheet*>(p) != nullptr) continue;
        v.push_back(p);
    }
    return v;
}

void ExpectTidyLayout(TfrmMain* f)
{
    const std::vector<TControl*> vControls = PlacedControls(f);
    for (TControl* p : vControls) {
        const TWinControl* pParent = p->Parent();
        EXPECT_GE(p->Left(), 0) << p->Caption();
        EXPECT_GE(p->Top(), 0) << p->Caption();
        EXPECT_LE(p->Left() + p->Width(), pParent->ClientWidth()) << "leaves its parent: " << p->Caption();
        EXPECT_LE(p->Top() + p->Height(), pParent->ClientHeight()) << "leaves its parent: " << p->Caption();
        for (TControl* q : vControls) {
            if (q != p && q->Parent() == pParent) {
                EXPECT_FALSE(Overlap(p->BoundsRect(), q->BoundsRect())) << p->Caption() << " / " << q->Caption();
            }
        }
        // The text needs no more room than the control has.
        const QWidget* w = p->Handle();
        if (qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QLabel*>(w) != nullptr) {
            EXPECT_LE(w->sizeHint().width(), p->Width()) << "cut caption: " << p->Caption();
        }
        if (const QGroupBox* g = qobject_cast<const QGroupBox*>(w))
        {
            // The title starts a few pixels in; its trailing blanks need no room.
            QString sTitle = g->title();
            while (sTitle.endsWith(' ')) sTitle.chop(1);
            EXPECT_LE(g->fontMetrics().horizontalAdvance(sTitle) + 10, p->Width()) << p->Caption();
        }
    }
    // The status bars' label panels hold their texts.
    for (TStatusBar* pBar : {f->stbProvideStateInformation, f->stbOrlimb}) {
        const QList<QLabel*> vLabels = pBar->Handle()->findChildren<QLabel*>();
        for (QLabel* l : vLabels) {
            if (l->frameStyle() == QFrame::NoFrame && !l->text().trimmed().isEmpty()) {
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text().trimmed()) + 4, l->width())
                    << l->text().toStdString();
            }
        }
    }
}

void SavePicture(TfrmMain* f, const std::string& sName)
{
    const std::string sFile = std::string(TEST_OUTPUT_DIR) + "/" + sName;
    const QPixmap oPicture = f->Handle()->grab();
    ASSERT_FALSE(oPicture.isNull());
    ASSERT_TRUE(oPicture.save(QString::fromLocal8Bit(sFile.c_str()), "PNG"));
}

TEST_F(MainWindowLayout, AtTheDesignAndTheMinimumSizeNothingOverlapsAndTheResizeRulesHold)
{
    ProvideLineLists();
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 3000, 6500.0, 0.1, {6562.8, 6678.15}));
    TfrmMainProbe::Matrix(f).SetObjectCoordinates(5, 3, 7, 30);
    TfrmMainProbe::ActiveSpectrum(f)->SetObservationTime(2453809.38);
    TfrmMainProbe::ShowObservationTime(f);
    TfrmMainProbe::ShowObjectCoordinates(f);

    struct {
        int iWidth, iHeight;
        const char* pcPicture;
    } const aSizes[] = {{882, 582, "MainWindow-882x582.png"}, {520, 400, "MainWindow-520x400.png"}};
    EXPECT_GT(DrawnPixels(f->imgPlot), 100);
    for (const auto& s : aSizes) {
        SCOPED_TRACE(s.pcPicture);
        user::ResizeWindow(f, s.iWidth, s.iHeight);
        ASSERT_EQ(f->Width(), s.iWidth);
        ASSERT_EQ(f->Height(), s.iHeight);
        Application->ProcessMessages();
        EXPECT_EQ(f->pgcGraph->Width(), f->pnlGraphics->Width() - 26);
        EXPECT_EQ(f->pgcGraph->Height(), f->pnlGraphics->Height() - 28);
        EXPECT_EQ(f->pnlPlot->Width(), f->pgcGraph->Width() - 30);
        EXPECT_EQ(f->pnlPlot->Height(), f->pgcGraph->Height() - 54);
        EXPECT_EQ(f->pgcMisc->Width(), f->pnlControlling->Width() - f->grbFittingParameters->Width() -
                                           f->grbSpectraList->Width() - 60);
        EXPECT_EQ(f->stgMatrix->Width(), f->pgcMisc->Width() - 28);
        EXPECT_EQ(f->stgResiduals->Width(), f->stgMatrix->Width());
        EXPECT_EQ(f->pnlCCFunction->Height(), f->pnlPlot->Height());
        EXPECT_EQ(f->imgPlot->Bitmap()->Height(), f->imgPlot->Height()) << "redrawn at the new size";
        EXPECT_LT(f->pnlStatusBar1->Top(), f->pnlStatusBar2->Top()) << "the line information above the correction";
        ExpectTidyLayout(f);
        SavePicture(f, s.pcPicture);
    }
    // The window cannot be made smaller than its minimum.
    user::ResizeWindow(f, 300, 200);
    EXPECT_GE(f->Width(), 520);
    EXPECT_GE(f->Height(), 400);
}

}  // namespace
