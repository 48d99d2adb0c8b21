#include "Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <pwd.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SettingsFileIO.h"
#include "platform/system/SysFiles.h"
#include "platform/system/SysFilesChangeLock.h"

// The store file, one section per key:
//   [Software\Orlimbex\Settings]
//   "DefTimeZone"=dword:00000001
//   "LongDeg"=hex:00,00,00,00,00,00,22,40
// Value names escape "\" and the quote with a "\". Lines the reader does not understand are
// skipped.
namespace {

// Named after the suite, not after one of its programs: any program of it may keep its
// registry values here.
const char* const STORE_FOLDER = "binary-star-spectroscopy";
const char* const STORE_FILE = "HKEY_CURRENT_USER.reg";
const char* const STORE_HEADER = "; Registry of the current user";

struct SValue {
    AnsiString sName;
    std::uint32_t uType = 0;
    std::vector<unsigned char> vData;
};

// Names match as SameText does; the indexes hold them upper-cased, so that a store of many
// values is read and searched in time proportional to its size.
struct SKey {
    AnsiString sPath;  // components joined by "\", as first written
    std::vector<SValue> vValues;  // in the order of the file
    std::unordered_map<AnsiString, size_t> mValueAt;  // upper-cased name -> place in vValues

    const SValue* Find(const AnsiString& sName) const {
        const auto it = mValueAt.find(UpperCase(sName));
        return it != mValueAt.end() ? &vValues[it->second] : nullptr;
    }
    // Replaces the value of the same name in its place, or adds it after the others. With
    // bKeepName the replaced value's spelling stays.
    void Put(SValue&& oValue, bool bKeepName) {
        const auto oAt = mValueAt.emplace(UpperCase(oValue.sName), vValues.size());
        if (oAt.second) {
            vValues.push_back(std::move(oValue));
            return;
        }
        SValue& oOld = vValues[oAt.first->second];
        if (bKeepName) oValue.sName = std::move(oOld.sName);
        oOld = std::move(oValue);
    }
};

struct SStore {
    std::vector<SKey> vKeys;  // in the order of the file
    std::unordered_map<AnsiString, size_t> mKeyAt;  // upper-cased path -> place in vKeys

