// The programs' icons: a square tile with rounded corners, painted from a picture given as a
// colour at every point, each pixel the mean of a few samples so that edges come out smooth.
#pragma once

#include <functional>

#include "platform/graphics/Graphics.h"

// A colour of the picture, channels 0 … 255 (fractions are kept while samples are averaged).
struct SIconColor {
    double r, g, b;
};

// Paints pIcon as an iSize x iSize tile whose corners are rounded to fRadius pixels. A pixel
// is the mean of 4 x 4 samples of fnColorAt(x, y) (in pixels from the top-left corner) that
// lie on the tile; a pixel mostly off the tile gets a background colour that the picture
// never shows, the colour of the bottom-left pixel, so that TForm::SetIcon and
// TApplication::SetIcon show it transparent. The background is magenta (255, 0, 255): the
// picture must not use it.
void PaintIconTile(TBitmap* pIcon, int iSize, double fRadius,
                   const std::function<SIconColor(double x, double y)>& fnColorAt);
