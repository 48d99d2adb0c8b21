// The spectrum commands of the main window: open a spectrum through the import dialog, draw
// it, activate one of the list with its own view, remove spectra, their kind (reference or
// emission), zoom and scroll, the fixed y axis, printing and saving the chart, and clearing
// the calibration points.
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/CSVFileClass.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/graphics/Printers.h"
#include "ui/FormImportConfig.h"
#include "ui/FormMain.h"

// The main menu and context menu items for the spectrum kind share one handler each, which tells
// them apart by Sender. The two check boxes have their own handlers, guarded by
// m_bUpdatingControls.
void TfrmMain::ConnectSpectrumCommands()
{
    mniLoadSpectrum->OnClick = MakeEvent(this, &TfrmMain::mniLoadSpectrumClick);
    lsbSpectra->OnClick = MakeEvent(this, &TfrmMain::lsbSpectraClick);
    mniRemove->OnClick = MakeEvent(this, &TfrmMain::mniRemoveClick);
    mniIsReferenceSpectrum->OnClick = MakeEvent(this, &TfrmMain::mniIsReferenceSpectrumClick);
    cmniIsReferenceSpectrum->OnClick = MakeEvent(this, &TfrmMain::mniIsReferenceSpectrumClick);
    mniIsEmissionSpectrum->OnClick = MakeEvent(this, &TfrmMain::mniIsEmissionSpectrumClick);
    cmniIsEmissionSpectrum->OnClick = MakeEvent(this, &TfrmMain::mniIsEmissionSpectrumClick);
    chbIsReferenceSpectrum->OnClick = MakeEvent(this, &TfrmMain::chbIsReferenceSpectrumClick);
    chbIsEmissionSpectrum->OnClick = MakeEvent(this, &TfrmMain::chbIsEmissionSpectrumClick);
    btnZoomIn->OnClick = MakeEvent(this, &TfrmMain::btnZoomInClick);
    btnZoomOut->OnClick = MakeEvent(this, &TfrmMain::btnZoomOutClick);
    scbClipping->OnChange = MakeEvent(this, &TfrmMain::scbClippingChange);
    chbKeepYAxisFixed->OnClick = MakeEvent(this, &TfrmMain::chbKeepYAxisFixedClick);
    mniPrintSpectrum->OnClick = MakeEvent(this, &TfrmMain::mniPrintSpectrumClick);
    mniSaveAsBitmap->OnClick = MakeEvent(this, &TfrmMain::mniSaveAsBitmapClick);
    mniClearReferences->OnClick = MakeEvent(this, &TfrmMain::mniClearReferencesClick);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TfrmMain::DrawSpectrum(CSpectrum* pSpectrum, TImage* pImage, bool bOwnGraph, bool bReload)
{
    // Nothing is cleared or drawn without both a spectrum and an image. The bitmap is resized to
    // the image's current size so the plot fills it, then cleared with the canvas's current brush.
    if (pSpectrum == nullptr || pImage == nullptr) return;
    const int iWidth = pImage->Width();
    const int iHeight = pImage->Height();
    pImage->Bitmap()->SetSize(iWidth, iHeight);
    pImage->Canvas()->FillRect(Rect(0, 0, iWidth, iHeight));

    if (bReload) {
        // With bOwnGraph the spectrum's own graph takes its samples; otherwise the active
        // spectrum's graph does. That case does nothing when no spectrum is active.
        CSpectrum* pGraph = bOwnGraph ? pSpectrum : m_pActiveSpectrum;
        if (pGraph != nullptr) {
            std::vector<double> afX, afY;
            const long lCount = CopySamples(pSpectrum, afX, afY);
            pGraph->SetGraphValues(lCount, afX.data(), afY.data());
        }
    }
    // Plot takes the height first, then the width, and runs whether or not the samples were
    // reloaded.
    pSpectrum->Plot(iHeight, iWidth);
}

long TfrmMain::CopySamples(const CSpectrum* pSpectrum, std::vector<double>& afX, std::vector<double>& afY)
{
    // Room for one value at least: an import of no rows (a file that cannot be read, or every
    // line skipped) still hands arrays to copy from.
    const long lCount = pSpectrum->GetNumberValues();
    // The returned count is the spectrum's own, not the array size. With 0 values the arrays hold
    // one zero each and 0 is returned, so SetGraphValues gets a count of 0.
    afX.assign(static_cast<size_t>(std::max(lCount, 1L)), 0.0);
    afY.assign(afX.size(), 0.0);
    pSpectrum->GetValues(lCount, afX.data(), afY.data());
    return lCount;
}

void TfrmMain::RedrawActiveSpectrum()
{
    const int iWidth = imgPlot->Width();
    const int iHeight = imgPlot->Height();
    imgPlot->Bitmap()->SetSize(iWidth, iHeight);
    imgPlot->Canvas()->FillRect(Rect(0, 0, iWidth, iHeight));
    // With no active spectrum, for example after every spectrum was removed, the image is left
    // cleared.
    if (m_pActiveSpectrum != nullptr) m_pActiveSpectrum->Plot(iHeight, iWidth);
}

// ---------------------------------------------------------------------------------------------
// Open, activate, remove

void TfrmMain::mniLoadSpectrumClick(TObject*)
{
    dlgOpenSpectrum->SetTitle("Load spectrum");
    dlgOpenSpectrum->SetInitialDir(ReadIniString("Paths", "SpectraPath"));
    if (!dlgOpenSpectrum->Execute()) return;
    const AnsiString sFileName = dlgOpenSpectrum->FileName();

    CCSVFile oReader;
    // The unique_ptr owns the new spectrum until the container takes it, so a cancelled import
    // frees it.
    std::unique_ptr<CSpectrum> pSpectrum(new CSpectrum(imgPlot));
    frmImportConfig->SetImportParameters(&oReader, sFileName, pSpectrum.get());
    frmImportConfig->ShowModal();
    // A cancelled import leaves the active spectrum, the list and the remembered path unchanged.
    if (frmImportConfig->IsCancelled()) return;

    m_pActiveSpectrum = pSpectrum.get();
    DrawSpectrum(m_pActiveSpectrum, imgPlot, true, true);
    // The list entry is added in the same step as the container entry. lsbSpectraClick and
    // mniRemoveClick use a list index directly as the container index.
    m_pSpectrumContainer->AddSpectrum(pSpectrum.release());
    lsbSpectra->Items()->Add(GetFileName(sFileName));
    // The fixed y axis setting comes from the ini file and defaults to true when it was never
    // written.
    m_pActiveSpectrum->SetKeepYAxisFixed(TIniFile(GetIniFileName()).ReadBool("GraphicsSettings", "KeepYAxisFixed", true));
    WriteIniString("Paths", "SpectraPath", GetFilePath(sFileName));
    // The stored view starts as the current scroll bar state with a window from 0 over all values.
    // lsbSpectraClick restores it when this spectrum is activated again.
    m_pActiveSpectrum->SetViewState(scbClipping->PageSize(), scbClipping->Position(), 0,
                                    m_pActiveSpectrum->GetNumberValues());
    UpdateSpectralLineList();
    UpdateControlStates();
}

void TfrmMain::lsbSpectraClick(TObject*)
{
    // A click that leaves several entries selected, or none, changes nothing.
    if (lsbSpectra->SelCount() != 1) return;
    // The entry that is selected, which after Ctrl-clicks need not be the focused one.
    int iIndex = lsbSpectra->ItemIndex();
    for (int i = 0; i < lsbSpectra->Items()->Count(); ++i)
        if (lsbSpectra->Selected(i)) iIndex = i;
    bool bFound = false;
    CSpectrum* pSpectrum = m_pSpectrumContainer->GetSpectrum(iIndex, bFound);
    // An index the container does not hold leaves the active spectrum as it was.
    if (!bFound) return;

    // The outgoing spectrum's window and scroll state are saved, so returning to it restores its
    // zoom and scroll.
    if (m_pActiveSpectrum != nullptr) {
        long lStart = 0, lWidth = 0;
        m_pActiveSpectrum->GetRange(lStart, lWidth);
        m_pActiveSpectrum->SetViewState(scbClipping->PageSize(), scbClipping->Position(), lStart, lWidth);
    }
    // The pointer is switched before the scroll bar moves, so the scroll handler acts on the
    // incoming spectrum, not the outgoing one.
    m_pActiveSpectrum = pSpectrum;

    long lPageSize = 0, lPosition = 0, lStart = 0, lWidth = 0;
    m_pActiveSpectrum->GetViewState(lPageSize, lPosition, lStart, lWidth);
    // The scroll handler this may run moves the window; the stored window follows.
    scbClipping->SetPosition(static_cast<int>(lPosition));
    m_pActiveSpectrum->SetRange(lStart, lWidth);
    m_pActiveSpectrum->ComputeExtremes();

    DrawSpectrum(m_pActiveSpectrum, imgPlot, true, false);
    UpdateSpectralLineList();
    ShowObservationTime();
    RedrawActiveSpectrum();
    UpdateControlStates();
}

void TfrmMain::mniRemoveClick(TObject*)
{
    m_pActiveSpectrum = nullptr;
    // Entries are deleted from the end so a deletion never shifts an index still to be visited.
    // With entries 1 and 3 of 5 selected, 3 goes first, then 1. Deleting forwards would remove 1
    // and then the entry that was 4.
    for (int i = lsbSpectra->Items()->Count() - 1; i >= 0; --i) {
        if (!lsbSpectra->Selected(i)) continue;
        m_pSpectrumContainer->DeleteSpectrum(i);
        lsbSpectra->Items()->Delete(i);
    }
    bool bFound = false;
    // The first remaining spectrum becomes active, but its stored view state is not restored here.
    m_pActiveSpectrum = m_pSpectrumContainer->GetSpectrum(0, bFound);
    RedrawActiveSpectrum();
    UpdateControlStates();
}

// ---------------------------------------------------------------------------------------------
// Spectrum kind

void TfrmMain::mniIsReferenceSpectrumClick(TObject* Sender)
{
    // The new reference state is the inverse of the clicked item's check. The emission state is
    // taken from the main menu item, which UpdateSpectrumKindControls keeps equal to the context
    // menu item. For example, an unchecked reference item gives SetSpectrumKind(true, current
    // emission).
    if (Sender == cmniIsReferenceSpectrum)
        SetSpectrumKind(!cmniIsReferenceSpectrum->Checked(), mniIsEmissionSpectrum->Checked());
    else
        SetSpectrumKind(!mniIsReferenceSpectrum->Checked(), mniIsEmissionSpectrum->Checked());
}

void TfrmMain::mniIsEmissionSpectrumClick(TObject* Sender)
{
    if (Sender == cmniIsEmissionSpectrum)
        SetSpectrumKind(mniIsReferenceSpectrum->Checked(), !cmniIsEmissionSpectrum->Checked());
    else
        SetSpectrumKind(mniIsReferenceSpectrum->Checked(), !mniIsEmissionSpectrum->Checked());
}

void TfrmMain::chbIsReferenceSpectrumClick(TObject*)
{
    // While UpdateSpectrumKindControls sets the boxes, this click only echoes the spectrum's own
    // flags and is skipped.
    if (!m_bUpdatingControls) SetSpectrumKind(chbIsReferenceSpectrum->Checked(), chbIsEmissionSpectrum->Checked());
}

void TfrmMain::chbIsEmissionSpectrumClick(TObject*)
{
    if (!m_bUpdatingControls) SetSpectrumKind(chbIsReferenceSpectrum->Checked(), chbIsEmissionSpectrum->Checked());
}

// The two flags are set independently, so a spectrum can be both reference and emission.
// Afterwards all six controls are brought back in line with the spectrum.
void TfrmMain::SetSpectrumKind(bool bReference, bool bEmission)
{
    if (m_pActiveSpectrum == nullptr) return;
    if (bReference) m_pActiveSpectrum->SetReferenceFlag();
    else m_pActiveSpectrum->ResetReferenceFlag();
    if (bEmission) m_pActiveSpectrum->SetEmissionFlag();
    else m_pActiveSpectrum->ResetEmissionFlag();
    UpdateSpectrumKindControls();
}

void TfrmMain::UpdateSpectrumKindControls()
{
    // With no active spectrum every kind control is disabled and its check is left as it was.
    const bool bActive = m_pActiveSpectrum != nullptr;
    for (TMenuItem* p : {mniIsReferenceSpectrum, cmniIsReferenceSpectrum, mniIsEmissionSpectrum, cmniIsEmissionSpectrum})
        p->SetEnabled(bActive);
    chbIsReferenceSpectrum->SetEnabled(bActive);
    chbIsEmissionSpectrum->SetEnabled(bActive);
    if (!bActive) return;

    // Setting a check box runs its click handler; the flag keeps it from writing back.
    m_bUpdatingControls = true;
    const bool bReference = m_pActiveSpectrum->IsReferenceSpectrum();
    const bool bEmission = m_pActiveSpectrum->IsEmissionSpectrum();
    mniIsReferenceSpectrum->SetChecked(bReference);
    cmniIsReferenceSpectrum->SetChecked(bReference);
    chbIsReferenceSpectrum->SetChecked(bReference);
    mniIsEmissionSpectrum->SetChecked(bEmission);
    cmniIsEmissionSpectrum->SetChecked(bEmission);
    chbIsEmissionSpectrum->SetChecked(bEmission);
    m_bUpdatingControls = false;
}

// ---------------------------------------------------------------------------------------------
// Zoom and scroll

namespace {

// The scale of the scroll positions handed to the zoom: the thumb covers PageSize positions,
// so it runs from Min to Max - PageSize + 1 only; on the scale of Max the end of a zoomed
// spectrum could never be scrolled into view.
long ScrollSpan(const TScrollBar* pBar)
{
    // For example, Min 0, Max 1000 and PageSize 100 give a last position of 901 and a span of 901.
    // With PageSize 0 the span is 1000. The floor of 1 keeps the span above zero when Max equals
    // Min.
    const int iLast = pBar->PageSize() > 0 ? pBar->Max() - pBar->PageSize() + 1 : pBar->Max();
    return std::max(1, iLast - pBar->Min());
}

}  // namespace

void TfrmMain::btnZoomInClick(TObject*)
{
    if (m_pSpectrumContainer->IsEmpty() || m_pActiveSpectrum == nullptr) return;
    // The zoom works on a position counted from Min. It may move that position, and the result is
    // written back with Min added.
    long lPosition = scbClipping->Position() - scbClipping->Min();
    m_pActiveSpectrum->ZoomIn(ScrollSpan(scbClipping), lPosition);
    scbClipping->SetPosition(static_cast<int>(lPosition) + scbClipping->Min());
    // The extremes are recomputed for the new window before the redraw.
    m_pActiveSpectrum->ComputeExtremes();
    RedrawActiveSpectrum();
}

void TfrmMain::btnZoomOutClick(TObject*)
{
    if (m_pSpectrumContainer->IsEmpty() || m_pActiveSpectrum == nullptr) return;
    long lPosition = scbClipping->Position() - scbClipping->Min();
    m_pActiveSpectrum->ZoomOut(ScrollSpan(scbClipping), lPosition);
    scbClipping->SetPosition(static_cast<int>(lPosition) + scbClipping->Min());
    m_pActiveSpectrum->ComputeExtremes();
    RedrawActiveSpectrum();
}

void TfrmMain::scbClippingChange(TObject*)
{
    if (m_pSpectrumContainer->IsEmpty() || m_pActiveSpectrum == nullptr) return;
    // Each scroll move hands the active spectrum its new position on the same scale the zoom
    // buttons use.
    m_pActiveSpectrum->SetScrollPosition(ScrollSpan(scbClipping), scbClipping->Position() - scbClipping->Min());
    m_pActiveSpectrum->ComputeExtremes();
    RedrawActiveSpectrum();
}

void TfrmMain::chbKeepYAxisFixedClick(TObject*)
{
    // The setting is saved even with no spectrum active, so the next loaded spectrum picks it up
    // through mniLoadSpectrumClick.
    TIniFile(GetIniFileName()).WriteBool("GraphicsSettings", "KeepYAxisFixed", chbKeepYAxisFixed->Checked());
    if (m_pActiveSpectrum == nullptr) return;
    m_pActiveSpectrum->SetKeepYAxisFixed(chbKeepYAxisFixed->Checked());
    m_pActiveSpectrum->ComputeExtremes();
    RedrawActiveSpectrum();
}

// ---------------------------------------------------------------------------------------------
// Print and save the chart

TBitmap* TfrmMain::GetActiveChartBitmap()
{
    // Every page of the graphics has its own image; the chart is that of the shown page.
    // A page on which nothing was drawn yet has no chart.
    const TTabSheet* pPage = pgcGraph->ActivePage();
    TBitmap* pBitmap = nullptr;
    // A page not listed here, such as one with no image, leaves the bitmap null, so there is no
    // chart.
    if (pPage == tbsSpectrum) pBitmap = imgPlot->Bitmap();
    else if (pPage == tbsRVGraph) pBitmap = imgRVGraph->Bitmap();
    else if (pPage == tbsCCTemplate) pBitmap = imgCCTemplate->Bitmap();
    else if (pPage == tbsCCDetail) pBitmap = imgCCDetail->Bitmap();
    else if (pPage == tbsCCFunction) pBitmap = imgCCFunction->Bitmap();
    // Both callers return silently on null, so printing or saving an empty page does nothing.
    if (pBitmap == nullptr || pBitmap->Width() <= 0 || pBitmap->Height() <= 0) return nullptr;
    return pBitmap;
}

void TfrmMain::ShowChartError(const AnsiString& sWhat, const Exception& e)
{
    Application->MessageBox(sWhat + "\n" + e.Message, "Error!", MB_OK | MB_ICONEXCLAMATION);
}

void TfrmMain::mniPrintSpectrumClick(TObject*)
{
    TBitmap* pBitmap = GetActiveChartBitmap();
    if (pBitmap == nullptr) return;
    // Over the full width of the upper half of the page, on the default printer.
    try {
        TPrinter* pPrinter = Printer();
        pPrinter->BeginDoc();
        // The bitmap is stretched to the page width and half the page height, whatever its own
        // aspect ratio.
        pPrinter->Canvas()->StretchDraw(Rect(0, 0, pPrinter->PageWidth(), pPrinter->PageHeight() / 2), pBitmap);
        pPrinter->EndDoc();
    } catch (Exception& e) {
        // Only Exception and its descendants are caught here, and the message shows the printer's
        // own error text.
        ShowChartError("The chart could not be printed:", e);
    }
}

void TfrmMain::mniSaveAsBitmapClick(TObject*)
{
    TBitmap* pBitmap = GetActiveChartBitmap();
    if (pBitmap == nullptr) return;
    dlgSaveBitmap->SetInitialDir(ReadIniString("Paths", "BitmapPath"));
    if (!dlgSaveBitmap->Execute()) return;
    const AnsiString sFileName = dlgSaveBitmap->FileName();
    try {
        // Any write failure surfaces as an Exception from SaveToFile.
        pBitmap->SaveToFile(sFileName);
    } catch (Exception& e) {
        // The folder is remembered only for a chart that was saved.
        ShowChartError("The chart could not be saved as " + sFileName + ":", e);
        return;
    }
    WriteIniString("Paths", "BitmapPath", GetFilePath(sFileName));
}

void TfrmMain::mniClearReferencesClick(TObject*)
{
    // Only the calibration points are cleared; no chart is redrawn here.
    m_oCalibration.ClearCalibrationPoints();
}
