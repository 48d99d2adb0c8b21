#include "QtCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GuiApplication.h"
#include "QtText.h"

namespace {

QRgb ToRgb(TColor cColor) {
    const TColor c = ColorToRGB(cColor);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

QColor ToQColor(TColor cColor) { return QColor(ToRgb(cColor)); }

// Letters of the Symbol font: a..z and A..Z show as these Greek letters.
const char16_t s_acSymbolLower[26] = {u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι', u'ϕ', u'κ', u'λ', u'μ',
                                      u'ν', u'ο', u'π', u'θ', u'ρ', u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ'};
const char16_t s_acSymbolUpper[26] = {u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι', u'ϑ', u'Κ', u'Λ', u'Μ',
                                      u'Ν', u'Ο', u'Π', u'Θ', u'Ρ', u'Σ', u'Τ', u'Υ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ'};

// Cuts the segment to the picture widened by a few pixels (Liang-Barsky); false when
// nothing of it is left.
bool ClipToBox(int& x0, int& y0, int& x1, int& y1, int iWidth, int iHeight) {
    const double fMinX = -2.0, fMinY = -2.0, fMaxX = iWidth + 2.0, fMaxY = iHeight + 2.0;
    const double fX0 = x0, fY0 = y0, fDx = static_cast<double>(x1) - x0, fDy = static_cast<double>(y1) - y0;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-fDx, fDx, -fDy, fDy};
    const double q[4] = {fX0 - fMinX, fMaxX - fX0, fY0 - fMinY, fMaxY - fY0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0.0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) return false;
    const int iX1 = static_cast<int>(std::lround(fX0 + t1 * fDx));
    const int iY1 = static_cast<int>(std::lround(fY0 + t1 * fDy));
    x0 = static_cast<int>(std::lround(fX0 + t0 * fDx));
    y0 = static_cast<int>(std::lround(fY0 + t0 * fDy));
    x1 = iX1;
    y1 = iY1;
    return true;
}

bool IsSymbolFont(const TFont& oFont) { return SameText(Trim(oFont.Name), "Symbol"); }

}  // namespace

TQtCanvas::TQtCanvas(QImage* pImage, std::function<void()> fnChanged)
    : m_pImage(pImage), m_fnChanged(std::move(fnChanged)) {}

TQtCanvas::TQtCanvas(QPainter* pPainter) : m_pPainter(pPainter) {}

QFont TQtCanvas::MakeFont(const TFont& oFont) {
    gfx::EnsureGuiApplication();
    // The Symbol font's letters are mapped to Unicode Greek, so any font with Greek will do.
    QFont oQtFont(IsSymbolFont(oFont) ? QString() : gfx::ToQt(oFont.Name));
    oQtFont.setStyleHint(QFont::SansSerif);
    // Character height in pixels from points at 96 pixels per inch, rounded as the
    // original platform did (8 points give 11 pixels).
    const int iPixels = static_cast<int>(std::lround(std::abs(oFont.Size) * 96.0 / 72.0));
    oQtFont.setPixelSize(iPixels > 0 ? iPixels : 1);
    return oQtFont;
}

QString TQtCanvas::MakeText(const TFont& oFont, const AnsiString& sText) {
    QString oText = gfx::ToQt(sText);
    if (IsSymbolFont(oFont)) {
        for (QChar& c : oText) {
            const char16_t u = c.unicode();
            if (u >= 'a' && u <= 'z') c = QChar(s_acSymbolLower[u - 'a']);
            else if (u >= 'A' && u <= 'Z') c = QChar(s_acSymbolUpper[u - 'A']);
        }
    }
    return oText;
}

namespace {

// One thin segment without its end pixel, set pixel by pixel into a 32-bit picture.
void ThinSegment(uchar* pBits, qsizetype iStride, int iWidth, int iHeight, QRgb uColor, int x0, int y0, int x1,
                 int y1) {
    // A segment far outside the picture would take long to walk pixel by pixel: cut it
    // to a box just around the picture first (only then can the path differ by a pixel).
    const long long lSpan = std::max(std::llabs(static_cast<long long>(x1) - x0),
                                     std::llabs(static_cast<long long>(y1) - y0));
    if (lSpan > 4LL * (iWidth + iHeight) + 16 && !ClipToBox(x0, y0, x1, y1, iWidth, iHeight)) return;
    // Bresenham's line from (x0, y0) towards (x1, y1); it takes max(|dx|, |dy|) steps,
    // so stopping after them leaves out the end pixel.
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    long long x = x0, y = y0;
    long long lSteps = std::max(dx, -dy);
    while (lSteps-- > 0) {
        if (x >= 0 && y >= 0 && x < iWidth && y < iHeight) reinterpret_cast<QRgb*>(pBits + y * iStride)[x] = uColor;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

// One segment without its end pixel. Thin pens on an image are set pixel by pixel so that
// end points match the original platform; everything else goes through QPainter.
void TQtCanvas::Segment(int x0, int y0, int x1, int y1) {
    if (m_pImage != nullptr && Pen->Width <= 1) {
        QImage& oImage = *m_pImage;
        if (oImage.width() == 0 || oImage.height() == 0) return;
        ThinSegment(oImage.bits(), oImage.bytesPerLine(), oImage.width(), oImage.height(), ToRgb(Pen->Color), x0, y0,
                    x1, y1);
        return;
    }
    auto Draw = [&](QPainter& oPainter) {
        QPen oPen(ToQColor(Pen->Color));
        oPen.setWidth(Pen->Width);
        oPainter.setPen(oPen);
        oPainter.drawLine(x0, y0, x1, y1);
    };
    if (m_pImage != nullptr) {
        if (m_pImage->isNull()) return;
        QPainter oPainter(m_pImage);
        Draw(oPainter);
    } else if (m_pPainter != nullptr) {
        m_pPainter->save();
        Draw(*m_pPainter);
        m_pPainter->restore();
    }
}

void TQtCanvas::LineTo(int x, int y) {
    Segment(m_oPenPos.x, m_oPenPos.y, x, y);
    m_oPenPos = Point(x, y);
    Changed();
}

void TQtCanvas::Polyline(const TPoint aPoints[], int iCount) {
    if (aPoints == nullptr || iCount < 2) return;
    if (m_pImage != nullptr && Pen->Width <= 1) {
        // The picture and the colour are looked up once for the whole line (a spectrum
        // has hundreds of thousands of points).
        QImage& oImage = *m_pImage;
        if (oImage.width() > 0 && oImage.height() > 0) {
            uchar* pBits = oImage.bits();
            const qsizetype iStride = oImage.bytesPerLine();
            const QRgb uColor = ToRgb(Pen->Color);
            for (int i = 1; i < iCount; ++i)
                ThinSegment(pBits, iStride, oImage.width(), oImage.height(), uColor, aPoints[i - 1].x,
                            aPoints[i - 1].y, aPoints[i].x, aPoints[i].y);
        }
    } else {
        for (int i = 1; i < iCount; ++i) Segment(aPoints[i - 1].x, aPoints[i - 1].y, aPoints[i].x, aPoints[i].y);
    }
    Changed();
}

void TQtCanvas::TextOut(int x, int y, const AnsiString& sText) {
    const QFont oFont = MakeFont(*Font);
    const QString oText = MakeText(*Font, sText);
    const QFontMetrics oMetrics(oFont);
    auto Draw = [&](QPainter& oPainter) {
        oPainter.setFont(oFont);
        if (Brush->Style != bsClear)
            oPainter.fillRect(x, y, oMetrics.horizontalAdvance(oText), oMetrics.height(), ToQColor(Brush->Color));
        oPainter.setPen(ToQColor(Font->Color));
        // Qt places text at its base line; the caller gives the top-left corner.
        oPainter.drawText(x, y + oMetrics.ascent(), oText);
    };
    if (m_pImage != nullptr) {
        if (!m_pImage->isNull()) {
            QPainter oPainter(m_pImage);
            Draw(oPainter);
        }
    } else if (m_pPainter != nullptr) {
        m_pPainter->save();
        Draw(*m_pPainter);
        m_pPainter->restore();
    }
    m_oPenPos = Point(x + oMetrics.horizontalAdvance(oText), y);
    Changed();
}

int TQtCanvas::TextWidth(const AnsiString& sText) {
    return QFontMetrics(MakeFont(*Font)).horizontalAdvance(MakeText(*Font, sText));
}

int TQtCanvas::TextHeight(const AnsiString&) { return QFontMetrics(MakeFont(*Font)).height(); }

void TQtCanvas::FillRect(const TRect& oRect) {
    if (Brush->Style == bsClear) return;
    if (m_pImage != nullptr) {
        QImage& oImage = *m_pImage;
        const int iLeft = std::max(oRect.Left, 0);
        const int iTop = std::max(oRect.Top, 0);
        const int iRight = std::min(oRect.Right, oImage.width());
        const int iBottom = std::min(oRect.Bottom, oImage.height());
        const QRgb uColor = ToRgb(Brush->Color);
        for (int y = iTop; y < iBottom; ++y) {
            QRgb* pLine = reinterpret_cast<QRgb*>(oImage.scanLine(y));
            for (int x = iLeft; x < iRight; ++x) pLine[x] = uColor;
        }
    } else if (m_pPainter != nullptr) {
        m_pPainter->fillRect(oRect.Left, oRect.Top, oRect.Width(), oRect.Height(), ToQColor(Brush->Color));
    }
    Changed();
}

void TQtCanvas::StretchDraw(const TRect& oRect, const TBitmap* pBitmap) {
    if (pBitmap == nullptr || oRect.Width() <= 0 || oRect.Height() <= 0) return;
    const QImage& oSource = gfx::BitmapImage(*pBitmap);
    if (oSource.isNull()) return;
    if (m_pImage != nullptr) {
        // Nearest pixel, as the original platform stretched by default. A copy of the source
        // keeps drawing a bitmap onto itself sound.
        const QImage oCopy = (&oSource == m_pImage) ? oSource.copy() : QImage();
        const QImage& oFrom = oCopy.isNull() ? oSource : oCopy;
        QImage& oImage = *m_pImage;
        const long long lDestWidth = oRect.Width();
        const long long lDestHeight = oRect.Height();
        const int iLeft = std::max(oRect.Left, 0);
        const int iTop = std::max(oRect.Top, 0);
        const int iRight = std::min(oRect.Right, oImage.width());
        const int iBottom = std::min(oRect.Bottom, oImage.height());
        for (int y = iTop; y < iBottom; ++y) {
            const int sy = static_cast<int>((y - oRect.Top) * static_cast<long long>(oFrom.height()) / lDestHeight);
            const QRgb* pFrom = reinterpret_cast<const QRgb*>(oFrom.constScanLine(sy));
            QRgb* pTo = reinterpret_cast<QRgb*>(oImage.scanLine(y));
            for (int x = iLeft; x < iRight; ++x)
                pTo[x] = pFrom[(x - oRect.Left) * static_cast<long long>(oFrom.width()) / lDestWidth];
        }
    } else if (m_pPainter != nullptr) {
        m_pPainter->drawImage(QRect(oRect.Left, oRect.Top, oRect.Width(), oRect.Height()), oSource);
    }
    Changed();
}
