// The bitmap button: a push button that shows a small picture (its glyph) beside the caption.
#pragma once

#include "platform/forms/StdCtrls.h"

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;

    // The picture; drawing on it or loading it shows the new picture on the button. The
    // colour of its bottom-left pixel is the background and stays transparent.
    TBitmap* Glyph() { return &m_oGlyph; }

private:
    void ShowGlyph();
    TBitmap m_oGlyph;
};
