// Orlimbex: the topocentric correction of one measured radial velocity. The command line is
// not read.
#include "platform/forms/Forms.h"
#include "tool/MainForm.h"

int main()
{
    try {
        Application->Initialize();
        Application->CreateForm(frmMainForm);
        Application->Run();
    } catch (Exception& e) {
        Application->ShowException(&e);
    }
    Application->DestroyComponents();
    return 0;
}
