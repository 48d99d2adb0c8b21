// A canvas that paints nothing and keeps a list of what was drawn on it, so that tests can
// check the lines, texts and fills of a plot exactly.
//
// Text metrics are fixed-width and independent of fonts: TextWidth is the number of
// characters times CharWidth, TextHeight is LineHeight (6 and 13 pixels unless the
// constructor is given others).
#pragma once

#include <vector>

#include "platform/graphics/Graphics.h"

class TRecordingCanvas : public TCanvas {
public:
    // One straight segment from LineTo or from a segment of Polyline, with the pen it was
    // drawn with. The end pixel is left out, as on a painted canvas.
    struct SLine {
        TPoint From;
        TPoint To;
        TColor Color;
        int Width;
        long Sequence;  // position among all recorded drawings, from 0
    };
    struct SText {
        TPoint Position;  // top-left corner
        AnsiString Text;
        TColor Color;      // the font's colour
        AnsiString FontName;
        int FontSize;
        long Sequence;
    };
    struct SFill {
        TRect Rect;
        TColor Color;  // the brush's colour
        long Sequence;
    };
    struct SStretch {
        TRect Rect;
        int SourceWidth;
        int SourceHeight;
        long Sequence;
    };

    explicit TRecordingCanvas(int iCharWidth = 6, int iLineHeight = 13);

    void LineTo(int x, int y) override;
    using TCanvas::Polyline;
    void Polyline(const TPoint aPoints[], int iCount) override;
    void TextOut(int x, int y, const AnsiString& sText) override;
    int TextWidth(const AnsiString& sText) override;
    int TextHeight(const AnsiString& sText) override;
    void FillRect(const TRect& oRect) override;
    void StretchDraw(const TRect& oRect, const TBitmap* pBitmap) override;

    // Forgets everything recorded; pen, brush, font and pen position stay.
    void Clear();

    // The recorded texts that equal sText, in drawing order.
    std::vector<SText> FindTexts(const AnsiString& sText) const;

    std::vector<SLine> Lines;
    std::vector<SText> Texts;
    std::vector<SFill> Fills;
    std::vector<SStretch> Stretches;

    const int CharWidth;
    const int LineHeight;

private:
    void AddLine(TPoint oFrom, TPoint oTo);
    long m_lSequence = 0;
};
