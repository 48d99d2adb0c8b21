// The place of the file that a path leads to: its folder, open, and its name there, found
// one name at a time under the rule for links in shared folders.
#pragma once

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace sys::files {

// Keeps the reason of the first call that failed; always false, so that a failure reads
// "return Fail(iError);".
inline bool Fail(int& iError, int iReason = errno) {
    if (iError == 0) iError = iReason != 0 ? iReason : EIO;
    return false;
}

// A descriptor closed with its scope.
class CDescriptor {
public:
    explicit CDescriptor(int iFile = -1) : m_iFile(iFile) {}
    ~CDescriptor() { Reset(); }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;

    int Get() const { return m_iFile; }
    bool IsOpen() const { return m_iFile >= 0; }
    // Gives the descriptor up without closing it.
    int Release() {
        const int iFile = m_iFile;
        m_iFile = -1;
        return iFile;
    }
    void Reset(int iFile = -1) {
        if (m_iFile >= 0) ::close(m_iFile);
        m_iFile = iFile;
    }

private:
    int m_iFile;
};

// The folder part of a path: "." where it names none, "/" for a name in the root.
std::string FolderOf(const std::string& sPath);

// The name by which the system opens again what a descriptor of ours holds, also a file
// without a name or a folder under which other names follow.
std::string OwnDescriptorPath(int iFile);

// The kernel's rules for shared folders, whatever the system's setting: in a sticky folder
// that everyone may write, a link is followed and an existing regular file is written only
// where it is ours or the folder owner's, also by the superuser. Another user may plant a
// link there that points at a file of ours, or leave a file under the name we save, and
// would read what we write into it.
bool SharedFolderAllows(int iFolder, const struct stat& oEntry);

// The folder of the file that a path leads to, open, and the file's name in it. The path is
// followed one name at a time, so that the rule for links in shared folders holds whatever
// the system's setting, no link is looked up twice (someone may change it in between), and
// every later call, relative to the folder, works for a path of any length.
class CPlace {
public:
    // 0, or the reason the path leads nowhere (a missing folder, a loop of links, a link that
    // may not be followed: EACCES).
    // bMakeFolders: a missing name on the way, and the last one, is made a folder (mode
    // 0700); nothing is made behind a link that may not be followed.
    int Resolve(const std::string& sPath, bool bMakeFolders = false);

    int Folder() const { return m_oFolder.Get(); }
    const std::string& Name() const { return m_sName; }
    const char* NameText() const { return m_sName.c_str(); }

    // The folder's full name, as the system tells it; empty where it cannot.
    std::string FolderPath() const;

private:
    bool OpenRoot(const char* pcRoot);

    CDescriptor m_oFolder;
    std::string m_sName;
};

}  // namespace sys::files
