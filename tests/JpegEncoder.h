// Small JPEG pictures made with libjpeg's encoder, so that the tests and the fuzzers' seeds
// know what a picture holds.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

// The JPEG of an iWidth x iHeight picture, RGB (bColour) or grey, whose sample c (0 for grey;
// 0, 1, 2 for red, green, blue) at pixel (x, y) is fnSample(x, y, c); baseline or progressive,
// at the given quality (1 … 100).
inline std::vector<unsigned char> EncodeJpeg(int iWidth, int iHeight, bool bColour, int iQuality, bool bProgressive,
                                             const std::function<unsigned char(int x, int y, int c)>& fnSample)
{
    jpeg_compress_struct oInfo;
    jpeg_error_mgr oError;
    oInfo.err = jpeg_std_error(&oError);
    jpeg_create_compress(&oInfo);
    unsigned char* pBuffer = nullptr;
    unsigned long uSize = 0;
    jpeg_mem_dest(&oInfo, &pBuffer, &uSize);
    oInfo.image_width = static_cast<JDIMENSION>(iWidth);
    oInfo.image_height = static_cast<JDIMENSION>(iHeight);
    const int iComponents = bColour ? 3 : 1;
    oInfo.input_components = iComponents;
    oInfo.in_color_space = bColour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&oInfo);
    jpeg_set_quality(&oInfo, iQuality, TRUE);
    if (bProgressive) jpeg_simple_progression(&oInfo);
    jpeg_start_compress(&oInfo, TRUE);
    std::vector<unsigned char> vRow(static_cast<size_t>(iWidth) * iComponents);
    while (oInfo.next_scanline < oInfo.image_height) {
        const int y = static_cast<int>(oInfo.next_scanline);
        for (int x = 0; x < iWidth; ++x)
            for (int c = 0; c < iComponents; ++c) vRow[static_cast<size_t>(x * iComponents + c)] = fnSample(x, y, c);
        JSAMPROW pRow = vRow.data();
        jpeg_write_scanlines(&oInfo, &pRow, 1);
    }
    jpeg_finish_compress(&oInfo);
    std::vector<unsigned char> vJpeg(pBuffer, pBuffer + uSize);
    jpeg_destroy_compress(&oInfo);
    std::free(pBuffer);
    return vJpeg;
}
