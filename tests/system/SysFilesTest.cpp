// The one safe save of every file, and the readers' refusal of anything but a regular file.
#include "platform/system/SysFiles.h"
#include "platform/system/SysFilesChangeLock.h"

#include <gtest/gtest.h>

#include "tests/FailingCalls.h"
#include "tests/FileSizeLimit.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <initializer_list>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>

namespace {

// The user a root test run writes as to meet a folder it may not write (nobody).
const uid_t OTHER_USER = 65534;

const std::string OLD_CONTENT = "the old content\r\n";
// Larger than the file-size limit of the full-disk cases.
const std::string NEW_CONTENT = std::string(20000, 'n') + "\r\n";
const rlim_t SMALL_FILE_LIMIT = 4096;

std::string ReadBytes(const std::string& sPath)
{
    std::ifstream oFile(sPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& sPath, const std::string& sContent)
{
    std::ofstream(sPath, std::ios::binary) << sContent;
}

mode_t CurrentUmask()
{
    const mode_t uMask = ::umask(0);
    ::umask(uMask);
    return uMask;
}

// The hidden files of saves (temporaries and copies of old content) in the folder and
// the folders in it.
std::vector<std::string> HiddenFiles(const std::string& sFolder, const char* pcMark)
{
    std::vector<std::string> vFiles;
    if (DIR* pDir = ::opendir(sFolder.c_str())) {
        while (const dirent* pEntry = ::readdir(pDir)) {
            const std::string sPath = sFolder + "/" + pEntry->d_name;
            struct stat oStat;
            if (std::strstr(pEntry->d_name, pcMark) != nullptr)
                vFiles.push_back(sPath);
            else if (pEntry->d_name[0] != '.' && ::lstat(sPath.c_str(), &oStat) == 0 && S_ISDIR(oStat.st_mode))
                for (const std::string& s : HiddenFiles(sPath, pcMark)) vFiles.push_back(s);
        }
        ::closedir(pDir);
    }
    return vFiles;
}

const char TEMPORARY[] = "TombasilSave";
const char COPY[] = "TombasilBackup";

size_t LeftoverFiles(const std::string& sFolder)
{
    return HiddenFiles(sFolder, TEMPORARY).size() + HiddenFiles(sFolder, COPY).size();
}

// The extended attributes of a file, the access ACL among them, by name.
std::map<std::string, std::string> Attributes(const std::string& sPath)
{
    std::map<std::string, std::string> mAttributes;
    char acList[65536], acValue[65536];
    const ssize_t lList = ::listxattr(sPath.c_str(), acList, sizeof acList);
    for (ssize_t p = 0; p < lList; p += static_cast<ssize_t>(std::strlen(acList + p)) + 1) {
        const ssize_t lValue = ::getxattr(sPath.c_str(), acList + p, acValue, sizeof acValue);
        mAttributes[acList + p] = lValue >= 0 ? std::string(acValue, static_cast<size_t>(lValue)) : "(unread)";
    }
    return mAttributes;
}

// An ACL as the system stores it, with an entry for the other user: a version, then per
// entry its kind, its rights and the user or group it names.
std::string AclOfOtherUser(uint16_t uOwner, uint16_t uOtherUser, uint16_t uGroup, uint16_t uMask, uint16_t uOthers)
{
    const uint32_t NO_ID = 0xFFFFFFFF;
    const struct {
        uint16_t uTag, uRights;
        uint32_t uId;
    } aoEntries[] = {
        {0x01, uOwner, NO_ID},           // the file's owner
        {0x02, uOtherUser, OTHER_USER},  // a user named by the ACL
        {0x04, uGroup, NO_ID},           // the file's group
        {0x10, uMask, NO_ID},            // the most that the named entries and the group get
        {0x20, uOthers, NO_ID},
    };
    std::string s("\x02\x00\x00\x00", 4);
    for (const auto& e : aoEntries) {
        for (int i = 0; i < 2; i++) s += static_cast<char>(e.uTag >> (8 * i));
        for (int i = 0; i < 2; i++) s += static_cast<char>(e.uRights >> (8 * i));
        for (int i = 0; i < 4; i++) s += static_cast<char>(e.uId >> (8 * i));
    }
    return s;
}

const char ACCESS_ACL[] = "system.posix_acl_access";

// The folder in a scratch folder where a small disk of its own is mounted.
const char SMALL_DISK[] = "small";

// A small disk (1 MiB) in the folder, of the given file system (tmpfs, ramfs); empty when
// it cannot be mounted here (it needs the superuser).
std::string MountSmallDisk(const std::string& sFolder, const char* pcType)
{
    const std::string sDisk = sFolder + "/" + SMALL_DISK;
    ::mkdir(sDisk.c_str(), 0755);
    if (::mount(pcType, sDisk.c_str(), pcType, 0, "size=1m,mode=0755") != 0) return "";
    return sDisk;
}

// A scratch folder outside the build tree, which every user may enter (the cases that
// write as another user need that).
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* pcTemp = std::getenv("TMPDIR");
        std::string sTemplate = std::string(pcTemp != nullptr && *pcTemp ? pcTemp : "/tmp") + "/sysfiles-XXXXXX";
        if (::mkdtemp(&sTemplate[0]) != nullptr) m_sPath = sTemplate;
        ::chmod(m_sPath.c_str(), 0755);
    }
    ~ScratchFolder()
    {
        ::umount2((m_sPath + "/" + SMALL_DISK).c_str(), MNT_DETACH);
        ::chmod(m_sPath.c_str(), 0755);
        RemoveTree(m_sPath);
    }

    const std::string& Path() const { return m_sPath; }

private:
    static void RemoveTree(const std::string& sPath)
    {
        struct stat oStat;
        if (::lstat(sPath.c_str(), &oStat) != 0) return;
        if (S_ISDIR(oStat.st_mode)) {
            ::chmod(sPath.c_str(), 0755);
            if (DIR* pDir = ::opendir(sPath.c_str())) {
                while (const dirent* pEntry = ::readdir(pDir))
                    if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0)
                        RemoveTree(sPath + "/" + pEntry->d_name);
                ::closedir(pDir);
            }
            ::rmdir(sPath.c_str());
        } else {
            ::unlink(sPath.c_str());
        }
    }
    std::string m_sPath;
};

// How the save of a case runs.
enum class EWriter {
    Self,              // this process, as it is
    SmallFileLimit,    // this process, with a file-size limit below the content: a full disk
    WithoutFolderRights,  // a user who may write the file but not its folder
    Owner,             // the owner of the file and its folder, without the superuser's rights
    WithoutReservation,   // this process, where room cannot be reserved
    SmallFileLimitWithoutReservation,  // both: the writes in place fail in the middle
    OwnerWithWriteError,  // the owner, where the writes in place fail in the middle
};

// A fault that the save of a case meets, played in a child process.
enum class EFault {
    None,
    WriteError,   // writes fail in the middle (a file-size limit where no room is reserved)
    CutError,     // the device refuses to cut the file (EIO)
    FlushError,   // the device reports a write error at the flush (EIO)
    ModeRefused,  // the file system refuses every change of a mode (EPERM)
};

// Where a case saves and which file it then inspects; an empty sSkip runs the case.
struct SPrepared {
    std::string sSavePath;
    std::string sFile;
    std::string sSkip;
};

struct SSaveCase {
    const char* pcName;
    SPrepared (*Prepare)(const std::string& sFolder);
    EWriter eWriter;
    bool bSaved;      // the save reports success
    bool bInPlace;    // an existing file keeps its inode (no rename)
    int iError;       // the reason a failed save gives
    // A failed save changed the old file's time: the system's refused reservation of room,
    // or the old content written back. Else it never wrote the file.
    bool bTimeChanged = false;
    EFault eFault = EFault::None;
};

// A case shows as its name (and not as bytes that change from build to build).
void PrintTo(const SSaveCase& c, std::ostream* pStream) { *pStream << c.pcName; }

// A file of ours with the old content.
SPrepared OldFile(const std::string& sFolder, const char* pcName, mode_t uMode)
{
    const std::string s = sFolder + "/" + pcName;
    WriteBytes(s, OLD_CONTENT);
    ::chmod(s.c_str(), uMode);
    return {s, s, ""};
}

SPrepared Plain(const std::string& sFolder) { return OldFile(sFolder, "plain.txt", 0640); }

SPrepared GroupWritable(const std::string& sFolder)
{
    const SPrepared o = Plain(sFolder);
    ::chmod(o.sFile.c_str(), 0664);
    return o;
}

// Longer than the new content, so that the file must be cut.
const std::string LONG_OLD_CONTENT = std::string(30000, 'o') + "\r\n";

SPrepared NewName(const std::string& sFolder)
{
    const std::string s = sFolder + "/new.txt";
    return {s, s, ""};
}

SPrepared HardLink(const std::string& sFolder)
{
    const std::string s = sFolder + "/linked.txt";
    WriteBytes(s, OLD_CONTENT);
    ::link(s.c_str(), (sFolder + "/other-name.txt").c_str());
    return {s, s, ""};
}

SPrepared LongHardLink(const std::string& sFolder)
{
    const SPrepared o = HardLink(sFolder);
    WriteBytes(o.sFile, LONG_OLD_CONTENT);
    return o;
}

SPrepared LinkToNewFile(const std::string& sFolder)
{
    ::symlink("made-by-link.txt", (sFolder + "/link.txt").c_str());
    return {sFolder + "/link.txt", sFolder + "/made-by-link.txt", ""};
}

SPrepared LinkToFile(const std::string& sFolder)
{
    const std::string s = sFolder + "/pointed-to.txt";
    WriteBytes(s, OLD_CONTENT);
    ::symlink("pointed-to.txt", (sFolder + "/link.txt").c_str());
    return {sFolder + "/link.txt", s, ""};
}

SPrepared FileOfAnotherUser(const std::string& sFolder)
{
    const std::string s = sFolder + "/theirs.txt";
    WriteBytes(s, OLD_CONTENT);
    ::chmod(s.c_str(), 0666);
    if (::geteuid() != 0 || ::chown(s.c_str(), OTHER_USER, OTHER_USER) != 0)
        return {s, s, "a file of another user needs a run as root"};
    return {s, s, ""};
}

// The writer (see EWriter::WithoutFolderRights) owns the file, not the folder.
SPrepared FileInLockedFolder(const std::string& sFolder)
{
    const std::string sLocked = sFolder + "/locked";
    ::mkdir(sLocked.c_str(), 0755);
    const std::string s = sLocked + "/project.txt";
    WriteBytes(s, OLD_CONTENT);
    ::chmod(s.c_str(), 0644);
    if (::geteuid() == 0) ::chown(s.c_str(), OTHER_USER, OTHER_USER);
    return {s, s, ""};
}

