// The canvas painted with Qt: into a QImage (bitmaps), or with a QPainter that someone else
// holds open (a widget's paint event, the printer's page).
#pragma once

#include <functional>

#include "platform/graphics/Graphics.h"

class QFont;
class QImage;
class QPainter;
class QString;

class TQtCanvas : public TCanvas {
public:
    // Paints into pImage (not owned); fnChanged runs after each change of the picture.
    TQtCanvas(QImage* pImage, std::function<void()> fnChanged);
    // Paints with pPainter (not owned, may be null: then drawing does nothing).
    explicit TQtCanvas(QPainter* pPainter);

    void SetPainter(QPainter* pPainter) { m_pPainter = pPainter; }

    void LineTo(int x, int y) override;
    using TCanvas::Polyline;
    void Polyline(const TPoint aPoints[], int iCount) override;
    void TextOut(int x, int y, const AnsiString& sText) override;
    int TextWidth(const AnsiString& sText) override;
    int TextHeight(const AnsiString& sText) override;
    void FillRect(const TRect& oRect) override;
    void StretchDraw(const TRect& oRect, const TBitmap* pBitmap) override;

    // The Qt font for a font record, and an 8-bit text as Qt shows it in that font.
    static QFont MakeFont(const TFont& oFont);
    static QString MakeText(const TFont& oFont, const AnsiString& sText);

private:
    void Segment(int x0, int y0, int x1, int y1);
    void Changed() {
        if (m_fnChanged) m_fnChanged();
    }

    QImage* m_pImage = nullptr;
    QPainter* m_pPainter = nullptr;
    std::function<void()> m_fnChanged;
};

namespace gfx {
// The picture of a bitmap, for the widgets that show it and the painting code of this layer.
// After changing it directly call TBitmap::Changed.
QImage& BitmapImage(TBitmap& oBitmap);
const QImage& BitmapImage(const TBitmap& oBitmap);
}  // namespace gfx
