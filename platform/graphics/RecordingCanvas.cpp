/*
 * Records each drawing call as a struct in the public vectors instead of painting. One counter
 * stamps every record, so the order across the four lists can be rebuilt, and text metrics come
 * from fixed sizes alone.
 */
#include "RecordingCanvas.h"

TRecordingCanvas::TRecordingCanvas(int iCharWidth, int iLineHeight) : CharWidth(iCharWidth), LineHeight(iLineHeight) {}

void TRecordingCanvas::AddLine(TPoint oFrom, TPoint oTo) {
    Lines.push_back(SLine{oFrom, oTo, Pen->Color, Pen->Width, m_lSequence++});
}

void TRecordingCanvas::LineTo(int x, int y) {
    AddLine(m_oPenPos, Point(x, y));
    m_oPenPos = Point(x, y);
}

void TRecordingCanvas::Polyline(const TPoint aPoints[], int iCount) {
    // Fewer than two points add nothing. With three points, two lines are recorded, 0 to 1 and 1
    // to 2, and the pen position does not move.
    if (aPoints == nullptr) return;
    for (int i = 1; i < iCount; ++i) AddLine(aPoints[i - 1], aPoints[i]);
}

void TRecordingCanvas::TextOut(int x, int y, const AnsiString& sText) {
    Texts.push_back(SText{Point(x, y), sText, Font->Color, Font->Name, Font->Size, m_lSequence++});
    // With the fixed metrics, "abc" at x 10 and CharWidth 6 moves the pen to x 28.
    m_oPenPos = Point(x + TextWidth(sText), y);
}

int TRecordingCanvas::TextWidth(const AnsiString& sText) { return static_cast<int>(sText.size()) * CharWidth; }

int TRecordingCanvas::TextHeight(const AnsiString&) { return LineHeight; }

void TRecordingCanvas::FillRect(const TRect& oRect) {
    // A clear brush records nothing and takes no sequence number.
    if (Brush->Style == bsClear) return;
    Fills.push_back(SFill{oRect, Brush->Color, m_lSequence++});
}

void TRecordingCanvas::StretchDraw(const TRect& oRect, const TBitmap* pBitmap) {
    if (pBitmap == nullptr) return;
    Stretches.push_back(SStretch{oRect, pBitmap->Width(), pBitmap->Height(), m_lSequence++});
}

void TRecordingCanvas::Clear() {
    Lines.clear();
    Texts.clear();
    Fills.clear();
    Stretches.clear();
    m_lSequence = 0;
}

std::vector<TRecordingCanvas::SText> TRecordingCanvas::FindTexts(const AnsiString& sText) const {
    std::vector<SText> vFound;
    for (const SText& oText : Texts)
        if (oText.Text == sText) vFound.push_back(oText);
    return vFound;
}