SPrepared LongFileInLockedFolder(const std::string& sFolder)
{
    const SPrepared o = FileInLockedFolder(sFolder);
    WriteBytes(o.sFile, LONG_OLD_CONTENT);
    return o;
}

SPrepared NewNameInLockedFolder(const std::string& sFolder)
{
    const std::string sLocked = sFolder + "/locked";
    ::mkdir(sLocked.c_str(), 0755);
    return {sLocked + "/new.txt", sLocked + "/new.txt", ""};
}

SPrepared ReadOnlyFile(const std::string& sFolder)
{
    const std::string s = sFolder + "/read-only.txt";
    WriteBytes(s, OLD_CONTENT);
    ::chmod(s.c_str(), 0444);
    return {s, s, ""};
}

// A folder that everyone may write, "shared" ("chmod 1777" makes it sticky, as /tmp), with a
// link "shared/report.mtx" to sTarget that belongs to the given user (or to us: -1), and the
// folder to uFolderOwner. Skipped where links cannot be given to another user.
SPrepared LinkInFolder(const std::string& sFolder, mode_t uFolderMode, const std::string& sTarget, uid_t uLinkOwner,
                       uid_t uFolderOwner, const std::string& sFile)
{
    const std::string sShared = sFolder + "/shared", sLink = sShared + "/report.mtx";
    ::mkdir(sShared.c_str(), 0755);
    ::chmod(sShared.c_str(), uFolderMode);
    ::symlink(sTarget.c_str(), sLink.c_str());
    const uid_t NOT_CHANGED = static_cast<uid_t>(-1);
    if ((uLinkOwner != NOT_CHANGED && ::lchown(sLink.c_str(), uLinkOwner, uLinkOwner) != 0) ||
        (uFolderOwner != NOT_CHANGED && ::chown(sShared.c_str(), uFolderOwner, uFolderOwner) != 0))
        return {sLink, sFile, "links of another user need a run as root"};
    return {sLink, sFile, ""};
}

const uid_t OURS = static_cast<uid_t>(-1);

SPrepared SecretFile(const std::string& sFolder) { return OldFile(sFolder, "secret", 0600); }

// Another user's link in a shared sticky folder to a file of ours, to a new name, and to a
// folder on the way: refused.
SPrepared AnotherUsersLinkToAFile(const std::string& sFolder)
{
    return LinkInFolder(sFolder, 01777, SecretFile(sFolder).sFile, OTHER_USER, OURS, sFolder + "/secret");
}

SPrepared AnotherUsersLinkToANewName(const std::string& sFolder)
{
    return LinkInFolder(sFolder, 01777, sFolder + "/new-secret", OTHER_USER, OURS, sFolder + "/new-secret");
}

SPrepared AnotherUsersLinkToAFolder(const std::string& sFolder)
{
    const std::string sPrivate = sFolder + "/private";
    ::mkdir(sPrivate.c_str(), 0700);
    WriteBytes(sPrivate + "/secret", OLD_CONTENT);
    SPrepared o = LinkInFolder(sFolder, 01777, sPrivate, OTHER_USER, OURS, sPrivate + "/secret");
    o.sSavePath += "/secret";
    return o;
}

// Followed: a link of the shared folder's owner, our own link there, and another user's
// link in a folder that is not sticky.
SPrepared FolderOwnersLink(const std::string& sFolder)
{
    return LinkInFolder(sFolder, 01777, SecretFile(sFolder).sFile, OTHER_USER, OTHER_USER, sFolder + "/secret");
}

SPrepared OwnLinkInASharedFolder(const std::string& sFolder)
{
    return LinkInFolder(sFolder, 01777, SecretFile(sFolder).sFile, OURS, OURS, sFolder + "/secret");
}

SPrepared AnotherUsersLinkInAFolderThatIsNotSticky(const std::string& sFolder)
{
    return LinkInFolder(sFolder, 0777, SecretFile(sFolder).sFile, OTHER_USER, OURS, sFolder + "/secret");
}

SPrepared AnotherUsersLinkInAStickyFolderOfAGroup(const std::string& sFolder)
{
    return LinkInFolder(sFolder, 01770, SecretFile(sFolder).sFile, OTHER_USER, OURS, sFolder + "/secret");
}

// A file "shared/report.mtx" (mode 0666) of the given user (or ours: OURS) in a folder of the
// given mode that belongs to uFolderOwner (or to us). Skipped where files cannot be given to
// another user.
SPrepared FileInFolder(const std::string& sFolder, mode_t uFolderMode, uid_t uFileOwner, uid_t uFolderOwner)
{
    const std::string sShared = sFolder + "/shared", s = sShared + "/report.mtx";
    ::mkdir(sShared.c_str(), 0755);
    ::chmod(sShared.c_str(), uFolderMode);
    WriteBytes(s, OLD_CONTENT);
    ::chmod(s.c_str(), 0666);
    if ((uFileOwner != OURS && ::chown(s.c_str(), uFileOwner, uFileOwner) != 0) ||
        (uFolderOwner != OURS && ::chown(sShared.c_str(), uFolderOwner, uFolderOwner) != 0))
        return {s, s, "files of another user need a run as root"};
    return {s, s, ""};
}

// Another user's file in a shared sticky folder: refused, directly and through a link of ours.
SPrepared AnotherUsersFileInASharedFolder(const std::string& sFolder)
{
    return FileInFolder(sFolder, 01777, OTHER_USER, OURS);
}

SPrepared LinkToAnotherUsersFileInASharedFolder(const std::string& sFolder)
{
    SPrepared o = AnotherUsersFileInASharedFolder(sFolder);
    o.sSavePath = sFolder + "/link.mtx";
    ::symlink(o.sFile.c_str(), o.sSavePath.c_str());
    return o;
}

// Saved: the shared folder owner's file, our own file there, and another user's file in a
// sticky folder that only a group may write.
SPrepared FolderOwnersFileInASharedFolder(const std::string& sFolder)
{
    return FileInFolder(sFolder, 01777, OTHER_USER, OTHER_USER);
}

SPrepared OwnFileInASharedFolder(const std::string& sFolder) { return FileInFolder(sFolder, 01777, OURS, OTHER_USER); }

SPrepared AnotherUsersFileInAStickyFolderOfAGroup(const std::string& sFolder)
{
    return FileInFolder(sFolder, 01770, OTHER_USER, OURS);
}

SPrepared Pipe(const std::string& sFolder)
{
    const std::string s = sFolder + "/pipe";
    ::mkfifo(s.c_str(), 0666);
    return {s, s, ""};
}

SPrepared Folder(const std::string& sFolder)
{
    const std::string s = sFolder + "/folder.txt";
    ::mkdir(s.c_str(), 0755);
    return {s, s, ""};
}

SPrepared LoopOfLinks(const std::string& sFolder)
{
    const std::string s = sFolder + "/loop.txt";
    ::symlink("loop.txt", s.c_str());
    return {s, s, ""};
}

SPrepared MissingFolder(const std::string& sFolder)
{
    const std::string s = sFolder + "/no-such-folder/file.txt";
    return {s, s, ""};
}

