// JPEG decoding. The pictures are made here with libjpeg's encoder, so the expected colours
// are known; JPEG is lossy, so colours compare within a tolerance.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/graphics/JpegImage.h"
#include "tests/JpegEncoder.h"

namespace {

// Encodes a picture whose left half is red and right half blue (or grey levels when bGrey).
std::vector<unsigned char> MakeJpeg(int iWidth, int iHeight, bool bGrey) {
    // The lambda is called with the column, the row (unused) and the component index, and returns
    // that component's sample.
    return EncodeJpeg(iWidth, iHeight, !bGrey, 95, false, [iWidth, bGrey](int x, int, int c) -> unsigned char {
        const bool bLeft = x < iWidth / 2;
        // A grey picture gives one level per pixel: 40 on the left half, 200 on the right.
        if (bGrey) return bLeft ? 40 : 200;
        if (c == 1) return 0;
        // Component 1 is always 0, and component 0 is 255 exactly on the left half while component
        // 2 is 255 on the right. With a width of 32, x = 4 gives (255, 0, 0) and x = 27 gives (0,
        // 0, 255).
        return (c == 0) == bLeft ? 255 : 0;
    });
}

void ExpectNear(TColor cGot, int r, int g, int b) {
    // Lossy compression moves a value by a few steps, so 255 still passes anywhere from 231 up.
    const int iTolerance = 24;
    EXPECT_NEAR(GetRValue(cGot), r, iTolerance);
    EXPECT_NEAR(GetGValue(cGot), g, iTolerance);
    EXPECT_NEAR(GetBValue(cGot), b, iTolerance);
}

}  // namespace

TEST(JpegImage, DecodesAFileIntoABitmap) {
    // The width of 32 puts the colour border at x = 16. The pixels checked below lie well away
    // from it, where compression blurs the two colours together.
    const std::vector<unsigned char> vJpeg = MakeJpeg(32, 16, false);
    const std::string sFile = std::string(TEST_OUTPUT_DIR) + "/about.jpg";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // LoadFromFile reads it.
    std::ofstream(sFile, std::ios::binary).write(reinterpret_cast<const char*>(vJpeg.data()),
                                                 static_cast<std::streamsize>(vJpeg.size()));
    TJPEGImage oJpeg;
    ASSERT_TRUE(oJpeg.LoadFromFile(sFile)) << oJpeg.LastError();
    EXPECT_EQ(oJpeg.Width(), 32);
    EXPECT_EQ(oJpeg.Height(), 16);
    // The bitmap starts at 5 x 5, so the size checks below prove that AssignTo resizes it to the
    // picture.
    TBitmap oBitmap(5, 5);
    oJpeg.AssignTo(&oBitmap);
    ASSERT_EQ(oBitmap.Width(), 32);
    ASSERT_EQ(oBitmap.Height(), 16);
    ExpectNear(oBitmap.GetPixel(4, 8), 255, 0, 0);
    ExpectNear(oBitmap.GetPixel(27, 3), 0, 0, 255);
}

TEST(JpegImage, GreyPicturesComeOutAsGreyRgb) {
    const std::vector<unsigned char> vJpeg = MakeJpeg(16, 8, true);
    TJPEGImage oJpeg;
    ASSERT_TRUE(oJpeg.LoadFromMemory(vJpeg.data(), vJpeg.size())) << oJpeg.LastError();
    TBitmap oBitmap;
    oJpeg.AssignTo(&oBitmap);
    ExpectNear(oBitmap.GetPixel(2, 2), 40, 40, 40);
    ExpectNear(oBitmap.GetPixel(13, 5), 200, 200, 200);
}

TEST(JpegImage, BadDataReportsFailureWithoutAborting) {
    const std::vector<unsigned char> vJpeg = MakeJpeg(32, 32, false);
    const std::vector<unsigned char> vCut(vJpeg.begin(), vJpeg.begin() + static_cast<long>(vJpeg.size() / 2));
    std::vector<unsigned char> vBadMarker = vJpeg;
    vBadMarker[3] = 0x00;  // the second marker is no marker
    // The first 20 bytes hold the start marker and part of the next segment, and no frame.
    const std::vector<unsigned char> vHeaderOnly(vJpeg.begin(), vJpeg.begin() + 20);
    const std::vector<unsigned char> vText = {'n', 'o', ' ', 'j', 'p', 'e', 'g'};
    // The cut-off picture's frame header (after SOI and the JFIF segment) claims 8000 x 8000.
    std::vector<unsigned char> vCutHuge = vCut;
    // The `i + 8` bound keeps every byte written below inside the vector. The first FF C0 frame
    // header holds the height at `i + 5`, `i + 6` and the width at `i + 7`, `i + 8`, high byte
    // first: 8000 gives 31 and 64.
    for (size_t i = 0; i + 8 < vCutHuge.size(); ++i)
        if (vCutHuge[i] == 0xFF && vCutHuge[i + 1] == 0xC0) {
            vCutHuge[i + 5] = vCutHuge[i + 7] = 8000 >> 8;
            vCutHuge[i + 6] = vCutHuge[i + 8] = 8000 & 0xFF;
            break;
        }
    struct {
        const char* pcName;
        const std::vector<unsigned char>* pvData;
    } const aCases[] = {{"cut in half", &vCut}, {"broken marker", &vBadMarker}, {"header only", &vHeaderOnly},
                        {"text", &vText}, {"cut off, claiming 8000 x 8000 pixels", &vCutHuge}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcName);
        TJPEGImage oJpeg;
        // A good picture is loaded first, so `Empty()` after the failure shows that the failed
        // load also dropped the earlier picture.
        ASSERT_TRUE(oJpeg.LoadFromMemory(vJpeg.data(), vJpeg.size()));
        EXPECT_FALSE(oJpeg.LoadFromMemory(c.pvData->data(), c.pvData->size()));
        EXPECT_FALSE(oJpeg.LastError().empty());
        EXPECT_TRUE(oJpeg.Empty()) << "a failed load leaves no half picture";
    }
    TJPEGImage oJpeg;
    // A null buffer of length 0 and a missing file fail as well.
    EXPECT_FALSE(oJpeg.LoadFromMemory(nullptr, 0));
    EXPECT_FALSE(oJpeg.LoadFromFile(std::string(TEST_OUTPUT_DIR) + "/no-such.jpg"));
    EXPECT_FALSE(oJpeg.LastError().empty());
}
