// The panel (a container with bevels, often aligned) and the image control: the graphics
// layer's image (bitmap and canvas) shown in a window, with the mouse and a pop-up menu.
#pragma once

#include "platform/forms/Controls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    TBevelCut BevelOuter() const { return m_eBevelOuter; }
    void SetBevelOuter(TBevelCut eBevel);
    TBevelCut BevelInner() const { return m_eBevelInner; }
    void SetBevelInner(TBevelCut eBevel);

    // The area inside the bevels.
    TRect ClientRect() const override;

protected:
    void ApplyCaption() override;
    void ApplyFocusPolicy() override {}

private:
    void ShowBevels();
    class TPanelWidget;
    TPanelWidget* m_pPanel;
    TBevelCut m_eBevelOuter = bvRaised;
    TBevelCut m_eBevelInner = bvNone;
};

// An image in a window. The model draws on it as on any TImage (the bitmap's canvas); the
// window shows the bitmap at the top-left corner, or stretched over the control with
// Stretch. The control's size is the image's size; the bitmap keeps its own until the
// program sets it.
class TImageControl : public TImage, public TControl {
public:
    explicit TImageControl(TComponent* AOwner);
    ~TImageControl() override;

    int Left() const { return TControl::Left(); }
    int Top() const { return TControl::Top(); }
    int Width() const { return TControl::Width(); }
    int Height() const { return TControl::Height(); }
    void SetBounds(int iLeft, int iTop, int iWidth, int iHeight) override;

    bool Stretch() const { return m_bStretch; }
    void SetStretch(bool bStretch);

protected:
    void PlaceWidget() override;

private:
    class TImageWidget;
    bool m_bStretch = false;
};
