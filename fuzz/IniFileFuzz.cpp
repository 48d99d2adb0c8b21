// Fuzz target of the INI file reader: any file gives a value (or the default) for every key,
// within the 2047 characters of the platform's buffer; writing one key gives back that value
// and leaves every other key as it read before.
#include <string>

#include "FuzzSupport.h"
#include "platform/forms/IniFiles.h"
#include "platform/system/SysFiles.h"

namespace {

const char TARGET[] = "fuzz_inifile";

void Check(bool bCondition, const char* pcWhat) { fuzz::Check(bCondition, TARGET, pcWhat); }

struct SKey {
    const char* pcSection;
    const char* pcKey;
};

// Keys of Tombasil's settings of every kind, and two spellings the matching must tell apart.
const SKey KEYS[] = {
    {"FormSettings", "Top"},
    {"ExtremaDeterminationSettings", "MaxIntervallWidth"},
    {"GraphicsSettings", "KeepYAxisFixed"},
    {"Paths", "InertialLinesFilePath"},
    {"Paths", "SpectraPath"},
    {"GeographicCoordinates", "LongDeg"},
    {"Settings", "TimeThreshold"},
    {"Settings", "DefTimeZone"},
    {"FilterSettings", "OtherString"},
    {"filtersettings", "OTHERSTRING"},
    {"OrbitalElementsRange", "OrbElemEMax"},
};
const size_t KEY_COUNT = sizeof KEYS / sizeof KEYS[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static const std::string sPath = fuzz::ScratchFile("Tombasil.ini");
    if (!fuzz::WriteFile(sPath, pData, uSize)) return 0;

    TIniFile oIni(sPath);
    std::string asBefore[KEY_COUNT];
    for (size_t i = 0; i < KEY_COUNT; i++) {
        asBefore[i] = oIni.ReadString(KEYS[i].pcSection, KEYS[i].pcKey, "<default>");
        Check(asBefore[i].size() <= 2047, "a value beyond the platform's buffer");
        oIni.ReadInteger(KEYS[i].pcSection, KEYS[i].pcKey, 7);
        oIni.ReadBool(KEYS[i].pcSection, KEYS[i].pcKey, true);
        oIni.ReadFloat(KEYS[i].pcSection, KEYS[i].pcKey, 0.25);
    }
    Check(asBefore[8] == asBefore[9], "names matched with regard to case");

    // One key written (an existing one, or a new one in a new or existing section).
    const size_t uWritten = uSize % KEY_COUNT;
    const std::string sValue = "written " + std::to_string(uSize);
    oIni.WriteString(KEYS[uWritten].pcSection, KEYS[uWritten].pcKey, sValue);
    std::string sSaved;
    Check(sys::ReadWholeFile(sPath, sSaved) && sSaved.find("=" + sValue + "\r\n") != std::string::npos,
          "a regular file in a writable folder was not written");
    for (size_t i = 0; i < KEY_COUNT; i++) {
        const std::string sAfter = oIni.ReadString(KEYS[i].pcSection, KEYS[i].pcKey, "<default>");
        const bool bSameKey = i == uWritten || (uWritten == 8 && i == 9) || (uWritten == 9 && i == 8);
        if (bSameKey)
            Check(sAfter == sValue, "a written value does not read back");
        else
            Check(sAfter == asBefore[i], "a write changed another key");
    }
    Check(oIni.ReadInteger("Settings", "NoSuchKey", 41) == 41, "an absent key without its default");
    return 0;
}
