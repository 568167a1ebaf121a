// Choice of the launcher's language from the user's UI languages.
#include <gtest/gtest.h>

#include "ui_language.h"

namespace {

// The position in this list is the index the tests expect. An id holds the primary language in its
// low ten bits and the sub-language above them.
const std::vector<ListedLanguage> kListed = {
    {L"English", 9, 0},
    {L"French", 12, 1},   // France only
    {L"Portuguese", 22, 1},
    {L"German", 7, 0},
};

TEST(UiLanguage, ListedLanguageServesItsPrimaryAndSubLanguage)
{
    struct Case {
        LANGID id;
        int index;
    };
    // 0x0C0C has primary 12 and sub-language 3; French is listed with sub-language 1, so it is
    // refused. 0x0C07 also has sub-language 3 but fits, because German is listed with 0.
    const Case cases[] = {
        {0x0409, 0}, {0x0809, 0},   // any English: LANGSUBID 0
        {0x040C, 1}, {0x0C0C, -1},  // French of France only
        {0x0416, 2}, {0x0816, -1},
        {0x0407, 3}, {0x0C07, 3},
        {0x0411, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, FindListedLanguage(kListed, c.id)) << std::hex << c.id;
}

TEST(UiLanguage, FirstServedCandidateWins)
{
    std::vector<std::pair<std::wstring, int>> walked;
    // 0411 has no entry and 0C0C the wrong sub-language, so 0407 wins at position 2. English
    // stands earlier in the list, but the order of the candidates decides.
    const UiLanguageChoice choice = ChooseUiLanguage(
        kListed, {L"0411", L"0C0C", L"0407", L"0409"}, L"UCD1",
        [&](const std::wstring& text, int position, LANGID) { walked.emplace_back(text, position); });
    EXPECT_EQ(3, choice.index);
    EXPECT_EQ(L"German", choice.name);
    EXPECT_EQ(0x0407, choice.id);
    ASSERT_EQ(3u, walked.size()) << "the walk stops at the first fit";
    EXPECT_EQ(L"0C0C", walked[1].first);
    EXPECT_EQ(2, walked[2].second);
}

TEST(UiLanguage, WithoutFitTheMediumTypeChoosesTheLanguage)
{
    struct Case {
        const wchar_t* cdType;
        const wchar_t* name;
    };
    // The prefix is compared case-sensitively, and an empty type counts as not Japanese.
    const Case cases[] = {{L"JCD1", L"Japanese"}, {L"JCD", L"Japanese"}, {L"UCD1", L"English"},
                          {L"jcd1", L"English"}, {L"", L"English"}};
    for (const Case& c : cases) {
        const UiLanguageChoice choice = ChooseUiLanguage(kListed, {L"0411"}, c.cdType);
        EXPECT_EQ(c.name, choice.name) << c.cdType;
        EXPECT_EQ(0, choice.index);
        EXPECT_EQ(1033, choice.id);
    }
    EXPECT_EQ(L"Japanese", ChooseUiLanguage({}, {}, L"JCD1").name);
}

TEST(UiLanguage, MultiSzListSplitsIntoItsEntries)
{
    // The literal's own final NUL follows the written one and closes the list.
    const wchar_t list[] = L"0407\0" L"0409\0";
    EXPECT_EQ((std::vector<std::wstring>{L"0407", L"0409"}), SplitMultiSz(list, _countof(list)));
    EXPECT_TRUE(SplitMultiSz(L"", 1).empty());
    // Without any NUL the length bound alone ends the entry.
    const wchar_t unterminated[] = {L'0', L'4', L'1', L'1'};
    EXPECT_EQ((std::vector<std::wstring>{L"0411"}), SplitMultiSz(unterminated, 4));
}

}  // namespace
