/*
 * TPrinter pairs a lazily created QPrinter for the default printer with one QPainter and a
 * TQtCanvas. BeginDoc starts the painter on the printer and hands it to the canvas; EndDoc
 * detaches it and ends the painter, with m_bPrinting tracking the open document. Printer() answers
 * the instance set with SetPrinter, or else a static one.
 */
#include "Printers.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "GuiApplication.h"
#include "QtCanvas.h"

class TPrinter::Impl {
public:
    Impl() : m_oCanvas(static_cast<QPainter*>(nullptr)) {}

    // The default printer, set up on first use; raises when there is none.
    QPrinter& Device() {
        if (!m_pPrinter) {
            gfx::EnsureGuiApplication();
            const QPrinterInfo oInfo = QPrinterInfo::defaultPrinter();
            if (oInfo.isNull()) throw EPrinter("There is no default printer currently selected");
            // HighResolution puts page sizes in the printer's own resolution.
            m_pPrinter.reset(new QPrinter(oInfo, QPrinter::HighResolution));
        }
        return *m_pPrinter;
    }

    std::unique_ptr<QPrinter> m_pPrinter;
    QPainter m_oPainter;
    TQtCanvas m_oCanvas;
    bool m_bPrinting = false;
};

TPrinter::TPrinter() : m_pImpl(new Impl) {}

TPrinter::~TPrinter() {
    // An unfinished document's painter is ended here.
    if (m_pImpl->m_bPrinting) m_pImpl->m_oPainter.end();
}

void TPrinter::BeginDoc() {
    QPrinter& oPrinter = m_pImpl->Device();
    // Device() runs first, so a missing printer raises before the open-document check.
    if (m_pImpl->m_bPrinting) throw EPrinter("Printing in progress");
    if (!m_pImpl->m_oPainter.begin(&oPrinter)) throw EPrinter("Printer selected is not valid");
    m_pImpl->m_bPrinting = true;
    m_pImpl->m_oCanvas.SetPainter(&m_pImpl->m_oPainter);
    m_pImpl->m_oCanvas.MoveTo(0, 0);
}

void TPrinter::EndDoc() {
    if (!m_pImpl->m_bPrinting) throw EPrinter("Printer is not currently printing");
    m_pImpl->m_oCanvas.SetPainter(nullptr);
    // Cleared before end(), so a failing end still leaves no document open.
    m_pImpl->m_bPrinting = false;
    if (!m_pImpl->m_oPainter.end()) throw EPrinter("Printer selected is not valid");
}

bool TPrinter::Printing() const { return m_pImpl->m_bPrinting; }

int TPrinter::PageWidth() {
    QPrinter& oPrinter = m_pImpl->Device();
    return oPrinter.pageLayout().paintRectPixels(oPrinter.resolution()).width();
}

int TPrinter::PageHeight() {
    QPrinter& oPrinter = m_pImpl->Device();
    return oPrinter.pageLayout().paintRectPixels(oPrinter.resolution()).height();
}

TCanvas* TPrinter::Canvas() {
    // Called only for its exception when no printer exists.
    m_pImpl->Device();
    return &m_pImpl->m_oCanvas;
}

namespace {
TPrinter* s_pPrinterInPlace = nullptr;
}

TPrinter* Printer() {
    if (s_pPrinterInPlace != nullptr) return s_pPrinterInPlace;
    static TPrinter s_oPrinter;
    return &s_oPrinter;
}

TPrinter* SetPrinter(TPrinter* pPrinter) {
    TPrinter* pOld = s_pPrinterInPlace;
    s_pPrinterInPlace = pPrinter;
    return pOld;
}
