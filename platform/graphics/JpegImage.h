// A JPEG picture decoded with libjpeg, for the About window; it fills a TBitmap.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/graphics/Graphics.h"

class TJPEGImage {
public:
    // Decode a JPEG file or a JPEG in memory. A file that cannot be read (anything but a
    // regular file included) or holds no sound JPEG (also one libjpeg had to warn about,
    // such as a cut-off file) gives false, the reason in LastError() and an empty picture;
    // nothing aborts.
    bool LoadFromFile(const AnsiString& sFileName);
    bool LoadFromMemory(const unsigned char* pData, std::size_t uSize);

    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    bool Empty() const { return m_iWidth == 0 || m_iHeight == 0; }
    const AnsiString& LastError() const { return m_sLastError; }

    // Gives the bitmap the picture's size and pixels.
    void AssignTo(TBitmap* pBitmap) const;

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<unsigned char> m_vRgb;  // rows top-down, 3 bytes per pixel: red, green, blue
    AnsiString m_sLastError;
};