    SKey* Find(const AnsiString& sPath) {
        const auto it = mKeyAt.find(UpperCase(sPath));
        return it != mKeyAt.end() ? &vKeys[it->second] : nullptr;
    }
    const SKey* Find(const AnsiString& sPath) const { return const_cast<SStore*>(this)->Find(sPath); }
    // The key of that path; added after the others when missing.
    SKey& Get(const AnsiString& sPath) {
        const auto oAt = mKeyAt.emplace(UpperCase(sPath), vKeys.size());
        if (oAt.second) vKeys.push_back(SKey{sPath, {}, {}});
        return vKeys[oAt.first->second];
    }
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "name"=dword:xxxxxxxx or "name"=hex:xx,xx,... ; false when the line is no value.
bool ParseValue(const AnsiString& sLine, SValue& oValue) {
    if (sLine.empty() || sLine[0] != '"') return false;
    size_t i = 1;
    AnsiString sName;
    for (; i < sLine.size() && sLine[i] != '"'; ++i) {
        if (sLine[i] == '\\' && i + 1 < sLine.size()) ++i;
        sName += sLine[i];
    }
    if (i >= sLine.size() || i + 1 >= sLine.size() || sLine[i + 1] != '=') return false;
    const AnsiString sData = sLine.substr(i + 2);
    oValue.sName = sName;
    oValue.vData.clear();
    if (sData.compare(0, 6, "dword:") == 0) {
        if (sData.size() != 14) return false;
        std::uint32_t u = 0;
        for (size_t k = 6; k < 14; ++k) {
            const int d = HexDigit(sData[k]);
            if (d < 0) return false;
            u = (u << 4) | static_cast<std::uint32_t>(d);
        }
        oValue.uType = REG_DWORD;
        for (int k = 0; k < 4; ++k) oValue.vData.push_back(static_cast<unsigned char>((u >> (8 * k)) & 0xFF));
        return true;
    }
    if (sData.compare(0, 4, "hex:") == 0) {
        oValue.uType = REG_BINARY;
        size_t k = 4;
        while (k < sData.size()) {
            if (k + 1 >= sData.size()) return false;
            const int hi = HexDigit(sData[k]), lo = HexDigit(sData[k + 1]);
            if (hi < 0 || lo < 0) return false;
            oValue.vData.push_back(static_cast<unsigned char>(hi * 16 + lo));
            k += 2;
            if (k < sData.size() && sData[k++] != ',') return false;
        }
        return true;
    }
    return false;
}

// A real store holds a few kilobytes; a file larger than this is refused, never read into
// memory whole.
const long long MAX_STORE_SIZE = 64LL * 1024 * 1024;

enum class EReading { Read, Failed, TooLarge };

// The bytes of the store file, no more than MAX_STORE_SIZE of them, also of a file that grows
// meanwhile.
EReading ReadStoreText(const AnsiString& sFile, std::string& sContent) {
    if (sys::ReadWholeFile(sFile, sContent, static_cast<size_t>(MAX_STORE_SIZE))) return EReading::Read;
    return errno == EFBIG ? EReading::TooLarge : EReading::Failed;
}

// A key named twice is one key under its first spelling; a value named twice in a key is the
// last one, in the place of the first.
void ParseStore(const std::string& sContent, SStore& oStore) {
    oStore = SStore();
    SKey* pKey = nullptr;
    size_t uStart = 0;
    while (uStart < sContent.size()) {
        size_t uEnd = sContent.find('\n', uStart);
        if (uEnd == std::string::npos) uEnd = sContent.size();
        AnsiString sLine = sContent.substr(uStart, uEnd - uStart);
        uStart = uEnd + 1;
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.size() >= 2 && sLine[0] == '[' && sLine.back() == ']') {
            pKey = &oStore.Get(sLine.substr(1, sLine.size() - 2));
            continue;
        }
        SValue oValue;
        if (pKey == nullptr || !ParseValue(sLine, oValue)) continue;
        pKey->Put(std::move(oValue), false);
    }
}

size_t EscapedNameSize(const AnsiString& sName) {
    return sName.size() + static_cast<size_t>(std::count_if(sName.begin(), sName.end(),
                                                            [](char c) { return c == '"' || c == '\\'; }));
}

bool IsDword(const SValue& oValue) { return oValue.uType == REG_DWORD && oValue.vData.size() == 4; }

// The size of the store's text, known before the text is made: a store too large to be read
// again is refused before anything is made. !bExact: a bound, quicker to tell, which takes
// every character of a name for an escaped one.
size_t StoreTextSize(const SStore& oStore, bool bExact) {
    size_t uSize = std::strlen(STORE_HEADER) + 1;
    for (const SKey& oKey : oStore.vKeys) {
        uSize += oKey.sPath.size() + 4;  // "\n[" path "]\n"
        for (const SValue& oValue : oKey.vValues) {
            const size_t uBytes = oValue.vData.size();
            // '"' name '"' '=' data '\n'; data "dword:xxxxxxxx", or "hex:" and "xx" each but the
            // first after a ','
            const size_t uData = IsDword(oValue) ? 14 : 4 + (uBytes > 0 ? 3 * uBytes - 1 : 0);
            uSize += (bExact ? EscapedNameSize(oValue.sName) : 2 * oValue.sName.size()) + 4 + uData;
        }
    }
    return uSize;
}

std::string StoreText(const SStore& oStore) {
    std::string sOut = AnsiString(STORE_HEADER) + "\n";
    for (const SKey& oKey : oStore.vKeys) {
        sOut += "\n[" + oKey.sPath + "]\n";
        for (const SValue& oValue : oKey.vValues) {
            sOut += '"';
            for (char c : oValue.sName) {
                if (c == '"' || c == '\\') sOut += '\\';
                sOut += c;
            }
            sOut += "\"=";
            if (IsDword(oValue)) {
                std::uint32_t u = 0;
                for (int k = 3; k >= 0; --k) u = (u << 8) | oValue.vData[k];
                char acText[16];
                std::snprintf(acText, sizeof acText, "dword:%08x", u);
                sOut += acText;
            } else {
                static const char acDigits[] = "0123456789abcdef";
                sOut += "hex:";
                for (size_t k = 0; k < oValue.vData.size(); ++k) {
                    if (k > 0) sOut += ',';
                    sOut += acDigits[oValue.vData[k] >> 4];
                    sOut += acDigits[oValue.vData[k] & 0x0F];
                }
            }
            sOut += '\n';
        }
    }
    return sOut;
}

// Names in the store are single lines.
bool HasControlCharacter(const AnsiString& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

// Adds the key and its missing parents.
void AddKey(SStore& oStore, const AnsiString& sPath) {
    size_t p = 0;
    while (true) {
        const size_t q = sPath.find('\\', p);
        const AnsiString sPart = sPath.substr(0, q);
        if (!sPart.empty()) oStore.Get(sPart);
        if (q == AnsiString::npos) break;
        p = q + 1;
    }
}

// The store as this program run last read or saved it. The file is read again only when it
// changed on the disk, or when another file is the store now (XDG_CONFIG_HOME changed), so
// that the reads and writes of a run cost one reading of it.
class CStoreCache {
public:
    // The store as its file holds it now; empty when the file could not be read.
    SStore& Current() {
        Load(nullptr);
        return m_oStore;
    }
    // Changes the store (as Current gave it) and saves it; when the change or the save fails,
    // the file is read again next time, since it does not hold the change. A file that is
    // there but could not be read is never replaced: its values are not in memory and would
    // be lost. Other programs of the system write the store too (a second Orlimbex): the
    // reading, the change and the save are one step against them, under the lock of the file
    // itself that they wait for, or each would keep only its own changes.
    template <class FChange>
    bool Change(FChange fnChange) {
        m_llWouldHold = 0;
        // The reason of the reading that failed stays.
        if (!m_bLoaded) return false;
        m_iFailure = 0;
        try {
            // First on the store as last read, so that a change that would make it too large
            // to be read again is refused before anything is made on the disk.
            fnChange(m_oStore);
            if (!Fits(m_oStore) || !SaveUnderLock(fnChange)) {
                m_bLoaded = false;
                return false;
            }
        } catch (...) {
            m_bLoaded = false;
            throw;
        }
        return true;
    }
    // Why the last change was refused, beyond the refusal itself: for a store too large to
    // be read, or that a save would make so, its size; else the system's reason on a line
    // of its own (empty where there is none).
    AnsiString Refusal() const {
        if (m_llWouldHold != 0)
            return Format(": the registry file %s would hold %lld bytes, more than the %lld bytes it may hold",
                          m_sFile.c_str(), m_llWouldHold, MAX_STORE_SIZE);
        if (m_llTooLarge > MAX_STORE_SIZE)
            return Format(": the registry file %s holds %lld bytes, more than the %lld bytes it may hold",
                          m_sFile.c_str(), m_llTooLarge, MAX_STORE_SIZE);
        // It grew beyond the limit while it was read: its size is not known.
        if (m_llTooLarge != 0)
            return Format(": the registry file %s holds more than the %lld bytes it may hold", m_sFile.c_str(),
                          MAX_STORE_SIZE);
        if (m_iFailure != 0) return AnsiString("\n") + sys::ErrorText(m_iFailure);
        return AnsiString();
    }

    std::mutex m_oLock;

private:
    // Brings the store up to its file; pLock: under the change lock. True when the store in
    // memory was replaced (by the file's values, or by none where the file cannot be read).
    bool Load(const sys::CChangeLock* pLock) {
        const AnsiString sFile = TRegistry::StoreFileName();
        const settingsio::SFileStamp oStamp = settingsio::SFileStamp::Of(sFile);
        if (m_bLoaded && sFile == m_sFile && m_oKnown.Holds(oStamp, pLock)) return false;
        // The store counts as read only once a reading succeeded: till then a file that is
        // there, or may be (the look at it failed), holds values that a save would lose. A
        // file that cannot be read now is read again next time.
        m_bLoaded = false;
        m_llTooLarge = 0;
        m_sFile = sFile;
        m_oStore = SStore();
        SStore oRead;
        std::string sContent;
        try {
            EReading eReading = EReading::Read;
            if (oStamp.iError != 0) {
                eReading = EReading::Failed;
                errno = oStamp.iError;
            } else if (oStamp.bExists) {
                // Too large: refused without reading a byte.
                eReading = oStamp.lSize > MAX_STORE_SIZE ? EReading::TooLarge : ReadStoreText(sFile, sContent);
                // One that grew while it was read holds more than the limit, how much more is
                // not known.
                if (eReading == EReading::TooLarge) m_llTooLarge = std::max<long long>(oStamp.lSize, 1);
            }
            if (eReading != EReading::Read) {
                m_iFailure = errno != 0 ? errno : EIO;
                return true;
            }
            ParseStore(sContent, oRead);
        } catch (const std::bad_alloc&) {
            // No memory for the reading: as a file that cannot be read now, the reads give
            // their defaults.
            m_iFailure = ENOMEM;
            return true;
        }
        m_iFailure = 0;
        m_oStore = std::move(oRead);
        m_oKnown = settingsio::SKnownFile(oStamp, sContent);
        m_bLoaded = true;
        return true;
    }

    // What is saved must read again.
    bool Fits(const SStore& oStore) {
        if (StoreTextSize(oStore, false) <= static_cast<size_t>(MAX_STORE_SIZE)) return true;
        const size_t uSize = StoreTextSize(oStore, true);
        if (uSize <= static_cast<size_t>(MAX_STORE_SIZE)) return true;
        m_llWouldHold = static_cast<long long>(uSize);
        return false;
    }

    template <class FChange>
    bool SaveUnderLock(FChange fnChange) {
        const size_t p = m_sFile.rfind('/');
        int iError = 0;
        if (p != AnsiString::npos && p > 0 && !sys::MakeFolders(m_sFile.substr(0, p), &iError)) {
            m_iFailure = iError;
            return false;
        }
        sys::CChangeLock oChange;
        if (!oChange.Take(m_sFile, iError)) {
            m_iFailure = iError;
            return false;
        }
        // Another program saved the store since it was read: the change goes to its values.
        if (Load(&oChange)) {
            if (!m_bLoaded) return false;
            fnChange(m_oStore);
            if (!Fits(m_oStore)) return false;
        }
        std::string sText = StoreText(m_oStore);
        struct stat oWritten;
        if (!oChange.Write(sText, iError, oWritten)) {
            m_iFailure = iError;
            return false;
        }
        // The file this save wrote, not whatever the name leads to by now.
        m_oKnown = settingsio::SKnownFile(settingsio::SFileStamp::Of(oWritten), sText);
        return true;
    }

    bool m_bLoaded = false;
    // The size of a store refused as too large to be read; at most the limit (but not 0) for
    // one that grew beyond it while it was read.
    long long m_llTooLarge = 0;
    long long m_llWouldHold = 0;  // the size of a store that a save would have made too large
    int m_iFailure = 0;  // the system's reason of the last failed reading or change, or 0
    AnsiString m_sFile;
    settingsio::SKnownFile m_oKnown;
    SStore m_oStore;
};

CStoreCache& StoreCache() {
    static CStoreCache s_oCache;
    return s_oCache;
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() { CloseKey(); }

AnsiString TRegistry::StoreRefusal() {
    CStoreCache& oCache = StoreCache();
    std::lock_guard<std::mutex> oLock(oCache.m_oLock);
    return oCache.Refusal();
}

AnsiString TRegistry::StoreFileName() {
    AnsiString sConfig;
    const char* pcConfig = std::getenv("XDG_CONFIG_HOME");
    if (pcConfig != nullptr && pcConfig[0] == '/') {
        sConfig = pcConfig;
    } else {
        const char* pcHome = std::getenv("HOME");
        if (pcHome == nullptr || pcHome[0] == '\0') {
            const passwd* pUser = ::getpwuid(::getuid());
            pcHome = pUser != nullptr ? pUser->pw_dir : "/tmp";
        }
        sConfig = AnsiString(pcHome) + "/.config";
    }
    return sConfig + "/" + STORE_FOLDER + "/" + STORE_FILE;
}

// The full path of a key name: relative to the open key unless it starts with "\"; empty
// components (doubled or trailing "\") are dropped. False for unusable names.
bool TRegistry::Resolve(const AnsiString& sKey, AnsiString& sPath) const {
    if (RootKey != HKEY_CURRENT_USER || HasControlCharacter(sKey)) return false;
    const bool bAbsolute = !sKey.empty() && sKey[0] == '\\';
    const AnsiString sJoined = (bAbsolute || !m_bKeyOpen) ? sKey : m_sCurrentPath + "\\" + sKey;
    sPath.clear();
    size_t p = 0;
    while (p <= sJoined.size()) {
        size_t q = sJoined.find('\\', p);
        if (q == AnsiString::npos) q = sJoined.size();
        if (q > p) {
            if (!sPath.empty()) sPath += '\\';
            sPath += sJoined.substr(p, q - p);
        }
        p = q + 1;
    }
    return true;
}

bool TRegistry::OpenKey(const AnsiString& sKey, bool bCanCreate) {
    AnsiString sPath;
    if (!Resolve(sKey, sPath)) return false;
    if (!sPath.empty()) {
        CStoreCache& oCache = StoreCache();
        std::lock_guard<std::mutex> oLock(oCache.m_oLock);
        SStore& oStore = oCache.Current();
        const SKey* pKey = oStore.Find(sPath);
        if (pKey != nullptr) {
            sPath = pKey->sPath;
        } else {
            if (!bCanCreate) return false;
            if (!oCache.Change([&](SStore& oChanged) { AddKey(oChanged, sPath); })) return false;
        }
    }
    m_bKeyOpen = true;
    m_sCurrentPath = sPath;
    return true;
}

void TRegistry::CloseKey() {
    m_bKeyOpen = false;
    m_sCurrentPath.clear();
}

bool TRegistry::KeyExists(const AnsiString& sKey) const {
    AnsiString sPath;
    if (!Resolve(sKey, sPath)) return false;
    if (sPath.empty()) return true;
    CStoreCache& oCache = StoreCache();
    std::lock_guard<std::mutex> oLock(oCache.m_oLock);
    return oCache.Current().Find(sPath) != nullptr;
}

bool TRegistry::ValueExists(const AnsiString& sName) const {
    if (RootKey != HKEY_CURRENT_USER) return false;
    CStoreCache& oCache = StoreCache();
    std::lock_guard<std::mutex> oLock(oCache.m_oLock);
    const SKey* pKey = oCache.Current().Find(m_sCurrentPath);
    return pKey != nullptr && pKey->Find(sName) != nullptr;
}

void TRegistry::ReadValue(const AnsiString& sName, std::uint32_t uType, void* pBuffer, int iSize) const {
    if (RootKey == HKEY_CURRENT_USER) {
        CStoreCache& oCache = StoreCache();
        std::lock_guard<std::mutex> oLock(oCache.m_oLock);
        const SKey* pKey = oCache.Current().Find(m_sCurrentPath);
        const SValue* pValue = pKey != nullptr ? pKey->Find(sName) : nullptr;
        if (pValue != nullptr && pValue->uType == uType && iSize >= 0 &&
            pValue->vData.size() == static_cast<size_t>(iSize)) {
            if (iSize > 0) std::memcpy(pBuffer, pValue->vData.data(), static_cast<size_t>(iSize));
            return;
        }
    }
    throw ERegistryException(Format("Invalid data type for '%s'", sName.c_str()));
}

void TRegistry::WriteValue(const AnsiString& sName, std::uint32_t uType, const void* pData, int iSize) {
    const AnsiString sRefused = Format("Failed to set data for '%s'", sName.c_str());
    if (RootKey != HKEY_CURRENT_USER || HasControlCharacter(sName) || iSize < 0 || (iSize > 0 && pData == nullptr))
        throw ERegistryException(sRefused);
    SValue oNew;
    oNew.sName = sName;
    oNew.uType = uType;
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    if (iSize > 0) oNew.vData.assign(p, p + iSize);
    CStoreCache& oCache = StoreCache();
    std::lock_guard<std::mutex> oLock(oCache.m_oLock);
    oCache.Current();
    const bool bSaved = oCache.Change([&](SStore& oStore) {
        // The open key was deleted meanwhile (or none is open): the value goes to a new one.
        if (oStore.Find(m_sCurrentPath) == nullptr) AddKey(oStore, m_sCurrentPath);
        SValue oValue = oNew;
        oStore.Get(m_sCurrentPath).Put(std::move(oValue), true);
    });
    if (!bSaved) throw ERegistryException(sRefused + oCache.Refusal());
}

namespace {
void PutLittleEndian(std::uint32_t u, unsigned char* p) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFF);
}
std::uint32_t GetLittleEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

int TRegistry::ReadInteger(const AnsiString& sName) const {
    unsigned char ac[4];
    ReadValue(sName, REG_DWORD, ac, 4);
    return static_cast<int>(GetLittleEndian(ac));
}

void TRegistry::WriteInteger(const AnsiString& sName, int iValue) {
    unsigned char ac[4];
    PutLittleEndian(static_cast<std::uint32_t>(iValue), ac);
    WriteValue(sName, REG_DWORD, ac, 4);
}

bool TRegistry::ReadBool(const AnsiString& sName) const { return ReadInteger(sName) != 0; }

void TRegistry::WriteBool(const AnsiString& sName, bool bValue) { WriteInteger(sName, bValue ? 1 : 0); }

double TRegistry::ReadFloat(const AnsiString& sName) const {
    unsigned char ac[8];
    ReadValue(sName, REG_BINARY, ac, 8);
    std::uint64_t u = 0;
    for (int k = 7; k >= 0; --k) u = (u << 8) | ac[k];
    double f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

void TRegistry::WriteFloat(const AnsiString& sName, double fValue) {
    std::uint64_t u;
    std::memcpy(&u, &fValue, sizeof u);
    unsigned char ac[8];
    for (int k = 0; k < 8; ++k) ac[k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFF);
    WriteValue(sName, REG_BINARY, ac, 8);
}

int TRegistry::ReadBinaryData(const AnsiString& sName, void* pBuffer, int iSize) const {
    ReadValue(sName, REG_BINARY, pBuffer, iSize);
    return iSize;
}

void TRegistry::WriteBinaryData(const AnsiString& sName, const void* pBuffer, int iSize) {
    WriteValue(sName, REG_BINARY, pBuffer, iSize);
}
