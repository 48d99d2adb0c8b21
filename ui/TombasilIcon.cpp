#include "ui/TombasilIcon.h"

#include <cmath>

namespace {

const int ICON_SIZE = 48;
// Never drawn inside the tile: the transparent background.
const TColor BACKGROUND = RGB(255, 0, 255);
// Samples per pixel and axis, for smooth edges.
const int SAMPLES = 4;

struct SColor {
    double r, g, b;
};

SColor Of(int r, int g, int b) { return SColor{double(r), double(g), double(b)}; }

// Inside a square of side ICON_SIZE with corners rounded to fRadius.
bool InsideTile(double x, double y, double fRadius)
{
    const double fLow = fRadius, fHigh = ICON_SIZE - fRadius;
    const double dx = x < fLow ? fLow - x : (x > fHigh ? x - fHigh : 0);
    const double dy = y < fLow ? fLow - y : (y > fHigh ? y - fHigh : 0);
    return dx * dx + dy * dy <= fRadius * fRadius;
}

// The colour of the visible spectrum at f (0 violet … 1 red).
SColor SpectrumColor(double f)
{
    // Hue from 270 degrees (violet) down to 0 (red), full saturation.
    const double fHue = 270.0 * (1 - f) / 60.0;
    const int iSector = static_cast<int>(fHue);
    const double t = fHue - iSector;
    switch (iSector) {
        case 0: return SColor{255, 255 * t, 0};          // red to yellow
        case 1: return SColor{255 * (1 - t), 255, 0};    // yellow to green
        case 2: return SColor{0, 255, 255 * t};          // green to cyan
        case 3: return SColor{0, 255 * (1 - t), 255};    // cyan to blue
        default: return SColor{120 * t, 0, 255};         // blue to violet
    }
}

// The colour of the picture at a point of the tile.
SColor ColorAt(double x, double y)
{
    // The binary: a larger yellow-white star and a smaller orange companion.
    if (std::hypot(x - 17, y - 11) <= 5) return Of(255, 246, 200);
    if (std::hypot(x - 29, y - 12) <= 3.2) return Of(255, 170, 80);
    // The spectrum band with absorption lines of different strength.
    const double fLeft = 6, fRight = 42, fTop = 22, fBottom = 40;
    if (x >= fLeft && x <= fRight && y >= fTop && y <= fBottom) {
        SColor c = SpectrumColor((x - fLeft) / (fRight - fLeft));
        const struct {
            double fAt, fWidth, fDepth;
        } aLines[] = {{13, 1.3, 0.85}, {21.5, 0.8, 0.6}, {27, 1.6, 0.9}, {35.5, 1.0, 0.7}};
        for (const auto& l : aLines) {
            const double d = std::fabs(x - l.fAt) / l.fWidth;
            if (d < 1.5) {
                const double fKeep = 1 - l.fDepth * std::exp(-d * d * 2);
                c.r *= fKeep;
                c.g *= fKeep;
                c.b *= fKeep;
            }
        }
        return c;
    }
    // A dark slate tile.
    const double f = y / ICON_SIZE;
    return SColor{34 + 12 * (1 - f), 36 + 12 * (1 - f), 48 + 16 * (1 - f)};
}

}  // namespace

void DrawTombasilIcon(TBitmap* pIcon)
{
    pIcon->SetSize(ICON_SIZE, ICON_SIZE);
    for (int y = 0; y < ICON_SIZE; ++y) {
        for (int x = 0; x < ICON_SIZE; ++x) {
            SColor oSum{0, 0, 0};
            int nInside = 0;
            for (int j = 0; j < SAMPLES; ++j) {
                for (int i = 0; i < SAMPLES; ++i) {
                    const double px = x + (i + 0.5) / SAMPLES, py = y + (j + 0.5) / SAMPLES;
                    if (!InsideTile(px, py, 9)) continue;
                    const SColor c = ColorAt(px, py);
                    oSum.r += c.r;
                    oSum.g += c.g;
                    oSum.b += c.b;
                    ++nInside;
                }
            }
            if (2 * nInside < SAMPLES * SAMPLES) {
                pIcon->SetPixel(x, y, BACKGROUND);
                continue;
            }
            pIcon->SetPixel(x, y,
                            RGB(static_cast<int>(oSum.r / nInside + 0.5), static_cast<int>(oSum.g / nInside + 0.5),
                                static_cast<int>(oSum.b / nInside + 0.5)));
        }
    }
}