// The old file on a small disk of the given type; with a second hard link when bInPlace.
// bFull: the rest of the disk is taken, but for lFree bytes.
SPrepared OnSmallDisk(const std::string& sFolder, const char* pcType, bool bInPlace, bool bFull, off_t lFree = 0)
{
    const std::string sDisk = MountSmallDisk(sFolder, pcType);
    if (sDisk.empty()) return {"", "", std::string("mounting a small ") + pcType + " needs the superuser"};
    const std::string s = sDisk + "/project.txt";
    WriteBytes(s, OLD_CONTENT);
    if (bInPlace) ::link(s.c_str(), (sDisk + "/other-name.txt").c_str());
    if (bFull) {
        const int iFiller = ::open((sDisk + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string sBlock(4096, 'f');
        while (::write(iFiller, sBlock.data(), sBlock.size()) > 0) {
        }
        struct stat oFiller;
        if (lFree > 0 && ::fstat(iFiller, &oFiller) == 0) ::ftruncate(iFiller, oFiller.st_size - lFree);
        ::close(iFiller);
    }
    return {s, s, ""};
}

SPrepared FullDisk(const std::string& sFolder) { return OnSmallDisk(sFolder, "tmpfs", false, true); }
SPrepared HardLinkOnFullDisk(const std::string& sFolder) { return OnSmallDisk(sFolder, "tmpfs", true, true); }
// ramfs takes no reservation of room.
SPrepared HardLinkWithoutReservation(const std::string& sFolder) { return OnSmallDisk(sFolder, "ramfs", true, false); }
// Room for the copy of the old content, not for the new one.
SPrepared HardLinkOnNearlyFullDisk(const std::string& sFolder)
{
    return OnSmallDisk(sFolder, "tmpfs", true, true, 2 * 4096);
}

// The prepared file, after the attribute is set on sPath (the file or its folder); skipped
// where the file system keeps no such attribute.
SPrepared WithAttribute(const SPrepared& o, const std::string& sPath, const char* pcName, const std::string& sValue)
{
    if (::setxattr(sPath.c_str(), pcName, sValue.data(), sValue.size(), 0) == 0) return o;
    return {o.sSavePath, o.sFile, std::string("the file system here keeps no ") + pcName};
}

// A file whose rights an ACL widens: "chmod 640" and then "setfacl -m u:nobody:rw", so
// that its group may read it only, and the named user read and write it.
SPrepared SharedByAcl(const std::string& sFolder)
{
    const SPrepared o = Plain(sFolder);
    return WithAttribute(o, o.sFile, ACCESS_ACL, AclOfOtherUser(6, 6, 4, 6, 0));
}

SPrepared WithUserAttribute(const std::string& sFolder)
{
    const SPrepared o = Plain(sFolder);
    return WithAttribute(o, o.sFile, "user.observatory", "Ond\xC5\x99" "ejov, 2 m");
}

// A folder whose default ACL gives every new file in it to a named user, and a file in
// it without an ACL of its own: the new file must not get one either.
SPrepared InFolderWithDefaultAcl(const std::string& sFolder)
{
    const std::string sShared = sFolder + "/shared";
    ::mkdir(sShared.c_str(), 0755);
    return WithAttribute(Plain(sShared), sShared, "system.posix_acl_default", AclOfOtherUser(7, 7, 5, 7, 5));
}

// A file of the writer of EWriter::Owner, in a folder of its own.
SPrepared OwnFile(const std::string& sFolder, const char* pcName, mode_t uMode)
{
    const std::string sOwn = sFolder + "/own";
    ::mkdir(sOwn.c_str(), 0755);
    const std::string s = sOwn + "/" + pcName;
    WriteBytes(s, OLD_CONTENT);
    if (::geteuid() == 0 && (::chown(sOwn.c_str(), OTHER_USER, OTHER_USER) != 0 ||
                             ::chown(s.c_str(), OTHER_USER, OTHER_USER) != 0))
        return {s, s, "no other user here"};
    // After the owner: a change of owner clears set-ID bits.
    ::chmod(s.c_str(), uMode);
    return {s, s, ""};
}

SPrepared ProgramWithSetIdBits(const std::string& sFolder) { return OwnFile(sFolder, "program", 06750); }

// The same with a second hard link, so that it is written in place, whose writes clear
// set-ID bits.
SPrepared HardLinkedProgramWithSetIdBits(const std::string& sFolder)
{
    const SPrepared o = ProgramWithSetIdBits(sFolder);
    if (o.sSkip.empty()) ::link(o.sFile.c_str(), (sFolder + "/own/other-name").c_str());
    return o;
}

// An attribute that only the superuser may set (a label of a security module, as a rule):
// its owner cannot give it to a new file.
SPrepared WithSecurityLabel(const std::string& sFolder)
{
    const SPrepared o = OwnFile(sFolder, "labelled.txt", 0644);
    return o.sSkip.empty() ? WithAttribute(o, o.sFile, "security.tombasil", "observed") : o;
}

const SSaveCase SAVE_CASES[] = {
    // the safe rename: a new file replaces the old one
    {"ReplacesAFileByRenaming", Plain, EWriter::Self, true, false, 0},
    {"CreatesANewFile", NewName, EWriter::Self, true, false, 0},
    // what a rename would break: in place
    {"KeepsHardLinks", HardLink, EWriter::Self, true, true, 0},
    {"KeepsAnAttributeThatTheNewFileCannotGet", WithSecurityLabel, EWriter::Owner, true, true, 0},
    // the superuser gives a new file the owner of the old one
    {"KeepsTheOwnerOfAnotherUsersFile", FileOfAnotherUser, EWriter::Self, true, false, 0},
    // what users rely on, given to the new file before it replaces the old one
    {"KeepsAnAccessAcl", SharedByAcl, EWriter::Self, true, false, 0},
    {"KeepsAUserAttribute", WithUserAttribute, EWriter::Self, true, false, 0},
    {"KeepsSetIdBits", ProgramWithSetIdBits, EWriter::Owner, true, false, 0},
    {"KeepsSetIdBitsInPlace", HardLinkedProgramWithSetIdBits, EWriter::Owner, true, true, 0},
    {"GivesNoAclOfTheFolder", InFolderWithDefaultAcl, EWriter::Self, true, false, 0},
    {"WritesInPlaceInAFolderItMayNotWrite", FileInLockedFolder, EWriter::WithoutFolderRights, true, true, 0},
    {"WritesInPlaceWhereNoRoomCanBeReserved", HardLinkWithoutReservation, EWriter::Self, true, true, 0},
    {"WritesInPlaceWhereRoomIsCounted", HardLink, EWriter::WithoutReservation, true, true, 0},
    // symbolic links stay and lead to the file
    {"CreatesTheFileALinkNames", LinkToNewFile, EWriter::Self, true, false, 0},
    {"ReplacesTheFileALinkNames", LinkToFile, EWriter::Self, true, false, 0},
    // links in shared folders only as the kernel's rule for them allows, whatever the setting
    {"RefusesAnotherUsersLinkInASharedFolder", AnotherUsersLinkToAFile, EWriter::Self, false, false, EACCES},
    {"RefusesAnotherUsersLinkToANewName", AnotherUsersLinkToANewName, EWriter::Self, false, false, EACCES},
    {"RefusesAnotherUsersLinkToAFolderOnTheWay", AnotherUsersLinkToAFolder, EWriter::Self, false, false, EACCES},
    {"FollowsTheLinkOfTheSharedFoldersOwner", FolderOwnersLink, EWriter::Self, true, false, 0},
    {"FollowsItsOwnLinkInASharedFolder", OwnLinkInASharedFolder, EWriter::Self, true, false, 0},
    {"FollowsAnotherUsersLinkInAFolderThatIsNotSticky", AnotherUsersLinkInAFolderThatIsNotSticky, EWriter::Self,
     true, false, 0},
    {"FollowsAnotherUsersLinkInAStickyFolderOthersMayNotWrite", AnotherUsersLinkInAStickyFolderOfAGroup,
     EWriter::Self, true, false, 0},
    // other users' files in shared folders only as the kernel's rule for them allows,
    // whatever the setting, also for the superuser
    {"RefusesAnotherUsersFileInASharedFolder", AnotherUsersFileInASharedFolder, EWriter::Self, false, false, EACCES},
    {"RefusesALinkToAnotherUsersFileInASharedFolder", LinkToAnotherUsersFileInASharedFolder, EWriter::Self, false,
     false, EACCES},
    {"SavesTheSharedFolderOwnersFile", FolderOwnersFileInASharedFolder, EWriter::Self, true, false, 0},
    {"SavesItsOwnFileInASharedFolder", OwnFileInASharedFolder, EWriter::Self, true, false, 0},
    {"SavesAnotherUsersFileInAStickyFolderOthersMayNotWrite", AnotherUsersFileInAStickyFolderOfAGroup, EWriter::Self,
     true, false, 0},
    // a full disk (or a file-size limit, which fails writes alike): reported; the old file
    // stays byte for byte, also in place, and a new name is left without a file
    {"FullDiskKeepsTheOldFile", Plain, EWriter::SmallFileLimit, false, false, EFBIG},
    {"FullDiskLeavesNoNewFile", NewName, EWriter::SmallFileLimit, false, false, EFBIG},
    {"FullDiskInPlaceKeepsTheOldFile", HardLink, EWriter::SmallFileLimit, false, true, EFBIG, true},
    {"FullSmallDiskKeepsTheOldFile", FullDisk, EWriter::Self, false, false, ENOSPC},
    {"FullSmallDiskInPlaceKeepsTheOldFile", HardLinkOnFullDisk, EWriter::Self, false, true, ENOSPC},
    {"TooLittleRoomInPlaceIsRefusedBeforeWriting", HardLinkOnNearlyFullDisk, EWriter::WithoutReservation, false,
     true, ENOSPC},
    {"WriteErrorInPlaceWritesTheOldContentBack", HardLink, EWriter::SmallFileLimitWithoutReservation, false, true,
     EFBIG, true},
    {"WriteErrorInPlaceKeepsSetIdBits", HardLinkedProgramWithSetIdBits, EWriter::OwnerWithWriteError, false, true,
     EFBIG, true},
    {"CutErrorInPlaceWritesTheOldContentBack", LongHardLink, EWriter::Self, false, true, EIO, true, EFault::CutError},
    // where no copy can go beside the file, the old content written back from memory
    {"WriteErrorWithoutCopyWritesTheOldContentBack", FileInLockedFolder, EWriter::WithoutFolderRights, false, true,
     EFBIG, true, EFault::WriteError},
    {"CutErrorWithoutCopyWritesTheOldContentBack", LongFileInLockedFolder, EWriter::WithoutFolderRights, false, true,
     EIO, true, EFault::CutError},
    {"FlushErrorWithoutCopyWritesTheOldContentBack", FileInLockedFolder, EWriter::WithoutFolderRights, false, true,
     EIO, true, EFault::FlushError},
    // a mode that the new file cannot get: in place
    {"KeepsAModeThatTheNewFileCannotGet", GroupWritable, EWriter::Self, true, true, 0, false, EFault::ModeRefused},
    // refused, nothing changes
    {"RefusesANewFileInAFolderItMayNotWrite", NewNameInLockedFolder, EWriter::WithoutFolderRights, false, false,
     EACCES},
    {"RefusesAReadOnlyFile", ReadOnlyFile, EWriter::Self, false, false, EACCES},
    {"RefusesAPipe", Pipe, EWriter::Self, false, false, EPERM},
    {"RefusesAFolder", Folder, EWriter::Self, false, false, EISDIR},
    {"RefusesALoopOfLinks", LoopOfLinks, EWriter::Self, false, false, ELOOP},
    {"RefusesAMissingFolder", MissingFolder, EWriter::Self, false, false, ENOENT},
};

// Plays the fault in this process (a child of the test); false where it cannot be played.
bool PlayFault(EFault eFault)
{
    switch (eFault) {
    case EFault::None:
        return true;
    case EFault::WriteError: {
        sys::UseRoomReservation(false);
        struct rlimit oLimit;
        if (::getrlimit(RLIMIT_FSIZE, &oLimit) != 0) return false;
        oLimit.rlim_cur = SMALL_FILE_LIMIT;
        return ::setrlimit(RLIMIT_FSIZE, &oLimit) == 0;
    }
    case EFault::CutError:
        return FailCalls({SYS_ftruncate}, EIO);
    case EFault::FlushError:
        return FailCalls({SYS_fsync, SYS_fdatasync}, EIO);
    case EFault::ModeRefused:
        return FailCalls({SYS_fchmod, SYS_fchmodat, 452 /* fchmodat2 */}, EPERM);
    }
    return false;
}

// The user of a child that saves as this process does.
const uid_t THIS_USER = static_cast<uid_t>(-1);

// Saves in a child, as the user (which must be able to enter sFolder) and meeting the
// fault. The child exits with 0 for a save and with the reason of a failure; sSkip is set
// where the user or the fault cannot be played here.
bool SaveInChild(const std::string& sPath, uid_t uUser, const std::string& sFolder, EFault eFault, int& iError,
                 std::string& sSkip)
{
    const pid_t iChild = ::fork();
    if (iChild == 0) {
        if (uUser != THIS_USER && (::setgroups(0, nullptr) != 0 || ::setgid(uUser) != 0 || ::setuid(uUser) != 0 ||
                                   ::access(sFolder.c_str(), X_OK) != 0))
            ::_exit(255);
        if (!PlayFault(eFault)) ::_exit(254);
        int iChildError = 0;
        ::_exit(sys::WriteWholeFile(sPath, NEW_CONTENT, &iChildError) ? 0 : iChildError & 0xFF);
    }
    int iStatus = 0;
    if (iChild < 0 || ::waitpid(iChild, &iStatus, 0) != iChild || !WIFEXITED(iStatus)) {
        sSkip = "no child can save here";
        return false;
    }
    if (WEXITSTATUS(iStatus) == 255) sSkip = "no other user here who may enter the scratch folder";
    if (WEXITSTATUS(iStatus) == 254) sSkip = "the fault cannot be played here";
    iError = WEXITSTATUS(iStatus);
    return WEXITSTATUS(iStatus) == 0;
}

bool SaveAsOtherUser(const std::string& sPath, const std::string& sFolder, int& iError, std::string& sSkip)
{
    return SaveInChild(sPath, OTHER_USER, sFolder, EFault::None, iError, sSkip);
}

// A user who may write the file but not its folder. An ordinary user: the folder's own
// permissions lock it; the superuser may write every folder and saves as the other user.
bool SaveWithoutFolderRights(const std::string& sPath, const std::string& sFolder, EFault eFault, int& iError,
                             std::string& sSkip)
{
    const std::string sLocked = sFolder + "/locked";
    if (::geteuid() == 0) return SaveInChild(sPath, OTHER_USER, sLocked, eFault, iError, sSkip);
    ::chmod(sLocked.c_str(), 0555);
    const bool bSaved = eFault == EFault::None ? sys::WriteWholeFile(sPath, NEW_CONTENT, &iError)
                                               : SaveInChild(sPath, THIS_USER, sLocked, eFault, iError, sSkip);
    ::chmod(sLocked.c_str(), 0755);
    return bSaved;
}

// false plays a file system on which room cannot be reserved, for one scope.
class CRoomReservation {
public:
    explicit CRoomReservation(bool bUse) { sys::UseRoomReservation(bUse); }
    ~CRoomReservation() { sys::UseRoomReservation(true); }
    CRoomReservation(const CRoomReservation&) = delete;
    CRoomReservation& operator=(const CRoomReservation&) = delete;
};

// Saves as the owner of a file that OwnFile made. The superuser's writes keep set-ID bits
// that the owner's clear.
bool SaveAsOwner(const std::string& sPath, const std::string& sFolder, int& iError, std::string& sSkip)
{
    if (::geteuid() != 0) return sys::WriteWholeFile(sPath, NEW_CONTENT, &iError);
    return SaveAsOtherUser(sPath, sFolder + "/own", iError, sSkip);
}

// Runs the save as the case's writer; sSkip is set when this machine cannot play it.
bool Save(const SSaveCase& c, const SPrepared& oPrepared, const std::string& sFolder, int& iError,
          std::string& sSkip)
{
    if (c.eFault != EFault::None && c.eWriter == EWriter::Self)
        return SaveInChild(oPrepared.sSavePath, THIS_USER, sFolder, c.eFault, iError, sSkip);
    if (c.eFault != EFault::None && c.eWriter != EWriter::WithoutFolderRights) {
        sSkip = "no fault is played for this writer";
        return false;
    }
    switch (c.eWriter) {
    case EWriter::Self:
        return sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT, &iError);
    case EWriter::WithoutReservation: {
        const CRoomReservation oReservation(false);
        return sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT, &iError);
    }
    case EWriter::SmallFileLimit:
    case EWriter::SmallFileLimitWithoutReservation: {
        const CRoomReservation oReservation(c.eWriter == EWriter::SmallFileLimit);
        const CFileSizeLimit oLimit(SMALL_FILE_LIMIT);
        if (!oLimit.IsSet()) {
            sSkip = "no file-size limit can be set here";
            return false;
        }
        return sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT, &iError);
    }
    case EWriter::Owner:
        return SaveAsOwner(oPrepared.sSavePath, sFolder, iError, sSkip);
    case EWriter::OwnerWithWriteError: {
        const CRoomReservation oReservation(false);
        const CFileSizeLimit oLimit(SMALL_FILE_LIMIT);
        if (!oLimit.IsSet()) {
            sSkip = "no file-size limit can be set here";
            return false;
        }
        return SaveAsOwner(oPrepared.sSavePath, sFolder, iError, sSkip);
    }
    case EWriter::WithoutFolderRights:
        return SaveWithoutFolderRights(oPrepared.sSavePath, sFolder, c.eFault, iError, sSkip);
    }
    if (sSkip.empty()) sSkip = "the writer of this case cannot be set up here";
    return false;
}

