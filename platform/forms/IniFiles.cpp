#include "IniFiles.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "platform/forms/Forms.h"
#include "platform/system/SysFiles.h"

namespace {

// A value is read into a buffer of 2048 bytes, the last for the terminating NUL.
const size_t MAX_VALUE_LENGTH = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

AnsiString TrimBlanks(const AnsiString& s) {
    size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    while (n > i && IsBlank(s[n - 1])) --n;
    return s.substr(i, n - i);
}

// The lines of the file without their line ends (LF or CR LF).
std::vector<AnsiString> SplitLines(const std::string& sContent) {
    std::vector<AnsiString> vLines;
    size_t uStart = 0;
    while (uStart < sContent.size()) {
        size_t uEnd = sContent.find('\n', uStart);
        if (uEnd == std::string::npos) uEnd = sContent.size();
        size_t uLength = uEnd - uStart;
        if (uLength > 0 && sContent[uStart + uLength - 1] == '\r') --uLength;
        vLines.push_back(sContent.substr(uStart, uLength));
        uStart = uEnd + 1;
    }
    return vLines;
}

// What one line of the file is.
struct SLine {
    enum Kind { Other, Section, Key } eKind = Other;
    AnsiString sName;   // section or key name, trimmed
    AnsiString sValue;  // key value, trimmed, quotes removed
};

SLine ParseLine(const AnsiString& sRaw) {
    SLine oLine;
    const AnsiString s = TrimBlanks(sRaw);
    if (s.empty() || s[0] == ';') return oLine;
    if (s[0] == '[') {
        const size_t p = s.rfind(']');
        if (p != AnsiString::npos) {
            oLine.eKind = SLine::Section;
            oLine.sName = TrimBlanks(s.substr(1, p - 1));
        }
        return oLine;
    }
    const size_t p = s.find('=');
    if (p == AnsiString::npos) return oLine;
    oLine.eKind = SLine::Key;
    oLine.sName = TrimBlanks(s.substr(0, p));
    AnsiString sValue = TrimBlanks(s.substr(p + 1));
    if (sValue.size() >= 2 && (sValue[0] == '"' || sValue[0] == '\'') && sValue.back() == sValue[0])
        sValue = sValue.substr(1, sValue.size() - 2);
    oLine.sValue = sValue;
    return oLine;
}

// What tells one state of the file from another without reading it: a save replaces the
// file (a new inode) or changes its size or times.
struct SFileStamp {
    bool bExists = false;
    dev_t uDevice = 0;
    ino_t uInode = 0;
    off_t lSize = 0;
    struct timespec oModified = {0, 0};
    struct timespec oChanged = {0, 0};

    static SFileStamp Of(const std::string& sPath) {
        SFileStamp o;
        struct stat oStat;
        if (::stat(sPath.c_str(), &oStat) != 0) return o;
        o.bExists = true;
        o.uDevice = oStat.st_dev;
        o.uInode = oStat.st_ino;
        o.lSize = oStat.st_size;
        o.oModified = oStat.st_mtim;
        o.oChanged = oStat.st_ctim;
        return o;
    }
    bool operator==(const SFileStamp& o) const {
        if (bExists != o.bExists) return false;
        if (!bExists) return true;
        return uDevice == o.uDevice && uInode == o.uInode && lSize == o.lSize &&
               oModified.tv_sec == o.oModified.tv_sec && oModified.tv_nsec == o.oModified.tv_nsec &&
               oChanged.tv_sec == o.oChanged.tv_sec && oChanged.tv_nsec == o.oChanged.tv_nsec;
    }
};

// A settings file as this program run sees it: its lines, parsed once, with an index of the
// first section of each name and of the first key of each name in it; and the values whose
// writing the system refused, which stay in force over the file until the program ends.
class CSettingsFile {
public:
    // Brings the lines up to the file when it changed since it was last read or written.
    void Refresh(const std::string& sPath) {
        const SFileStamp oStamp = SFileStamp::Of(sPath);
        if (m_bLoaded && oStamp == m_oStamp) return;
        std::string sContent;
        m_vRaw.clear();
        if (oStamp.bExists && sys::ReadWholeFile(sPath, sContent)) m_vRaw = SplitLines(sContent);
        sContent.clear();
        sContent.shrink_to_fit();
        m_oStamp = oStamp;
        m_bLoaded = true;
        Reparse();
        for (const SRefused& o : m_vRefused) Set(o.sSection, o.sIdent, o.sValue);
    }

