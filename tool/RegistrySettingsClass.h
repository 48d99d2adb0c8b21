// The few settings of Orlimbex in the current user's registry, under "Software\Orlimbex\"
// followed by the section name. Every operation opens the registry, does one read or write
// and releases it again; nothing is cached.
#pragma once

#include <cstdint>

#include "platform/system/SysUtils.h"

class CRegistrySettings {
public:
    // True when the section's key exists and holds a value of that name; creates nothing.
    static bool SettingExists(const AnsiString& sSection, const AnsiString& sName);

    // The stored value, or the default when the key or the value is absent. A value of the
    // wrong type or size raises ERegistryException.
    static double ReadFloatSetting(const AnsiString& sSection, const AnsiString& sName, double fDefault);
    static bool ReadBoolSetting(const AnsiString& sSection, const AnsiString& sName, bool bDefault);
    static int32_t ReadIntegerSetting(const AnsiString& sSection, const AnsiString& sName, int32_t lDefault);

    // Replace the value, creating the section's key when missing. A key that cannot be opened
    // or a value that cannot be written raises ERegistryException.
    static void WriteFloatSetting(const AnsiString& sSection, const AnsiString& sName, double fValue);
    static void WriteBoolSetting(const AnsiString& sSection, const AnsiString& sName, bool bValue);
    static void WriteIntegerSetting(const AnsiString& sSection, const AnsiString& sName, int32_t lValue);
};
