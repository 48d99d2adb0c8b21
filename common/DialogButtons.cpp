/*
 * Draws the tick and cross glyphs and builds OK and Cancel buttons that carry them. Each Draw
 * function first calls StartGlyph, so a glyph always starts from a blank 16 x 16 bitmap. Each
 * button function creates the button, then draws into that button's own Glyph bitmap.
 */
#include "common/DialogButtons.h"

#include "platform/forms/Placing.h"

namespace {

// The bottom-left pixel's colour is the button's transparent background.
const TColor GLYPH_BACKGROUND = RGB(255, 0, 255);

}  // namespace

TCanvas* StartGlyph(TBitmap* pGlyph)
{
    pGlyph->SetSize(16, 16);
    TCanvas* pCanvas = pGlyph->Canvas();
    pCanvas->Brush->Color = GLYPH_BACKGROUND;
    pCanvas->Brush->Style = bsSolid;
    // Filling all 16 x 16 pixels puts the background colour into the bottom-left pixel and every
    // pixel the strokes miss.
    pCanvas->FillRect(Rect(0, 0, 16, 16));
    pCanvas->Pen->Width = 2;
    return pCanvas;
}

void DrawOKGlyph(TBitmap* pGlyph)
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    pCanvas->Pen->Color = RGB(0, 128, 0);
    // Strokes stay between 2 and 14, so the 2-pixel pen never reaches the bottom-left background
    // pixel.
    pCanvas->MoveTo(2, 8);
    pCanvas->LineTo(6, 12);
    pCanvas->LineTo(14, 3);
}

void DrawCancelGlyph(TBitmap* pGlyph)
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    pCanvas->Pen->Color = RGB(192, 0, 0);
    pCanvas->MoveTo(3, 3);
    pCanvas->LineTo(13, 13);
    pCanvas->MoveTo(13, 3);
    pCanvas->LineTo(3, 13);
}

TBitBtn* NewOKButton(TComponent* pOwner, TWinControl* pParent, int iLeft, int iTop, int iWidth, int iTabOrder)
{
    TBitBtn* pButton = NewCaptioned<TBitBtn>(pOwner, pParent, "&OK", iLeft, iTop, iWidth, 25, iTabOrder);
    DrawOKGlyph(pButton->Glyph());
    return pButton;
}

TBitBtn* NewCancelButton(TComponent* pOwner, TWinControl* pParent, int iLeft, int iTop, int iWidth, int iTabOrder)
{
    TBitBtn* pButton = NewCaptioned<TBitBtn>(pOwner, pParent, "&Cancel", iLeft, iTop, iWidth, 25, iTabOrder);
    DrawCancelGlyph(pButton->Glyph());
    return pButton;
}
