/*
 * Checks the in-place text helpers of CAuxStringTools with tables of cases. Apply copies each
 * input into a writable stack buffer, runs one operation on it and returns what is left, so string
 * literals are never written to. One const tools object serves every test. The last test checks
 * that a null text ends the process with exit code 3 and an assertion message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/AuxStringToolsClass.h"

namespace {

// Runs one in-place operation on a copy of pcText in a roomy buffer.
template <class TOperation>
std::string Apply(const char* pcText, TOperation fOperation)
{
    // Every input in these tables, terminator included, must fit these 64 bytes, because strcpy
    // copies without checking the length.
    char acBuffer[64];
    std::strcpy(acBuffer, pcText);
    // The operation edits the buffer in place; the result is read up to the first terminator it
    // leaves.
    fOperation(acBuffer);
    return acBuffer;
}

const CAuxStringTools oTools;

TEST(AuxStringTools, CutStringKeepsTheExistingPartOfTheRange)
{
    // CutString keeps the inclusive range start..end, clamped to the text: "abcdef" with 2..3
    // keeps "cd", and -2..0 on "abc" starts at 0 and keeps "a".
    const struct {
        const char* pcText;
        long lStart, lEnd;
        const char* pcExpected;
    } aCases[] = {
        {"abcdef", 2, 3, "cd"},
        {"abc", 1, 0, ""},    // end before start
        {"abc", 5, 9, ""},    // entirely beyond the end
        {"abc", 1, 9, "bc"},  // end beyond the text
        {"abc", 0, 2, "abc"},
        {"abc", -2, 0, "a"},  // a start before the text counts from 0
        {"", 0, 0, ""},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(Apply(c.pcText, [&](char* p) { oTools.CutString(p, c.lStart, c.lEnd); }), c.pcExpected)
            << "CutString(" << c.pcText << ", " << c.lStart << ", " << c.lEnd << ")";
    }
}

TEST(AuxStringTools, ExtractCharactersKeepsTheFirstRunOfMaskCharacters)
{
    // Only the first unbroken run of mask characters survives, and e and E are in the mask, so
    // "Hello" keeps "e".
    const char* pcNumber = "0123456789+-Ee.";
    const struct {
        const char* pcText;
        const char* pcExpected;
    } aCases[] = {
        {"  6562.8\n", "6562.8"},
        {"H-alpha", "-"},        // the lone minus is the first run
        {"1.5e3x", "1.5e3"},
        {"x12y34", "12"},        // only the first run
        {"abc", ""},
        {"", ""},
        {"Hello", "e"},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(Apply(c.pcText, [&](char* p) { oTools.ExtractCharacters(p, pcNumber); }), c.pcExpected)
            << c.pcText;
    }
}

TEST(AuxStringTools, DeleteCharactersClosesTheGapOrLeavesTheText)
{
    // The characters go only when that many follow the position: at 4 in "abcdef", two remove
    // "ef", but three find only two and leave the text unchanged.
    const struct {
        const char* pcText;
        long lPosition, lNumber;
        const char* pcExpected;
    } aCases[] = {
        {"abcdef", 1, 2, "adef"},
        {"abcdef", 4, 2, "abcd"},    // exactly the rest
        {"abcdef", 4, 3, "abcdef"},  // fewer than n follow
        {"abcdef", 9, 1, "abcdef"},  // position beyond the text
        {"abcdef", 0, 0, "abcdef"},
        {"abcdef", -1, 2, "abcdef"},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(Apply(c.pcText, [&](char* p) { oTools.DeleteCharacters(p, c.lPosition, c.lNumber); }),
                  c.pcExpected)
            << "DeleteCharacters(" << c.pcText << ", " << c.lPosition << ", " << c.lNumber << ")";
    }
}

TEST(AuxStringTools, MaskMembershipAndReplacement)
{
    EXPECT_TRUE(oTools.IsInMask(';', ";\t"));
    EXPECT_TRUE(oTools.IsInMask('\t', ";\t"));
    EXPECT_FALSE(oTools.IsInMask(',', ";\t"));
    EXPECT_FALSE(oTools.IsInMask('\0', ";\t"));  // the terminator is no member

    // Every comma is replaced, not only the first.
    EXPECT_EQ(Apply("6562,8,1", [](char* p) { oTools.ReplaceCharacter(p, ',', '.'); }), "6562.8.1");
}

using AuxStringToolsDeathTest = testing::Test;

TEST_F(AuxStringToolsDeathTest, NullTextsEndTheProgram)
{
    // EXPECT_EXIT runs each call in a child process and matches the exit code and the start of the
    // assertion text written to stderr.
    EXPECT_EXIT(oTools.CutString(NULL, 0, 1), testing::ExitedWithCode(3),
                "Assertion failed: pcString!=NULL, file AuxStringToolsClass.cpp");
    EXPECT_EXIT(oTools.ExtractCharacters(NULL, "0"), testing::ExitedWithCode(3),
                "Assertion failed: pcString!=NULL && pcMask!=NULL");
    EXPECT_EXIT(oTools.IsInMask('a', NULL), testing::ExitedWithCode(3), "Assertion failed: pcString!=NULL");
}

}  // namespace
