/*
 * A small dialog that edits two values of the line work. The time threshold goes to and from the
 * "Settings" section of the settings file. The largest width is only passed in and out: the caller
 * fills its edit through SetMaxWidth, and OK hands it to the main window. FormShow reloads the
 * threshold on every showing. OK stores the threshold, then passes on the width and closes. Cancel
 * closes with nothing stored or passed on.
 */
#include "ui/FormMiscSettings.h"

#include "common/DialogButtons.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/Placing.h"
#include "ui/FormMain.h"
#include "ui/TombasilIni.h"

TfrmMiscSettings* frmMiscSettings = nullptr;

namespace {

const char* const SECTION = "Settings";
const char* const KEY_TIME_THRESHOLD = "TimeThreshold";
const double DEFAULT_TIME_THRESHOLD = 0.2;  // days
const int DEFAULT_MAX_WIDTH = 20;           // a width text that is no integer

}  // namespace

TfrmMiscSettings::TfrmMiscSettings(TComponent* AOwner) : TForm(AOwner)
{
    SetName("frmMiscSettings");
    SetCaption("Time threshold & Max. width");
    SetBounds(200, 150, 250, 129);
    SetColor(clBtnFace);

    pnlClient = NewAligned<TPanel>(this, this, alClient, 0);
    lblTimeThreshold = NewLabel(this, pnlClient, "Time threshold", 24, 20);
    edTimeThreshold = NewEdit(this, pnlClient, "", 128, 16, 97, 21, 0);
    lblMaxWidth = NewLabel(this, pnlClient, "Max width", 24, 52);
    edMaxWidth = NewEdit(this, pnlClient, "", 128, 48, 97, 21, 1);

    pnlBottom = NewAligned<TPanel>(this, this, alBottom, 41);
    btkOK = NewOKButton(this, pnlBottom, 28, 8, 89, 0);
    btnCancel = NewCancelButton(this, pnlBottom, 133, 8, 89, 1);

    OnShow = MakeEvent(this, &TfrmMiscSettings::FormShow);
    btkOK->OnClick = MakeEvent(this, &TfrmMiscSettings::btkOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmMiscSettings::btnCancelClick);
}

void TfrmMiscSettings::SetMaxWidth(int iMaxWidth)
{
    edMaxWidth->SetText(IntToStr(iMaxWidth));
}

void TfrmMiscSettings::FormShow(TObject*)
{
    // Only the threshold is reloaded here: after a Cancel, the width edit keeps its typed text
    // until SetMaxWidth is called again.
    const TIniFile oIni(TombasilIniFileName());
    edTimeThreshold->SetText(FloatToStr(oIni.ReadFloat(SECTION, KEY_TIME_THRESHOLD, DEFAULT_TIME_THRESHOLD)));
}

void TfrmMiscSettings::btkOKClick(TObject*)
{
    // A threshold that is no number ends the handler here: nothing is stored and the
    // width stays as it was.
    const double fTimeThreshold = StringToFloat(edTimeThreshold->Text());
    TIniFile(TombasilIniFileName()).WriteFloat(SECTION, KEY_TIME_THRESHOLD, fTimeThreshold);
    // The width is a plain integer text: no decimal-separator normalisation.
    const int iMaxWidth = StrToIntDef(edMaxWidth->Text(), DEFAULT_MAX_WIDTH);
    // Without a main window the width is parsed but goes nowhere; the threshold has already been
    // written either way.
    if (frmMain != nullptr) frmMain->SetMaxWidth(iMaxWidth);
    Close();
}

void TfrmMiscSettings::btnCancelClick(TObject*)
{
    Close();
}