class SaveCaseTest : public ::testing::TestWithParam<SSaveCase> {};

TEST_P(SaveCaseTest, SavesSafelyAndKeepsWhatUsersRelyOn)
{
    const SSaveCase& c = GetParam();
    ScratchFolder oFolder;
    ASSERT_FALSE(oFolder.Path().empty());
    const SPrepared oPrepared = c.Prepare(oFolder.Path());
    if (!oPrepared.sSkip.empty()) GTEST_SKIP() << oPrepared.sSkip;

    // An old time, so that any write shows.
    const struct timespec atTimes[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, oPrepared.sFile.c_str(), atTimes, 0);
    struct stat oBefore, oLinkBefore;
    const bool bExisted = ::stat(oPrepared.sFile.c_str(), &oBefore) == 0;
    const std::string sOld = bExisted && S_ISREG(oBefore.st_mode) ? ReadBytes(oPrepared.sFile) : "";
    const std::map<std::string, std::string> mAttributes = Attributes(oPrepared.sFile);
    const bool bPathExisted = ::lstat(oPrepared.sSavePath.c_str(), &oLinkBefore) == 0;

    std::string sSkip;
    int iError = -1;
    const bool bSaved = Save(c, oPrepared, oFolder.Path(), iError, sSkip);
    if (!sSkip.empty()) GTEST_SKIP() << sSkip;
    EXPECT_EQ(bSaved, c.bSaved);
    EXPECT_EQ(iError, c.iError) << "want " << std::strerror(c.iError) << ", got " << std::strerror(iError);

    struct stat oAfter;
    const bool bExists = ::stat(oPrepared.sFile.c_str(), &oAfter) == 0;
    if (c.bSaved) {
        ASSERT_TRUE(bExists);
        EXPECT_TRUE(ReadBytes(oPrepared.sFile) == NEW_CONTENT) << "the file does not hold the new content";
    } else if (bExisted && S_ISREG(oBefore.st_mode)) {
        EXPECT_TRUE(ReadBytes(oPrepared.sFile) == sOld) << "the old file changed";
        if (!c.bTimeChanged) {
            struct stat oNow;
            ASSERT_EQ(::stat(oPrepared.sFile.c_str(), &oNow), 0);
            EXPECT_EQ(oNow.st_mtim.tv_sec, oBefore.st_mtim.tv_sec) << "the refused save wrote the old file";
        }
    } else if (!bExisted) {
        EXPECT_FALSE(bExists) << "a failed save left a file behind";
    }
    if (bExisted && bExists) {
        EXPECT_EQ(oAfter.st_mode, oBefore.st_mode);
        EXPECT_EQ(oAfter.st_uid, oBefore.st_uid);
        EXPECT_EQ(oAfter.st_gid, oBefore.st_gid);
        EXPECT_EQ(oAfter.st_nlink, oBefore.st_nlink);
        // The access ACL among them, byte for byte: its named entries, the group's entry and
        // the mask.
        EXPECT_EQ(Attributes(oPrepared.sFile), mAttributes);
        if (bSaved) {
            EXPECT_EQ(oAfter.st_ino == oBefore.st_ino, c.bInPlace) << "written in place, or renamed";
        }
    } else if (!bExisted && bExists) {
        EXPECT_EQ(oAfter.st_mode & 07777, 0666 & ~CurrentUmask());
    }
    // A link stays a link, a pipe a pipe.
    struct stat oLinkAfter;
    if (bPathExisted) {
        ASSERT_EQ(::lstat(oPrepared.sSavePath.c_str(), &oLinkAfter), 0);
        EXPECT_EQ(oLinkAfter.st_mode & S_IFMT, oLinkBefore.st_mode & S_IFMT);
    }
    EXPECT_EQ(LeftoverFiles(oFolder.Path()), 0u);
}

INSTANTIATE_TEST_SUITE_P(WriteWholeFile, SaveCaseTest, ::testing::ValuesIn(SAVE_CASES),
                         [](const ::testing::TestParamInfo<SSaveCase>& i) { return std::string(i.param.pcName); });

// A file-size limit fails the save as a full disk does; its signal does not end the program.
// The save runs in a child that starts with the signal as the program does.
TEST(WriteWholeFile, FileSizeLimitIsAFailureAndNotTheEndOfTheProgram)
{
    ScratchFolder oFolder;
    const std::string sFile = Plain(oFolder.Path()).sFile;
    const pid_t iChild = ::fork();
    if (iChild == 0) {
        struct rlimit oLimit;
        ::getrlimit(RLIMIT_FSIZE, &oLimit);
        oLimit.rlim_cur = SMALL_FILE_LIMIT;
        if (::setrlimit(RLIMIT_FSIZE, &oLimit) != 0) ::_exit(3);
        int iError = 0;
        const bool bSaved = sys::WriteWholeFile(sFile, NEW_CONTENT, &iError);
        ::_exit(bSaved ? 1 : iError == EFBIG ? 0 : 2);
    }
    ASSERT_GT(iChild, 0);
    int iStatus = 0;
    ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
    ASSERT_FALSE(WIFSIGNALED(iStatus)) << "ended by signal " << WTERMSIG(iStatus);
    ASSERT_TRUE(WIFEXITED(iStatus));
    if (WEXITSTATUS(iStatus) == 3) GTEST_SKIP() << "no file-size limit can be set here";
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "1: saved beyond the limit, 2: another reason than EFBIG";
    EXPECT_EQ(ReadBytes(sFile), OLD_CONTENT);
    EXPECT_EQ(LeftoverFiles(oFolder.Path()), 0u);
}

// A save of a large file, in a child, which the test ends or stops in the middle.
class CLargeSaveTest : public ::testing::Test {
protected:
    // Bigger than a write of the page cache takes in an instant, so that the child is
    // caught in the middle of it.
    static constexpr size_t LARGE_SIZE = 32u << 20;

    // bUnnamed: the file system offers files without a name (as most do), or only hidden
    // named ones. bInPlace: the file has a second hard link, so that it is written in place.
    // bOtherUsers: the file is another user's, which the superuser replaces (elsewhere the
    // test is skipped).
    void Prepare(bool bUnnamed, bool bInPlace, bool bOtherUsers = false)
    {
        sys::UseUnnamedTemporaries(bUnnamed);
        m_bInPlace = bInPlace;
        ASSERT_FALSE(m_oFolder.Path().empty());
        char* pcFolder = ::realpath(m_oFolder.Path().c_str(), nullptr);
        ASSERT_NE(pcFolder, nullptr);
        m_sFolder = pcFolder;
        std::free(pcFolder);
        m_sFile = m_sFolder + "/" + m_sName;
        WriteBytes(m_sFile, OLD_CONTENT);
        if (bInPlace) {
            ASSERT_EQ(::link(m_sFile.c_str(), (m_sFolder + "/other-name.txt").c_str()), 0);
        }
        if (bOtherUsers && (::geteuid() != 0 || ::chown(m_sFile.c_str(), OTHER_USER, OTHER_USER) != 0))
            GTEST_SKIP() << "a file of another user needs a run as root";
        m_sLarge.assign(LARGE_SIZE, 'L');
    }
    void TearDown() override
    {
        if (m_iChild > 0) {
            ::kill(m_iChild, SIGKILL);
            ::waitpid(m_iChild, nullptr, 0);
        }
        sys::UseUnnamedTemporaries(true);
    }

