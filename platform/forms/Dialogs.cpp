#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>
#include <cstdio>
#include <sys/stat.h>

#include "FormsInternal.h"

namespace {

std::vector<AnsiString> Split(const AnsiString& s, char cSeparator) {
    std::vector<AnsiString> v;
    size_t iStart = 0;
    for (;;) {
        const size_t i = s.find(cSeparator, iStart);
        v.push_back(s.substr(iStart, i == AnsiString::npos ? AnsiString::npos : i - iStart));
        if (i == AnsiString::npos) break;
        iStart = i + 1;
    }
    return v;
}

// The desktop's dialog, which takes the extension by ChosenFileName before it checks that the
// file to open exists or asks before one is overwritten, so that it checks the file it returns.
class CFileDialog : public QFileDialog {
public:
    CFileDialog(const QString& sTitle, const AnsiString& sDefaultExt, bool bSave)
        : QFileDialog(QApplication::activeWindow(), sTitle), m_sDefaultExt(sDefaultExt), m_bSave(bSave) {
        setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // A native dialog of the desktop asks before overwriting before accept runs: it needs
        // the extension of a save from the start.
        if (bSave) setDefaultSuffix(forms::ToQt(PlainExtension(sDefaultExt)));
    }

    void accept() override {
        TakeExtensionAsChosen();
        QFileDialog::accept();
    }

protected:
    // Qt enables "Open" only while the typed name, with the suffix, names a file: the suffix
    // follows the typed name, so that a name that opens with the extension can be opened.
    void showEvent(QShowEvent* pEvent) override {
        QFileDialog::showEvent(pEvent);
        QLineEdit* pName = findChild<QLineEdit*>("fileNameEdit");
        if (m_bFollowing || pName == nullptr) return;
        m_bFollowing = true;
        QObject::connect(pName, &QLineEdit::textChanged, this, [this]() { FollowTypedName(); });
        FollowTypedName();
    }

private:
    void FollowTypedName() {
        TakeExtensionAsChosen();
        setFileMode(fileMode());  // Qt's own refresh of the button
    }

    // Qt adds the suffix to every name without "."; here only where ChosenFileName adds it.
    void TakeExtensionAsChosen() {
        setDefaultSuffix(QString());
        const QStringList vFiles = selectedFiles();
        if (vFiles.size() == 1) {
            const AnsiString sName = forms::FileNameFromQt(vFiles.front());
            if (ChosenFileName(sName, m_sDefaultExt, m_bSave) != sName)
                setDefaultSuffix(forms::ToQt(PlainExtension(m_sDefaultExt)));
        }
    }

    AnsiString m_sDefaultExt;
    bool m_bSave;
    bool m_bFollowing = false;
};

}  // namespace

std::vector<AnsiString> FilterToNameFilters(const AnsiString& sFilter) {
    std::vector<AnsiString> vResult;
    if (sFilter.empty()) return vResult;
    const std::vector<AnsiString> vParts = Split(sFilter, '|');
    for (size_t i = 0; i + 1 < vParts.size(); i += 2) {
        AnsiString sPatterns;
        for (const AnsiString& sPattern : Split(vParts[i + 1], ';')) {
            AnsiString p = Trim(sPattern);
            if (p.empty()) continue;
            if (p == "*.*") p = "*";
            if (!sPatterns.empty()) sPatterns += ' ';
            sPatterns += p;
        }
        if (sPatterns.empty()) continue;
        // The desktop's dialog reads the patterns from the last brackets of the entry.
        AnsiString sDescription = Trim(vParts[i]);
        if (!sDescription.empty() && sDescription.back() == ')') {
            const size_t iOpen = sDescription.rfind('(');
            if (iOpen != AnsiString::npos) sDescription = Trim(sDescription.substr(0, iOpen));
        }
        vResult.push_back(sDescription.empty() ? "(" + sPatterns + ")" : sDescription + " (" + sPatterns + ")");
    }
    return vResult;
}

AnsiString PlainExtension(const AnsiString& sDefaultExt) {
    AnsiString s = Trim(sDefaultExt);
    const size_t i = s.find_first_not_of("*.");
    return i == AnsiString::npos ? AnsiString() : s.substr(i);
}

AnsiString ChosenFileName(const AnsiString& sName, const AnsiString& sDefaultExt, bool bSave) {
    const AnsiString sExtension = PlainExtension(sDefaultExt);
    const size_t iSlash = sName.rfind('/');
    const AnsiString sLast = iSlash == AnsiString::npos ? sName : sName.substr(iSlash + 1);
    if (sExtension.empty() || sLast.empty() || sLast.find('.') != AnsiString::npos) return sName;
    struct stat oStat;
    if (::stat(sName.c_str(), &oStat) == 0 && (!bSave || S_ISDIR(oStat.st_mode))) return sName;
    return sName + "." + sExtension;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
    AnsiString sChosen = m_sFileName;
    const TFileDialogAnswerer fnAnswer = Application->FileDialogAnswerer();
    if (fnAnswer ? !fnAnswer(*this, sChosen) : !ExecuteOnDesktop(sChosen)) return false;
    m_sFileName = ChosenFileName(sChosen, m_sDefaultExt, IsSaveDialog());
    return true;
}

bool TOpenDialog::ExecuteOnDesktop(AnsiString& sChosen) {
    forms::EnsureApplication();
    if (forms::IsHeadless()) {
        std::fprintf(stderr, "No user to answer the file dialog \"%s\": cancelled\n", m_sTitle.c_str());
        return false;
    }
    CFileDialog oDialog(forms::ToQt(m_sTitle), m_sDefaultExt, IsSaveDialog());
    oDialog.setOption(QFileDialog::DontConfirmOverwrite, !(IsSaveDialog() && (m_uOptions & ofOverwritePrompt)));
    QStringList vFilters;
    for (const AnsiString& s : FilterToNameFilters(m_sFilter)) vFilters << forms::ToQt(s);
    if (!vFilters.isEmpty()) {
        oDialog.setNameFilters(vFilters);
        if (m_iFilterIndex >= 1 && m_iFilterIndex <= vFilters.size()) oDialog.selectNameFilter(vFilters[m_iFilterIndex - 1]);
    }
    const QString sInitial = forms::ToQt(m_sInitialDir);
    const QFileInfo oInitial(sInitial.isEmpty() || sInitial == "." ? QDir::currentPath() : sInitial);
    if (oInitial.isFile()) {
        oDialog.setDirectory(oInitial.absolutePath());
        oDialog.selectFile(oInitial.fileName());
    } else if (oInitial.isDir()) {
        oDialog.setDirectory(oInitial.absoluteFilePath());
    }
    if (!m_sFileName.empty() && !oInitial.isFile())
        oDialog.selectFile(QFileInfo(forms::ToQt(m_sFileName)).fileName());
    if (oDialog.exec() != QDialog::Accepted) return false;
    const QStringList vFiles = oDialog.selectedFiles();
    if (vFiles.isEmpty()) return false;
    sChosen = forms::FileNameFromQt(vFiles.front());
    const int iFilter = static_cast<int>(vFilters.indexOf(oDialog.selectedNameFilter()));
    if (iFilter >= 0) m_iFilterIndex = iFilter + 1;
    return true;
}
