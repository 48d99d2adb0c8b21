// The window icon of Orlimbex: the Earth and a star on a night-blue tile, with the line of
// sight along which the measured velocity is corrected.
#pragma once

#include "platform/graphics/Graphics.h"

// Draws the icon into pIcon (48 x 48; the colour of the bottom-left pixel is the transparent
// background, as TForm::SetIcon and TApplication::SetIcon take it).
void DrawOrlimbexIcon(TBitmap* pIcon);
