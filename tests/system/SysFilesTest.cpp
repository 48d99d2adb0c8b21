// The one safe save of every file, and the readers' refusal of anything but a regular file.
#include "platform/system/SysFiles.h"

#include <gtest/gtest.h>

#include "tests/FileSizeLimit.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

int LeftoverTemporaries(const std::string& sFolder)
{
    int n = 0;
    if (DIR* pDir = ::opendir(sFolder.c_str())) {
        while (const dirent* pEntry = ::readdir(pDir))
            if (std::strstr(pEntry->d_name, "TombasilSave") != nullptr) n++;
        ::closedir(pDir);
    }
    return n;
}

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
};

// A case shows as its name (and not as bytes that change from build to build).
void PrintTo(const SSaveCase& c, std::ostream* pStream) { *pStream << c.pcName; }

SPrepared Plain(const std::string& sFolder)
{
    const std::string s = sFolder + "/plain.txt";
    WriteBytes(s, OLD_CONTENT);
    ::chmod(s.c_str(), 0640);
    return {s, s, ""};
}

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
// bFull: the rest of the disk is taken.
SPrepared OnSmallDisk(const std::string& sFolder, const char* pcType, bool bInPlace, bool bFull)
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
        ::close(iFiller);
    }
    return {s, s, ""};
}

SPrepared FullDisk(const std::string& sFolder) { return OnSmallDisk(sFolder, "tmpfs", false, true); }
SPrepared HardLinkOnFullDisk(const std::string& sFolder) { return OnSmallDisk(sFolder, "tmpfs", true, true); }
// ramfs takes no reservation of room.
SPrepared HardLinkWithoutReservation(const std::string& sFolder) { return OnSmallDisk(sFolder, "ramfs", true, false); }

const SSaveCase SAVE_CASES[] = {
    // the safe rename: a new file replaces the old one
    {"ReplacesAFileByRenaming", Plain, EWriter::Self, true, false, 0},
    {"CreatesANewFile", NewName, EWriter::Self, true, false, 0},
    // what a rename would break: in place
    {"KeepsHardLinks", HardLink, EWriter::Self, true, true, 0},
    {"KeepsTheOwnerOfAnotherUsersFile", FileOfAnotherUser, EWriter::Self, true, true, 0},
    {"WritesInPlaceInAFolderItMayNotWrite", FileInLockedFolder, EWriter::WithoutFolderRights, true, true, 0},
    {"WritesInPlaceWhereNoRoomCanBeReserved", HardLinkWithoutReservation, EWriter::Self, true, true, 0},
    // symbolic links stay and lead to the file
    {"CreatesTheFileALinkNames", LinkToNewFile, EWriter::Self, true, false, 0},
    {"ReplacesTheFileALinkNames", LinkToFile, EWriter::Self, true, false, 0},
    // a full disk (or a file-size limit, which fails writes alike): reported; the old file
    // stays byte for byte, also in place, and a new name is left without a file
    {"FullDiskKeepsTheOldFile", Plain, EWriter::SmallFileLimit, false, false, EFBIG},
    {"FullDiskLeavesNoNewFile", NewName, EWriter::SmallFileLimit, false, false, EFBIG},
    {"FullDiskInPlaceKeepsTheOldFile", HardLink, EWriter::SmallFileLimit, false, true, EFBIG},
    {"FullSmallDiskKeepsTheOldFile", FullDisk, EWriter::Self, false, false, ENOSPC},
    {"FullSmallDiskInPlaceKeepsTheOldFile", HardLinkOnFullDisk, EWriter::Self, false, true, ENOSPC},
    // refused, nothing changes
    {"RefusesANewFileInAFolderItMayNotWrite", NewNameInLockedFolder, EWriter::WithoutFolderRights, false, false,
     EACCES},
    {"RefusesAReadOnlyFile", ReadOnlyFile, EWriter::Self, false, false, EACCES},
    {"RefusesAPipe", Pipe, EWriter::Self, false, false, EPERM},
    {"RefusesAFolder", Folder, EWriter::Self, false, false, EISDIR},
    {"RefusesALoopOfLinks", LoopOfLinks, EWriter::Self, false, false, ELOOP},
    {"RefusesAMissingFolder", MissingFolder, EWriter::Self, false, false, ENOENT},
};