    // Writing by rename: the child has a file open in the folder that is no longer empty and
    // is not (yet) the file of that name.
    bool WritesNewFile() const
    {
        struct stat oNamed;
        const bool bNamed = ::stat(m_sFile.c_str(), &oNamed) == 0;
        const std::string sDescriptors = "/proc/" + std::to_string(m_iChild) + "/fd";
        bool bWriting = false;
        if (DIR* pDir = ::opendir(sDescriptors.c_str())) {
            while (const dirent* pEntry = ::readdir(pDir)) {
                const std::string sDescriptor = sDescriptors + "/" + pEntry->d_name;
                char acTarget[PATH_MAX];
                const ssize_t n = ::readlink(sDescriptor.c_str(), acTarget, sizeof acTarget - 1);
                struct stat oStat;
                if (n > 0 && std::string(acTarget, static_cast<size_t>(n)).rfind(m_sFolder + "/", 0) == 0 &&
                    ::stat(sDescriptor.c_str(), &oStat) == 0 && S_ISREG(oStat.st_mode) && oStat.st_size > 0 &&
                    !(bNamed && oStat.st_dev == oNamed.st_dev && oStat.st_ino == oNamed.st_ino))
                    bWriting = true;
            }
            ::closedir(pDir);
        }
        return bWriting;
    }

    // Writing in place: the file starts with the new content.
    bool OverwritesFile() const
    {
        char c = 0;
        const int iFile = ::open(m_sFile.c_str(), O_RDONLY | O_CLOEXEC);
        const bool bWriting = iFile >= 0 && ::pread(iFile, &c, 1, 0) == 1 && c == 'L';
        if (iFile >= 0) ::close(iFile);
        return bWriting;
    }

    // Whether someone holds the file's lock (a save in place in its locked part).
    bool FileIsLocked() const
    {
        const int iFile = ::open(m_sFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (iFile < 0) return false;
        const bool bLocked = ::flock(iFile, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(iFile);  // and with it a lock taken here
        return bLocked;
    }

    // The stopped child is in the middle of its save: in place, it overwrites the file,
    // holding its lock, and its copy of the old content lies beside it; by rename, the new
    // file does not have the name yet. Its first written bytes alone tell too little: they
    // stay after the save has ended its locked part, removed its copy and given up its lock.
    bool StoppedInTheMiddle() const
    {
        if (!m_bInPlace) return WritesNewFile();
        return OverwritesFile() && FileIsLocked() && HiddenFiles(m_sFolder, COPY).size() == 1;
    }

    // Starts the child's save of the large content and waits until it is writing it.
    void StartLargeSave()
    {
        m_iChild = ::fork();
        if (m_iChild == 0) {
            // In a process group of its own, which this process ties to the session. A group
            // that loses its last tie to the session (the shell that started the run ends while
            // it runs) gets a hangup and a continue from the system where one of its members is
            // stopped: in the test's group, they would end or resume the save held stopped.
            ::setpgid(0, 0);
            ::_exit(sys::WriteWholeFile(m_sFile, m_sLarge) ? 0 : 1);
        }
        ASSERT_GT(m_iChild, 0);
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < tEnd) {
            if (::waitpid(m_iChild, nullptr, WNOHANG) == m_iChild) {
                m_iChild = 0;
                FAIL() << "the save ended before it was caught";
            }
            if (m_bInPlace ? OverwritesFile() && FileIsLocked() : WritesNewFile()) return;
        }
        FAIL() << "the save did not start writing";
    }

    // Stops the child in the middle of its save, certain of where it stopped: a child that
    // ran on past the middle before the signal took hold goes on to its end, the file gets
    // its old content again and the save starts anew.
    void StopLargeSave()
    {
        for (int iTry = 0; iTry < 20; iTry++) {
            StartLargeSave();
            if (HasFatalFailure()) return;
            ASSERT_EQ(::kill(m_iChild, SIGSTOP), 0);
            int iStatus = 0;
            ASSERT_EQ(::waitpid(m_iChild, &iStatus, WUNTRACED), m_iChild);
            if (WIFSTOPPED(iStatus) && StoppedInTheMiddle()) return;
            if (WIFSTOPPED(iStatus)) {
                ASSERT_EQ(::kill(m_iChild, SIGCONT), 0);
                WaitForChild();
            }
            m_iChild = 0;
            WriteBytes(m_sFile, OLD_CONTENT);
        }
        FAIL() << "the save was never stopped in its middle";
    }

    // Kills the child in the middle of its save.
    void KillLargeSave()
    {
        StopLargeSave();
        if (HasFatalFailure()) return;
        ::kill(m_iChild, SIGKILL);
        int iSignal = 0;
        WaitForChild(&iSignal);
        ASSERT_EQ(iSignal, SIGKILL) << "the save ended before the kill";
    }

    // The child's end: true for an exit with code 0.
    bool WaitForChild(int* piSignal = nullptr)
    {
        int iStatus = 0;
        const bool bWaited = ::waitpid(m_iChild, &iStatus, 0) == m_iChild;
        m_iChild = 0;
        if (piSignal != nullptr) *piSignal = bWaited && WIFSIGNALED(iStatus) ? WTERMSIG(iStatus) : 0;
        return bWaited && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
    }

    ScratchFolder m_oFolder;
    std::string m_sName = "project.txt";
    std::string m_sFolder, m_sFile, m_sLarge;
    bool m_bInPlace = false;
    pid_t m_iChild = 0;
};

struct SRenamed {
    const char* pcName;
    bool bUnnamed;     // the file system offers files without a name
    bool bOtherUsers;  // the file is another user's
};

void PrintTo(const SRenamed& c, std::ostream* pStream) { *pStream << c.pcName; }

// Saves by rename.
class InterruptedSaveTest : public CLargeSaveTest, public ::testing::WithParamInterface<SRenamed> {
protected:
    void SetUp() override { Prepare(GetParam().bUnnamed, false, GetParam().bOtherUsers); }
};

// A kill leaves the old file whole; a file without a name goes with the process, and a
// named one is removed by the next save of the file.
TEST_P(InterruptedSaveTest, KillLeavesTheOldFileAndNoTemporaryAfterTheNextSave)
{
    KillLargeSave();
    if (HasFatalFailure()) return;
    EXPECT_EQ(ReadBytes(m_sFile), OLD_CONTENT);
    if (GetParam().bUnnamed) {
        EXPECT_EQ(LeftoverFiles(m_sFolder), 0u) << "a file without a name outlived its save";
    }

    ASSERT_TRUE(sys::WriteWholeFile(m_sFile, NEW_CONTENT));
    EXPECT_EQ(ReadBytes(m_sFile), NEW_CONTENT);
    EXPECT_EQ(LeftoverFiles(m_sFolder), 0u);
}

// A save that is running (stopped here in the middle) keeps its temporary while another
// save of the same file runs, and ends as it would have.
TEST_P(InterruptedSaveTest, SaveInTheMiddleOfAnotherKeepsTheOthersTemporary)
{
    StopLargeSave();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(sys::WriteWholeFile(m_sFile, NEW_CONTENT));
    EXPECT_EQ(ReadBytes(m_sFile), NEW_CONTENT);
    if (!GetParam().bUnnamed) {
        EXPECT_EQ(LeftoverFiles(m_sFolder), 1u) << "the running save's file";
    }

    ASSERT_EQ(::kill(m_iChild, SIGCONT), 0);
    EXPECT_TRUE(WaitForChild()) << "the stopped save failed when it went on";
    std::string sContent;
    EXPECT_TRUE(sys::ReadWholeFile(m_sFile, sContent));
    EXPECT_TRUE(sContent == m_sLarge) << "the last save to end holds the file";
    EXPECT_EQ(LeftoverFiles(m_sFolder), 0u);
}

// The superuser gives its temporary to the file's owner, and removes it when it is left.
const SRenamed RENAMED[] = {{"WithoutName", true, false}, {"Named", false, false}, {"NamedOfAnotherUser", false, true}};

INSTANTIATE_TEST_SUITE_P(WriteWholeFile, InterruptedSaveTest, ::testing::ValuesIn(RENAMED),
                         [](const ::testing::TestParamInfo<SRenamed>& i) { return std::string(i.param.pcName); });

class InterruptedInPlaceSaveTest : public CLargeSaveTest {
protected:
    void SetUp() override { Prepare(true, true); }
};

// A kill in the middle of an overwrite leaves the copy of the old content beside the file,
// readable by its maker alone; the next save of the file removes it.
TEST_F(InterruptedInPlaceSaveTest, KillLeavesACopyOfTheOldContentUntilTheNextSave)
{
    KillLargeSave();
    if (HasFatalFailure()) return;
    const std::vector<std::string> vCopies = HiddenFiles(m_sFolder, COPY);
    if (vCopies.empty()) {
        // Killed after its end: the whole new content.
        EXPECT_TRUE(ReadBytes(m_sFile) == m_sLarge) << "no copy of the old content beside the overwritten file";
    } else {
        ASSERT_EQ(vCopies.size(), 1u);
        EXPECT_EQ(ReadBytes(vCopies[0]), OLD_CONTENT);
        struct stat oCopy;
        ASSERT_EQ(::stat(vCopies[0].c_str(), &oCopy), 0);
        EXPECT_EQ(oCopy.st_mode & 077, 0u) << "others may read the copy";
        EXPECT_EQ(oCopy.st_uid, ::geteuid());
        EXPECT_EQ(sys::LeftCopiesOf(m_sFile), vCopies) << "the copy is not named as left";
    }

    ASSERT_TRUE(sys::WriteWholeFile(m_sFile, NEW_CONTENT));
    EXPECT_EQ(ReadBytes(m_sFile), NEW_CONTENT);
    EXPECT_EQ(ReadBytes(m_sFolder + "/other-name.txt"), NEW_CONTENT);
    EXPECT_EQ(LeftoverFiles(m_sFolder), 0u);
}

// A save in place that runs (stopped here in the middle of its overwrite) holds the file: a
// second save waits for it and is refused when it does not end, without touching the file;
// the running save's copy is not taken for a left one. The stopped save then ends as it
// would have.
TEST_F(InterruptedInPlaceSaveTest, ASecondSaveIsRefusedWhileTheFirstWritesTheFile)
{
    StopLargeSave();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(sys::LeftCopiesOf(m_sFile).empty()) << "the copy of a running save is named as left";

    int iError = 0;
    EXPECT_FALSE(sys::WriteWholeFile(m_sFile, NEW_CONTENT, &iError));
    EXPECT_EQ(iError, ETXTBSY) << std::strerror(iError);
    EXPECT_EQ(HiddenFiles(m_sFolder, COPY).size(), 1u) << "the running save's copy";

    ASSERT_EQ(::kill(m_iChild, SIGCONT), 0);
    EXPECT_TRUE(WaitForChild()) << "the stopped save failed when it went on";
    std::string sContent;
    EXPECT_TRUE(sys::ReadWholeFile(m_sFile, sContent));
    EXPECT_TRUE(sContent == m_sLarge) << "the refused save wrote the file";
    EXPECT_EQ(LeftoverFiles(m_sFolder), 0u);
}

// A save by rename may replace the file while saves in place wait for it or write it (the
// saves of two users: the owner's by rename, a group member's in place). The waiting save
// goes to the new file at once; the one that was writing saves again there, ends last, and
// its content is the file's.
TEST_F(InterruptedInPlaceSaveTest, SavesInPlaceGoToTheFileThatARenameBroughtInItsPlace)
{
    StopLargeSave();
    if (HasFatalFailure()) return;
    const pid_t iWaiting = ::fork();
    if (iWaiting == 0) {
        int iError = 0;
        ::_exit(sys::WriteWholeFile(m_sFile, NEW_CONTENT, &iError) ? 0 : iError & 0xFF);
    }
    ASSERT_GT(iWaiting, 0);
    // Time for it to start waiting (should it not, it saves on the new file all the same).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string sReplacement = m_sFolder + "/replacement.txt";
    WriteBytes(sReplacement, OLD_CONTENT);
    ASSERT_EQ(::rename(sReplacement.c_str(), m_sFile.c_str()), 0);

    int iStatus = 0;
    ASSERT_EQ(::waitpid(iWaiting, &iStatus, 0), iWaiting);
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "the waiting save failed: " << std::strerror(WEXITSTATUS(iStatus));
    EXPECT_EQ(ReadBytes(m_sFile), NEW_CONTENT);

    ASSERT_EQ(::kill(m_iChild, SIGCONT), 0);
    EXPECT_TRUE(WaitForChild()) << "the stopped save failed when it went on";
    std::string sContent;
    EXPECT_TRUE(sys::ReadWholeFile(m_sFile, sContent));
    EXPECT_TRUE(sContent == m_sLarge) << "the save that ended last is lost";
    EXPECT_EQ(LeftoverFiles(m_sFolder), 0u);
}

#if defined(__x86_64__)
// The rename that RenameAtTheFirstLock plays: its source and its target, once.
const char* s_pcRenamedFrom = nullptr;
const char* s_pcRenamedTo = nullptr;

// Takes the place of a lock that does not wait: first the rename, then the lock itself.
void RenameThenLock(int, siginfo_t*, void* pContext)
{
    const int iErrno = errno;
    greg_t* plRegisters = static_cast<ucontext_t*>(pContext)->uc_mcontext.gregs;
    if (s_pcRenamedFrom != nullptr) {
        ::rename(s_pcRenamedFrom, s_pcRenamedTo);
        s_pcRenamedFrom = nullptr;
    }
    // Waiting cannot be, without another holder of the lock.
    const long lResult = ::syscall(SYS_flock, static_cast<int>(plRegisters[REG_RDI]), LOCK_EX);
    plRegisters[REG_RAX] = lResult == 0 ? 0 : -errno;
    errno = iErrno;
}
#endif

// Lets another program's rename of sFrom over sTo come exactly between this process's
// opening of a file and its first lock of it that does not wait (a seccomp filter traps
// that lock); false where the system cannot. For a child of the test.
bool RenameAtTheFirstLock(const char* pcFrom, const char* pcTo)
{
#if defined(__x86_64__)
    s_pcRenamedFrom = pcFrom;
    s_pcRenamedTo = pcTo;
    struct sigaction oAction {};
    oAction.sa_sigaction = RenameThenLock;
    oAction.sa_flags = SA_SIGINFO;
    if (::sigaction(SIGSYS, &oAction, nullptr) != 0) return false;
    sock_filter aoFilter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The operation's lower half (x86_64 is little-endian).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, LOCK_EX | LOCK_NB, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog oProgram{static_cast<unsigned short>(sizeof aoFilter / sizeof aoFilter[0]), aoFilter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &oProgram) == 0;
#else
    (void)pcFrom;
    (void)pcTo;
    return false;
#endif
}

// A rename replaces the file after a save in place opened it and before it locks it (and the
// lock is then taken at once): the save goes to the file that has the name now, and the old
// file, which the name no longer leads to, keeps its content.
TEST(WriteWholeFile, SaveInPlaceGoesToTheFileThatARenameBroughtBeforeItsLock)
{
    ScratchFolder oFolder;
    const std::string sFile = HardLink(oFolder.Path()).sFile, sOldName = oFolder.Path() + "/other-name.txt";
    const std::string sReplacement = oFolder.Path() + "/replacement.txt";
    WriteBytes(sReplacement, LONG_OLD_CONTENT);
    const pid_t iChild = ::fork();
    if (iChild == 0) {
        if (!RenameAtTheFirstLock(sReplacement.c_str(), sFile.c_str())) ::_exit(254);
        int iError = 0;
        ::_exit(sys::WriteWholeFile(sFile, NEW_CONTENT, &iError) ? 0 : iError & 0xFF);
    }
    ASSERT_GT(iChild, 0);
    int iStatus = 0;
    ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
    ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus);
    if (WEXITSTATUS(iStatus) == 254) GTEST_SKIP() << "the rename cannot be played here";
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << std::strerror(WEXITSTATUS(iStatus));
    ASSERT_NE(::access(sReplacement.c_str(), F_OK), 0) << "the rename was not played";
    EXPECT_TRUE(ReadBytes(sFile) == NEW_CONTENT) << "the save wrote the file that the name no longer leads to";
    EXPECT_TRUE(ReadBytes(sOldName) == OLD_CONTENT) << "the old file changed";
    EXPECT_EQ(LeftoverFiles(oFolder.Path()), 0u);
}

