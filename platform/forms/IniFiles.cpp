#include "IniFiles.h"

#include <vector>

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

// Index of the first line of the first section named sSection, or -1; iEnd receives the
// index of the next section line (or the number of lines).
long FindSection(const std::vector<AnsiString>& vLines, const AnsiString& sSection, long& lEnd) {
    const AnsiString sWanted = TrimBlanks(sSection);
    const long n = static_cast<long>(vLines.size());
    for (long i = 0; i < n; ++i) {
        const SLine oLine = ParseLine(vLines[i]);
        if (oLine.eKind != SLine::Section || !SameText(oLine.sName, sWanted)) continue;
        lEnd = i + 1;
        while (lEnd < n && ParseLine(vLines[lEnd]).eKind != SLine::Section) ++lEnd;
        return i;
    }
    lEnd = -1;
    return -1;
}

// Index of the key line within the section's lines (lBegin, lEnd), or -1.
long FindKey(const std::vector<AnsiString>& vLines, long lBegin, long lEnd, const AnsiString& sIdent,
             SLine* pFound) {
    const AnsiString sWanted = TrimBlanks(sIdent);
    for (long i = lBegin + 1; i < lEnd; ++i) {
        SLine oLine = ParseLine(vLines[i]);
        if (oLine.eKind == SLine::Key && SameText(oLine.sName, sWanted)) {
            if (pFound != nullptr) *pFound = oLine;
            return i;
        }
    }
    return -1;
}

}  // namespace

TIniFile::TIniFile(const AnsiString& sFileName) : m_sFileName(sFileName) {}

AnsiString TIniFile::ReadString(const AnsiString& sSection, const AnsiString& sIdent,
                                const AnsiString& sDefault) const {
    std::string sContent;
    AnsiString sResult = sDefault;
    if (sys::ReadWholeFile(m_sFileName, sContent)) {
        const std::vector<AnsiString> vLines = SplitLines(sContent);
        long lEnd = -1;
        const long lSection = FindSection(vLines, sSection, lEnd);
        SLine oKey;
        if (lSection >= 0 && FindKey(vLines, lSection, lEnd, sIdent, &oKey) >= 0) sResult = oKey.sValue;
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
    AnsiString sText = sValue.substr(0, sValue.find_first_of("\r\n"));
    std::string sContent;
    std::vector<AnsiString> vLines;
    if (sys::ReadWholeFile(m_sFileName, sContent)) vLines = SplitLines(sContent);

    long lEnd = -1;
    const long lSection = FindSection(vLines, sSection, lEnd);
    if (lSection < 0) {
        // A new section goes to the end, after an empty line.
        if (!vLines.empty() && !TrimBlanks(vLines.back()).empty()) vLines.push_back("");
        vLines.push_back("[" + sSection + "]");
        vLines.push_back(sIdent + "=" + sText);
    } else {
        SLine oKey;
        const long lKey = FindKey(vLines, lSection, lEnd, sIdent, &oKey);
        if (lKey >= 0) {
            vLines[lKey] = oKey.sName + "=" + sText;
        } else {
            // A new key follows the section's last non-empty line.
            long lAt = lEnd;
            while (lAt - 1 > lSection && TrimBlanks(vLines[lAt - 1]).empty()) --lAt;
            vLines.insert(vLines.begin() + lAt, sIdent + "=" + sText);
        }
    }

    std::string sOut;
    for (const AnsiString& sLine : vLines) sOut += sLine + "\r\n";
    if (!sys::WriteWholeFile(m_sFileName, sOut))
        throw EIniFileException(Format("Unable to write to %s", m_sFileName.c_str()));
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
