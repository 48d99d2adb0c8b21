// Colours, geometry, the drawing surface (TCanvas) and the images the plots draw on
// (TBitmap, TImage), in the shape of the desktop class library the programs were written for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/system/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// Colours

// 0x00BBGGRR: red in the low byte. Values with the high bit set name a system colour
// (clSystemColor | index); ColorToRGB resolves them.
typedef std::uint32_t TColor;

constexpr TColor clSystemColor = 0x80000000u;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;

// System colours (the index is that of the desktop's colour table).
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;

// Not a colour: "none" / "the control's default".
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A plain colour from its three components (each 0..255).
constexpr TColor RGB(int iRed, int iGreen, int iBlue) {
    return static_cast<TColor>((iRed & 0xFF) | ((iGreen & 0xFF) << 8) | ((iBlue & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

// The plain 0x00BBGGRR value of a colour: system colours resolve to the desktop
// defaults of the original platform (window white, button face 240/240/240, ...);
// clNone and clDefault give white.
TColor ColorToRGB(TColor cColor);

// ---------------------------------------------------------------------------------------------
// Geometry

struct TPoint {
    int x = 0;
    int y = 0;
};
inline TPoint Point(int x, int y) { return TPoint{x, y}; }
inline bool operator==(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const TPoint& a, const TPoint& b) { return !(a == b); }

// A rectangle whose right and bottom edges lie outside it (Right - Left pixels wide).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};
inline TRect Rect(int iLeft, int iTop, int iRight, int iBottom) { return TRect{iLeft, iTop, iRight, iBottom}; }
inline bool operator==(const TRect& a, const TRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}
inline bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }

// ---------------------------------------------------------------------------------------------
// Drawing tools: plain records that a canvas reads at each drawing call.

struct TPen {
    TColor Color = clBlack;
    int Width = 1;  // pixels
};

enum TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    // bsClear: text is drawn without a background box and FillRect paints nothing.
    TBrushStyle Style = bsSolid;
};

struct TFont {
    AnsiString Name = "MS Sans Serif";
    int Size = 8;  // points at 96 pixels per inch
    TColor Color = clWindowText;
};

class TBitmap;

// ---------------------------------------------------------------------------------------------
// TCanvas: the drawing surface. An interface so that a recording canvas can stand in for a
// painted one in tests. Coordinates are pixels, y grows downwards.
//
// Semantics kept from the original platform:
// - LineTo draws from the pen position to (x, y) without the end pixel and moves the pen there.
// - Polyline joins the points in one call, again without the last pixel, and leaves the pen
//   position alone.
// - TextOut puts the text's top-left corner at (x, y), fills the text box with the brush
//   unless the brush is bsClear, and moves the pen to (x + TextWidth(text), y).
// - FillRect fills Left..Right-1 x Top..Bottom-1 with the brush.
// - StretchDraw scales the whole bitmap onto the rectangle (nearest pixel).
// Texts are 8-bit (Latin-1). With the font name "Symbol" letters show as Greek letters
// ("w" as omega, "g" as gamma), as that font did.
class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    virtual ~TCanvas() = default;

    TPen* const Pen = &m_oPen;
    TBrush* const Brush = &m_oBrush;
    TFont* const Font = &m_oFont;

    virtual void MoveTo(int x, int y) { m_oPenPos = Point(x, y); }
    virtual void LineTo(int x, int y) = 0;
    virtual void Polyline(const TPoint aPoints[], int iCount) = 0;
    void Polyline(const std::vector<TPoint>& vPoints) {
        Polyline(vPoints.data(), static_cast<int>(vPoints.size()));
    }
    virtual void TextOut(int x, int y, const AnsiString& sText) = 0;
    virtual int TextWidth(const AnsiString& sText) = 0;
    virtual int TextHeight(const AnsiString& sText) = 0;
    virtual void FillRect(const TRect& oRect) = 0;
    virtual void StretchDraw(const TRect& oRect, const TBitmap* pBitmap) = 0;

    TPoint PenPos() const { return m_oPenPos; }

protected:
    TPoint m_oPenPos;

private:
    TPen m_oPen;
    TBrush m_oBrush;
    TFont m_oFont;
};

// ---------------------------------------------------------------------------------------------
// TBitmap: a picture in memory with a canvas that paints into it; saved as a Windows BMP file.
// A new or grown bitmap is white; resizing keeps the overlapping part of the picture.
class TBitmap {
public:
    TBitmap();
    TBitmap(int iWidth, int iHeight);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    virtual ~TBitmap();

    int Width() const;
    int Height() const;
    void SetWidth(int iWidth);
    void SetHeight(int iHeight);
    void SetSize(int iWidth, int iHeight);

    // The canvas that paints into this bitmap; it lives as long as the bitmap.
    TCanvas* Canvas();

    // Pixel access (0x00BBGGRR); outside the bitmap GetPixel answers clBlack and SetPixel
    // does nothing.
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor cColor);

    // Copies size and picture of another bitmap.
    void Assign(const TBitmap& oSource);

    // Writes a 24-bit bottom-up Windows BMP (sys::WriteWholeFile); raises EInOutError when
    // the file cannot be created or written.
    void SaveToFile(const AnsiString& sFileName) const;
    // Reads a 24- or 32-bit uncompressed Windows BMP; raises EInOutError when the file cannot
    // be opened (anything but a regular file included) and EInvalidGraphic when it is no such
    // bitmap. The bitmap is unchanged then.
    void LoadFromFile(const AnsiString& sFileName);

    // Runs after every change of the picture or its size (a window showing the bitmap
    // repaints on it).
    std::function<void()> OnChange;

    // For the painting code of this layer.
    class Impl;
    Impl* GetImpl() const { return m_pImpl.get(); }
    void Changed();

private:
    std::unique_ptr<Impl> m_pImpl;
};

// A picture file that is no picture of the expected kind.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------------------------------------
// TImage: the image the plots draw on: a bitmap plus the size of the area that shows it.
// The model only holds a TImage*; a window gives it a widget that shows the bitmap.
// The control size and the bitmap size are separate, as the program sets the bitmap to the
// control's size itself before drawing.
class TImage {
public:
    TImage();
    TImage(int iWidth, int iHeight);  // control size; the bitmap starts with the same size
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;
    virtual ~TImage();

    // Size of the control in pixels.
    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    virtual void SetBounds(int iLeft, int iTop, int iWidth, int iHeight);
    void SetSize(int iWidth, int iHeight) { SetBounds(m_iLeft, m_iTop, iWidth, iHeight); }
    int Left() const { return m_iLeft; }
    int Top() const { return m_iTop; }

    TBitmap* Bitmap() { return &m_oBitmap; }

    // The bitmap's canvas, or the canvas set with SetCanvas (tests record the drawing so).
    TCanvas* Canvas() { return m_pCanvas != nullptr ? m_pCanvas : m_oBitmap.Canvas(); }
    // pCanvas is not owned; nullptr returns to the bitmap's canvas.
    void SetCanvas(TCanvas* pCanvas) { m_pCanvas = pCanvas; }

protected:
    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;

private:
    TBitmap m_oBitmap;
    TCanvas* m_pCanvas = nullptr;
};
