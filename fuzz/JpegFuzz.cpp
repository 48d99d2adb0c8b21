// Fuzz target of the JPEG reader: any bytes decode as a picture of a bounded size, or give
// false with a reason and an empty picture; nothing aborts.
#include "FuzzSupport.h"
#include "platform/graphics/JpegImage.h"

namespace {

const char TARGET[] = "fuzz_jpeg";

void Check(bool bCondition, const char* pcWhat) { fuzz::Check(bCondition, TARGET, pcWhat); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static const std::string sPath = fuzz::ScratchFile("picture.jpg");
    if (!fuzz::WriteFile(sPath, pData, uSize)) return 0;

    TJPEGImage oJpeg;
    if (!oJpeg.LoadFromFile(sPath)) {
        Check(oJpeg.Empty() && !oJpeg.LastError().empty(), "a refused file without a reason or with a picture");
        return 0;
    }
    Check(!oJpeg.Empty() && oJpeg.LastError().empty(), "a decoded picture is empty");
    Check(static_cast<double>(oJpeg.Width()) * oJpeg.Height() <= 67108864.0, "a picture beyond the bound");
    if (static_cast<double>(oJpeg.Width()) * oJpeg.Height() <= 1 << 20) {
        TBitmap oBitmap;
        oJpeg.AssignTo(&oBitmap);
        Check(oBitmap.Width() == oJpeg.Width() && oBitmap.Height() == oJpeg.Height(), "the bitmap has another size");
    }
    return 0;
}
