// Colours, the painted canvas of a bitmap, BMP files and the image.
#include <gtest/gtest.h>

#include <QString>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/graphics/RecordingCanvas.h"
#include "tests/FileSizeLimit.h"

namespace {

// TEST_OUTPUT_DIR comes from the build; every file the tests write goes there, so reruns overwrite
// the same names.
std::string OutputFile(const char* pcName) { return std::string(TEST_OUTPUT_DIR) + "/" + pcName; }

// Returns the whole file as bytes; a file that cannot be opened gives an empty vector, not an
// error.
std::vector<unsigned char> ReadBytes(const std::string& sPath) {
    std::ifstream oFile(sPath, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& sPath, const std::vector<unsigned char>& v) {
    std::ofstream oFile(sPath, std::ios::binary);
    oFile.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
}

// Assembles a little-endian 32-bit value: bytes 54, 0, 0, 0 give 54. The top byte is cast to
// unsigned first because it would otherwise be shifted as an int, where 0xFF << 24 overflows.
unsigned U32(const std::vector<unsigned char>& v, size_t i) {
    return v[i] | (v[i + 1] << 8) | (v[i + 2] << 16) | (static_cast<unsigned>(v[i + 3]) << 24);
}

// The pixels of one row that differ from the background.
std::vector<int> InkInRow(const TBitmap& oBitmap, int y, TColor cBackground) {
    std::vector<int> v;
    for (int x = 0; x < oBitmap.Width(); ++x)
        if (oBitmap.GetPixel(x, y) != cBackground) v.push_back(x);
    return v;
}

}  // namespace

TEST(Colors, EncodingIsBlueGreenRedAndSystemColoursResolve) {
    // Red sits in the low byte and blue in the high one, so 0x12, 0x34, 0x56 pack to 0x563412.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(GetRValue(clRed), 255);
    EXPECT_EQ(GetBValue(clNavy), 128);
    struct {
        TColor cColor;
        TColor cPlain;
    } const aCases[] = {
        {clRed, 0x0000FF},  {clBlue, 0xFF0000},  {clTeal, 0x808000},   {clOlive, 0x008080},
        {clWindow, clWhite}, {clBtnFace, RGB(240, 240, 240)}, {clWindowText, clBlack}, {clBtnText, clBlack},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.cColor);
        EXPECT_EQ(ColorToRGB(c.cColor), c.cPlain);
    }
    // System colours keep codes of their own; only ColorToRGB turns them into plain ones.
    EXPECT_NE(clWindow, clWhite) << "system colours stay distinguishable from plain ones";
}