// A kill while a save in place writes its copy of the old content (here at the copy's
// second write, by a file-size limit whose signal ends the process) leaves a part of it:
// a temporary, which is named as no copy and which the next save removes.
TEST(WriteWholeFile, APartCopyOfTheOldContentIsNoCopy)
{
    ScratchFolder oFolder;
    const std::string sFile = HardLink(oFolder.Path()).sFile;
    const std::string sOld(300000, 'o');
    WriteBytes(sFile, sOld);
    const pid_t iChild = ::fork();
    if (iChild == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit oLimit;
        if (::getrlimit(RLIMIT_FSIZE, &oLimit) != 0) ::_exit(254);
        oLimit.rlim_cur = 65536;
        if (::setrlimit(RLIMIT_FSIZE, &oLimit) != 0) ::_exit(254);
        ::_exit(sys::WriteWholeFile(sFile, NEW_CONTENT) ? 0 : 1);
    }
    ASSERT_GT(iChild, 0);
    int iStatus = 0;
    ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
    if (WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 254) GTEST_SKIP() << "no file-size limit can be set here";
    ASSERT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGXFSZ) << "the save was not ended at its copy";
    const std::vector<std::string> vParts = HiddenFiles(oFolder.Path(), TEMPORARY);
    ASSERT_EQ(vParts.size(), 1u);
    EXPECT_EQ(ReadBytes(vParts[0]).size(), 65536u);
    EXPECT_TRUE(ReadBytes(sFile) == sOld);
    EXPECT_EQ(HiddenFiles(oFolder.Path(), COPY), std::vector<std::string>{});
    EXPECT_EQ(sys::LeftCopiesOf(sFile), std::vector<std::string>{}) << "a part copy is named";

    ASSERT_TRUE(sys::WriteWholeFile(sFile, NEW_CONTENT));
    EXPECT_EQ(ReadBytes(oFolder.Path() + "/other-name.txt"), NEW_CONTENT);
    EXPECT_EQ(LeftoverFiles(oFolder.Path()), 0u);
}

// The superuser's in-place save of a user's file: the copy that a kill leaves is the
// owner's, readable by the owner alone, and the owner's next save removes it.
class InterruptedInPlaceSaveOfAnotherUsersFileTest : public CLargeSaveTest {
protected:
    void SetUp() override
    {
        Prepare(true, true, true);
        if (IsSkipped() || HasFatalFailure()) return;
        // The owner's save may remove files of the folder.
        ASSERT_EQ(::chown(m_sFolder.c_str(), OTHER_USER, OTHER_USER), 0);
    }
};

TEST_F(InterruptedInPlaceSaveOfAnotherUsersFileTest, TheCopyIsTheOwnersWhoseSaveRemovesIt)
{
    KillLargeSave();
    if (HasFatalFailure()) return;
    const std::vector<std::string> vCopies = HiddenFiles(m_sFolder, COPY);
    if (vCopies.empty()) GTEST_SKIP() << "killed after the end of the save";
    ASSERT_EQ(vCopies.size(), 1u);
    struct stat oCopy;
    ASSERT_EQ(::stat(vCopies[0].c_str(), &oCopy), 0);
    EXPECT_EQ(oCopy.st_uid, OTHER_USER);
    EXPECT_EQ(oCopy.st_gid, OTHER_USER);
    EXPECT_EQ(oCopy.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(vCopies[0]), OLD_CONTENT);

    int iError = 0;
    std::string sSkip;
    const bool bSaved = SaveAsOtherUser(m_sFile, m_sFolder, iError, sSkip);
    if (!sSkip.empty()) GTEST_SKIP() << sSkip;
    EXPECT_TRUE(bSaved) << std::strerror(iError);
    EXPECT_EQ(ReadBytes(m_sFile), NEW_CONTENT);
    EXPECT_EQ(LeftoverFiles(m_sFolder), 0u) << "the owner's save left the superuser's copy";
}

// Two in-place saves of one file at once (two windows saving one project) write one after
// the other: each reports success and the file holds one of the contents whole.
TEST(WriteWholeFile, TwoSavesInPlaceAtOnceLeaveOneWholeContent)
{
    ScratchFolder oFolder;
    const std::string sFile = HardLink(oFolder.Path()).sFile;
    const std::string sFirst(200000, 'a'), sSecond(60000, 'b');
    const int PAIRS = 300;
    for (int iPair = 0; iPair < PAIRS; iPair++) {
        // Both children start when the pipe closes.
        int aiStart[2];
        ASSERT_EQ(::pipe(aiStart), 0);
        pid_t aiChild[2];
        for (int i = 0; i < 2; i++) {
            aiChild[i] = ::fork();
            if (aiChild[i] == 0) {
                ::close(aiStart[1]);
                char c;
                (void)::read(aiStart[0], &c, 1);
                ::_exit(sys::WriteWholeFile(sFile, i == 0 ? sFirst : sSecond) ? 0 : 1);
            }
            ASSERT_GT(aiChild[i], 0);
        }
        ::close(aiStart[0]);
        ::close(aiStart[1]);
        for (const pid_t iChild : aiChild) {
            int iStatus = 0;
            ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
            EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << "pair " << iPair << ": a save failed";
        }
        const std::string sContent = ReadBytes(sFile);
        ASSERT_TRUE(sContent == sFirst || sContent == sSecond)
            << "pair " << iPair << ": " << sContent.size() << " bytes, neither content whole";
    }
    EXPECT_EQ(LeftoverFiles(oFolder.Path()), 0u);
}

