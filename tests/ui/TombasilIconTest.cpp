// Tombasil's icon: drawn once, set for the whole program, and written as a picture to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <string>

#include "platform/forms/Forms.h"
#include "ui/TombasilIcon.h"

// Draws Tombasil's icon into a bitmap, checks it is 48 by 48, sets it for the program, then reads
// it back from the window icon of a new form with no owner. Two opposite corners must be fully
// transparent and the centre opaque. The shown image is saved as a PNG under TEST_OUTPUT_DIR, and
// the form is deleted before an empty bitmap is set as the program's icon.
TEST(TombasilIcon, IsTheProgramsIconWithRoundTransparentCorners)
{
    Application->Initialize();
    TBitmap oIcon;
    DrawTombasilIcon(&oIcon);
    ASSERT_EQ(oIcon.Width(), 48);
    ASSERT_EQ(oIcon.Height(), 48);
    Application->SetIcon(oIcon);
    TForm* frm = new TForm(nullptr);
    const QImage oShown = frm->Handle()->windowIcon().pixmap(48, 48).toImage();
    ASSERT_FALSE(oShown.isNull()) << "every window shows the program's icon";
    EXPECT_EQ(qAlpha(oShown.pixel(0, 47)), 0) << "round corners";
    EXPECT_EQ(qAlpha(oShown.pixel(47, 0)), 0);
    EXPECT_EQ(qAlpha(oShown.pixel(24, 24)), 255);
    const std::string sFile = std::string(TEST_OUTPUT_DIR) + "/Tombasil-icon.png";
    EXPECT_TRUE(oShown.save(QString::fromStdString(sFile), "PNG"));
    delete frm;
    Application->SetIcon(TBitmap());
}
