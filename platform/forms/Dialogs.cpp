#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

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

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
    const TFileDialogAnswerer fnAnswer = Application->FileDialogAnswerer();
    if (fnAnswer) {
        AnsiString sChosen = m_sFileName;
        if (!fnAnswer(*this, sChosen)) return false;
        m_sFileName = sChosen;
        return true;
    }
    forms::EnsureApplication();
    if (forms::IsHeadless()) {
        std::fprintf(stderr, "No user to answer the file dialog \"%s\": cancelled\n", m_sTitle.c_str());
        return false;
    }
    QFileDialog oDialog(QApplication::activeWindow(), forms::ToQt(m_sTitle));
    oDialog.setAcceptMode(IsSaveDialog() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    oDialog.setFileMode(IsSaveDialog() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    oDialog.setOption(QFileDialog::DontConfirmOverwrite, !(IsSaveDialog() && (m_uOptions & ofOverwritePrompt)));
    QStringList vFilters;
    for (const AnsiString& s : FilterToNameFilters(m_sFilter)) vFilters << forms::ToQt(s);
    if (!vFilters.isEmpty()) {
        oDialog.setNameFilters(vFilters);
        if (m_iFilterIndex >= 1 && m_iFilterIndex <= vFilters.size()) oDialog.selectNameFilter(vFilters[m_iFilterIndex - 1]);
    }
    oDialog.setDefaultSuffix(QFile::decodeName(PlainExtension(m_sDefaultExt).c_str()));
    const QString sInitial = QFile::decodeName(m_sInitialDir.c_str());
    const QFileInfo oInitial(sInitial.isEmpty() || sInitial == "." ? QDir::currentPath() : sInitial);
    if (oInitial.isFile()) {
        oDialog.setDirectory(oInitial.absolutePath());
        oDialog.selectFile(oInitial.fileName());
    } else if (oInitial.isDir()) {
        oDialog.setDirectory(oInitial.absoluteFilePath());
    }
    if (!m_sFileName.empty() && !oInitial.isFile())
        oDialog.selectFile(QFileInfo(QFile::decodeName(m_sFileName.c_str())).fileName());
    if (oDialog.exec() != QDialog::Accepted) return false;
    const QStringList vFiles = oDialog.selectedFiles();
    if (vFiles.isEmpty()) return false;
    const QByteArray aName = QFile::encodeName(vFiles.front());
    m_sFileName.assign(aName.constData(), static_cast<size_t>(aName.size()));
    const int iFilter = static_cast<int>(vFilters.indexOf(oDialog.selectedNameFilter()));
    if (iFilter >= 0) m_iFilterIndex = iFilter + 1;
    return true;
}
