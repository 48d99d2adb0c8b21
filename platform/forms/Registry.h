// The current user's registry: keys ("Software\Orlimbex\Settings") holding typed values
// (REG_DWORD integers, REG_BINARY data). Kept in one file of ours under $XDG_CONFIG_HOME
// (default ~/.config); a key is a name inside that file, never a path on disk. Needs no
// window.
//
// Key and value names match without regard to case. A key name is relative to the open key
// unless it starts with "\"; without an open key it is relative to the root. Every operation
// sees the store file as it is now: the program run keeps the store as it last read or saved
// it, and reads the file again when it changed on the disk (its inode, size or times). Every
// change saves the whole store through sys::WriteWholeFile, as a rule replacing the file in
// one step, while it holds the file's lock (sys::CChangeLock) that the other programs of the
// system wait for: the reading, the change and the save are one step, and a change that
// cannot wait long enough is refused. Reading creates nothing. A store file that
// could not be read (or not even looked at), or that holds more than 64 MiB, reads as empty
// and is never replaced.
#pragma once

#include <cstdint>

#include "platform/system/SysUtils.h"

typedef std::uint32_t HKEY;
// Only the current user's part of the registry is kept.
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;

// Registry value types.
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;

// A value of the wrong type or size, a missing value, or a change the store refused.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistry {
public:
    TRegistry();
    ~TRegistry();

    HKEY RootKey = HKEY_CURRENT_USER;

    // Opens the key; with bCanCreate a missing key is created with its missing parents.
    // False when the key is missing (and may not be created), its name is unusable (control
    // characters) or the store cannot be written.
    bool OpenKey(const AnsiString& sKey, bool bCanCreate);
    void CloseKey();
    bool KeyExists(const AnsiString& sKey) const;
    // The open key's path, without a leading "\" (empty when none is open).
    const AnsiString& CurrentPath() const { return m_sCurrentPath; }

    bool ValueExists(const AnsiString& sName) const;

    // Reads raise ERegistryException ("Invalid data type for '<name>'") when the value is
    // missing or has another type or size; writes raise it ("Failed to set data for '<name>'")
    // when the store refuses, followed by the file, its size and the limit for a store too
    // large to be read, else by the system's reason on a line of its own. A write replaces a
    // value of the same name, whatever its type.
    int ReadInteger(const AnsiString& sName) const;  // REG_DWORD
    void WriteInteger(const AnsiString& sName, int iValue);
    bool ReadBool(const AnsiString& sName) const;  // REG_DWORD, true when not 0
    void WriteBool(const AnsiString& sName, bool bValue);  // REG_DWORD 1 or 0
    double ReadFloat(const AnsiString& sName) const;  // REG_BINARY of 8 bytes, little-endian IEEE double
    void WriteFloat(const AnsiString& sName, double fValue);
    // REG_BINARY data of exactly iSize bytes (any other size raises); returns iSize.
    int ReadBinaryData(const AnsiString& sName, void* pBuffer, int iSize) const;
    void WriteBinaryData(const AnsiString& sName, const void* pBuffer, int iSize);

    // The file that keeps the current user's registry.
    static AnsiString StoreFileName();
    // Why the store refuses changes, beyond the refusal itself: ": the registry file <file>
    // holds <size> bytes, more than the <limit> bytes it may hold" for a store too large to
    // be read; else "\n" and the system's reason (for example "another save is writing the
    // file"), empty where there is none.
    static AnsiString StoreRefusal();

private:
    bool Resolve(const AnsiString& sKey, AnsiString& sPath) const;
    void WriteValue(const AnsiString& sName, std::uint32_t uType, const void* pData, int iSize);
    void ReadValue(const AnsiString& sName, std::uint32_t uType, void* pBuffer, int iSize) const;

    bool m_bKeyOpen = false;
    AnsiString m_sCurrentPath;
};
