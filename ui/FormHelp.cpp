/*
 * Builds the About window in code: a borderless panel fills the window and holds a stretched
 * picture decoded from bytes built into the program, and a 41-pixel strip at the bottom holds an
 * OK button that closes the form.
 */
#include "ui/FormHelp.h"

#include "common/DialogButtons.h"
#include "platform/forms/Placing.h"
#include "platform/graphics/JpegImage.h"
#include "ui/AboutPicture.h"

TfrmHelp* frmHelp = nullptr;

TfrmHelp::TfrmHelp(TComponent* AOwner) : TForm(AOwner)
{
    SetName("frmHelp");
    SetCaption("About Tombasil");
    SetBounds(0, 0, 616, 493);
    SetPosition(poDesktopCenter);
    SetColor(clBtnFace);

    pnlTop = NewAligned<TPanel>(this, this, alClient, 0);
    pnlTop->SetBevelOuter(bvNone);
    Image1 = NewAligned<TImageControl>(this, pnlTop, alClient, 0);
    // Stretching scales the picture to whatever size the panel takes.
    Image1->SetStretch(true);

    pnlBottom = NewAligned<TPanel>(this, this, alBottom, 41);
    btnOK = NewOKButton(this, pnlBottom, 263, 8, 89, 0);

    // The picture is part of the program; one that cannot be decoded leaves the panel empty.
    TJPEGImage oPicture;
    if (oPicture.LoadFromMemory(g_aucAboutPicture, g_uAboutPictureSize)) oPicture.AssignTo(Image1->Bitmap());

    btnOK->OnClick = MakeEvent(this, &TfrmHelp::btnOKClick);
}

void TfrmHelp::btnOKClick(TObject*)
{
    Close();
}
