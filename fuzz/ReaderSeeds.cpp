// Writes the seed corpus of one reader's fuzzer: a few valid files, made by the program's own
// writers where it has one. Arguments: the kind (linelist, columns, ccparameters, inifile,
// registry, bitmap, jpeg) and the corpus folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>

#include "analysis/CrossCorrelationClass.h"
#include "foundation/CSVFileClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/Registry.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SysFiles.h"
#include "tests/JpegEncoder.h"

namespace {

std::string g_sFolder;

bool Write(const char* pcName, const std::string& sContent)
{
    const std::string sPath = g_sFolder + "/" + pcName;
    if (sys::WriteWholeFile(sPath, sContent)) return true;
    std::fprintf(stderr, "cannot write %s\n", sPath.c_str());
    return false;
}

bool Read(const std::string& sPath, std::string& sContent)
{
    if (sys::ReadWholeFile(sPath, sContent)) return true;
    std::fprintf(stderr, "cannot read %s\n", sPath.c_str());
    return false;
}

// Line lists as observers write them: nanometres and angstrom, ";" and tab, a decimal comma,
// CR LF, a name longer than its field, no newline at the end.
bool LineLists()
{
    return Write("nanometre.txt", "Ha;656.28\nHb;486.13\nHe I;587.56\n") &&
           Write("angstrom-tab-crlf.txt", "Fe I\t6546,24\r\nNa D2\t5889.95\r\nH-alpha;6562.8;comment\r\n") &&
           Write("long-and-empty.txt", "A name that is much longer than thirty-one characters;5000\n;4000\n\nX;1e3") &&
           Write("neon.txt", "Ne I;5852.49\nNe I;5881.90\nNe I;5944.83\nNe I;6029.99\nNe I;6074.34\n");
}

// A column file is preceded by the reader's settings (see ColumnsFuzz.cpp): flags, lines to
// skip, column, number of separators or borders less one, and those.
std::string Settings(bool bFixed, bool bMerge, int iSkip, int iColumn, const std::string& sCuts)
{
    std::string s;
    s += static_cast<char>((bFixed ? 1 : 0) | (bMerge ? 2 : 0));
    s += static_cast<char>(iSkip);
    s += static_cast<char>(iColumn);
    s += static_cast<char>(sCuts.size() - 1);
    return s + sCuts;
}

bool Columns()
{
    // A spectrum as the calibrated-spectrum export writes it.
    std::vector<double> afX, afY;
    for (int i = 0; i < 40; i++) {
        afX.push_back(6500.0 + 0.25 * i);
        afY.push_back(1.0 - 0.3 / (1.0 + (i - 20) * (i - 20)));
    }
    const std::string sExport = g_sFolder + "/export.tmp";
    CCSVFile oFile;
    if (oFile.WriteColumns(sExport.c_str(), 40, ";", {afX.data(), afY.data()}) != 0) return false;
    std::string sSpectrum;
    if (!Read(sExport, sSpectrum)) return false;
    std::remove(sExport.c_str());
    return Write("export-column-1.bin", Settings(false, false, 0, 1, ";\t") + sSpectrum) &&
           Write("export-skip-2.bin", Settings(false, false, 2, 0, ";") + sSpectrum) &&
           Write("blanks-merged.bin", Settings(false, true, 1, 1, " ") +
                                          "# wavelength  flux\n  6562.80   0.85\n  6563.05   0,80\n6563.30 0.9e0\n") &&
           // borders 0, 8 and 16 (each stored as an eighth)
           Write("fixed-columns.bin", Settings(true, false, 0, 1, std::string("\x00\x01\x02", 3)) +
                                          "6562.80 0.85    x\n6563.05 0.80    y\n");
}

bool CCParameters()
{
    struct {
        const char* pcName;
        double fFrom, fTo;
        long k, s;
        double fAccuracy;
    } const aSets[] = {
        {"typical.bin", 6505.0, 6595.0, 4, 40, 0.5},
        {"no-oversampling.bin", 6510.0, 6590.0, 1, 10, 1.0},
        {"narrow.bin", 6550.0, 6575.0, 10, 100, 0.1},
    };
    for (const auto& c : aSets) {
        CCrossCorrelation oCC;
        oCC.SetParameters(c.fFrom, c.fTo, c.k, c.s, c.fAccuracy);
        const std::string sPath = g_sFolder + "/" + c.pcName;
        if (!oCC.SaveParameters(sPath.c_str())) return false;
    }
    return true;
}

bool IniFiles()
{
    const std::string sPath = g_sFolder + "/Tombasil.ini";
    TIniFile oIni(sPath);
    oIni.WriteInteger("FormSettings", "Top", 99);
    oIni.WriteInteger("FormSettings", "Left", 125);
    oIni.WriteInteger("ExtremaDeterminationSettings", "MaxIntervallWidth", 20);
    oIni.WriteBool("GraphicsSettings", "KeepYAxisFixed", true);
    oIni.WriteString("Paths", "InertialLinesFilePath", "/home/observer/lines/LinesX.txt");
    oIni.WriteString("Paths", "SpectraPath", "/home/observer/spectra");
    oIni.WriteFloat("GeographicCoordinates", "LongDeg", 9.0);
    oIni.WriteFloat("Settings", "TimeThreshold", 0.2);
    oIni.WriteInteger("Settings", "DefTimeZone", 1);
    oIni.WriteString("FilterSettings", "OtherString", "|");
    oIni.WriteFloat("OrbitalElementsRange", "OrbElemEMax", 0.9);
    // As an editor may leave it: comments, blanks, quotes, LF line ends, hexadecimal.
    return Write("edited.ini",
                 "; settings\n[Settings]\n  TimeThreshold = '0.5'\nDefTimeZone=0x2\n\n[paths]\nSpectraPath=\"/data\"\n");
}

bool RegistryStores()
{
    // The store is written where the registry keeps it, here below the corpus folder.
    const std::string sHome = g_sFolder + "/config.tmp";
    ::mkdir(sHome.c_str(), 0700);
    ::setenv("XDG_CONFIG_HOME", sHome.c_str(), 1);
    TRegistry oRegistry;
    if (!oRegistry.OpenKey("Software\\Orlimbex\\Settings", true)) return false;
    oRegistry.WriteInteger("DefTimeZone", 1);
    oRegistry.WriteBool("UseJulianDate", false);
    oRegistry.WriteFloat("LongDeg", -13.25);
    oRegistry.WriteFloat("LatDeg", 52.5);
    if (!oRegistry.OpenKey("\\Software\\Orlimbex\\GeographicCoordinates", true)) return false;
    oRegistry.WriteFloat("LongMin", 24.0);
    std::string sStore;
    if (!Read(TRegistry::StoreFileName(), sStore)) return false;
    const bool bOk = Write("store.reg", sStore);
    // Nothing but seeds may stay in the corpus folder.
    ::nftw(
        sHome.c_str(), [](const char* pcPath, const struct stat*, int, struct FTW*) { return ::remove(pcPath); }, 16,
        FTW_DEPTH | FTW_PHYS);
    return bOk;
}

bool Bitmaps()
{
    TBitmap oChart(5, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) oChart.SetPixel(x, y, RGB(40 * x, 80 * y, 200));
    const std::string sPath = g_sFolder + "/chart-24-bit.bmp";
    oChart.SaveToFile(sPath);
    // The same picture top-down at 32 bits per pixel, as other programs write it.
    std::string s;
    if (!Read(sPath, s)) return false;
    std::string s32 = s.substr(0, 54);
    s32[28] = 32;
    const int iHeight = -3;
    std::memcpy(&s32[22], &iHeight, 4);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) {
            const TColor c = oChart.GetPixel(x, y);
            s32 += static_cast<char>(GetBValue(c));
            s32 += static_cast<char>(GetGValue(c));
            s32 += static_cast<char>(GetRValue(c));
            s32 += '\0';
        }
    return Write("chart-32-bit-top-down.bmp", s32);
}

