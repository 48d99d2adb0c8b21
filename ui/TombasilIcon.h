// The icon of Tombasil: a stellar spectrum, a band of colour crossed by dark absorption
// lines, under the two stars of a binary.
//
// Set it once for every window of the program, right after the application starts:
//   TBitmap oIcon;
//   DrawTombasilIcon(&oIcon);
//   Application->SetIcon(oIcon);
#pragma once

#include "platform/graphics/Graphics.h"

// Draws the icon into pIcon (48 x 48; the colour of the bottom-left pixel is the transparent
// background, as TForm::SetIcon and TApplication::SetIcon take it).
void DrawTombasilIcon(TBitmap* pIcon);
