// The OK and Cancel buttons of the dialogs, and their pictures, which Orlimbex's Calculate
// and Quit show too: a green tick and a red cross, 16 x 16 on a background that the button
// keeps transparent.
#pragma once

#include "platform/forms/Buttons.h"
#include "platform/graphics/Graphics.h"

// A 16 x 16 picture filled with the transparent background, pen 2 pixels wide, ready to draw on.
TCanvas* StartGlyph(TBitmap* pGlyph);

void DrawOKGlyph(TBitmap* pGlyph);
void DrawCancelGlyph(TBitmap* pGlyph);

// An "&OK" or "&Cancel" button with its picture, 25 pixels high, at its place in pParent.
TBitBtn* NewOKButton(TComponent* pOwner, TWinControl* pParent, int iLeft, int iTop, int iWidth, int iTabOrder);
TBitBtn* NewCancelButton(TComponent* pOwner, TWinControl* pParent, int iLeft, int iTop, int iWidth, int iTabOrder);
