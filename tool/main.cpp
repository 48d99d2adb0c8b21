// Orlimbex: the topocentric correction of one measured radial velocity. The command line is
// not read.
#include "platform/forms/Forms.h"
#include "tool/MainForm.h"
#include "tool/OrlimbexIcon.h"

int main()
{
    try {
        Application->Initialize();
        // The message boxes show the program's icon too.
        TBitmap oIcon;
        DrawOrlimbexIcon(&oIcon);
        Application->SetIcon(oIcon);
        Application->CreateForm(frmMainForm);
        Application->Run();
    } catch (Exception& e) {
        Application->ShowException(&e);
    }
    Application->DestroyComponents();
    return 0;
}