// Runs the save as the case's writer; sSkip is set when this machine cannot play it.
bool Save(const SSaveCase& c, const SPrepared& oPrepared, const std::string& sFolder, int& iError,
          std::string& sSkip)
{
    switch (c.eWriter) {
    case EWriter::Self:
        return sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT, &iError);
    case EWriter::SmallFileLimit: {
        const CFileSizeLimit oLimit(SMALL_FILE_LIMIT);
        if (!oLimit.IsSet()) {
            sSkip = "no file-size limit can be set here";
            return false;
        }
        return sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT, &iError);
    }
    case EWriter::WithoutFolderRights: {
        const std::string sLocked = sFolder + "/locked";
        if (::geteuid() != 0) {
            // An ordinary user: the folder's own permissions lock it.
            ::chmod(sLocked.c_str(), 0555);
            const bool bSaved = sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT, &iError);
            ::chmod(sLocked.c_str(), 0755);
            return bSaved;
        }
        // The superuser may write every folder: save as the other user, in a child, which
        // exits with 0 for a save and with the reason of a failure.
        const pid_t iChild = ::fork();
        if (iChild == 0) {
            if (::setgid(OTHER_USER) != 0 || ::setuid(OTHER_USER) != 0 || ::access(sLocked.c_str(), X_OK) != 0)
                ::_exit(255);
            int iChildError = 0;
            ::_exit(sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT, &iChildError) ? 0 : iChildError & 0xFF);
        }
        int iStatus = 0;
        if (iChild < 0 || ::waitpid(iChild, &iStatus, 0) != iChild || !WIFEXITED(iStatus)) break;
        if (WEXITSTATUS(iStatus) == 255) sSkip = "no other user here who may enter the scratch folder";
        iError = WEXITSTATUS(iStatus);
        return WEXITSTATUS(iStatus) == 0;
    }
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

    struct stat oBefore, oLinkBefore;
    const bool bExisted = ::stat(oPrepared.sFile.c_str(), &oBefore) == 0;
    const std::string sOld = bExisted && S_ISREG(oBefore.st_mode) ? ReadBytes(oPrepared.sFile) : "";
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
    } else if (!bExisted) {
        EXPECT_FALSE(bExists) << "a failed save left a file behind";
    }
    if (bExisted && bExists) {
        EXPECT_EQ(oAfter.st_mode, oBefore.st_mode);
        EXPECT_EQ(oAfter.st_uid, oBefore.st_uid);
        EXPECT_EQ(oAfter.st_gid, oBefore.st_gid);
        EXPECT_EQ(oAfter.st_nlink, oBefore.st_nlink);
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
    EXPECT_EQ(LeftoverTemporaries(oFolder.Path()), 0);
    EXPECT_EQ(LeftoverTemporaries(oFolder.Path() + "/locked"), 0);
    EXPECT_EQ(LeftoverTemporaries(oFolder.Path() + "/" + SMALL_DISK), 0);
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
    EXPECT_EQ(LeftoverTemporaries(oFolder.Path()), 0);
}

// A save of a large file, in a child, which the test ends or stops in the middle: the
// parameter says whether the file system offers files without a name (as most do) or only
// hidden named ones.
class InterruptedSaveTest : public ::testing::TestWithParam<bool> {
protected:
    // Bigger than a write of the page cache takes in an instant, so that the child is
    // caught in the middle of it.
    static constexpr size_t LARGE_SIZE = 32u << 20;

