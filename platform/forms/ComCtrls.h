// The common controls: track bar, up-down buttons bound to an edit, page control with tab
// sheets, and the status bar with panels of fixed widths.
#pragma once

#include <memory>
#include <vector>

#include "platform/forms/StdCtrls.h"

class QTabBar;

// ---------------------------------------------------------------------------------------------
// TTrackBar: a slider over Min .. Max. Position is kept within the limits; a Max below Min (or
// a Min above Max) is ignored. A Position that changes, set from code, moved by the user or
// pushed in by new limits, runs OnChange once. A vertical track bar has Min at the top.
enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);

    int Min() const { return m_iMin; }
    int Max() const { return m_iMax; }
    int Position() const { return m_iPosition; }
    void SetMin(int iMin);
    void SetMax(int iMax);
    void SetPosition(int iPosition);
    // Distance of the tick marks in positions (0: none between the ends).
    int Frequency() const { return m_iFrequency; }
    void SetFrequency(int iFrequency);
    TTrackBarOrientation Orientation() const { return m_eOrientation; }
    void SetOrientation(TTrackBarOrientation eOrientation);
    TTickMark TickMarks() const { return m_eTickMarks; }
    void SetTickMarks(TTickMark eTickMarks);
    // Without the thumb the bar shows its scale only.
    bool SliderVisible() const { return m_bSliderVisible; }
    void SetSliderVisible(bool bVisible);

    TNotifyEvent OnChange;

    // For the layer: the user moved the thumb to iPosition.
    void UserMoved(int iPosition);

private:
    void ShowState();
    void MoveTo(int iPosition);
    class TSliderWidget;
    TSliderWidget* m_pSlider;
    int m_iMin = 0, m_iMax = 10, m_iPosition = 0, m_iFrequency = 1;
    TTrackBarOrientation m_eOrientation = trHorizontal;
    TTickMark m_eTickMarks = tmBottomRight;
    bool m_bSliderVisible = true;
};

// ---------------------------------------------------------------------------------------------
// TUpDown: two arrow buttons bound to an edit (Associate). A click reads the edit's number
// (the Position when it holds none), steps by Increment within Min .. Max (round with Wrap)
// and writes the new Position into the edit, which runs the edit's OnChange when the text
// changes. Setting Position from code writes the edit as well.
class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* AOwner);
    ~TUpDown() override;

    // Places the buttons at the edit's right edge, in the edit's parent.
    TEdit* Associate() const { return m_pAssociate; }
    void SetAssociate(TEdit* pEdit);
    int Min() const { return m_iMin; }
    int Max() const { return m_iMax; }
    int Position() const { return m_iPosition; }
    void SetMin(int iMin);
    void SetMax(int iMax);
    void SetPosition(int iPosition);
    int Increment() const { return m_iIncrement; }
    void SetIncrement(int iIncrement) { m_iIncrement = iIncrement; }
    bool Wrap() const { return m_bWrap; }
    void SetWrap(bool bWrap) { m_bWrap = bWrap; }

    // For the layer: the user clicked the upper (true) or lower button.
    void UserStep(bool bUp);

private:
    void WriteAssociate();
    TEdit* m_pAssociate = nullptr;
    int m_iMin = 0, m_iMax = 100, m_iPosition = 0, m_iIncrement = 1;
    bool m_bWrap = false;
};

// ---------------------------------------------------------------------------------------------
// TPageControl with TTabSheet pages. The active page set from code runs nothing; the user's
// choice of another tab runs OnChange. The first page added becomes the active one.
class TTabSheet;

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(m_vPages.size()); }
    TTabSheet* Pages(int i) const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* pPage);
    int ActivePageIndex() const { return m_iActive; }
    void SetActivePageIndex(int iIndex);

    TNotifyEvent OnChange;

    // The area of the pages, inside the tabs and the frame.
    TRect ClientRect() const override;

    // For the layer.
    void UserSelectedTab(int iIndex);
    void InsertPage(TTabSheet* pPage);
    void RemovePage(TTabSheet* pPage);
    void PageCaptionChanged(TTabSheet* pPage);

protected:
    void SizeChanged() override;
    void ApplyFocusPolicy() override {}

private:
    void ShowActive();
    void PlacePages();
    class TPagesWidget;
    TPagesWidget* m_pPages;
    QTabBar* m_pTabs;
    std::vector<TTabSheet*> m_vPages;
    int m_iActive = -1;
};

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return m_pPageControl; }
    void SetPageControl(TPageControl* pPageControl);
    int PageIndex() const;

protected:
    void ApplyCaption() override;
    void ApplyFocusPolicy() override {}

private:
    friend class TPageControl;
    TPageControl* m_pPageControl = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TStatusBar: panels of fixed widths from left to right, the last one reaching to the bar's
// right end; aligned to the bottom by default.
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusBar;

class TStatusPanel {
public:
    const AnsiString& Text() const { return m_sText; }
    void SetText(const AnsiString& sText);
    int Width() const { return m_iWidth; }
    void SetWidth(int iWidth);
    TAlignment Alignment() const { return m_eAlignment; }
    void SetAlignment(TAlignment eAlignment);
    TStatusPanelBevel Bevel() const { return m_eBevel; }
    void SetBevel(TStatusPanelBevel eBevel);

private:
    friend class TStatusPanels;
    friend class TStatusBar;
    explicit TStatusPanel(TStatusBar* pBar) : m_pBar(pBar) {}
    TStatusBar* m_pBar;
    AnsiString m_sText;
    int m_iWidth = 50;
    TAlignment m_eAlignment = taLeftJustify;
    TStatusPanelBevel m_eBevel = pbLowered;
    void* m_pLabel = nullptr;  // its label on the bar
};

class TStatusPanels {
public:
    TStatusPanel* Add();
    int Count() const { return static_cast<int>(m_vPanels.size()); }
    // An index outside 0 .. Count() − 1 raises EStringListError.
    TStatusPanel* Items(int i) const;
    TStatusPanel* operator[](int i) const { return Items(i); }
    void Clear();

private:
    friend class TStatusBar;
    explicit TStatusPanels(TStatusBar* pBar) : m_pBar(pBar) {}
    TStatusBar* m_pBar;
    std::vector<std::unique_ptr<TStatusPanel>> m_vPanels;
};

class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;

    TStatusPanels* Panels() { return &m_oPanels; }

    // For the layer.
    void PanelChanged(TStatusPanel* pPanel);
    void LayoutPanels();

protected:
    void SizeChanged() override;
    void ApplyFocusPolicy() override {}

private:
    TStatusPanels m_oPanels;
};
