// Tombasil: spectra of binary stars, their lines and radial velocities, the table of
// velocities and the orbit. The command line is not read.
#include "platform/forms/Forms.h"
#include "ui/FormCC.h"
#include "ui/FormCalibrate.h"
#include "ui/FormConfigurePDM.h"
#include "ui/FormHelp.h"
#include "ui/FormImportConfig.h"
#include "ui/FormInertialLineSelect.h"
#include "ui/FormMain.h"
#include "ui/FormMiscSettings.h"
#include "ui/FormObjectCoordinates.h"
#include "ui/FormOrbitalElementRange.h"
#include "ui/FormSettings.h"
#include "ui/FormTimeStamp.h"
#include "ui/TombasilIcon.h"

int main()
{
    try {
        Application->Initialize();
        // Every window and message box shows the program's icon.
        TBitmap oIcon;
        DrawTombasilIcon(&oIcon);
        Application->SetIcon(oIcon);
        // The first form becomes the main window; every dialog exists once for the whole run.
        Application->CreateForm(frmMain);
        Application->CreateForm(frmImportConfig);
        Application->CreateForm(frmSettings);
        Application->CreateForm(frmInertialLineSelect);
        Application->CreateForm(frmTimeStamp);
        Application->CreateForm(frmHelp);
        Application->CreateForm(frmObjectCoordinates);
        Application->CreateForm(frmMiscSettings);
        Application->CreateForm(frmCalibration);
        Application->CreateForm(frmOrbitalElementRange);
        Application->CreateForm(frmCC);
        Application->CreateForm(frmConfigurePDM);
        Application->Run();
    } catch (Exception& e) {
        Application->ShowException(&e);
    }
    Application->DestroyComponents();
    return 0;
}
