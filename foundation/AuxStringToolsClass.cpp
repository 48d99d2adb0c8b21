/*
 * Implements the in-place character operations declared for CAuxStringTools on NUL-terminated
 * texts. ExtractCharacters builds a CMaskTable per call so each membership test is a single array
 * lookup, while IsInMask scans the mask each time. CutString and DeleteCharacters first clamp or
 * reject their positions, then use memmove because source and target overlap.
 */
#include "foundation/AuxStringToolsClass.h"

#include <cstddef>
#include <cstring>

#include "platform/system/SysAssert.h"

namespace {

// Membership of the characters of a mask, looked up in one step; every imported
// number passes through ExtractCharacters.
class CMaskTable {
public:
    explicit CMaskTable(const char* pcMask)
    {
        std::memset(m_abMember, 0, sizeof(m_abMember));
        // The cast to unsigned char keeps characters above 127 at indexes 128..255 instead of
        // negative ones.
        for (; *pcMask != '\0'; ++pcMask) m_abMember[static_cast<unsigned char>(*pcMask)] = true;
    }
    bool Contains(char c) const { return m_abMember[static_cast<unsigned char>(c)]; }

private:
    bool m_abMember[256];
};

}  // namespace

void CAuxStringTools::ExtractCharacters(char* pcString, const char* pcMask) const
{
    SYS_ASSERT(pcString!=NULL && pcMask!=NULL);
    const CMaskTable oMask(pcMask);
    char* pcStart = pcString;
    while (*pcStart != '\0' && !oMask.Contains(*pcStart)) ++pcStart;
    char* pcEnd = pcStart;
    while (*pcEnd != '\0' && oMask.Contains(*pcEnd)) ++pcEnd;
    const size_t nLength = static_cast<size_t>(pcEnd - pcStart);
    // memmove is needed because the run moves forward inside its own text; "ab12c" with mask
    // "0123456789" gives start 2, end 4, length 2, and leaves "12".
    std::memmove(pcString, pcStart, nLength);
    pcString[nLength] = '\0';
}

bool CAuxStringTools::IsInMask(char cCharacter, const char* pcString) const
{
    SYS_ASSERT(pcString!=NULL);
    for (; *pcString != '\0'; ++pcString) {
        if (*pcString == cCharacter) return true;
    }
    return false;
}

void CAuxStringTools::ReplaceCharacter(char* pcString, char cOld, char cNew) const
{
    SYS_ASSERT(pcString!=NULL);
    for (char* p = pcString; *p != '\0'; ++p) {
        if (*p == cOld) *p = cNew;
    }
}

void CAuxStringTools::CutString(char* pcString, long lStart, long lEnd) const
{
    SYS_ASSERT(pcString!=NULL);
    const long lLength = static_cast<long>(std::strlen(pcString));
    if (lStart < 0) lStart = 0;
    // Clamping keeps only existing characters: "hello" with 1..10 becomes 1..4 and keeps "ello".
    if (lEnd > lLength - 1) lEnd = lLength - 1;
    if (lEnd < lStart) {
        pcString[0] = '\0';
        return;
    }
    const size_t nKept = static_cast<size_t>(lEnd - lStart + 1);
    std::memmove(pcString, pcString + lStart, nKept);
    pcString[nKept] = '\0';
}

void CAuxStringTools::DeleteCharacters(char* pcString, long lPosition, long lNumber) const
{
    if (pcString == NULL || lPosition < 0 || lNumber <= 0) return;
    const long lLength = static_cast<long>(std::strlen(pcString));
    // For "abcdef", position 2, number 2: 6 - 2 - 2 + 1 = 3 bytes ("ef" and NUL) move to position
    // 2, giving "abef".
    if (lPosition > lLength || lLength - lPosition < lNumber) return;
    // The tail, with its NUL, moves over the gap.
    std::memmove(pcString + lPosition, pcString + lPosition + lNumber,
                 static_cast<size_t>(lLength - lPosition - lNumber + 1));
}
