// The recording canvas that plot tests read.
#include <gtest/gtest.h>

#include "platform/graphics/RecordingCanvas.h"

TEST(RecordingCanvas, KeepsLinesTextsAndFillsWithTheirColoursInDrawingOrder) {
    TRecordingCanvas oCanvas;
    // Each line keeps the pen colour in force when it was drawn.
    oCanvas.Pen->Color = clRed;
    oCanvas.MoveTo(1, 2);
    oCanvas.LineTo(5, 6);
    oCanvas.LineTo(7, 8);  // continues from the pen position
    oCanvas.Pen->Color = clBlue;
    // Three points make two lines, so this polyline adds entries 2 and 3.
    oCanvas.Polyline(std::vector<TPoint>{Point(0, 0), Point(10, 0), Point(10, 10)});
    oCanvas.Font->Color = clGreen;
    oCanvas.TextOut(3, 4, "656.2");
    oCanvas.Brush->Color = clWhite;
    oCanvas.FillRect(Rect(0, 0, 20, 10));
    oCanvas.Brush->Style = bsClear;
    oCanvas.FillRect(Rect(0, 0, 1, 1));  // paints nothing, so nothing is kept

    ASSERT_EQ(oCanvas.Lines.size(), 4u);
    EXPECT_EQ(oCanvas.Lines[0].From, Point(1, 2));
    EXPECT_EQ(oCanvas.Lines[0].To, Point(5, 6));
    EXPECT_EQ(oCanvas.Lines[0].Color, clRed);
    EXPECT_EQ(oCanvas.Lines[1].From, Point(5, 6));
    EXPECT_EQ(oCanvas.Lines[2].From, Point(0, 0));
    EXPECT_EQ(oCanvas.Lines[3].To, Point(10, 10));
    EXPECT_EQ(oCanvas.Lines[3].Color, clBlue);
    // The default width is 6 per character, so "656.2" moves x from 3 to 3 + 30 = 33 and leaves y
    // at 4.
    EXPECT_EQ(oCanvas.PenPos(), Point(3 + 5 * 6, 4)) << "text moves the pen; a polyline does not";

    ASSERT_EQ(oCanvas.Texts.size(), 1u);
    EXPECT_EQ(oCanvas.Texts[0].Position, Point(3, 4));
    EXPECT_EQ(oCanvas.Texts[0].Color, clGreen);
    EXPECT_EQ(oCanvas.Texts[0].FontName, "MS Sans Serif");
    ASSERT_EQ(oCanvas.Fills.size(), 1u);
    EXPECT_EQ(oCanvas.Fills[0].Rect, Rect(0, 0, 20, 10));

    // One sequence counter runs across lines, texts and fills, so drawing order can be compared
    // between the lists.
    EXPECT_LT(oCanvas.Lines[3].Sequence, oCanvas.Texts[0].Sequence);
    EXPECT_LT(oCanvas.Texts[0].Sequence, oCanvas.Fills[0].Sequence);
    // Only the whole text matches, so a prefix finds nothing.
    EXPECT_EQ(oCanvas.FindTexts("656.2").size(), 1u);
    EXPECT_TRUE(oCanvas.FindTexts("656").empty());

    oCanvas.Clear();
    EXPECT_TRUE(oCanvas.Lines.empty() && oCanvas.Texts.empty() && oCanvas.Fills.empty());
    EXPECT_EQ(oCanvas.Pen->Color, clBlue) << "the tools stay";
}

TEST(RecordingCanvas, TextMetricsAreFixedWidth) {
    TRecordingCanvas oDefault;
    // With the defaults, each character is 6 wide and every text is 13 high: 5 characters give 30.
    EXPECT_EQ(oDefault.TextWidth("0.500"), 30);
    EXPECT_EQ(oDefault.TextWidth(""), 0);
    EXPECT_EQ(oDefault.TextHeight("x"), 13);
    // The constructor takes a character width and height: 4 characters at 8 give 32, and even an
    // empty text is 16 high.
    TRecordingCanvas oWide(8, 16);
    EXPECT_EQ(oWide.TextWidth("6562"), 32);
    EXPECT_EQ(oWide.TextHeight(""), 16);
}

TEST(RecordingCanvas, StretchDrawKeepsTargetAndSourceSize) {
    TRecordingCanvas oCanvas;
    TBitmap oBitmap(40, 30);
    oCanvas.StretchDraw(Rect(0, 0, 4000, 2800), &oBitmap);
    // A null bitmap records nothing.
    oCanvas.StretchDraw(Rect(0, 0, 1, 1), nullptr);
    ASSERT_EQ(oCanvas.Stretches.size(), 1u);
    EXPECT_EQ(oCanvas.Stretches[0].Rect, Rect(0, 0, 4000, 2800));
    // The source size comes from the bitmap, 40 x 30, independent of the target rectangle.
    EXPECT_EQ(oCanvas.Stretches[0].SourceWidth, 40);
    EXPECT_EQ(oCanvas.Stretches[0].SourceHeight, 30);
}
