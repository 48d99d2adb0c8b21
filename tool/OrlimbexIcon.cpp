#include "tool/OrlimbexIcon.h"

#include <cmath>

#include "platform/graphics/IconTile.h"

namespace {

const int ICON_SIZE = 48;
// The corners' radius, in pixels.
const double CORNER_RADIUS = 9;

SIconColor Of(int r, int g, int b) { return SIconColor{double(r), double(g), double(b)}; }

// Distance of (x, y) from the segment (x1, y1)-(x2, y2).
double SegmentDistance(double x, double y, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    double t = ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = x - (x1 + t * dx), ey = y - (y1 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// The colour of the picture at a point of the tile.
SIconColor ColorAt(double x, double y)
{
    // The Earth, lit from the star's side, with one continent.
    const double ex = 16, ey = 32, er = 11;
    const double dEarth = std::hypot(x - ex, y - ey);
    // The star: a bright core with four rays.
    const double sx = 35, sy = 13;
    const double ax = std::fabs(x - sx), ay = std::fabs(y - sy);
    const bool bStar = std::hypot(ax, ay) < 3.2 || (ax < 1.1 && ay < 9) || (ay < 1.1 && ax < 9) ||
                       (ax + ay < 5.5);
    // The line of sight from the Earth toward the star, with its arrow head.
    const double dSight = SegmentDistance(x, y, 24.5, 23.5, 30.5, 17.5);
    const double hx = 31.5, hy = 16.5;  // the arrow's tip
    // Along the line (u) and across it (v).
    const double ux = ((x - hx) - (y - hy)) * 0.7071, uy = ((x - hx) + (y - hy)) * 0.7071;
    const bool bHead = ux <= 0 && ux >= -7 && std::fabs(uy) <= -ux * 0.55;
    if (bStar) return Of(255, 236, 140);
    if (dEarth <= er) {
        // A green continent on the blue, a thin bright rim toward the star.
        const double cx = x - ex, cy = y - ey;
        if (cx * cx / 30.0 + (cy + 2) * (cy + 2) / 14.0 <= 1 || (cx - 4) * (cx - 4) / 10.0 + (cy - 5) * (cy - 5) / 8.0 <= 1)
            return Of(70, 160, 80);
        if (dEarth > er - 1.6 && cx - cy > 4) return Of(150, 205, 255);
        return Of(40, 110, 215);
    }
    if (dSight <= 1.3 || bHead) return Of(255, 120, 60);
    // Night sky: deep blue, a little lighter toward the top.
    const double f = y / ICON_SIZE;
    return SIconColor{22 + 10 * (1 - f), 34 + 18 * (1 - f), 78 + 30 * (1 - f)};
}

}  // namespace

void DrawOrlimbexIcon(TBitmap* pIcon)
{
    PaintIconTile(pIcon, ICON_SIZE, CORNER_RADIUS, ColorAt);
}
