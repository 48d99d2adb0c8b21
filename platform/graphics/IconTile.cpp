/*
 * Paints an antialiased rounded-square icon by supersampling: every pixel takes 4 x 4 sample
 * points, OnTile keeps those inside the rounded square, fnColorAt colours them, and the pixel gets
 * their mean or, when too few lie inside, the magenta background.
 */
#include "platform/graphics/IconTile.h"

namespace {

// Never drawn on the tile: the transparent background.
const TColor BACKGROUND = RGB(255, 0, 255);
// Samples per pixel and axis, for smooth edges.
const int SAMPLES = 4;

// On a square of side fSize with corners rounded to fRadius.
bool OnTile(double x, double y, double fSize, double fRadius)
{
    // Inside when within fRadius of the square inset by fRadius; with size 32 and radius 8, point
    // (1, 1) gives dx = dy = 7 and 98 > 64, so off the tile.
    const double fLow = fRadius, fHigh = fSize - fRadius;
    const double dx = x < fLow ? fLow - x : (x > fHigh ? x - fHigh : 0);
    const double dy = y < fLow ? fLow - y : (y > fHigh ? y - fHigh : 0);
    return dx * dx + dy * dy <= fRadius * fRadius;
}

}  // namespace

void PaintIconTile(TBitmap* pIcon, int iSize, double fRadius,
                   const std::function<SIconColor(double x, double y)>& fnColorAt)
{
    pIcon->SetSize(iSize, iSize);
    for (int y = 0; y < iSize; ++y) {
        for (int x = 0; x < iSize; ++x) {
            SIconColor oSum{0, 0, 0};
            int nOnTile = 0;
            for (int j = 0; j < SAMPLES; ++j) {
                for (int i = 0; i < SAMPLES; ++i) {
                    // Sample centres of a 4 x 4 sub-grid: pixel x = 0 samples at 0.125, 0.375,
                    // 0.625 and 0.875.
                    const double px = x + (i + 0.5) / SAMPLES, py = y + (j + 0.5) / SAMPLES;
                    if (!OnTile(px, py, iSize, fRadius)) continue;
                    const SIconColor c = fnColorAt(px, py);
                    oSum.r += c.r;
                    oSum.g += c.g;
                    oSum.b += c.b;
                    ++nOnTile;
                }
            }
            // Needs at least 8 of the 16 samples on the tile, which also keeps nOnTile above zero
            // for the divisions below.
            if (2 * nOnTile < SAMPLES * SAMPLES) {
                pIcon->SetPixel(x, y, BACKGROUND);
                continue;
            }
            pIcon->SetPixel(x, y,
                            RGB(static_cast<int>(oSum.r / nOnTile + 0.5), static_cast<int>(oSum.g / nOnTile + 0.5),
                                static_cast<int>(oSum.b / nOnTile + 0.5)));
        }
    }
}