    void SetUp() override
    {
        sys::UseUnnamedTemporaries(GetParam());
        ASSERT_FALSE(m_oFolder.Path().empty());
        char* pcFolder = ::realpath(m_oFolder.Path().c_str(), nullptr);
        ASSERT_NE(pcFolder, nullptr);
        m_sFolder = pcFolder;
        std::free(pcFolder);
        m_sFile = m_sFolder + "/project.txt";
        WriteBytes(m_sFile, OLD_CONTENT);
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

    // Starts the child's save of the large content and waits until it is writing it: it
    // has a file open in the folder that is no longer empty.
    void StartLargeSave()
    {
        m_iChild = ::fork();
        if (m_iChild == 0) ::_exit(sys::WriteWholeFile(m_sFile, m_sLarge) ? 0 : 1);
        ASSERT_GT(m_iChild, 0);
        const std::string sDescriptors = "/proc/" + std::to_string(m_iChild) + "/fd";
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < tEnd) {
            if (::waitpid(m_iChild, nullptr, WNOHANG) == m_iChild) {
                m_iChild = 0;
                FAIL() << "the save ended before it was caught";
            }
            if (DIR* pDir = ::opendir(sDescriptors.c_str())) {
                bool bWriting = false;
                while (const dirent* pEntry = ::readdir(pDir)) {
                    const std::string sDescriptor = sDescriptors + "/" + pEntry->d_name;
                    char acTarget[PATH_MAX];
                    const ssize_t n = ::readlink(sDescriptor.c_str(), acTarget, sizeof acTarget - 1);
                    struct stat oStat;
                    if (n > 0 && std::string(acTarget, static_cast<size_t>(n)).rfind(m_sFolder + "/", 0) == 0 &&
                        ::stat(sDescriptor.c_str(), &oStat) == 0 && S_ISREG(oStat.st_mode) && oStat.st_size > 0)
                        bWriting = true;
                }
                ::closedir(pDir);
                if (bWriting) return;
            }
        }
        FAIL() << "the save did not start writing";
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
    std::string m_sFolder, m_sFile, m_sLarge;
    pid_t m_iChild = 0;
};

// A kill leaves the old file whole; a file without a name goes with the process, and a
// named one is removed by the next save of the file.
TEST_P(InterruptedSaveTest, KillLeavesTheOldFileAndNoTemporaryAfterTheNextSave)
{
    StartLargeSave();
    if (HasFatalFailure()) return;
    ::kill(m_iChild, SIGKILL);
    int iSignal = 0;
    WaitForChild(&iSignal);
    ASSERT_EQ(iSignal, SIGKILL) << "the save ended before the kill";
    EXPECT_EQ(ReadBytes(m_sFile), OLD_CONTENT);
    if (GetParam()) {
        EXPECT_EQ(LeftoverTemporaries(m_sFolder), 0) << "a file without a name outlived its save";
    }

    ASSERT_TRUE(sys::WriteWholeFile(m_sFile, NEW_CONTENT));
    EXPECT_EQ(ReadBytes(m_sFile), NEW_CONTENT);
    EXPECT_EQ(LeftoverTemporaries(m_sFolder), 0);
}

// A save that is running (stopped here in the middle) keeps its temporary while another
// save of the same file runs, and ends as it would have.
TEST_P(InterruptedSaveTest, SaveInTheMiddleOfAnotherKeepsTheOthersTemporary)
{
    StartLargeSave();
    if (HasFatalFailure()) return;
    ASSERT_EQ(::kill(m_iChild, SIGSTOP), 0);
    int iStatus = 0;
    ASSERT_EQ(::waitpid(m_iChild, &iStatus, WUNTRACED), m_iChild);
    ASSERT_TRUE(WIFSTOPPED(iStatus));
    EXPECT_TRUE(sys::WriteWholeFile(m_sFile, NEW_CONTENT));
    EXPECT_EQ(ReadBytes(m_sFile), NEW_CONTENT);
    if (!GetParam()) {
        EXPECT_EQ(LeftoverTemporaries(m_sFolder), 1) << "the running save's file";
    }

    ASSERT_EQ(::kill(m_iChild, SIGCONT), 0);
    EXPECT_TRUE(WaitForChild()) << "the stopped save failed when it went on";
    std::string sContent;
    EXPECT_TRUE(sys::ReadWholeFile(m_sFile, sContent));
    EXPECT_TRUE(sContent == m_sLarge) << "the last save to end holds the file";
    EXPECT_EQ(LeftoverTemporaries(m_sFolder), 0);
}

INSTANTIATE_TEST_SUITE_P(WriteWholeFile, InterruptedSaveTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "WithoutName" : "Named");
                         });

// Readers take regular files only: the rest reads as a missing file, at once.
TEST(ReadWholeFile, ReadsRegularFilesOnly)
{
    ScratchFolder oFolder;
    const std::string sFile = oFolder.Path() + "/file.txt", sPipe = oFolder.Path() + "/pipe";
    WriteBytes(sFile, OLD_CONTENT);
    ASSERT_EQ(::mkfifo(sPipe.c_str(), 0666), 0);
    std::string sContent;
    EXPECT_TRUE(sys::ReadWholeFile(sFile, sContent));
    EXPECT_EQ(sContent, OLD_CONTENT);
    for (const std::string& sPath : {oFolder.Path(), std::string("/dev/zero"), sPipe, oFolder.Path() + "/none"}) {
        SCOPED_TRACE(sPath);
        sContent = "x";
        EXPECT_FALSE(sys::ReadWholeFile(sPath, sContent));
        EXPECT_EQ(sContent, "");
        EXPECT_EQ(sys::OpenRegularFile(sPath), nullptr);
    }
}

}  // namespace