// snprintf with "%.1f" follows LC_NUMERIC, so "2.5" and the "C" locale both show that starting the
// GUI application left the number format alone.
TEST(GuiApplication, NumericLocaleKeepsThePointAfterQtStarts) {
    gfx::EnsureGuiApplication();
    gfx::EnsureGuiApplication();  // a second call does nothing
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.1f", 2.5);
    EXPECT_STREQ(acText, "2.5");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// Resizing keeps the pixels in the overlap and fills new area with white; reading outside the
// bitmap gives clBlack, and drawing on a 0 x 0 bitmap must not fail.
TEST(Bitmap, NewAndGrownAreasAreWhiteAndResizingKeepsTheOverlap) {
    TBitmap oBitmap(4, 3);
    EXPECT_EQ(oBitmap.GetPixel(3, 2), clWhite);
    oBitmap.SetPixel(1, 1, clRed);
    oBitmap.SetPixel(3, 2, clBlue);
    oBitmap.SetSize(6, 5);
    EXPECT_EQ(oBitmap.Width(), 6);
    EXPECT_EQ(oBitmap.Height(), 5);
    EXPECT_EQ(oBitmap.GetPixel(1, 1), clRed);
    EXPECT_EQ(oBitmap.GetPixel(3, 2), clBlue);
    EXPECT_EQ(oBitmap.GetPixel(5, 4), clWhite);
    oBitmap.SetWidth(2);
    EXPECT_EQ(oBitmap.GetPixel(1, 1), clRed);
    EXPECT_EQ(oBitmap.GetPixel(2, 1), clBlack) << "outside the bitmap";
    oBitmap.SetSize(0, 0);
    EXPECT_EQ(oBitmap.Width(), 0);
    oBitmap.Canvas()->MoveTo(0, 0);
    oBitmap.Canvas()->LineTo(10, 10);  // drawing on an empty bitmap does nothing
    oBitmap.Canvas()->TextOut(0, 0, "x");
}

TEST(Canvas, LineToLeavesOutTheEndPixelAndMovesThePen) {
    TBitmap oBitmap(10, 10);
    TCanvas* pCanvas = oBitmap.Canvas();
    pCanvas->Pen->Color = clRed;
    pCanvas->MoveTo(1, 2);
    pCanvas->LineTo(6, 2);
    // The line from x 1 to x 6 inks 1 to 5: the end pixel is left out and the pen moves onto it.
    EXPECT_EQ(InkInRow(oBitmap, 2, clWhite), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(oBitmap.GetPixel(1, 2), clRed);
    EXPECT_EQ(pCanvas->PenPos(), Point(6, 2));
    // Continuing from the pen position fills the left-out pixel.
    pCanvas->LineTo(6, 5);
    // The next line starts at (6, 2) and paints it, then stops before (6, 5).
    EXPECT_EQ(oBitmap.GetPixel(6, 2), clRed);
    EXPECT_EQ(oBitmap.GetPixel(6, 4), clRed);
    EXPECT_EQ(oBitmap.GetPixel(6, 5), clWhite);
    // A diagonal visits one pixel per column.
    pCanvas->Pen->Color = clBlue;
    pCanvas->MoveTo(0, 9);
    pCanvas->LineTo(4, 5);
    // From (0, 9) to (4, 5) the pixels (0, 9), (1, 8), (2, 7) and (3, 6) are painted, and the end
    // is again left out.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(oBitmap.GetPixel(i, 9 - i), clBlue) << i;
    EXPECT_EQ(oBitmap.GetPixel(4, 5), clWhite);
}

TEST(Canvas, LinesReachingFarOutsideDrawTheirVisiblePart) {
    TBitmap oBitmap(8, 8);
    TCanvas* pCanvas = oBitmap.Canvas();
    pCanvas->Pen->Color = clGreen;
    // The ends lie 4,000,000,000 apart, beyond the int range, yet all 8 pixels of row 3 are
    // expected; a line wholly left of and above the bitmap paints nothing.
    pCanvas->MoveTo(-2000000000, 3);
    pCanvas->LineTo(2000000000, 3);
    EXPECT_EQ(InkInRow(oBitmap, 3, clWhite).size(), 8u);
    pCanvas->MoveTo(-5, -5);
    pCanvas->LineTo(-1, -1);  // wholly outside
    EXPECT_EQ(InkInRow(oBitmap, 0, clWhite).size(), 0u);
}

TEST(Canvas, PolylineJoinsThePointsWithoutTheLastAndKeepsThePenPosition) {
    TBitmap oBitmap(10, 10);
    TCanvas* pCanvas = oBitmap.Canvas();
    pCanvas->MoveTo(9, 9);
    // Row 0 gets 0 to 4 because the second segment starts at (4, 0); the last point (4, 3) is left
    // out, and the default pen is black.
    pCanvas->Polyline(std::vector<TPoint>{Point(0, 0), Point(4, 0), Point(4, 3)});
    EXPECT_EQ(InkInRow(oBitmap, 0, clWhite), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(oBitmap.GetPixel(4, 2), clBlack);
    EXPECT_EQ(oBitmap.GetPixel(4, 3), clWhite);
    EXPECT_EQ(pCanvas->PenPos(), Point(9, 9));
    // A null array with a count of 5 draws nothing, and neither does a single point, checked at
    // (7, 7).
    pCanvas->Polyline(nullptr, 5);  // nothing
    const TPoint oOne = Point(7, 7);
    pCanvas->Polyline(&oOne, 1);
    EXPECT_EQ(oBitmap.GetPixel(7, 7), clWhite);
}

TEST(Canvas, FillRectCoversLeftTopUpToRightBottomExclusiveAndClips) {
    TBitmap oBitmap(6, 6);
    TCanvas* pCanvas = oBitmap.Canvas();
    pCanvas->Brush->Color = clYellow;
    // Right and bottom are exclusive: Rect(1, 2, 4, 3) fills x 1 to 3 on row 2 only.
    pCanvas->FillRect(Rect(1, 2, 4, 3));
    EXPECT_EQ(InkInRow(oBitmap, 2, clWhite), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(InkInRow(oBitmap, 3, clWhite).size(), 0u);
    pCanvas->Brush->Color = clBtnFace;  // system colours are resolved
    // The rectangle is clipped to the bitmap, and clBtnFace is painted as RGB(240, 240, 240).
    pCanvas->FillRect(Rect(-10, -10, 100, 1));
    EXPECT_EQ(oBitmap.GetPixel(5, 0), RGB(240, 240, 240));
    // With a clear brush FillRect paints nothing, even with red set as the colour.
    pCanvas->Brush->Style = bsClear;
    pCanvas->Brush->Color = clRed;
    pCanvas->FillRect(Rect(0, 0, 6, 6));
    EXPECT_EQ(oBitmap.GetPixel(5, 5), clWhite);
}

TEST(Canvas, TextOutDrawsBelowAndRightOfItsCornerOnTheBrushAndMovesThePen) {
    TBitmap oBitmap(120, 40);
    TCanvas* pCanvas = oBitmap.Canvas();
    const int iWidth = pCanvas->TextWidth("Wavelength");
    const int iHeight = pCanvas->TextHeight("Wavelength");
    EXPECT_GT(iWidth, pCanvas->TextWidth("W"));
    EXPECT_GT(iHeight, 5);
    EXPECT_EQ(pCanvas->TextWidth(""), 0);

    pCanvas->Brush->Color = clYellow;
    pCanvas->Font->Color = clRed;
    pCanvas->TextOut(10, 12, "Wavelength");
    EXPECT_EQ(pCanvas->PenPos(), Point(10 + iWidth, 12));
    bool bInk = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const TColor c = oBitmap.GetPixel(x, y);
            // The text box reaches from (10, 12) to (10 + width, 12 + height) exclusive; every
            // pixel outside it must still be white.
            const bool bInside = x >= 10 && x < 10 + iWidth && y >= 12 && y < 12 + iHeight;
            if (!bInside) {
                // ASSERT ends the test at the first stray pixel instead of reporting every pixel
                // after it.
                ASSERT_EQ(c, clWhite) << x << "," << y;
            }
            if (bInside && c != clYellow) bInk = true;
        }
    EXPECT_TRUE(bInk) << "the glyphs are drawn";
    // Yellow at the box's corner shows that the box is filled with the brush before the glyphs are
    // drawn.
    EXPECT_EQ(oBitmap.GetPixel(10, 12), clYellow) << "the text box is filled with the brush";

    // A clear brush leaves the background.
    pCanvas->Brush->Style = bsClear;
    pCanvas->TextOut(10, 26, "i");
    // With bsClear the box is not filled, so its corner stays white.
    EXPECT_EQ(oBitmap.GetPixel(10, 26), clWhite);
}

TEST(Canvas, SymbolFontShowsLettersAsGreekAndTextsAreLatin1UnlessUtf8) {
    TFont oFont;
    oFont.Name = "Symbol";
    // With the Symbol font the Latin letters are expected as Greek ones; with "MS Sans Serif" they
    // stay as they are.
    EXPECT_EQ(TQtCanvas::MakeText(oFont, "wg").toStdU16String(), u"ωγ");
    oFont.Name = "MS Sans Serif";
    EXPECT_EQ(TQtCanvas::MakeText(oFont, "wg").toStdU16String(), u"wg");
    // Bytes that do not form UTF-8 are read as Latin-1, while a valid UTF-8 sequence is read as
    // UTF-8.
    EXPECT_EQ(TQtCanvas::MakeText(oFont, "\xE5").toStdU16String(), u"å") << "8-bit texts are Latin-1";
    EXPECT_EQ(TQtCanvas::MakeText(oFont, "Stern 01 \xE2\x80\x93 \xC4\x8D").toStdU16String(), u"Stern 01 – č")
        << "unless they are UTF-8, as file names are";
}

TEST(Canvas, StretchDrawScalesByNearestPixelAlsoOntoItself) {
    TBitmap oSource(2, 2);
    oSource.SetPixel(0, 0, clRed);
    oSource.SetPixel(1, 0, clGreen);
    oSource.SetPixel(0, 1, clBlue);
    oSource.SetPixel(1, 1, clBlack);
    TBitmap oTarget(6, 6);
    // The 2 x 2 source is stretched onto a 4 x 4 area from (1, 1), so each source pixel becomes a
    // 2 x 2 block: red from (1, 1) to (2, 2), green from x 3, blue and black from y 3. Both (0, 0)
    // and (5, 5) lie outside the area.
    oTarget.Canvas()->StretchDraw(Rect(1, 1, 5, 5), &oSource);
    EXPECT_EQ(oTarget.GetPixel(0, 0), clWhite);
    EXPECT_EQ(oTarget.GetPixel(1, 1), clRed);
    EXPECT_EQ(oTarget.GetPixel(2, 2), clRed);
    EXPECT_EQ(oTarget.GetPixel(3, 1), clGreen);
    EXPECT_EQ(oTarget.GetPixel(1, 4), clBlue);
    EXPECT_EQ(oTarget.GetPixel(4, 4), clBlack);
    EXPECT_EQ(oTarget.GetPixel(5, 5), clWhite);

    // Drawn onto itself into a 1 x 2 area, column 0 takes the nearest source column, 0, so it
    // keeps red and blue, while (1, 0) lies outside the area and stays green.
    oSource.Canvas()->StretchDraw(Rect(0, 0, 1, 2), &oSource);  // left column := squeezed picture
    EXPECT_EQ(oSource.GetPixel(0, 0), clRed);
    EXPECT_EQ(oSource.GetPixel(0, 1), clBlue);
    EXPECT_EQ(oSource.GetPixel(1, 0), clGreen);
}

TEST(Bitmap, OnChangeRunsForDrawingAndResizing) {
    TBitmap oBitmap(3, 3);
    int iChanges = 0;
    // The handler counts calls; setting the same size must not call it, but a new width must.
    oBitmap.OnChange = [&iChanges]() { ++iChanges; };
    oBitmap.Canvas()->FillRect(Rect(0, 0, 3, 3));
    EXPECT_GT(iChanges, 0);
    const int iAfterFill = iChanges;
    oBitmap.SetSize(3, 3);  // same size: no change
    EXPECT_EQ(iChanges, iAfterFill);
    oBitmap.SetSize(4, 3);
    EXPECT_GT(iChanges, iAfterFill);
}

TEST(BitmapFile, SavesA24BitBottomUpBmpWithPaddedRowsAndReadsItBack) {
    // Width 3: 9 bytes of pixels per row, padded to 12.
    TBitmap oBitmap(3, 2);
    oBitmap.SetPixel(0, 0, RGB(1, 2, 3));
    oBitmap.SetPixel(2, 0, clRed);
    oBitmap.SetPixel(1, 1, clBlue);
    const std::string sFile = OutputFile("pixels.bmp");
    oBitmap.SaveToFile(sFile);

    const std::vector<unsigned char> v = ReadBytes(sFile);
    // 14 bytes of file header, 40 of info header, and 2 rows, each of 3 * 3 = 9 bytes rounded up
    // to a multiple of 4, which is 12.
    ASSERT_EQ(v.size(), 14u + 40u + 2u * 12u);
    EXPECT_EQ(v[0], 'B');
    EXPECT_EQ(v[1], 'M');
    // In the BMP layout the file size is at offset 2, the pixel offset at 10, the width at 18, the
    // height at 22 and the bits per pixel at 28.
    EXPECT_EQ(U32(v, 2), v.size());
    EXPECT_EQ(U32(v, 10), 54u);
    EXPECT_EQ(U32(v, 18), 3u);
    EXPECT_EQ(U32(v, 22), 2u) << "positive height: bottom-up";
    EXPECT_EQ(v[28], 24);
    // The first stored row is the bottom one: (1, 1) is blue, stored as B G R.
    EXPECT_EQ(v[54 + 3], 255);
    // The bottom row starts at 54; pixel (1, 1) takes bytes 57 to 59 as blue, green, red, and byte
    // 63 is the first padding byte.
    EXPECT_EQ(v[54 + 5], 0);
    EXPECT_EQ(v[54 + 9], 0) << "padding";
    // The top row follows: (0, 0) = R 1, G 2, B 3.
    EXPECT_EQ(v[66], 3);
    EXPECT_EQ(v[67], 2);
    EXPECT_EQ(v[68], 1);

    TBitmap oRead;
    // Reading the file back must give the same pixels as were drawn, row order included.
    oRead.LoadFromFile(sFile);
    ASSERT_EQ(oRead.Width(), 3);
    ASSERT_EQ(oRead.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(oRead.GetPixel(x, y), oBitmap.GetPixel(x, y)) << x << "," << y;
}

TEST(BitmapFile, ReadsTopDown32BitBitmaps) {
    // A 2 x 1 top-down bitmap of 32 bits per pixel, as other programs write them.
    std::vector<unsigned char> v = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                    40, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0,
                                    0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    10, 20, 30, 0, 40, 50, 60, 0};
    const std::string sFile = OutputFile("topdown32.bmp");
    WriteBytes(sFile, v);
    TBitmap oBitmap;
    oBitmap.LoadFromFile(sFile);
    ASSERT_EQ(oBitmap.Width(), 2);
    ASSERT_EQ(oBitmap.Height(), 1);
    EXPECT_EQ(oBitmap.GetPixel(0, 0), RGB(30, 20, 10));
    EXPECT_EQ(oBitmap.GetPixel(1, 0), RGB(60, 50, 40));
}

TEST(BitmapFile, BadFilesRaiseAndLeaveTheBitmapAsItWas) {
    TBitmap oGood(2, 2);
    oGood.SetPixel(0, 0, clRed);
    const std::string sGood = OutputFile("good.bmp");
    oGood.SaveToFile(sGood);
    const std::vector<unsigned char> vGood = ReadBytes(sGood);

    // Four bytes short of the pixel data that the header promises.
    std::vector<unsigned char> vTruncated(vGood.begin(), vGood.end() - 4);
    std::vector<unsigned char> vHugeWidth = vGood;
    vHugeWidth[18] = vHugeWidth[19] = vHugeWidth[20] = 0xFF;  // width beyond the file's pixels
    vHugeWidth[21] = 0x7F;
    std::vector<unsigned char> vCompressed = vGood;
    vCompressed[30] = 1;
    std::vector<unsigned char> vPaletted = vGood;
    vPaletted[28] = 8;
    const std::vector<unsigned char> vText = {'h', 'e', 'l', 'l', 'o'};
    // 54 bytes whose width and height of 2^31 - 1 at 32 bits overflow their product.
    std::vector<unsigned char> vOverflowingSize = {0x42, 0x4d, 0x36, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0x36, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0xff, 0xff,
                                                   0xff, 0x7f, 0xff, 0xff, 0xff, 0x7f, 0x01, 0x00, 0x20, 0x00};
    // Zero-filled up to 54 bytes, the length of the two headers, so only the size fields are out
    // of range.
    vOverflowingSize.resize(54, 0);
    struct {
        const char* pcName;
        const std::vector<unsigned char>* pvBytes;
    } const aCases[] = {{"truncated", &vTruncated}, {"huge width", &vHugeWidth}, {"compressed", &vCompressed},
                        {"8 bits", &vPaletted}, {"not a bitmap", &vText},
                        {"size overflowing its product", &vOverflowingSize}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcName);
        const std::string sFile = OutputFile("bad.bmp");
        WriteBytes(sFile, *c.pvBytes);
        TBitmap oBitmap(1, 1);
        oBitmap.SetPixel(0, 0, clGreen);
        // Each bad file must raise EInvalidGraphic without touching the bitmap, which stays 1 x 1
        // and green.
        EXPECT_THROW(oBitmap.LoadFromFile(sFile), EInvalidGraphic);
        EXPECT_EQ(oBitmap.Width(), 1);
        EXPECT_EQ(oBitmap.GetPixel(0, 0), clGreen);
    }
    TBitmap oBitmap;
    EXPECT_THROW(oBitmap.LoadFromFile(OutputFile("no-such.bmp")), EInOutError);
    EXPECT_THROW(oGood.SaveToFile(OutputFile("no-such-folder/chart.bmp")), EInOutError);
}

// A save that fails half-way (a full disk) raises and keeps the former file.
TEST(BitmapFile, AFailedSaveRaisesAndKeepsTheFormerFile) {
    const std::string sFile = OutputFile("chart.bmp");
    TBitmap oSmall(2, 2);
    oSmall.SaveToFile(sFile);
    const std::vector<unsigned char> vFormer = ReadBytes(sFile);
    TBitmap oLarge(200, 100);
    {
        // Saving 200 x 100 pixels at 3 bytes each needs far more than the 4,096-byte limit, so the
        // write fails part-way. The block ends the limit before the file is read back.
        const CFileSizeLimit oLimit(4096);
        ASSERT_TRUE(oLimit.IsSet());
        EXPECT_THROW(oLarge.SaveToFile(sFile), EInOutError);
    }
    // The file must still match the small bitmap's save byte for byte.
    EXPECT_EQ(ReadBytes(sFile), vFormer);
}

TEST(Image, ControlSizeIsApartFromTheBitmapAndARecordingCanvasCanStandIn) {
    TImage oImage(50, 30);
    EXPECT_EQ(oImage.Bitmap()->Width(), 50);
    oImage.SetSize(80, 60);
    EXPECT_EQ(oImage.Width(), 80);
    // SetSize changes only the control; the bitmap stays 50 x 30.
    EXPECT_EQ(oImage.Bitmap()->Width(), 50) << "the program sizes the bitmap itself";
    EXPECT_EQ(oImage.Canvas(), oImage.Bitmap()->Canvas());

    TRecordingCanvas oRecorder;
    // While a canvas is set, drawing goes to it: the recorder holds one line and the bitmap stays
    // white at (1, 2).
    oImage.SetCanvas(&oRecorder);
    oImage.Canvas()->MoveTo(1, 2);
    oImage.Canvas()->LineTo(3, 4);
    EXPECT_EQ(oRecorder.Lines.size(), 1u);
    EXPECT_EQ(oImage.Bitmap()->GetPixel(1, 2), clWhite);
    // A null canvas sends drawing back to the bitmap's own canvas.
    oImage.SetCanvas(nullptr);
    EXPECT_EQ(oImage.Canvas(), oImage.Bitmap()->Canvas());
}
