// Pieces shared by the fuzz targets of the file readers: the readers take file names, so each
// input is written to a scratch file of the run first; a broken promise aborts the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <ftw.h>
#include <unistd.h>

namespace fuzz {

// A scratch folder of its own for the whole run, below $TMPDIR (default /tmp), removed with
// everything in it when the run ends.
inline const std::string& ScratchFolder()
{
    static const std::string sFolder = [] {
        const char* pcTemp = std::getenv("TMPDIR");
        std::string sTemplate = std::string(pcTemp != nullptr && *pcTemp ? pcTemp : "/tmp") + "/fuzz-XXXXXX";
        if (::mkdtemp(&sTemplate[0]) == nullptr) std::abort();
        static std::string sRemove;
        sRemove = sTemplate;
        std::atexit([] {
            ::nftw(
                sRemove.c_str(),
                [](const char* pcPath, const struct stat*, int, struct FTW*) { return ::remove(pcPath); }, 16,
                FTW_DEPTH | FTW_PHYS);
        });
        return sTemplate;
    }();
    return sFolder;
}

inline std::string ScratchFile(const char* pcName)
{
    return ScratchFolder() + "/" + pcName;
}

// Writes the bytes as the file; false when that fails (the input is then skipped). The file
// is a new one each time, as another program's save makes it, so that a reader that keeps
// what it read until the file changes sees each input even when it comes within the
// resolution of the file times and has the length of the one before.
inline bool WriteFile(const std::string& sPath, const uint8_t* pData, size_t uSize)
{
    const std::string sNew = sPath + ".new";
    std::FILE* pFile = std::fopen(sNew.c_str(), "wb");
    if (pFile == nullptr) return false;
    const bool bOk = uSize == 0 || std::fwrite(pData, 1, uSize, pFile) == uSize;
    return std::fclose(pFile) == 0 && bOk && std::rename(sNew.c_str(), sPath.c_str()) == 0;
}

inline void Check(bool bCondition, const char* pcTarget, const char* pcWhat)
{
    if (bCondition) return;
    std::fprintf(stderr, "%s: %s\n", pcTarget, pcWhat);
    std::abort();
}

}  // namespace fuzz
