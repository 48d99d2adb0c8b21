// The import dialog of Tombasil: how a spectrum text file is laid out (values cut at
// delimiters or at fixed character columns, leading lines to skip, intensity alone, nm or
// angstrom). It reads the file again at every change and shows the raw lines and the values
// that would be imported; OK hands them to the spectrum it was given and keeps the settings
// in the [FilterSettings] section of the settings file.
#pragma once

#include <vector>

#include "analysis/SpectrumClass.h"
#include "foundation/CSVFileClass.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComCtrls.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grids.h"
#include "platform/forms/StdCtrls.h"

class TfrmImportConfig : public TForm {
public:
    // Controls, top to bottom; the form owns them.
    TPanel* pnlTop;
    TLabel* lblLinesToSkip;
    TEdit* edLinesToSkip;
    TUpDown* udbLinesToSkip;
    TRadioButton* rabUseDelimiters;
    TRadioButton* rabFixedCol;
    TCheckBox* chbSingleColumn;
    TCheckBox* chbNmAngstromConversion;

    TPanel* pnlDelimiters;
    TCheckBox* chbTab;
    TCheckBox* chbSemicolon;
    TCheckBox* chbComma;
    TCheckBox* chbSpace;
    TCheckBox* chbOthers;
    TEdit* edOthers;
    TCheckBox* chbTreatAsOne;

    TPanel* pnlFixedCol;
    TLabel* lblStartAt1;
    TLabel* lblCharCount1;
    TLabel* lblStartAt2;
    TLabel* lblCharCount2;
    TEdit* edStartValue1;
    TEdit* edWidthValue1;
    TEdit* edStartValue2;
    TEdit* edWidthValue2;
    TUpDown* udbStartValue1;
    TUpDown* udbWidthValue1;
    TUpDown* udbStartValue2;
    TUpDown* udbWidthValue2;

    TPanel* pnlPreview;
    TLabel* lblPreview;
    TStringGrid* stgPreview;
    TLabel* lblRawData;
    TListBox* lsbFileView;

    TPanel* pnlBottom;
    TBitBtn* btnOK;
    TBitBtn* btnCancel;

    explicit TfrmImportConfig(TComponent* AOwner);
    ~TfrmImportConfig() override;

    // The reader to configure, the file to import and the spectrum that receives it (none of
    // them owned); set before ShowModal.
    void SetImportParameters(CCSVFile* pCSVFile, const AnsiString& sFilePathAndName, CSpectrum* pTargetSpectrum);
    // After ShowModal: true unless the dialog was closed with OK.
    bool IsCancelled() const;

    // Reads the file under the current settings into the preview grid and the raw lines. A
    // field that holds no integer raises EConvertError and leaves the values of the last
    // preview in place.
    void UpdatePreview();
    // The delimiter characters chosen: ";", ",", " ", the other characters, then the tab.
    AnsiString GetSeparators() const;
    // The first lNumberLines lines of the file, skipped ones included, into lsbFileView: their
    // places are indexed, their texts read as they come into view.
    void ShowRawData(const AnsiString& sFilePathAndName, long lNumberLines);
    // The [FilterSettings] keys into the controls (each change runs its control's handler),
    // and the controls back into the keys.
    void LoadSettings();
    void SaveSettings();
    // Enables or disables an edit, shown in the window colour or the button-face colour.
    void EnableControl(bool bEnable, TEdit* pEdit);

    // Event handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void rabUseDelimitersClick(TObject* Sender);
    void rabFixedColClick(TObject* Sender);
    void chbOthersClick(TObject* Sender);
    void chbSingleColumnClick(TObject* Sender);
    void edValueChange(TObject* Sender);
    void stgPreviewDrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);

private:
    void CreateControls();
    void FreePreviewArrays();
    // The grid shows the rows of the last successful preview (none: one empty row below the
    // heading); their texts are made as they come into view.
    void FillPreviewGrid();
    // The text of a cell below the heading: the row number and the two values.
    AnsiString PreviewCell(int iCol, int iRow) const;
    // The raw view shows the first lNumberLines lines of the indexed file (no more than it
    // holds); they are read as they come into view.
    void ShowIndexedLines(long lNumberLines);
    AnsiString RawLine(int iLine);
    // Gives back the memory of the preview and of the raw view.
    void ReleasePreview();

    CCSVFile* m_pCSVFile;                // the reader the preview configures
    CSpectrum* m_pTargetSpectrum;        // receives the import on OK
    AnsiString m_sFilePathAndName;       // the file to import
    std::vector<double> m_pafPreviewX;   // wavelengths, or row numbers from 0 in single-column mode
    std::vector<double> m_pafPreviewY;   // intensities
    long m_lNumberRows;                  // data rows of the preview
    AnsiString m_sRawLinesFile;          // the file the raw view shows
    SLineIndex m_oRawLineIndex;          // where its lines start
    long m_lFirstCachedLine;             // the raw lines read last, from this line on
    std::vector<AnsiString> m_vsCachedLines;
    bool m_bPreviewEnabled;              // control changes rebuild the preview only while set
    bool m_bCancelled;                   // the dialog was not confirmed with OK
};

extern TfrmImportConfig* frmImportConfig;
