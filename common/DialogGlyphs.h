// The pictures of the dialogs' OK and Cancel buttons, which Orlimbex's Calculate and Quit
// show too: a green tick and a red cross, 16 x 16 on a background that the button keeps
// transparent.
#pragma once

#include "platform/graphics/Graphics.h"

// A 16 x 16 picture filled with the transparent background, pen 2 pixels wide, ready to draw on.
TCanvas* StartGlyph(TBitmap* pGlyph);

void DrawOKGlyph(TBitmap* pGlyph);
void DrawCancelGlyph(TBitmap* pGlyph);
