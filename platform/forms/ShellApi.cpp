#include "ShellApi.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

#include "FormsInternal.h"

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
    // A file URL: the name is never read as a command or a web address.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(oFile.absoluteFilePath())) ? SE_DONE : SE_ERR_NOASSOC;
}
