// The printer: none is configured on the test machine, and a test printer can stand in.
#include <gtest/gtest.h>

#include "platform/graphics/Printers.h"
#include "platform/graphics/RecordingCanvas.h"

namespace {

// A printer that keeps what is drawn, for commands that print.
class TTestPrinter : public TPrinter {
public:
    void BeginDoc() override { ++m_iDocuments; m_bPrinting = true; }
    void EndDoc() override { m_bPrinting = false; }
    bool Printing() const override { return m_bPrinting; }
    // A fixed page size makes the drawn rectangle known: half of 6800 is 3400.
    int PageWidth() override { return 4800; }
    int PageHeight() override { return 6800; }
    TCanvas* Canvas() override { return &m_oCanvas; }
    TRecordingCanvas m_oCanvas;
    int m_iDocuments = 0;
    bool m_bPrinting = false;
};

}  // namespace

TEST(Printer, WithoutAPrinterEveryUseRaisesThePrinterError) {
    TPrinter* pPrinter = Printer();
    ASSERT_NE(pPrinter, nullptr);
    // Every call returns the same object. Without a configured printer, each use throws
    // `EPrinter`, while `Printing()` only reports false.
    EXPECT_EQ(Printer(), pPrinter) << "one printer object";
    EXPECT_THROW(pPrinter->BeginDoc(), EPrinter);
    EXPECT_FALSE(pPrinter->Printing());
    EXPECT_THROW(pPrinter->PageWidth(), EPrinter);
    EXPECT_THROW(pPrinter->PageHeight(), EPrinter);
    EXPECT_THROW(pPrinter->Canvas(), EPrinter);
    EXPECT_THROW(pPrinter->EndDoc(), EPrinter);
}

TEST(Printer, ATestPrinterStandsInAndTheDesktopPrinterReturns) {
    TPrinter* pDesktop = Printer();
    TTestPrinter oTest;
    EXPECT_EQ(SetPrinter(&oTest), nullptr);
    TPrinter* p = Printer();
    p->BeginDoc();
    TBitmap oChart(100, 50);
    p->Canvas()->StretchDraw(Rect(0, 0, p->PageWidth(), p->PageHeight() / 2), &oChart);
    p->EndDoc();
    EXPECT_EQ(oTest.m_iDocuments, 1);
    ASSERT_EQ(oTest.m_oCanvas.Stretches.size(), 1u);
    EXPECT_EQ(oTest.m_oCanvas.Stretches[0].Rect, Rect(0, 0, 4800, 3400));
    EXPECT_EQ(SetPrinter(nullptr), &oTest);
    EXPECT_EQ(Printer(), pDesktop);
}
