/*
 * Turns colours into plain RGB values and implements TBitmap on top of a 32-bit QImage kept behind
 * a private Impl. The Impl's canvas, resizing, pixel writes, Assign and loading each end by
 * calling Changed, which runs OnChange. The bitmap can be saved as an uncompressed 24-bit
 * bottom-up BMP file and loaded from a 24- or 32-bit uncompressed BMP file stored either bottom-up
 * or top-down. Loading checks the headers and the pixel sizes against the file's length before it
 * allocates the picture. TImage keeps its own bounds next to a bitmap.
 */
#include "Graphics.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "QtCanvas.h"
#include "platform/system/SysFiles.h"

// ---------------------------------------------------------------------------------------------
// Colours

TColor ColorToRGB(TColor cColor) {
    // A colour without the system flag is already RGB; only its top byte is masked off, and clNone
    // or clDefault become white.
    if ((cColor & clSystemColor) == 0) {
        if (cColor == clNone || cColor == clDefault) return clWhite;
        return cColor & 0x00FFFFFF;
    }
    // The desktop defaults of the original platform's standard scheme.
    switch (cColor & 0xFF) {
        // The system colour's low byte picks the entry; any index that is not listed, such as 10
        // or 19, falls through to black.
        case 0: return RGB(200, 200, 200);    // scroll bar
        case 1: return RGB(0, 0, 0);          // desktop
        case 2: return RGB(153, 180, 209);    // active caption
        case 3: return RGB(191, 205, 219);    // inactive caption
        case 4: return RGB(240, 240, 240);    // menu
        case 5: return RGB(255, 255, 255);    // window
        case 6: return RGB(100, 100, 100);    // window frame
        case 7: return RGB(0, 0, 0);          // menu text
        case 8: return RGB(0, 0, 0);          // window text
        case 9: return RGB(0, 0, 0);          // caption text
        case 13: return RGB(0, 120, 215);     // highlight
        case 14: return RGB(255, 255, 255);   // highlight text
        case 15: return RGB(240, 240, 240);   // button face
        case 16: return RGB(160, 160, 160);   // button shadow
        case 17: return RGB(109, 109, 109);   // grey text
        case 18: return RGB(0, 0, 0);         // button text
        case 20: return RGB(255, 255, 255);   // button highlight
        case 23: return RGB(0, 0, 0);         // tool tip text
        case 24: return RGB(255, 255, 225);   // tool tip background
        default: return RGB(0, 0, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// TBitmap

class TBitmap::Impl {
public:
    // The canvas draws into m_oImage and calls the owner's Changed after each change, so drawing
    // raises OnChange as well.
    explicit Impl(TBitmap* pOwner) : m_oCanvas(&m_oImage, [pOwner]() { pOwner->Changed(); }) {}
    QImage m_oImage;
    TQtCanvas m_oCanvas;
};

namespace gfx {
// Gives other graphics code direct access to the bitmap's pixels.
QImage& BitmapImage(TBitmap& oBitmap) { return oBitmap.GetImpl()->m_oImage; }
const QImage& BitmapImage(const TBitmap& oBitmap) { return oBitmap.GetImpl()->m_oImage; }
}  // namespace gfx

TBitmap::TBitmap() : m_pImpl(new Impl(this)) {}

// SetSize fills the new picture with white, so a bitmap built with a size starts out white.
TBitmap::TBitmap(int iWidth, int iHeight) : TBitmap() { SetSize(iWidth, iHeight); }

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return m_pImpl->m_oImage.width(); }
int TBitmap::Height() const { return m_pImpl->m_oImage.height(); }
void TBitmap::SetWidth(int iWidth) { SetSize(iWidth, Height()); }
void TBitmap::SetHeight(int iHeight) { SetSize(Width(), iHeight); }

// Negative sizes become 0, and a width or height of 0 leaves a null image. The old pixels are
// copied into the top-left corner and any new area stays white; resizing 4×3 to 2×5, for example,
// copies 3 rows of 8 bytes each and leaves rows 3 and 4 white. Asking for the current size returns
// early, without running Changed.
void TBitmap::SetSize(int iWidth, int iHeight) {
    if (iWidth < 0) iWidth = 0;
    if (iHeight < 0) iHeight = 0;
    QImage& oOld = m_pImpl->m_oImage;
    if (iWidth == oOld.width() && iHeight == oOld.height()) return;
    QImage oNew;
    if (iWidth > 0 && iHeight > 0) {
        oNew = QImage(iWidth, iHeight, QImage::Format_RGB32);
        // A picture this large cannot be had: fail like an exhausted memory.
        if (oNew.isNull()) throw std::bad_alloc();
        oNew.fill(qRgb(255, 255, 255));
        const int iRows = std::min(iHeight, oOld.height());
        const int iBytes = std::min(iWidth, oOld.width()) * 4;
        // Format_RGB32 takes 4 bytes per pixel, so a row holds width × 4 bytes.
        for (int y = 0; y < iRows; ++y) std::memcpy(oNew.scanLine(y), oOld.constScanLine(y), iBytes);
    }
    oOld = oNew;
    Changed();
}

TCanvas* TBitmap::Canvas() { return &m_pImpl->m_oCanvas; }

// A read outside the picture answers clBlack; the unused top byte of the pixel is dropped.
TColor TBitmap::GetPixel(int x, int y) const {
    const QImage& oImage = m_pImpl->m_oImage;
    if (x < 0 || y < 0 || x >= oImage.width() || y >= oImage.height()) return clBlack;
    const QRgb u = reinterpret_cast<const QRgb*>(oImage.constScanLine(y))[x];
    return RGB(qRed(u), qGreen(u), qBlue(u));
}

void TBitmap::SetPixel(int x, int y, TColor cColor) {
    QImage& oImage = m_pImpl->m_oImage;
    if (x < 0 || y < 0 || x >= oImage.width() || y >= oImage.height()) return;
    // System colours are first resolved to RGB; a write outside the picture does nothing and runs
    // no Changed.
    const TColor c = ColorToRGB(cColor);
    reinterpret_cast<QRgb*>(oImage.scanLine(y))[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    Changed();
}

void TBitmap::Assign(const TBitmap& oSource) {
    if (&oSource == this) return;
    // copy() gives this bitmap its own pixels, so a later drawing on the source does not show
    // here.
    m_pImpl->m_oImage = oSource.m_pImpl->m_oImage.copy();
    Changed();
}

void TBitmap::Changed() {
    // OnChange may be unset, in which case nothing runs.
    if (OnChange) OnChange();
}

// Windows BMP: a 14-byte file header, a 40-byte information header, then the rows from the
// bottom up, 3 bytes per pixel (blue, green, red), each row padded to a multiple of 4 bytes.
namespace {

const int BMP_FILE_HEADER_SIZE = 14;
const int BMP_INFO_HEADER_SIZE = 40;
const int BMP_PIXELS_PER_METRE = 3780;  // 96 pixels per inch

// BMP stores its numbers least significant byte first.
void PutU16(std::vector<unsigned char>& v, unsigned u) {
    v.push_back(static_cast<unsigned char>(u & 0xFF));
    v.push_back(static_cast<unsigned char>((u >> 8) & 0xFF));
}
void PutU32(std::vector<unsigned char>& v, std::uint32_t u) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>((u >> (8 * i)) & 0xFF));
}
std::uint32_t GetU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
unsigned GetU16(const unsigned char* p) { return p[0] | (p[1] << 8); }

}  // namespace

void TBitmap::SaveToFile(const AnsiString& sFileName) const {
    const QImage& oImage = m_pImpl->m_oImage;
    const std::uint32_t uWidth = static_cast<std::uint32_t>(oImage.width());
    const std::uint32_t uHeight = static_cast<std::uint32_t>(oImage.height());
    // Each row is padded to a multiple of 4 bytes; a width of 5 gives 15 bytes, padded to 16. An
    // empty bitmap gives a 54-byte file without pixels.
    const std::uint32_t uRowBytes = (uWidth * 3 + 3) & ~3u;
    const std::uint32_t uPixelBytes = uRowBytes * uHeight;
    const std::uint32_t uOffset = BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE;

    std::vector<unsigned char> v;
    v.reserve(uOffset + uPixelBytes);
    v.push_back('B');
    v.push_back('M');
    PutU32(v, uOffset + uPixelBytes);  // file size
    PutU32(v, 0);                      // reserved
    PutU32(v, uOffset);                // start of the pixels
    PutU32(v, BMP_INFO_HEADER_SIZE);
    PutU32(v, uWidth);
    PutU32(v, uHeight);  // positive: bottom-up
    PutU16(v, 1);        // planes
    PutU16(v, 24);       // bits per pixel
    PutU32(v, 0);        // no compression
    PutU32(v, uPixelBytes);
    PutU32(v, BMP_PIXELS_PER_METRE);
    PutU32(v, BMP_PIXELS_PER_METRE);
    PutU32(v, 0);  // colours used
    PutU32(v, 0);  // important colours
    for (std::uint32_t r = 0; r < uHeight; ++r) {
        // The file's first row is the picture's bottom row.
        const QRgb* pLine = reinterpret_cast<const QRgb*>(oImage.constScanLine(static_cast<int>(uHeight - 1 - r)));
        for (std::uint32_t x = 0; x < uWidth; ++x) {
            v.push_back(static_cast<unsigned char>(qBlue(pLine[x])));
            v.push_back(static_cast<unsigned char>(qGreen(pLine[x])));
            v.push_back(static_cast<unsigned char>(qRed(pLine[x])));
        }
        for (std::uint32_t p = uWidth * 3; p < uRowBytes; ++p) v.push_back(0);
    }

    if (!sys::WriteWholeFile(sFileName, std::string(v.begin(), v.end())))
        throw EInOutError(Format("Cannot write file \"%s\"", sFileName.c_str()));
}

void TBitmap::LoadFromFile(const AnsiString& sFileName) {
    // Only a regular file is a bitmap file; anything else reads as a missing one.
    std::string sContent;
    if (!sys::ReadWholeFile(sFileName, sContent))
        throw EInOutError(Format("Cannot open file \"%s\"", sFileName.c_str()));
    const unsigned char* v = reinterpret_cast<const unsigned char*>(sContent.data());
    const size_t uSize = sContent.size();
    // One exception object is built once and thrown as a copy at each check that fails.
    const EInvalidGraphic oInvalid("Bitmap image is not valid");
    // A valid file holds at least both headers, 54 bytes.
    if (uSize < static_cast<size_t>(BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE) || v[0] != 'B' || v[1] != 'M')
        throw oInvalid;
    const std::uint32_t uOffset = GetU32(&v[10]);
    const unsigned char* pInfo = &v[BMP_FILE_HEADER_SIZE];
    // A longer information header is accepted; the fields are read at the same offsets, and the
    // pixels are found through the offset stored at byte 10.
    if (GetU32(pInfo) < static_cast<std::uint32_t>(BMP_INFO_HEADER_SIZE)) throw oInvalid;
    const std::int32_t iWidth = static_cast<std::int32_t>(GetU32(pInfo + 4));
    const std::int32_t iRawHeight = static_cast<std::int32_t>(GetU32(pInfo + 8));
    const unsigned uPlanes = GetU16(pInfo + 12);
    const unsigned uBits = GetU16(pInfo + 14);
    const std::uint32_t uCompression = GetU32(pInfo + 16);
    if (uPlanes != 1 || (uBits != 24 && uBits != 32) || uCompression != 0) throw oInvalid;
    // A negative height marks a top-down file; the smallest int32 is rejected because its
    // magnitude does not fit in an int.
    if (iWidth <= 0 || iRawHeight == 0 || iRawHeight == std::numeric_limits<std::int32_t>::min()) throw oInvalid;
    const bool bTopDown = iRawHeight < 0;
    const long long lHeight = bTopDown ? -static_cast<long long>(iRawHeight) : iRawHeight;
    // The rows are padded to 4 bytes: a width of 5 takes 15 bytes, read as 16, at 24 bits and 20
    // bytes at 32 bits.
    const long long lRowBytes = ((static_cast<long long>(iWidth) * (uBits / 8)) + 3) & ~3LL;
    // The pixels must lie within the file; this also bounds the picture's size. Divided, not
    // multiplied: the product of two huge sizes passes any bound once it overflows.
    if (uOffset > uSize || lHeight > static_cast<long long>(uSize - uOffset) / lRowBytes) throw oInvalid;

    QImage oNew(iWidth, static_cast<int>(lHeight), QImage::Format_RGB32);
    // A picture that cannot be allocated fails with bad_alloc, as in SetSize.
    if (oNew.isNull()) throw std::bad_alloc();
    const unsigned uStep = uBits / 8;
    for (long long r = 0; r < lHeight; ++r) {
        // The size check above keeps every row inside the file's content.
        const unsigned char* pRow = &v[uOffset + static_cast<size_t>(r * lRowBytes)];
        const int y = static_cast<int>(bTopDown ? r : lHeight - 1 - r);
        QRgb* pLine = reinterpret_cast<QRgb*>(oNew.scanLine(y));
        for (int x = 0; x < iWidth; ++x) {
            const unsigned char* p = pRow + static_cast<size_t>(x) * uStep;
            // Each pixel is stored as blue, green, red; in 32-bit files the fourth byte is
            // skipped.
            pLine[x] = qRgb(p[2], p[1], p[0]);
        }
    }
    // The old picture is replaced only after the whole file has been read, so a failure leaves the
    // bitmap as it was.
    m_pImpl->m_oImage = oNew;
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TImage

TImage::TImage() = default;

TImage::TImage(int iWidth, int iHeight) : m_iWidth(iWidth), m_iHeight(iHeight) {
    // The bitmap's SetSize turns negative sizes into 0.
    m_oBitmap.SetSize(iWidth, iHeight);
}

TImage::~TImage() = default;

void TImage::SetBounds(int iLeft, int iTop, int iWidth, int iHeight) {
    m_iLeft = iLeft;
    m_iTop = iTop;
    // Negative sizes become 0; left and top may be negative.
    m_iWidth = iWidth < 0 ? 0 : iWidth;
    m_iHeight = iHeight < 0 ? 0 : iHeight;
}
