// Settings file in the Windows profile format ("[Section]" lines, "Key=Value" lines, ";"
// comment lines), read and written one value at a time.
//
// Section and key names match without regard to case; the first matching section and key
// count. Names and values are trimmed of blanks, and a value enclosed in matching single or
// double quotes loses them. A value comes back with at most 2047 characters. A missing file
// gives the defaults and the first write creates it. A write keeps every other line of the
// file as it was, ends lines with CR LF and is saved through sys::WriteWholeFile: as a rule
// replaced in one step, so that a crash never leaves half a file.
//
// The program run keeps each file's settings in memory: the file is read again only when it
// changed on the disk (its inode, size or times), not once per key; a file that cannot be
// read at the moment is read again at the next call. Other programs of the system may write
// the file too: a write reads the file, changes it and saves it while it holds the file's
// lock (sys::CChangeLock), which the others wait for, and what it keeps of the file
// afterwards is the file it wrote. A write that the system refuses (a read-only file, a
// folder that takes no new file where there is none yet, a full disk, another program's
// change that holds the lock longer than this program waits), or one to a file that cannot
// be read (it would lose the file's other lines), stops nothing: the value stays in force
// for every later read of this program run, also after the file changed on the disk, and is
// saved with the next write that succeeds; unless another program writes that key meanwhile,
// whose later value then stands. The first refusal for a file is told once, with the file
// and the reason, to the reporter (the application object shows it as a warning).
#pragma once

#include <functional>

#include "platform/system/SysUtils.h"

class TIniFile {
public:
    explicit TIniFile(const AnsiString& sFileName);

    const AnsiString& FileName() const { return m_sFileName; }

    AnsiString ReadString(const AnsiString& sSection, const AnsiString& sIdent, const AnsiString& sDefault) const;
    // Decimal text, or hexadecimal after "0x"/"0X" (or "$"); anything else gives the default.
    int ReadInteger(const AnsiString& sSection, const AnsiString& sIdent, int iDefault) const;
    // An integer; any value but 0 is true.
    bool ReadBool(const AnsiString& sSection, const AnsiString& sIdent, bool bDefault) const;
    // A number with the current decimal separator; an empty or unreadable text gives the default.
    double ReadFloat(const AnsiString& sSection, const AnsiString& sIdent, double fDefault) const;

    // A value is written up to its first line break, so that it cannot add lines to the file.
    void WriteString(const AnsiString& sSection, const AnsiString& sIdent, const AnsiString& sValue);
    void WriteInteger(const AnsiString& sSection, const AnsiString& sIdent, int iValue);
    void WriteBool(const AnsiString& sSection, const AnsiString& sIdent, bool bValue);  // "1" or "0"
    void WriteFloat(const AnsiString& sSection, const AnsiString& sIdent, double fValue);  // FloatToStr

    // Receives the text of the warning about a file whose settings cannot be saved.
    static std::function<void(const AnsiString& sText)>& RefusalReporter();

private:
    AnsiString m_sFileName;
};