// Whatever path the system can open can be saved: in a folder of 4,080 bytes a file of
// 4,086, new, replaced and written in place; and a name of 255 bytes.
TEST(WriteWholeFile, SavesAtTheLongestPathsAndNames)
{
    ScratchFolder oFolder;
    std::string sDeep = oFolder.Path();
    const size_t DEEP_FOLDER = 4080;
    while (sDeep.size() < DEEP_FOLDER) {
        const size_t uLeft = DEEP_FOLDER - sDeep.size();
        // Each folder takes its name and a "/": none may be left with room for a "/" alone.
        const size_t uName = uLeft > 201 ? (uLeft == 202 ? 150 : 200) : uLeft - 1;
        sDeep += "/" + std::string(uName, 'd');
        ASSERT_EQ(::mkdir(sDeep.c_str(), 0755), 0) << std::strerror(errno);
    }
    ASSERT_EQ(sDeep.size(), DEEP_FOLDER);
    const struct {
        std::string sFolder, sName;
    } aoPlaces[] = {{sDeep, "a.mtx"}, {oFolder.Path(), std::string(251, 'n') + ".mtx"}};
    for (const auto& o : aoPlaces) {
        const std::string sFile = o.sFolder + "/" + o.sName;
        SCOPED_TRACE(std::to_string(sFile.size()) + " bytes, a name of " + std::to_string(o.sName.size()));
        int iError = 0;
        EXPECT_TRUE(sys::WriteWholeFile(sFile, OLD_CONTENT, &iError)) << "new: " << std::strerror(iError);
        EXPECT_TRUE(sys::WriteWholeFile(sFile, NEW_CONTENT, &iError)) << "by rename: " << std::strerror(iError);
        EXPECT_EQ(ReadBytes(sFile), NEW_CONTENT);
        const std::string sLink = o.sFolder + "/b";
        ASSERT_EQ(::link(sFile.c_str(), sLink.c_str()), 0);
        EXPECT_TRUE(sys::WriteWholeFile(sFile, OLD_CONTENT, &iError)) << "in place: " << std::strerror(iError);
        EXPECT_EQ(ReadBytes(sLink), OLD_CONTENT);
        EXPECT_EQ(LeftoverFiles(o.sFolder), 0u);
        ::unlink(sLink.c_str());
    }
    // A link whose text is the whole long path.
    const std::string sLink = oFolder.Path() + "/long-link", sTarget = sDeep + "/a.mtx";
    ASSERT_EQ(::symlink(sTarget.c_str(), sLink.c_str()), 0);
    EXPECT_TRUE(sys::WriteWholeFile(sLink, OLD_CONTENT));
    EXPECT_EQ(ReadBytes(sTarget), OLD_CONTENT);
}

// The copies that interrupted saves left are named oldest first: those of our saves and of
// the file owner's, neither another user's nor that of a save that is running now, nor
// those of another file.
TEST(LeftCopiesOf, NamesTheCopiesOfInterruptedSavesOldestFirst)
{
    ScratchFolder oFolder;
    char* pcFolder = ::realpath(oFolder.Path().c_str(), nullptr);
    ASSERT_NE(pcFolder, nullptr);
    const std::string sFolder = pcFolder;
    std::free(pcFolder);
    const std::string sFile = sFolder + "/orbit.mtx", sCopy = sFolder + "/.orbit.mtx.TombasilBackup-";
    WriteBytes(sFile, OLD_CONTENT);
    WriteBytes(sFolder + "/.other.mtx.TombasilBackup-abcdefgh", OLD_CONTENT);
    const struct {
        const char* pcLetters;
        time_t tMade;
        bool bOtherUsers;
    } aoCopies[] = {{"newer123", 2000000000, false}, {"older123", 1000000000, false}, {"others12", 900000000, true},
                    {"running1", 800000000, false}};
    for (const auto& o : aoCopies) {
        const std::string s = sCopy + o.pcLetters;
        WriteBytes(s, OLD_CONTENT);
        const struct timespec atTimes[2] = {{o.tMade, 0}, {o.tMade, 0}};
        ::utimensat(AT_FDCWD, s.c_str(), atTimes, 0);
        if (o.bOtherUsers && (::geteuid() != 0 || ::chown(s.c_str(), OTHER_USER, OTHER_USER) != 0))
            GTEST_SKIP() << "a copy of another user needs a run as root";
    }
    const int iRunning = ::open((sCopy + "running1").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(iRunning, LOCK_EX), 0);

    EXPECT_EQ(sys::LeftCopiesOf(sFile), (std::vector<std::string>{sCopy + "older123", sCopy + "newer123"}));
    // Copies of the file's owner count (the superuser gives them its copies).
    ASSERT_EQ(::chown(sFile.c_str(), OTHER_USER, OTHER_USER), 0);
    EXPECT_EQ(sys::LeftCopiesOf(sFile),
              (std::vector<std::string>{sCopy + "others12", sCopy + "older123", sCopy + "newer123"}));
    ::close(iRunning);
    EXPECT_EQ(sys::LeftCopiesOf(sFolder + "/none.mtx"), std::vector<std::string>{});
}

// Longer than a hidden file's name can carry whole, and alike in their first 200 bytes.
const std::string LONG_NAME = std::string(200, 'x') + "-B.mtx";
const std::string LONG_NAME_ALIKE = std::string(200, 'x') + "-A.mtx";

class InterruptedInPlaceSaveOfLongNameTest : public CLargeSaveTest {
protected:
    void SetUp() override
    {
        m_sName = LONG_NAME;
        Prepare(true, true);
    }
};

// The copy that a killed save left stays through the save of another file whose name
// begins alike, until the next save of its own file.
TEST_F(InterruptedInPlaceSaveOfLongNameTest, SaveOfAnotherFileKeepsTheCopy)
{
    KillLargeSave();
    if (HasFatalFailure()) return;
    if (HiddenFiles(m_sFolder, COPY).empty()) GTEST_SKIP() << "killed after the end of the save";
    ASSERT_TRUE(sys::WriteWholeFile(m_sFolder + "/" + LONG_NAME_ALIKE, NEW_CONTENT));
    const std::vector<std::string> vCopies = HiddenFiles(m_sFolder, COPY);
    ASSERT_EQ(vCopies.size(), 1u) << "the save of another file removed the copy";
    EXPECT_EQ(ReadBytes(vCopies[0]), OLD_CONTENT);

    ASSERT_TRUE(sys::WriteWholeFile(m_sFile, NEW_CONTENT));
    EXPECT_EQ(LeftoverFiles(m_sFolder), 0u);
}

// Folders are made one name at a time as a save walks a path: nothing behind another user's
// link in a shared sticky folder, new ones with mode 0700, and an existing folder will do.
TEST(MakeFolders, MakesFoldersAsASaveWalksAPath)
{
    ScratchFolder oFolder;
    const std::string sTarget = oFolder.Path() + "/target";
    ASSERT_EQ(::mkdir(sTarget.c_str(), 0755), 0);
    const SPrepared o = LinkInFolder(oFolder.Path(), 01777, sTarget, OTHER_USER, OURS, sTarget);
    const mode_t uMask = ::umask(022);
    int iError = 0;
    if (o.sSkip.empty()) {
        EXPECT_FALSE(sys::MakeFolders(o.sSavePath + "/a/b", &iError));
        EXPECT_EQ(iError, EACCES) << std::strerror(iError);
        EXPECT_NE(::access((sTarget + "/a").c_str(), F_OK), 0) << "a folder was made behind the link";
    }
    const std::string sNested = oFolder.Path() + "/x/y/z";
    EXPECT_TRUE(sys::MakeFolders(sNested, &iError)) << std::strerror(iError);
    for (const std::string& s : {oFolder.Path() + "/x", oFolder.Path() + "/x/y", sNested}) {
        struct stat oStat;
        ASSERT_EQ(::stat(s.c_str(), &oStat), 0) << s;
        EXPECT_TRUE(S_ISDIR(oStat.st_mode));
        EXPECT_EQ(oStat.st_mode & 07777, 0700u) << s;
    }
    EXPECT_TRUE(sys::MakeFolders(sNested + "/", &iError));
    EXPECT_TRUE(sys::MakeFolders(oFolder.Path(), &iError));
    WriteBytes(oFolder.Path() + "/file", OLD_CONTENT);
    EXPECT_FALSE(sys::MakeFolders(oFolder.Path() + "/file", &iError));
    EXPECT_EQ(iError, ENOTDIR);
    ::umask(uMask);
}

// Readers take regular files only: the rest reads as a missing file, at once. Each refusal
// gives its own reason, never one left by an earlier call: a folder in the place of a file
// after a file that was too large is no file too large.
TEST(ReadWholeFile, ReadsRegularFilesOnlyAndEveryRefusalSaysWhy)
{
    ScratchFolder oFolder;
    const std::string sFile = oFolder.Path() + "/file.txt", sPipe = oFolder.Path() + "/pipe";
    WriteBytes(sFile, OLD_CONTENT);
    ASSERT_EQ(::mkfifo(sPipe.c_str(), 0666), 0);
    std::string sContent;
    EXPECT_TRUE(sys::ReadWholeFile(sFile, sContent));
    EXPECT_EQ(sContent, OLD_CONTENT);
    EXPECT_FALSE(sys::ReadWholeFile(sFile, sContent, OLD_CONTENT.size() - 1));
    EXPECT_EQ(errno, EFBIG);
    const struct {
        std::string sPath;
        int iError;
    } aoCases[] = {{oFolder.Path(), EISDIR}, {sPipe, EINVAL}, {"/dev/zero", EINVAL}, {oFolder.Path() + "/none", ENOENT},
                   {"", ENOENT}};
    for (const auto& o : aoCases) {
        SCOPED_TRACE(o.sPath);
        sContent = "x";
        EXPECT_FALSE(sys::ReadWholeFile(o.sPath, sContent));
        EXPECT_EQ(sContent, "");
        errno = EFBIG;
        EXPECT_FALSE(sys::ReadWholeFile(o.sPath, sContent, 1));
        EXPECT_EQ(errno, o.iError) << std::strerror(errno);
        errno = EFBIG;
        EXPECT_EQ(sys::OpenRegularFile(o.sPath), nullptr);
        EXPECT_EQ(errno, o.iError) << std::strerror(errno);
    }
    EXPECT_TRUE(sys::ReadWholeFile(sFile, sContent, OLD_CONTENT.size()));
    EXPECT_EQ(sContent, OLD_CONTENT);
}

}  // namespace

