#include "IniFiles.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SettingsFileIO.h"
#include "platform/system/SysFiles.h"
#include "platform/system/SysFilesChangeLock.h"

namespace {

using settingsio::SFileStamp;
using settingsio::SKnownFile;

// A value is read into a buffer of 2048 bytes, the last for the terminating NUL.
const size_t MAX_VALUE_LENGTH = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What one line of the file is; the names and the value are parts of the line.
struct SLine {
    enum Kind { Other, Section, Key } eKind = Other;
    std::string_view svName;   // section or key name, trimmed
    std::string_view svValue;  // key value, trimmed, quotes removed
};

std::string_view TrimBlanks(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    while (n > i && IsBlank(s[n - 1])) --n;
    return s.substr(i, n - i);
}

SLine ParseLine(std::string_view svRaw) {
    SLine oLine;
    const std::string_view s = TrimBlanks(svRaw);
    if (s.empty() || s[0] == ';') return oLine;
    if (s[0] == '[') {
        const size_t p = s.rfind(']');
        if (p != std::string_view::npos) {
            oLine.eKind = SLine::Section;
            oLine.svName = TrimBlanks(s.substr(1, p - 1));
        }
        return oLine;
    }
    const size_t p = s.find('=');
    if (p == std::string_view::npos) return oLine;
    oLine.eKind = SLine::Key;
    oLine.svName = TrimBlanks(s.substr(0, p));
    std::string_view svValue = TrimBlanks(s.substr(p + 1));
    if (svValue.size() >= 2 && (svValue[0] == '"' || svValue[0] == '\'') && svValue.back() == svValue[0])
        svValue = svValue.substr(1, svValue.size() - 2);
    oLine.svValue = svValue;
    return oLine;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compare as SameText does: ASCII letters without regard to case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

std::string UpperName(std::string_view s) {
    std::string sUpper(s);
    for (char& c : sUpper) c = Upper(c);
    return sUpper;
}

// What a file holds for one key: a value, or none.
struct SHeld {
    bool bHeld = false;
    AnsiString sValue;
};

// A settings file as this program run sees it: its text, the places of its lines and of the
// first section of each name; and the values whose writing the system refused, which stay in
// force over the file until the program ends. Keys are looked up in their section's lines,
// which keeps a large file at about its own size in memory.
class CSettingsFile {
public:
    // Brings the text up to the file when it changed since it was last read or written;
    // pLock: under the change lock.
    void Refresh(const std::string& sPath, const sys::CChangeLock* pLock = nullptr) {
        const SFileStamp oStamp = SFileStamp::Of(sPath);
        if (m_bLoaded && m_oKnown.Holds(oStamp, pLock)) return;
        // A look that failed (an I/O error, no memory) tells nothing of the file: as a file
        // that cannot be read now.
        if (oStamp.iError != 0) {
            m_iReadError = oStamp.iError;
            m_bLoaded = false;
            return;
        }
        std::string sContent;
        if (oStamp.bExists && !sys::ReadWholeFile(sPath, sContent)) {
            // A file that is there but cannot be read now (no read permission, no descriptor
            // left) is not empty: what was read last stays, and it is read again next time.
            if (oStamp.bRegular) {
                m_iReadError = errno != 0 ? errno : EIO;
                m_bLoaded = false;
                return;
            }
            sContent.clear();
        }
        m_iReadError = 0;
        m_oKnown = SKnownFile(oStamp, sContent);
        m_bLoaded = true;
        Take(std::move(sContent));
        // A refused value stays in force only while the file holds for its key what it held
        // when the write was refused: where another program wrote the key since, its value
        // stands, and is read.
        std::vector<SRefused> vInForce;
        for (SRefused& o : m_vRefused) {
            if (!Holds(o.sSection, o.sIdent, o.oHeld)) continue;
            Set(o.sSection, o.sIdent, o.sValue);
            vInForce.push_back(std::move(o));
        }
        m_vRefused = std::move(vInForce);
    }

    bool Find(const AnsiString& sSection, const AnsiString& sIdent, AnsiString& sValue) const {
        SLine oKey;
        if (FindKey(sSection, sIdent, &oKey) < 0) return false;
        sValue.assign(oKey.svValue);
        return true;
    }

    void Set(const AnsiString& sSection, const AnsiString& sIdent, const AnsiString& sText) {
        const auto itSection = m_mSections.find(UpperName(TrimBlanks(sSection)));
        std::vector<std::string> vInsert;
        size_t uAt, uReplace = 0;  // the lines from uAt on that the new ones replace
        if (itSection == m_mSections.end()) {
            // A new section goes to the end, after an empty line.
            uAt = LineCount();
            if (uAt > 0 && !TrimBlanks(Line(uAt - 1)).empty()) vInsert.push_back("");
            vInsert.push_back("[" + sSection + "]");
        } else {
            SLine oKey;
            const long lKey = FindKey(sSection, sIdent, &oKey);
            if (lKey >= 0) {
                uAt = static_cast<size_t>(lKey);
                uReplace = 1;
                vInsert.push_back(std::string(oKey.svName) + "=" + sText);
                Splice(uAt, uReplace, vInsert);
                return;
            }
            // A new key follows the section's last non-empty line.
            uAt = itSection->second.uEnd;
            while (uAt - 1 > itSection->second.uBegin && TrimBlanks(Line(uAt - 1)).empty()) --uAt;
        }
        vInsert.push_back(sIdent + "=" + sText);
        Splice(uAt, uReplace, vInsert);
    }

    // The text after a Set: every line ended by CR LF, as the file keeps it.
    const std::string& Text() const { return m_sText; }

    // After a save of Text(): the file holds everything, the refused values included. The
    // stamp is that of the file this save wrote (oWritten), not of whatever the name leads to
    // by now: another program may have saved after us.
    void Saved(const struct stat& oWritten) {
        m_oKnown = SKnownFile(SFileStamp::Of(oWritten), m_sText);
        m_vRefused.clear();
    }

    // What the file holds for the key, as last read, before a write of it: where that write
    // is refused, what the file held then.
    SHeld HeldBeforeWrite(const AnsiString& sSection, const AnsiString& sIdent) const {
        SHeld oHeld;
        // Of a file that could not be read nothing is known: the refused value stays in force
        // only while the file, once read, holds no value for its key, since any value there
        // may be one that another program wrote later.
        if (m_bLoaded && m_iReadError == 0) oHeld.bHeld = Find(sSection, sIdent, oHeld.sValue);
        return oHeld;
    }

    void Refused(const AnsiString& sSection, const AnsiString& sIdent, const AnsiString& sText, const SHeld& oHeld) {
        for (SRefused& o : m_vRefused) {
            if (SameName(TrimBlanks(o.sSection), TrimBlanks(sSection)) && SameName(TrimBlanks(o.sIdent), TrimBlanks(sIdent))) {
                o.sValue = sText;
                return;
            }
        }
        m_vRefused.push_back(SRefused{sSection, sIdent, sText, oHeld});
    }

    // Why the file could not be read at the last refresh; 0 when it was. A write then would
    // replace every line the file holds.
    int ReadError() const { return m_iReadError; }

    bool m_bReported = false;

private:
    struct SSection {
        size_t uBegin;  // the section line
        size_t uEnd;    // the next section line, or the number of lines
    };
    struct SRefused {
        AnsiString sSection, sIdent, sValue;
        SHeld oHeld;  // what the file held for the key when the write was refused
    };

    bool Holds(const AnsiString& sSection, const AnsiString& sIdent, const SHeld& oHeld) const {
        AnsiString sNow;
        const bool bHas = Find(sSection, sIdent, sNow);
        return bHas == oHeld.bHeld && (!bHas || sNow == oHeld.sValue);
    }

    size_t LineCount() const { return m_vuLineStart.size(); }

    // Line i without its line end (LF, or CR LF).
    std::string_view Line(size_t i) const {
        const size_t uStart = m_vuLineStart[i];
        size_t uEnd = i + 1 < LineCount() ? m_vuLineStart[i + 1] - 1 : m_sText.find('\n', uStart);
        if (uEnd == std::string::npos) uEnd = m_sText.size();
        std::string_view sv(m_sText.data() + uStart, uEnd - uStart);
        if (!sv.empty() && sv.back() == '\r') sv.remove_suffix(1);
        return sv;
    }

    long FindKey(const AnsiString& sSection, const AnsiString& sIdent, SLine* pFound) const {
        const auto itSection = m_mSections.find(UpperName(TrimBlanks(sSection)));
        if (itSection == m_mSections.end()) return -1;
        const std::string_view svWanted = TrimBlanks(sIdent);
        for (size_t i = itSection->second.uBegin + 1; i < itSection->second.uEnd; ++i) {
            const SLine oLine = ParseLine(Line(i));
            if (oLine.eKind == SLine::Key && SameName(oLine.svName, svWanted)) {
                *pFound = oLine;
                return static_cast<long>(i);
            }
        }
        return -1;
    }

    // Replaces uCount lines from uAt on with the given ones.
    void Splice(size_t uAt, size_t uCount, const std::vector<std::string>& vLines) {
        std::string sText;
        sText.reserve(m_sText.size() + 64);
        for (size_t i = 0; i < uAt; ++i) (sText += Line(i)) += "\r\n";
        for (const std::string& s : vLines) (sText += s) += "\r\n";
        for (size_t i = uAt + uCount; i < LineCount(); ++i) (sText += Line(i)) += "\r\n";
        Take(std::move(sText));
    }

    // Takes a text as the file's: finds its lines and the first section of each name.
    void Take(std::string&& sText) {
        m_sText = std::move(sText);
        m_vuLineStart.clear();
        for (size_t uStart = 0; uStart < m_sText.size();) {
            m_vuLineStart.push_back(uStart);
            const size_t uEnd = m_sText.find('\n', uStart);
            if (uEnd == std::string::npos) break;
            uStart = uEnd + 1;
        }
        m_vuLineStart.shrink_to_fit();
        m_mSections.clear();
        SSection* pCurrent = nullptr;
        const size_t n = LineCount();
        for (size_t i = 0; i < n; ++i) {
            const std::string_view svLine = Line(i);
            // Only a line that starts with "[" after blanks can open a section.
            size_t j = 0;
            while (j < svLine.size() && IsBlank(svLine[j])) ++j;
            if (j == svLine.size() || svLine[j] != '[') continue;
            const SLine oLine = ParseLine(svLine);
            if (oLine.eKind != SLine::Section) continue;
            if (pCurrent != nullptr) pCurrent->uEnd = i;
            const auto oInserted = m_mSections.emplace(UpperName(oLine.svName), SSection{i, n});
            pCurrent = oInserted.second ? &oInserted.first->second : nullptr;
        }
        if (pCurrent != nullptr) pCurrent->uEnd = n;
    }

    bool m_bLoaded = false;
    int m_iReadError = 0;
    SKnownFile m_oKnown;
    std::string m_sText;
    std::vector<size_t> m_vuLineStart;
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
        // Other programs of the system write the file too (a second Tombasil): the reading,
        // the change and the save are one step against them, or each would keep only its
        // own change. The lock that they wait for is the file's own.
        sys::CChangeLock oChange;
        int iError = 0;
        const bool bTaken = oChange.Take(m_sFileName, iError);
        oFile.Refresh(m_sFileName, bTaken ? &oChange : nullptr);
        const SHeld oHeld = oFile.HeldBeforeWrite(sSection, sIdent);
        oFile.Set(sSection, sIdent, sText);
        if (bTaken) iError = oFile.ReadError();
        struct stat oWritten;
        if (bTaken && iError == 0 && oChange.Write(oFile.Text(), iError, oWritten)) {
            oFile.Saved(oWritten);
        } else {
            // The value stays in force for this program run; the observer hears of it once.
            oFile.Refused(sSection, sIdent, sText, oHeld);
            if (!oFile.m_bReported) {
                oFile.m_bReported = true;
                sReport = Format("The settings cannot be saved to %s: %s.\nThey are kept until the program ends.",
                                 m_sFileName.c_str(),
                                 iError != 0 ? sys::ErrorText(iError) : "the file cannot be written");
            }
        }
    }
    if (!sReport.empty() && RefusalReporter()) RefusalReporter()(sReport);
}

std::function<void(const AnsiString&)>& TIniFile::RefusalReporter() {
    static std::function<void(const AnsiString&)> s_fnReporter;
    return s_fnReporter;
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
