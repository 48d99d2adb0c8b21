#include "ui/TombasilIcon.h"

#include <cmath>

#include "platform/graphics/IconTile.h"

namespace {

const int ICON_SIZE = 48;
// The corners' radius, in pixels.
const double CORNER_RADIUS = 9;

SIconColor Of(int r, int g, int b) { return SIconColor{double(r), double(g), double(b)}; }

// The colour of the visible spectrum at f (0 violet … 1 red).
SIconColor SpectrumColor(double f)
{
    // Hue from 270 degrees (violet) down to 0 (red), full saturation.
    const double fHue = 270.0 * (1 - f) / 60.0;
    const int iSector = static_cast<int>(fHue);
    const double t = fHue - iSector;
    switch (iSector) {
        case 0: return SIconColor{255, 255 * t, 0};          // red to yellow
        case 1: return SIconColor{255 * (1 - t), 255, 0};    // yellow to green
        case 2: return SIconColor{0, 255, 255 * t};          // green to cyan
        case 3: return SIconColor{0, 255 * (1 - t), 255};    // cyan to blue
        default: return SIconColor{120 * t, 0, 255};         // blue to violet
    }
}

// The colour of the picture at a point of the tile.
SIconColor ColorAt(double x, double y)
{
    // The binary: a larger yellow-white star and a smaller orange companion.
    if (std::hypot(x - 17, y - 11) <= 5) return Of(255, 246, 200);
    if (std::hypot(x - 29, y - 12) <= 3.2) return Of(255, 170, 80);
    // The spectrum band with absorption lines of different strength.
    const double fLeft = 6, fRight = 42, fTop = 22, fBottom = 40;
    if (x >= fLeft && x <= fRight && y >= fTop && y <= fBottom) {
        SIconColor c = SpectrumColor((x - fLeft) / (fRight - fLeft));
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
    return SIconColor{34 + 12 * (1 - f), 36 + 12 * (1 - f), 48 + 16 * (1 - f)};
}

}  // namespace

void DrawTombasilIcon(TBitmap* pIcon)
{
    PaintIconTile(pIcon, ICON_SIZE, CORNER_RADIUS, ColorAt);
}
