#include "ui/FormImportConfig.h"

#include <vector>

#include "platform/forms/Placing.h"

TfrmImportConfig* frmImportConfig = nullptr;

TfrmImportConfig::TfrmImportConfig(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption("Configure CSV file import");
    SetBounds(0, 0, 407, 564);
    btnOK = NewCaptioned<TBitBtn>(this, this, "&OK", 100, 500, 90, 25, 0);
    btnCancel = NewCaptioned<TBitBtn>(this, this, "&Cancel", 210, 500, 90, 25, 1);
    btnOK->OnClick = MakeEvent(this, &TfrmImportConfig::btnOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmImportConfig::btnCancelClick);
    OnShow = MakeEvent(this, &TfrmImportConfig::FormShow);
}

void TfrmImportConfig::SetImportParameters(CCSVFile* pCSVFile, const AnsiString& sFilePathAndName,
                                           CSpectrum* pSpectrum)
{
    m_pCSVFile = pCSVFile;
    m_sFilePathAndName = sFilePathAndName;
    m_pTargetSpectrum = pSpectrum;
}

void TfrmImportConfig::FormShow(TObject*)
{
    m_bCancelled = true;
}

void TfrmImportConfig::btnOKClick(TObject*)
{
    long lRows = 0;
    m_pCSVFile->GetNumberRows(0, m_sFilePathAndName.c_str(), lRows);
    m_pCSVFile->SetSeparators(";\t");
    std::vector<double> afX(static_cast<size_t>(lRows)), afY(static_cast<size_t>(lRows));
    m_pCSVFile->ReadColumn(lRows, 0, 0, afX.data(), m_sFilePathAndName.c_str(), false);
    m_pCSVFile->ReadColumn(lRows, 1, 0, afY.data(), m_sFilePathAndName.c_str(), false);
    m_pTargetSpectrum->SetValues(lRows, afX.data(), afY.data());
    m_bCancelled = false;
    Close();
}

void TfrmImportConfig::btnCancelClick(TObject*)
{
    m_bCancelled = true;
    Close();
}
