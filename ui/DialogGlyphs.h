// The pictures of the dialogs' OK and Cancel buttons: a green tick and a red cross, 16 x 16
// on a background that the button keeps transparent.
#pragma once

#include "platform/graphics/Graphics.h"

void DrawOKGlyph(TBitmap* pGlyph);
void DrawCancelGlyph(TBitmap* pGlyph);
