// The one safe save of every file, and the readers' refusal of anything but a regular file.
#include "platform/system/SysFiles.h"

#include <gtest/gtest.h>

#include "tests/FileSizeLimit.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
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

const SSaveCase SAVE_CASES[] = {
    // the safe rename: a new file replaces the old one
    {"ReplacesAFileByRenaming", Plain, EWriter::Self, true, false},
    {"CreatesANewFile", NewName, EWriter::Self, true, false},
    // what a rename would break: in place
    {"KeepsHardLinks", HardLink, EWriter::Self, true, true},
    {"KeepsTheOwnerOfAnotherUsersFile", FileOfAnotherUser, EWriter::Self, true, true},
    {"WritesInPlaceInAFolderItMayNotWrite", FileInLockedFolder, EWriter::WithoutFolderRights, true, true},
    // symbolic links stay and lead to the file
    {"CreatesTheFileALinkNames", LinkToNewFile, EWriter::Self, true, false},
    {"ReplacesTheFileALinkNames", LinkToFile, EWriter::Self, true, false},
    // a full disk: reported; the rename keeps the old file, and leaves none for a new name
    {"FullDiskKeepsTheOldFile", Plain, EWriter::SmallFileLimit, false, false},
    {"FullDiskLeavesNoNewFile", NewName, EWriter::SmallFileLimit, false, false},
    {"FullDiskInPlaceIsReported", HardLink, EWriter::SmallFileLimit, false, true},
    // refused, nothing changes
    {"RefusesANewFileInAFolderItMayNotWrite", NewNameInLockedFolder, EWriter::WithoutFolderRights, false, false},
    {"RefusesAReadOnlyFile", ReadOnlyFile, EWriter::Self, false, false},
    {"RefusesAPipe", Pipe, EWriter::Self, false, false},
    {"RefusesAFolder", Folder, EWriter::Self, false, false},
    {"RefusesALoopOfLinks", LoopOfLinks, EWriter::Self, false, false},
    {"RefusesAMissingFolder", MissingFolder, EWriter::Self, false, false},
};

// Runs the save as the case's writer; sSkip is set when this machine cannot play it.
bool Save(const SSaveCase& c, const SPrepared& oPrepared, const std::string& sFolder, std::string& sSkip)
{
    switch (c.eWriter) {
    case EWriter::Self:
        return sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT);
    case EWriter::SmallFileLimit: {
        const CFileSizeLimit oLimit(SMALL_FILE_LIMIT);
        if (!oLimit.IsSet()) {
            sSkip = "no file-size limit can be set here";
            return false;
        }
        return sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT);
    }
    case EWriter::WithoutFolderRights: {
        const std::string sLocked = sFolder + "/locked";
        if (::geteuid() != 0) {
            // An ordinary user: the folder's own permissions lock it.
            ::chmod(sLocked.c_str(), 0555);
            const bool bSaved = sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT);
            ::chmod(sLocked.c_str(), 0755);
            return bSaved;
        }
        // The superuser may write every folder: save as the other user, in a child.
        const pid_t iChild = ::fork();
        if (iChild == 0) {
            if (::setgid(OTHER_USER) != 0 || ::setuid(OTHER_USER) != 0 || ::access(sLocked.c_str(), X_OK) != 0)
                ::_exit(2);
            ::_exit(sys::WriteWholeFile(oPrepared.sSavePath, NEW_CONTENT) ? 0 : 1);
        }
        int iStatus = 0;
        if (iChild < 0 || ::waitpid(iChild, &iStatus, 0) != iChild || !WIFEXITED(iStatus)) break;
        if (WEXITSTATUS(iStatus) == 2) sSkip = "no other user here who may enter the scratch folder";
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
    const bool bSaved = Save(c, oPrepared, oFolder.Path(), sSkip);
    if (!sSkip.empty()) GTEST_SKIP() << sSkip;
    EXPECT_EQ(bSaved, c.bSaved);

    struct stat oAfter;
    const bool bExists = ::stat(oPrepared.sFile.c_str(), &oAfter) == 0;
    if (c.bSaved) {
        ASSERT_TRUE(bExists);
        EXPECT_TRUE(ReadBytes(oPrepared.sFile) == NEW_CONTENT) << "the file does not hold the new content";
    } else if (bExisted && S_ISREG(oBefore.st_mode) && !c.bInPlace) {
        EXPECT_EQ(ReadBytes(oPrepared.sFile), sOld);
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
}

INSTANTIATE_TEST_SUITE_P(WriteWholeFile, SaveCaseTest, ::testing::ValuesIn(SAVE_CASES),
                         [](const ::testing::TestParamInfo<SSaveCase>& i) { return std::string(i.param.pcName); });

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
