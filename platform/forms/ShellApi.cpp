#include "ShellApi.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FormsInternal.h"
#include "platform/system/SysProcess.h"

namespace {
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_NOASSOC = 31;
constexpr int SE_DONE = 42;
}  // namespace

int ShellExecute(TWinControl*, const AnsiString& sOperation, const AnsiString& sFile, const AnsiString& sParameters,
                 const AnsiString& sDirectory, int) {
    if (!(sOperation.empty() || SameText(sOperation, "open")) || !sParameters.empty()) return SE_ERR_NOASSOC;
    if (sFile.empty()) return SE_ERR_FNF;
    const QString sName = forms::ToQt(sFile);
    QString sPath = sName;
    if (QFileInfo(sName).isRelative()) {
        const QString sDir = forms::ToQt(sDirectory);
        const QDir oDir(sDir.isEmpty() || sDir == "." ? QDir::currentPath() : sDir);
        sPath = oDir.absoluteFilePath(sName);
    }
    const QFileInfo oFile(sPath);
    if (!oFile.isFile()) return SE_ERR_FNF;
    const AnsiString sFullPath = forms::FileNameFromQt(oFile.absoluteFilePath());
    const TDocumentOpener fnOpener = Application->DocumentOpener();
    if (fnOpener) {
        fnOpener(sFullPath);
        return SE_DONE;
    }
    forms::EnsureApplication();
    if (forms::IsHeadless()) {
        std::fprintf(stderr, "No desktop to open \"%s\"\n", sFullPath.c_str());
        return SE_DONE;
    }
    // The desktop's opener, as the first choice of Qt's own: started here rather than through
    // Qt, whose started programs would keep this program's ignored SIGXFSZ. The absolute path
    // is its one argument, never read as a command, an option or a web address.
    if (sys::StartProgram("xdg-open", {sFullPath})) return SE_DONE;
    std::fprintf(stderr, "No program to open \"%s\": %s\n", sFullPath.c_str(), std::strerror(errno));
    return SE_ERR_NOASSOC;
}
