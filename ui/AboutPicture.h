// The About window's picture, a JPEG that the build puts into the program (ui/about/About.jpg).
#pragma once

#include <cstddef>

extern const unsigned char g_aucAboutPicture[];
extern const std::size_t g_uAboutPictureSize;
