// Character-level operations, in place, on NUL-terminated 8-bit texts; the cutting
// of fields by the columnar text reader is built on them. Positions are 0-based.
#pragma once

class CAuxStringTools {
public:
    // Keeps only the first run of consecutive characters that all belong to pcMask,
    // moved to the front; the text becomes empty when none of its characters belongs.
    void ExtractCharacters(char* pcString, const char* pcMask) const;
    // True when cCharacter is one of the characters of the mask pcString (its
    // terminating NUL is no member).
    bool IsInMask(char cCharacter, const char* pcString) const;
    // Replaces every cOld by cNew.
    void ReplaceCharacter(char* pcString, char cOld, char cNew) const;
    // Keeps the characters lStart .. lEnd inclusive, moved to the front; positions
    // outside the text are no part of the result; lEnd < lStart gives the empty text.
    void CutString(char* pcString, long lStart, long lEnd) const;
    // Removes lNumber characters at lPosition and closes the gap; when fewer than
    // lNumber characters follow lPosition the text is unchanged.
    void DeleteCharacters(char* pcString, long lPosition, long lNumber) const;
};