    bool Find(const AnsiString& sSection, const AnsiString& sIdent, AnsiString& sValue) const {
        const long lKey = FindKey(sSection, sIdent);
        if (lKey < 0) return false;
        sValue = m_vParsed[static_cast<size_t>(lKey)].sValue;
        return true;
    }

    void Set(const AnsiString& sSection, const AnsiString& sIdent, const AnsiString& sText) {
        const auto itSection = m_mSections.find(UpperCase(TrimBlanks(sSection)));
        if (itSection == m_mSections.end()) {
            // A new section goes to the end, after an empty line.
            if (!m_vRaw.empty() && !TrimBlanks(m_vRaw.back()).empty()) m_vRaw.push_back("");
            m_vRaw.push_back("[" + sSection + "]");
            m_vRaw.push_back(sIdent + "=" + sText);
            Reparse();
            return;
        }
        const long lKey = FindKey(sSection, sIdent);
        if (lKey >= 0) {
            SLine& oKey = m_vParsed[static_cast<size_t>(lKey)];
            m_vRaw[static_cast<size_t>(lKey)] = oKey.sName + "=" + sText;
            oKey = ParseLine(m_vRaw[static_cast<size_t>(lKey)]);
            return;
        }
        // A new key follows the section's last non-empty line.
        const SSection& oSection = itSection->second;
        long lAt = oSection.lEnd;
        while (lAt - 1 > oSection.lBegin && TrimBlanks(m_vRaw[static_cast<size_t>(lAt - 1)]).empty()) --lAt;
        m_vRaw.insert(m_vRaw.begin() + lAt, sIdent + "=" + sText);
        Reparse();
    }

    std::string Content() const {
        size_t uLength = 0;
        for (const AnsiString& sLine : m_vRaw) uLength += sLine.size() + 2;
        std::string sOut;
        sOut.reserve(uLength);
        for (const AnsiString& sLine : m_vRaw) {
            sOut += sLine;
            sOut += "\r\n";
        }
        return sOut;
    }

    // After a save: the file holds everything, the refused values included.
    void Saved(const std::string& sPath) {
        m_oStamp = SFileStamp::Of(sPath);
        m_vRefused.clear();
    }

    void Refused(const AnsiString& sSection, const AnsiString& sIdent, const AnsiString& sText) {
        for (SRefused& o : m_vRefused) {
            if (SameText(TrimBlanks(o.sSection), TrimBlanks(sSection)) && SameText(TrimBlanks(o.sIdent), TrimBlanks(sIdent))) {
                o.sValue = sText;
                return;
            }
        }
        m_vRefused.push_back(SRefused{sSection, sIdent, sText});
    }

    bool m_bReported = false;

private:
    struct SSection {
        long lBegin;  // the section line
        long lEnd;    // the next section line, or the number of lines
        std::unordered_map<std::string, long> mKeys;  // upper-case name -> first key line
    };
    struct SRefused {
        AnsiString sSection, sIdent, sValue;
    };

    long FindKey(const AnsiString& sSection, const AnsiString& sIdent) const {
        const auto itSection = m_mSections.find(UpperCase(TrimBlanks(sSection)));
        if (itSection == m_mSections.end()) return -1;
        const auto itKey = itSection->second.mKeys.find(UpperCase(TrimBlanks(sIdent)));
        return itKey == itSection->second.mKeys.end() ? -1 : itKey->second;
    }

    // Only the first section of a name counts, and in it the first key of a name.
    void Reparse() {
        m_vParsed.clear();
        m_vParsed.reserve(m_vRaw.size());
        m_mSections.clear();
        SSection* pCurrent = nullptr;
        const long n = static_cast<long>(m_vRaw.size());
        for (long i = 0; i < n; ++i) {
            m_vParsed.push_back(ParseLine(m_vRaw[static_cast<size_t>(i)]));
            const SLine& oLine = m_vParsed.back();
            if (oLine.eKind == SLine::Section) {
                if (pCurrent != nullptr) pCurrent->lEnd = i;
                const auto oInserted = m_mSections.emplace(UpperCase(oLine.sName), SSection{i, n, {}});
                pCurrent = oInserted.second ? &oInserted.first->second : nullptr;
            } else if (oLine.eKind == SLine::Key && pCurrent != nullptr) {
                pCurrent->mKeys.emplace(UpperCase(oLine.sName), i);
            }
        }
        if (pCurrent != nullptr) pCurrent->lEnd = n;
    }

