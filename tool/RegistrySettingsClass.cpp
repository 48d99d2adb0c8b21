#include "tool/RegistrySettingsClass.h"

#include "platform/forms/Registry.h"

namespace {

// The key of a section, relative to HKEY_CURRENT_USER.
AnsiString SectionKey(const AnsiString& sSection)
{
    return AnsiString("Software\\Orlimbex\\") + sSection;
}

// Opens the section's key for a typed read or write; a key that will not open is an error
// of the registry, not a silent default. A store refused for its size says so.
void OpenSectionKey(TRegistry& oRegistry, const AnsiString& sSection)
{
    const AnsiString sKey = SectionKey(sSection);
    if (!oRegistry.OpenKey(sKey, true))
        throw ERegistryException(Format("Failed to open key '%s'", sKey.c_str()) + TRegistry::StoreRefusal());
}

// Runs fnUse on the registry with the section's key open.
template <class TUse>
auto WithSectionKey(const AnsiString& sSection, TUse fnUse)
{
    TRegistry oRegistry;
    oRegistry.RootKey = HKEY_CURRENT_USER;
    OpenSectionKey(oRegistry, sSection);
    return fnUse(oRegistry);
}

}  // namespace

bool CRegistrySettings::SettingExists(const AnsiString& sSection, const AnsiString& sName)
{
    TRegistry oRegistry;
    oRegistry.RootKey = HKEY_CURRENT_USER;
    const AnsiString sKey = SectionKey(sSection);
    if (!oRegistry.KeyExists(sKey)) return false;
    if (!oRegistry.OpenKey(sKey, false)) return false;
    return oRegistry.ValueExists(sName);
}

double CRegistrySettings::ReadFloatSetting(const AnsiString& sSection, const AnsiString& sName, double fDefault)
{
    if (!SettingExists(sSection, sName)) return fDefault;
    return WithSectionKey(sSection, [&](TRegistry& oRegistry) { return oRegistry.ReadFloat(sName); });
}

bool CRegistrySettings::ReadBoolSetting(const AnsiString& sSection, const AnsiString& sName, bool bDefault)
{
    if (!SettingExists(sSection, sName)) return bDefault;
    return WithSectionKey(sSection, [&](TRegistry& oRegistry) { return oRegistry.ReadBool(sName); });
}

int32_t CRegistrySettings::ReadIntegerSetting(const AnsiString& sSection, const AnsiString& sName, int32_t lDefault)
{
    if (!SettingExists(sSection, sName)) return lDefault;
    return WithSectionKey(sSection, [&](TRegistry& oRegistry) { return oRegistry.ReadInteger(sName); });
}

void CRegistrySettings::WriteFloatSetting(const AnsiString& sSection, const AnsiString& sName, double fValue)
{
    WithSectionKey(sSection, [&](TRegistry& oRegistry) { oRegistry.WriteFloat(sName, fValue); });
}

void CRegistrySettings::WriteBoolSetting(const AnsiString& sSection, const AnsiString& sName, bool bValue)
{
    WithSectionKey(sSection, [&](TRegistry& oRegistry) { oRegistry.WriteBool(sName, bValue); });
}

void CRegistrySettings::WriteIntegerSetting(const AnsiString& sSection, const AnsiString& sName, int32_t lValue)
{
    WithSectionKey(sSection, [&](TRegistry& oRegistry) { oRegistry.WriteInteger(sName, lValue); });
}
