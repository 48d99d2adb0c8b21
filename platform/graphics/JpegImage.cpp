#include "JpegImage.h"

#include <QImage>
#include <csetjmp>
#include <cstdio>

#include "QtCanvas.h"
#include "platform/system/SysFiles.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// Larger pictures are refused rather than allocated: a damaged header could ask for
// gigabytes.
const unsigned long MAX_JPEG_PIXELS = 1UL << 26;

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// setjmp in DecodeJpeg. Only libjpeg's C frames lie between the two, so no C++ destructor
// is skipped.
struct SJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Return;
    char acMessage[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr pInfo) {
    SJpegError* pError = reinterpret_cast<SJpegError*>(pInfo->err);
    (*pInfo->err->format_message)(pInfo, pError->acMessage);
    std::longjmp(pError->Return, 1);
}

// Warnings (corrupt data, a cut-off file) are kept instead of printed.
extern "C" void JpegOutputMessage(j_common_ptr pInfo) {
    SJpegError* pError = reinterpret_cast<SJpegError*>(pInfo->err);
    (*pInfo->err->format_message)(pInfo, pError->acMessage);
}

// A picture libjpeg has to warn about is refused anyway, so the first warning ends the
// decoding: a cut-off file whose header claims millions of pixels is not decoded in full.
// Trace messages (a level of 0 or more) are dropped.
extern "C" void JpegEmitMessage(j_common_ptr pInfo, int iLevel) {
    if (iLevel >= 0) return;
    JpegOutputMessage(pInfo);
    std::longjmp(reinterpret_cast<SJpegError*>(pInfo->err)->Return, 1);
}

struct SDecoded {
    int iWidth = 0;
    int iHeight = 0;
    std::vector<unsigned char> vRgb;
};

// Plain-data locals only: see SJpegError. Returns false with the message in pError.
bool DecodeJpeg(const unsigned char* pData, unsigned long uSize, SDecoded* pOut, SJpegError* pError) {
    jpeg_decompress_struct oInfo;
    oInfo.err = jpeg_std_error(&pError->Manager);
    pError->Manager.error_exit = JpegErrorExit;
    pError->Manager.output_message = JpegOutputMessage;
    pError->Manager.emit_message = JpegEmitMessage;
    pError->acMessage[0] = '\0';
    if (setjmp(pError->Return) != 0) {
        jpeg_destroy_decompress(&oInfo);
        return false;
    }
    jpeg_create_decompress(&oInfo);
    jpeg_mem_src(&oInfo, pData, uSize);
    jpeg_read_header(&oInfo, TRUE);
    oInfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&oInfo);
    if (oInfo.output_width == 0 || oInfo.output_height == 0 ||
        static_cast<unsigned long>(oInfo.output_width) * oInfo.output_height > MAX_JPEG_PIXELS) {
        std::snprintf(pError->acMessage, sizeof pError->acMessage, "JPEG picture too large (%u x %u)",
                      static_cast<unsigned>(oInfo.output_width), static_cast<unsigned>(oInfo.output_height));
        jpeg_destroy_decompress(&oInfo);
        return false;
    }
    jpeg_start_decompress(&oInfo);
    const unsigned long uRowBytes = static_cast<unsigned long>(oInfo.output_width) * 3;
    pOut->iWidth = static_cast<int>(oInfo.output_width);
    pOut->iHeight = static_cast<int>(oInfo.output_height);
    // Rows are added as they are decoded: a cut-off file whose header claims a huge picture
    // ends at its first missing row, before the memory of the whole picture is taken.
    pOut->vRgb.clear();
    while (oInfo.output_scanline < oInfo.output_height) {
        pOut->vRgb.resize(uRowBytes * (oInfo.output_scanline + 1));
        JSAMPROW pRow = &pOut->vRgb[uRowBytes * oInfo.output_scanline];
        jpeg_read_scanlines(&oInfo, &pRow, 1);
    }
    jpeg_finish_decompress(&oInfo);
    jpeg_destroy_decompress(&oInfo);
    return true;
}

}  // namespace

bool TJPEGImage::LoadFromMemory(const unsigned char* pData, std::size_t uSize) {
    m_iWidth = m_iHeight = 0;
    m_vRgb.clear();
    m_sLastError.clear();
    if (pData == nullptr || uSize == 0) {
        m_sLastError = "Empty JPEG data";
        return false;
    }
    SDecoded oDecoded;
    SJpegError oError;
    bool bOk = false;
    try {
        bOk = DecodeJpeg(pData, static_cast<unsigned long>(uSize), &oDecoded, &oError);
    } catch (...) {
        // Only the pixel buffer's allocation can throw; the decoder was then mid-way.
        m_sLastError = "Out of memory decoding JPEG";
        return false;
    }
    if (!bOk) {
        m_sLastError = oError.acMessage[0] != '\0' ? AnsiString(oError.acMessage) : AnsiString("Invalid JPEG data");
        return false;
    }
    m_iWidth = oDecoded.iWidth;
    m_iHeight = oDecoded.iHeight;
    m_vRgb.swap(oDecoded.vRgb);
    return true;
}

bool TJPEGImage::LoadFromFile(const AnsiString& sFileName) {
    // Only a regular file is a picture file; anything else reads as a missing one.
    std::string sData;
    if (!sys::ReadWholeFile(sFileName, sData)) {
        m_iWidth = m_iHeight = 0;
        m_vRgb.clear();
        m_sLastError = Format("Cannot open file \"%s\"", sFileName.c_str());
        return false;
    }
    return LoadFromMemory(reinterpret_cast<const unsigned char*>(sData.data()), sData.size());
}

void TJPEGImage::AssignTo(TBitmap* pBitmap) const {
    if (pBitmap == nullptr) return;
    pBitmap->SetSize(0, 0);
    pBitmap->SetSize(m_iWidth, m_iHeight);
    QImage& oImage = gfx::BitmapImage(*pBitmap);
    for (int y = 0; y < m_iHeight; ++y) {
        const unsigned char* pRow = &m_vRgb[static_cast<size_t>(y) * m_iWidth * 3];
        QRgb* pLine = reinterpret_cast<QRgb*>(oImage.scanLine(y));
        for (int x = 0; x < m_iWidth; ++x) pLine[x] = qRgb(pRow[3 * x], pRow[3 * x + 1], pRow[3 * x + 2]);
    }
    pBitmap->Changed();
}
