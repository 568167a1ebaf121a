/*
 * Checks the table that turns a Windows language id into a message folder name, and the function
 * that builds such an id from a primary and a sub language. The parameterised rows pass one id at
 * a time through LanguageFolderForId, while a separate test walks the raw table up to its
 * terminator. The last two tests pin the two composition rules, which part ways when the primary
 * language is zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "language_table.h"

namespace {

struct IdCase {
    LANGID id;
    const wchar_t* folder;
};

class LanguageFolderForIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(LanguageFolderForIdTest, MapsIdToFolder)
{
    EXPECT_STREQ(GetParam().folder, survey::LanguageFolderForId(GetParam().id));
}

// The low 10 bits of an id are the primary language and the upper 6 the sub language: 0x0C04 is
// primary 0x04 with sub language 3, and 0x3801 is primary 0x01 with sub language 14.
INSTANTIATE_TEST_SUITE_P(Rows, LanguageFolderForIdTest, ::testing::Values(
    IdCase{0x0409, L"English"}, IdCase{0x0809, L"English"}, IdCase{0x0411, L"Japanese"},
    IdCase{0x040C, L"French"}, IdCase{0x0C0C, L"French"}, IdCase{0x0407, L"German"},
    IdCase{0x0416, L"Portuguese"}, IdCase{0x0816, L"Portuguese"}, IdCase{0x0418, L"Rumanian"},
    IdCase{0x0401, L"Arabic"}, IdCase{0x3801, L"Arabic"}, IdCase{0x0412, L"Korean"},
    IdCase{0x0421, L"Indonesian"}, IdCase{0x041E, L"Thai"},
    // The exact Chinese rows come before the primary Chinese row.
    IdCase{0x0404, L"Traditional_Chinese"}, IdCase{0x0C04, L"Traditional_Chinese"},
    IdCase{0x1404, L"Traditional_Chinese"}, IdCase{0x0804, L"Simplified_Chinese"},
    IdCase{0x1004, L"Simplified_Chinese"}, IdCase{0x7C04, L"Simplified_Chinese"},
    // No row: English.
    IdCase{0x0400, L"English"}, IdCase{0x0000, L"English"}, IdCase{0x040D, L"English"},
    IdCase{0x0403, L"English"}));

TEST(LanguageTable, HasThirtyFourRowsAndATerminator)
{
    size_t rows = 0;
    // A null folder ends the walk, so index 34 below is the terminator itself.
    while (survey::LanguageTable[rows].folder)
        ++rows;
    EXPECT_EQ(34u, rows);
    EXPECT_EQ(0, survey::LanguageTable[34].id);
    EXPECT_STREQ(L"English", survey::LanguageTable[0].folder);
    EXPECT_STREQ(L"Indonesian", survey::LanguageTable[33].folder);
}

TEST(ComposeLanguageId, ConsentRuleKeepsSubLanguageWithoutPrimary)
{
    using survey::LanguageIdRule;
    // Sub language 1 shifted left by 10 gives 0x0400, which has no row and so falls to English.
    EXPECT_EQ(0x0400, survey::ComposeLanguageId(0, 1, LanguageIdRule::Consent));
    EXPECT_STREQ(L"English", survey::LanguageFolderForId(survey::ComposeLanguageId(0, 1, LanguageIdRule::Consent)));
    EXPECT_EQ(GetSystemDefaultLangID(), survey::ComposeLanguageId(0, 0, LanguageIdRule::Consent));
    EXPECT_EQ(0x0411, survey::ComposeLanguageId(0x11, 1, LanguageIdRule::Consent));
    // Truncated to 16 bits.
    EXPECT_EQ(0x0C04, survey::ComposeLanguageId(0x4, 0x43, LanguageIdRule::Consent));
}

TEST(ComposeLanguageId, QuestionnaireRuleFallsBackWhenPrimaryIsZero)
{
    using survey::LanguageIdRule;
    // Here a zero primary is enough for the system default, whereas the consent rule keeps 0x0400
    // for the same input.
    EXPECT_EQ(GetSystemDefaultLangID(), survey::ComposeLanguageId(0, 1, LanguageIdRule::QuestionnaireAndInstaller));
    EXPECT_EQ(GetSystemDefaultLangID(), survey::ComposeLanguageId(0, 0, LanguageIdRule::QuestionnaireAndInstaller));
    EXPECT_EQ(0x0804, survey::ComposeLanguageId(0x4, 2, LanguageIdRule::QuestionnaireAndInstaller));
    EXPECT_EQ(0x0401, survey::ComposeLanguageId(0x1, 1, LanguageIdRule::QuestionnaireAndInstaller));
}

}  // namespace
