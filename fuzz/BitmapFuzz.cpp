// Fuzz target of the BMP reader: any bytes load as a picture whose pixels lie within the file,
// or raise the graphic error with the bitmap as it was; a loaded picture saved again loads
// back with the same pixels.
#include "FuzzSupport.h"
#include "platform/graphics/Graphics.h"

namespace {

const char TARGET[] = "fuzz_bitmap";

void Check(bool bCondition, const char* pcWhat) { fuzz::Check(bCondition, TARGET, pcWhat); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static const std::string sPath = fuzz::ScratchFile("picture.bmp");
    static const std::string sCopy = fuzz::ScratchFile("copy.bmp");
    if (!fuzz::WriteFile(sPath, pData, uSize)) return 0;

    TBitmap oBitmap(3, 2);
    oBitmap.SetPixel(1, 1, clRed);
    try {
        oBitmap.LoadFromFile(sPath);
    } catch (const EInvalidGraphic&) {
        Check(oBitmap.Width() == 3 && oBitmap.Height() == 2 && oBitmap.GetPixel(1, 1) == clRed,
              "a refused file changed the bitmap");
        return 0;
    }
    // At least three bytes of the file per pixel.
    const double fPixels = static_cast<double>(oBitmap.Width()) * oBitmap.Height();
    Check(oBitmap.Width() > 0 && oBitmap.Height() > 0 && fPixels * 3 <= static_cast<double>(uSize),
          "a picture larger than its file");

    // Small pictures only: the copy is written at every run.
    if (fPixels > 4096) return 0;
    oBitmap.SaveToFile(sCopy);
    TBitmap oCopy;
    oCopy.LoadFromFile(sCopy);
    Check(oCopy.Width() == oBitmap.Width() && oCopy.Height() == oBitmap.Height(), "the copy has another size");
    for (int y = 0; y < oBitmap.Height(); y++)
        for (int x = 0; x < oBitmap.Width(); x++)
            Check(oCopy.GetPixel(x, y) == oBitmap.GetPixel(x, y), "the copy has another pixel");
    return 0;
}