// The status a save gives is of the file it wrote: a new one, one that replaced the old by
// rename, and the old one written in place.
TEST(WriteWholeFile, TellsTheStatusOfTheFileItWrote)
{
    ScratchFolder oFolder;
    const std::string sNew = oFolder.Path() + "/new.txt", sReplaced = oFolder.Path() + "/replaced.txt";
    WriteBytes(sReplaced, OLD_CONTENT);
    const std::string sInPlace = HardLink(oFolder.Path()).sFile;
    for (const std::string& sFile : {sNew, sReplaced, sInPlace}) {
        struct stat oWritten {}, oNamed {};
        int iError = 0;
        ASSERT_TRUE(sys::WriteWholeFile(sFile, NEW_CONTENT, &iError, &oWritten)) << sFile << ": " << std::strerror(iError);
        ASSERT_EQ(::stat(sFile.c_str(), &oNamed), 0);
        EXPECT_TRUE(oWritten.st_dev == oNamed.st_dev && oWritten.st_ino == oNamed.st_ino) << sFile;
        EXPECT_EQ(oWritten.st_size, static_cast<off_t>(NEW_CONTENT.size())) << sFile;
        EXPECT_TRUE(oWritten.st_ctim.tv_sec == oNamed.st_ctim.tv_sec && oWritten.st_ctim.tv_nsec == oNamed.st_ctim.tv_nsec)
            << sFile << ": the rename changes the file's times after it was looked at";
    }
}

// Programs that change one file in turn: the lock is the file's own. A missing file is made,
// empty, to carry it, and goes again where nothing was saved; a second taker waits a few
// seconds, then is refused; a save in place under the lock counts it as its own.
TEST(ChangeLock, TheFilesOwnLockWaitsThenRefuses)
{
    ScratchFolder oFolder;
    const std::string sFile = oFolder.Path() + "/settings.ini";
    sys::CChangeLock oFirst, oSecond;
    int iError = 0;
    ASSERT_TRUE(oFirst.Take(sFile, iError)) << std::strerror(iError);
    EXPECT_TRUE(oFirst.Held());
    EXPECT_TRUE(oFirst.Holds(""));
    EXPECT_FALSE(oFirst.Holds("K=1\r\n"));
    EXPECT_FALSE(oSecond.Take(sFile, iError));
    EXPECT_EQ(iError, ETXTBSY);
    oFirst.Release();
    EXPECT_NE(::access(sFile.c_str(), F_OK), 0) << "the empty file made for the lock stayed";
    ASSERT_TRUE(oSecond.Take(sFile, iError)) << std::strerror(iError);
    struct stat oWritten;
    ASSERT_TRUE(oSecond.Write("K=1\r\n", iError, oWritten)) << std::strerror(iError);
    oSecond.Release();
    EXPECT_EQ(ReadBytes(sFile), "K=1\r\n");

    // A file with a second hard link is saved in place, under the lock taken here.
    const std::string sInPlace = HardLink(oFolder.Path()).sFile;
    ASSERT_TRUE(oFirst.Take(sInPlace, iError)) << std::strerror(iError);
    EXPECT_TRUE(oFirst.Holds(OLD_CONTENT));
    EXPECT_TRUE(oFirst.Write(NEW_CONTENT, iError, oWritten)) << std::strerror(iError);
    EXPECT_TRUE(oFirst.Holds(NEW_CONTENT));
    oFirst.Release();

    // Replaced by hand behind the lock's back: another program may hold the new file's lock,
    // and the write is refused.
    ASSERT_TRUE(oFirst.Take(sFile, iError)) << std::strerror(iError);
    WriteBytes(sFile + ".new", "K=2\r\n");
    ASSERT_EQ(::rename((sFile + ".new").c_str(), sFile.c_str()), 0);
    EXPECT_FALSE(oFirst.Write("K=3\r\n", iError, oWritten));
    EXPECT_EQ(iError, ETXTBSY);
    oFirst.Release();
    EXPECT_EQ(ReadBytes(sFile), "K=2\r\n");

    EXPECT_FALSE(sys::CChangeLock().Take(oFolder.Path() + "/no-such-folder/settings.ini", iError));
    EXPECT_EQ(iError, ENOENT);
    EXPECT_FALSE(sys::CChangeLock().Take(oFolder.Path(), iError));
    EXPECT_EQ(iError, EISDIR);
    std::vector<std::string> vHidden;
    if (DIR* pDir = ::opendir(oFolder.Path().c_str())) {
        while (const dirent* pEntry = ::readdir(pDir))
            if (pEntry->d_name[0] == '.' && std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0)
                vHidden.push_back(pEntry->d_name);
        ::closedir(pDir);
    }
    EXPECT_TRUE(vHidden.empty()) << "the lock needs no file of its own: " << vHidden.front();
}

// A taker that waits for a file which a save by rename replaces takes the new file at once,
// though the old one's lock is still held.
TEST(ChangeLock, AWaiterTakesTheFileThatReplacedTheLockedOne)
{
    ScratchFolder oFolder;
    const std::string sFile = oFolder.Path() + "/settings.ini";
    WriteBytes(sFile, OLD_CONTENT);
    sys::CChangeLock oHolder;
    int iError = 0;
    ASSERT_TRUE(oHolder.Take(sFile, iError)) << std::strerror(iError);
    const pid_t iChild = ::fork();
    if (iChild == 0) {
        sys::CChangeLock oWaiter;
        int iChildError = 0;
        if (!oWaiter.Take(sFile, iChildError)) ::_exit(iChildError == ETXTBSY ? 2 : 3);
        ::_exit(oWaiter.Holds(NEW_CONTENT) ? 0 : 4);
    }
    // The child waits for the lock (or comes later and finds the new file).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    struct stat oWritten;
    ASSERT_TRUE(oHolder.Write(NEW_CONTENT, iError, oWritten)) << std::strerror(iError);
    int iStatus = 0;
    ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
    oHolder.Release();
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "2: refused as busy, 3: another failure, 4: not the new file";
}

// A change under the lock gives the file the time of now, in place and by rename: also where
// the time it found is ahead of the clock (set wrong, or copied from another machine), which
// would otherwise stay ahead after every write, and a copy that goes by size and time would
// keep the old content. Where the time of now would not pass the time found (a save within the
// same tick of the file times; here the tick of the coarse clock), the file gets a later one,
// so that no two states share a stamp (a program that knows one would miss the other's change).
// Run as the superuser, also on a ramfs, whose times come in ticks on every kernel.
TEST(ChangeLock, AChangeGivesTheTimeOfNowOrALaterOneWithinTheTickOfTheTimeFound)
{
    const auto fnClock = [](clockid_t iClock) {
        struct timespec o = {0, 0};
        ::clock_gettime(iClock, &o);
        return o;
    };
    const auto fnLater = [](const struct timespec& a, const struct timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    const struct {
        const char* pcName;
        long lAhead;  // seconds past the coarse clock
    } aoFound[] = {{"ten days ahead", 10 * 86400}, {"ten seconds behind", -10}, {"within this tick", 0}};
    ScratchFolder oFolder;
    std::vector<std::string> vFiles;
    for (const std::string& sFolder : {oFolder.Path(), MountSmallDisk(oFolder.Path(), "ramfs")}) {
        if (sFolder.empty()) continue;
        vFiles.push_back(sFolder + "/settings.ini");  // saved by rename
        WriteBytes(vFiles.back(), OLD_CONTENT);
        vFiles.push_back(HardLink(sFolder).sFile);  // in place
    }
    for (const std::string& sFile : vFiles) {
        for (const auto& oFound : aoFound) {
            SCOPED_TRACE(sFile + ", the time found " + oFound.pcName);
            // At the start of a tick, so that the write comes within it.
            const struct timespec oTick = fnClock(CLOCK_REALTIME_COARSE);
            while (!fnLater(fnClock(CLOCK_REALTIME_COARSE), oTick)) {
            }
            struct timespec aoTimes[2] = {{0, UTIME_OMIT}, fnClock(CLOCK_REALTIME_COARSE)};
            aoTimes[1].tv_sec += oFound.lAhead;
            ASSERT_EQ(::utimensat(AT_FDCWD, sFile.c_str(), aoTimes, 0), 0);
            struct stat oSet;
            ASSERT_EQ(::stat(sFile.c_str(), &oSet), 0);
            if (oSet.st_mtim.tv_nsec == 0 && aoTimes[1].tv_nsec != 0)
                GTEST_SKIP() << "the file system keeps whole seconds: the content tells a change there";
            sys::CChangeLock oLock;
            int iError = 0;
            struct stat oWritten, oNamed;
            ASSERT_TRUE(oLock.Take(sFile, iError)) << std::strerror(iError);
            const struct timespec oBefore = fnClock(CLOCK_REALTIME_COARSE);
            ASSERT_TRUE(oLock.Write(OLD_CONTENT, iError, oWritten)) << std::strerror(iError);
            const struct timespec oAfter = fnClock(CLOCK_REALTIME);
            ASSERT_EQ(::stat(sFile.c_str(), &oNamed), 0);
            EXPECT_TRUE(oNamed.st_mtim.tv_sec == oWritten.st_mtim.tv_sec && oNamed.st_mtim.tv_nsec == oWritten.st_mtim.tv_nsec &&
                        oNamed.st_ctim.tv_sec == oWritten.st_ctim.tv_sec && oNamed.st_ctim.tv_nsec == oWritten.st_ctim.tv_nsec)
                << "the status given is not the file's";
            EXPECT_FALSE(fnLater(oWritten.st_mtim, oAfter)) << "a time past the clock's";
            if (oFound.lAhead == 0) {
                EXPECT_TRUE(fnLater(oWritten.st_mtim, aoTimes[1])) << "the time found stayed";
            } else {
                EXPECT_FALSE(fnLater(oBefore, oWritten.st_mtim)) << "not the time of now";
            }
        }
    }
}

// Where the file system offers no lock (ENOLCK), a change goes ahead without one, as a save
// does there.
TEST(ChangeLock, WithoutLocksAChangeGoesAhead)
{
    ScratchFolder oFolder;
    const std::string sFile = oFolder.Path() + "/settings.ini";
    WriteBytes(sFile, OLD_CONTENT);
    const pid_t iChild = ::fork();
    if (iChild == 0) {
        if (!FailCalls({SYS_flock}, ENOLCK)) ::_exit(5);
        sys::CChangeLock oLock;
        int iError = 0;
        if (!oLock.Take(sFile, iError)) ::_exit(2);
        if (oLock.Held() || !oLock.Taken()) ::_exit(3);
        struct stat oWritten;
        ::_exit(oLock.Holds(OLD_CONTENT) && oLock.Write(NEW_CONTENT, iError, oWritten) ? 0 : 4);
    }
    int iStatus = 0;
    ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
    ASSERT_TRUE(WIFEXITED(iStatus));
    if (WEXITSTATUS(iStatus) == 5) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "2: refused, 3: counted as locked, 4: not written";
    EXPECT_EQ(ReadBytes(sFile), NEW_CONTENT);
}