// A small JPEG compressed with libjpeg.
bool Jpeg(const char* pcName, int iWidth, int iHeight, bool bColour, bool bProgressive)
{
    const int iComponents = bColour ? 3 : 1;
    const std::vector<unsigned char> vJpeg =
        EncodeJpeg(iWidth, iHeight, bColour, 75, bProgressive, [iComponents](int x, int y, int c) {
            return static_cast<unsigned char>((x * iComponents + c) * 7 + y * 13);
        });
    return Write(pcName, std::string(vJpeg.begin(), vJpeg.end()));
}

bool Jpegs()
{
    return Jpeg("colour.jpg", 16, 8, true, false) && Jpeg("grey-progressive.jpg", 9, 7, false, true);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <kind> <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string sKind = argv[1];
    g_sFolder = argv[2];
    bool bOk = false;
    if (sKind == "linelist") bOk = LineLists();
    else if (sKind == "columns") bOk = Columns();
    else if (sKind == "ccparameters") bOk = CCParameters();
    else if (sKind == "inifile") bOk = IniFiles();
    else if (sKind == "registry") bOk = RegistryStores();
    else if (sKind == "bitmap") bOk = Bitmaps();
    else if (sKind == "jpeg") bOk = Jpegs();
    else std::fprintf(stderr, "unknown kind %s\n", sKind.c_str());
    return bOk ? 0 : 1;
}
