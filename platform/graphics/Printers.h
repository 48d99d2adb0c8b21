// The desktop's default printer: a document of pages with a canvas in the page's pixels.
// There is no printer dialog; with no printer configured every use raises EPrinter.
#pragma once

#include <memory>

#include "platform/graphics/Graphics.h"

// The printer is missing or refused the document.
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter {
public:
    TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;
    virtual ~TPrinter();

    // Starts a document on the default printer; raises EPrinter without a printer or when
    // a document is already open.
    virtual void BeginDoc();
    // Sends the document to the printer; raises EPrinter when no document is open.
    virtual void EndDoc();
    virtual bool Printing() const;
    // The printable area of a page in printer pixels.
    virtual int PageWidth();
    virtual int PageHeight();
    // The canvas of the current page; what is drawn outside a document goes nowhere.
    virtual TCanvas* Canvas();

private:
    class Impl;
    std::unique_ptr<Impl> m_pImpl;
};

// The printer the programs print on.
TPrinter* Printer();
// Puts pPrinter (not owned; nullptr for the desktop's printer) in place of what Printer()
// answers, so that tests can watch a print command; returns the one it replaces.
TPrinter* SetPrinter(TPrinter* pPrinter);
