// Fuzz target of the registry store reader: any store file gives each value of a key or the
// registry error of a missing or mistyped value; writing one value gives back that value
// and leaves every other value as it read before.
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "FuzzSupport.h"
#include "platform/forms/Registry.h"

namespace {

const char TARGET[] = "fuzz_registry";
const char KEY[] = "Software\\Orlimbex\\Settings";

void Check(bool bCondition, const char* pcWhat) { fuzz::Check(bCondition, TARGET, pcWhat); }

const char* const NAMES[] = {"LongDeg", "LongMin", "LatDeg", "DefTimeZone", "UseJulianDate", "longdeg", "Other"};
const size_t NAME_COUNT = sizeof NAMES / sizeof NAMES[0];

// What a value reads as: its 4 or 8 bytes, or that it is none of either.
std::string Describe(TRegistry& oRegistry, const char* pcName)
{
    std::string sText = oRegistry.ValueExists(pcName) ? "exists" : "absent";
    try {
        sText += " dword " + std::to_string(oRegistry.ReadInteger(pcName));
    } catch (const ERegistryException&) {
        sText += " no dword";
    }
    try {
        unsigned char ac[8];
        oRegistry.ReadBinaryData(pcName, ac, 8);
        sText += " binary " + std::string(reinterpret_cast<const char*>(ac), 8);
    } catch (const ERegistryException&) {
        sText += " no binary";
    }
    return sText;
}

// The store lives in the scratch folder of the run.
const std::string& StoreFile()
{
    static const std::string sFile = [] {
        ::setenv("XDG_CONFIG_HOME", fuzz::ScratchFolder().c_str(), 1);
        const std::string s = TRegistry::StoreFileName();
        for (size_t p = fuzz::ScratchFolder().size() + 1; (p = s.find('/', p)) != std::string::npos; p++)
            ::mkdir(s.substr(0, p).c_str(), 0700);
        return s;
    }();
    return sFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    if (!fuzz::WriteFile(StoreFile(), pData, uSize)) return 0;

    TRegistry oRegistry;
    const bool bExists = oRegistry.KeyExists(KEY);
    Check(oRegistry.OpenKey(KEY, false) == bExists, "a key that exists cannot be opened, or the reverse");
    // Without the key nothing is open, and the values of the key are none.
    std::string asBefore[NAME_COUNT];
    for (size_t i = 0; i < NAME_COUNT; i++)
        asBefore[i] = bExists ? Describe(oRegistry, NAMES[i]) : std::string("absent no dword no binary");
    Check(asBefore[0] == asBefore[5], "names matched with regard to case");
    try {
        oRegistry.ReadFloat("LatDeg");
        oRegistry.ReadBool("UseJulianDate");
    } catch (const ERegistryException&) {
    }

    // One value written into the key (created when missing).
    const size_t uWritten = uSize % NAME_COUNT;
    const int iValue = static_cast<int>(uSize * 2654435761u);
    oRegistry.CloseKey();
    Check(oRegistry.OpenKey(KEY, true), "the key cannot be created");
    try {
        oRegistry.WriteInteger(NAMES[uWritten], iValue);
    } catch (const ERegistryException&) {
        Check(false, "a value could not be written");
    }
    for (size_t i = 0; i < NAME_COUNT; i++) {
        // "LongDeg" and "longdeg" are one value.
        const bool bSameName = i == uWritten || ((uWritten == 0 || uWritten == 5) && (i == 0 || i == 5));
        if (bSameName)
            Check(oRegistry.ReadInteger(NAMES[i]) == iValue, "a written value does not read back");
        else
            Check(Describe(oRegistry, NAMES[i]) == asBefore[i], "a write changed another value");
    }
    return 0;
}
