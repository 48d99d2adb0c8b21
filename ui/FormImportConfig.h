// Dialog of Tombasil (being built): until it is, OK reads two columns separated by ";" or
// tabs into the spectrum it was handed.
#pragma once

#include "analysis/SpectrumClass.h"
#include "foundation/CSVFileClass.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Forms.h"

class TfrmImportConfig : public TForm {
public:
    TBitBtn* btnOK;
    TBitBtn* btnCancel;

    explicit TfrmImportConfig(TComponent* AOwner);

    void SetImportParameters(CCSVFile* pCSVFile, const AnsiString& sFilePathAndName, CSpectrum* pSpectrum);
    bool IsCancelled() const { return m_bCancelled; }

    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

private:
    CCSVFile* m_pCSVFile = nullptr;
    CSpectrum* m_pTargetSpectrum = nullptr;
    AnsiString m_sFilePathAndName;
    bool m_bCancelled = false;
};

extern TfrmImportConfig* frmImportConfig;