    bool m_bLoaded = false;
    SFileStamp m_oStamp;
    std::vector<AnsiString> m_vRaw;
    std::vector<SLine> m_vParsed;
    std::unordered_map<std::string, SSection> m_mSections;
    std::vector<SRefused> m_vRefused;
};

std::mutex g_oFilesLock;

CSettingsFile& SettingsFile(const std::string& sPath) {
    static std::map<std::string, CSettingsFile> s_mFiles;
    return s_mFiles[sPath];
}

}  // namespace

TIniFile::TIniFile(const AnsiString& sFileName) : m_sFileName(sFileName) {}

AnsiString TIniFile::ReadString(const AnsiString& sSection, const AnsiString& sIdent,
                                const AnsiString& sDefault) const {
    AnsiString sResult = sDefault;
    {
        std::lock_guard<std::mutex> oLock(g_oFilesLock);
        CSettingsFile& oFile = SettingsFile(m_sFileName);
        oFile.Refresh(m_sFileName);
        oFile.Find(sSection, sIdent, sResult);
    }
    if (sResult.size() > MAX_VALUE_LENGTH) sResult.resize(MAX_VALUE_LENGTH);
    return sResult;
}

int TIniFile::ReadInteger(const AnsiString& sSection, const AnsiString& sIdent, int iDefault) const {
    AnsiString sText = ReadString(sSection, sIdent, "");
    if (sText.size() > 2 && sText[0] == '0' && (sText[1] == 'x' || sText[1] == 'X')) sText = "$" + sText.substr(2);
    return StrToIntDef(sText, iDefault);
}

bool TIniFile::ReadBool(const AnsiString& sSection, const AnsiString& sIdent, bool bDefault) const {
    return ReadInteger(sSection, sIdent, bDefault ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const AnsiString& sSection, const AnsiString& sIdent, double fDefault) const {
    const AnsiString sText = ReadString(sSection, sIdent, "");
    double fValue = fDefault;
    if (!sText.empty() && TryStrToFloat(sText, fValue)) return fValue;
    return fDefault;
}

void TIniFile::WriteString(const AnsiString& sSection, const AnsiString& sIdent, const AnsiString& sValue) {
    const AnsiString sText = sValue.substr(0, sValue.find_first_of("\r\n"));
    AnsiString sReport;
    {
        std::lock_guard<std::mutex> oLock(g_oFilesLock);
        CSettingsFile& oFile = SettingsFile(m_sFileName);
        oFile.Refresh(m_sFileName);
        oFile.Set(sSection, sIdent, sText);
        int iError = 0;
        if (sys::WriteWholeFile(m_sFileName, oFile.Content(), &iError)) {
            oFile.Saved(m_sFileName);
        } else {
            // The value stays in force for this program run; the observer hears of it once.
            oFile.Refused(sSection, sIdent, sText);
            if (!oFile.m_bReported) {
                oFile.m_bReported = true;
                sReport = Format("The settings cannot be saved to %s: %s.\nThey are kept until the program ends.",
                                 m_sFileName.c_str(), iError != 0 ? std::strerror(iError) : "the file cannot be written");
            }
        }
    }
    if (!sReport.empty()) Application->MessageBox(sReport, "Warning!", MB_OK | MB_ICONEXCLAMATION);
}

void TIniFile::WriteInteger(const AnsiString& sSection, const AnsiString& sIdent, int iValue) {
    WriteString(sSection, sIdent, IntToStr(iValue));
}

void TIniFile::WriteBool(const AnsiString& sSection, const AnsiString& sIdent, bool bValue) {
    WriteString(sSection, sIdent, bValue ? "1" : "0");
}

void TIniFile::WriteFloat(const AnsiString& sSection, const AnsiString& sIdent, double fValue) {
    WriteString(sSection, sIdent, FloatToStr(fValue));
}
