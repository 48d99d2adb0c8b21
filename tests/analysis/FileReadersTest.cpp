// Every file reader of the programs takes regular files only: a folder, a device that never
// ends and a pipe without a writer are refused at once, exactly as a missing file is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "analysis/CrossCorrelationClass.h"
#include "analysis/InertialLinesClass.h"
#include "analysis/MatrixClass.h"
#include "foundation/CSVFileClass.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JpegImage.h"

namespace {

// Each reader answers whether it refused the path as it refuses a missing file.
bool ColumnsRefuse(const std::string& sPath)
{
    CCSVFile oFile;
    oFile.SetSeparators(";");
    long lRows = -7;
    double afValues[4] = {-7, -7, -7, -7};
    char acText[32] = "untouched";
    std::vector<AnsiString> vsTexts = {"untouched"};
    return oFile.GetNumberRows(0, sPath.c_str(), lRows) == -1 && lRows == -7 &&
           oFile.ReadColumn(4, 0, 0, afValues, sPath.c_str(), false) == -1 && afValues[0] == -7 &&
           oFile.ReadString(acText, 32, 0, 0, false, sPath.c_str()) == -1 && std::string(acText) == "untouched" &&
           oFile.ReadStringColumn(vsTexts, 32, 0, 0, false, sPath.c_str()) == -1 && vsTexts.size() == 1;
}

bool LineListRefuses(const std::string& sPath)
{
    CInertialLines oLines;
    return !oLines.LoadInertialLines(sPath.c_str()) && oLines.GetNumberSpectralLines() == 0;
}

// Any other exception than the one of a missing file ends the child and fails the case.
bool BitmapRefuses(const std::string& sPath)
{
    TBitmap oBitmap(1, 1);
    try {
        oBitmap.LoadFromFile(sPath);
    } catch (const EInOutError& e) {
        return e.Message == "Cannot open file \"" + sPath + "\"" && oBitmap.Width() == 1;
    }
    return false;
}

bool JpegRefuses(const std::string& sPath)
{
    TJPEGImage oJpeg;
    return !oJpeg.LoadFromFile(sPath) && oJpeg.LastError() == "Cannot open file \"" + sPath + "\"" && oJpeg.Empty();
}

bool ProjectRefuses(const std::string& sPath)
{
    CMatrix oMatrix;
    long lRows = -1, lColumns = -1;
    const bool bLoaded = oMatrix.LoadMatrix(sPath.c_str());
    oMatrix.GetDimension(lRows, lColumns);
    return !bLoaded && lRows == 0;
}

bool ParametersRefuse(const std::string& sPath)
{
    CCrossCorrelation oCorrelation;
    return !oCorrelation.LoadParameters(sPath.c_str()) && !oCorrelation.AreParametersSet();
}

struct SReader {
    const char* pcName;
    bool (*Refuses)(const std::string& sPath);
};

const SReader READERS[] = {
    {"columns", ColumnsRefuse},
    {"line list", LineListRefuses},
    {"bitmap", BitmapRefuses},
    {"JPEG", JpegRefuses},
    {"project", ProjectRefuses},
    {"cross-correlation parameters", ParametersRefuse},
};

std::string Pipe()
{
    const std::string sPipe = std::string(TEST_OUTPUT_DIR) + "/readers-pipe";
    ::unlink(sPipe.c_str());
    if (::mkfifo(sPipe.c_str(), 0644) != 0) return "";
    return sPipe;
}

TEST(FileReaders, RefuseAnythingButARegularFileAsAMissingFile)
{
    const std::string sPipe = Pipe();
    std::vector<std::string> vsPaths = {std::string(TEST_OUTPUT_DIR) + "/no-such-file.txt", TEST_OUTPUT_DIR,
                                        "/dev/zero"};
    if (!sPipe.empty()) vsPaths.push_back(sPipe);
    for (const SReader& oReader : READERS) {
        for (const std::string& sPath : vsPaths) {
            SCOPED_TRACE(std::string(oReader.pcName) + " on " + sPath);
            // In a child of its own, so that a reader that never returns fails the case
            // instead of stopping the run.
            EXPECT_EXIT(
                {
                    ::alarm(30);
                    std::_Exit(oReader.Refuses(sPath) ? 0 : 1);
                },
                ::testing::ExitedWithCode(0), "");
        }
    }
    if (!sPipe.empty()) ::unlink(sPipe.c_str());
}

}  // namespace
