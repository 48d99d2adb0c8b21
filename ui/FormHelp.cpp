#include "ui/FormHelp.h"

#include "platform/forms/Placing.h"
#include "platform/graphics/JpegImage.h"
#include "ui/AboutPicture.h"
#include "ui/DialogGlyphs.h"

TfrmHelp* frmHelp = nullptr;

TfrmHelp::TfrmHelp(TComponent* AOwner) : TForm(AOwner)
{
    SetName("frmHelp");
    SetCaption("About Tombasil");
    SetBounds(0, 0, 616, 493);
    SetPosition(poDesktopCenter);
    SetColor(clBtnFace);

    pnlBottom = NewCaptioned<TPanel>(this, this, "", 0, 452, 616, 41, 1);
    pnlBottom->SetAlign(alBottom);
    btnOK = NewCaptioned<TBitBtn>(this, pnlBottom, "&OK", 263, 8, 89, 25, 0);
    DrawOKGlyph(btnOK->Glyph());

    pnlTop = NewCaptioned<TPanel>(this, this, "", 0, 0, 616, 452, 0);
    pnlTop->SetAlign(alClient);
    pnlTop->SetBevelOuter(bvNone);
    Image1 = new TImageControl(this);
    Image1->SetParent(pnlTop);
    Image1->SetAlign(alClient);
    Image1->SetStretch(true);

    // The picture is part of the program; one that cannot be decoded leaves the panel empty.
    TJPEGImage oPicture;
    if (oPicture.LoadFromMemory(g_aucAboutPicture, g_uAboutPictureSize)) oPicture.AssignTo(Image1->Bitmap());

    btnOK->OnClick = MakeEvent(this, &TfrmHelp::btnOKClick);
}

void TfrmHelp::btnOKClick(TObject*)
{
    Close();
}
