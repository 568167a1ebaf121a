// Matching of the launcher INI's OS sections against the running system.
#include <gtest/gtest.h>

#include "os_sections.h"

namespace {

// Takes the bounds by value and moves them on, so the tables below can pass short brace lists,
// including ones with too few or too many numbers.
OsSection Section(const wchar_t* type, std::vector<std::wstring> from, std::vector<std::wstring> to,
                  const wchar_t* name)
{
    return OsSection{type, std::move(from), std::move(to), name};
}

constexpr DWORD kNt = VER_PLATFORM_WIN32_NT;
constexpr DWORD k9x = VER_PLATFORM_WIN32_WINDOWS;

// Each case changes one thing about a fitting section: the type, the count of numbers in a bound,
// or the running version's place between the bounds.
TEST(OsSections, FitWhenTypeAndBothBoundsAgree)
{
    struct Case {
        OsSection section;
        RunningVersion running;
        bool fits;
    };
    // Exact has both bounds equal to the running version and so shows that both ends are included.
    // BelowFrom misses by one build, 9200 against 9201. Range fits although build 9200 is above
    // TO's build 0, because minor 2 against 3 decides first. The types "nt" and "9X" show that
    // letter case doesn't count.
    const Case cases[] = {
        {Section(L"nt", {L"6", L"1", L"0"}, {L"6", L"1", L"99999"}, L"WinVista7"), {6, 1, 7601, kNt}, true},
        {Section(L"NT", {L"6", L"1", L"7601"}, {L"6", L"1", L"7601"}, L"Exact"), {6, 1, 7601, kNt}, true},
        {Section(L"NT", {L"6", L"1"}, {L"6", L"1", L"99999"}, L"TwoFrom"), {6, 1, 7601, kNt}, false},
        {Section(L"NT", {L"6", L"1", L"0"}, {L"6", L"1"}, L"TwoTo"), {6, 1, 7601, kNt}, false},
        {Section(L"NT", {L"6", L"1", L"0", L"0"}, {L"6", L"1", L"99999"}, L"FourFrom"), {6, 1, 7601, kNt}, false},
        {Section(L"9x", {L"6", L"1", L"0"}, {L"6", L"1", L"99999"}, L"WrongPlatform"), {6, 1, 7601, kNt}, false},
        {Section(L"9X", {L"4", L"10", L"0"}, {L"4", L"90", L"9999"}, L"Win98"), {4, 10, 2222, k9x}, true},
        {Section(L"NT", {L"4", L"10", L"0"}, {L"4", L"90", L"9999"}, L"NtOn9x"), {4, 10, 2222, k9x}, false},
        {Section(L"", {L"6", L"1", L"0"}, {L"6", L"1", L"99999"}, L"NoType"), {6, 1, 7601, kNt}, false},
        // (major, minor, build) compare in that order: a higher minor beats any build.
        {Section(L"NT", {L"6", L"0", L"0"}, {L"6", L"0", L"99999"}, L"Vista"), {6, 1, 0, kNt}, false},
        {Section(L"NT", {L"5", L"1", L"0"}, {L"6", L"3", L"0"}, L"Range"), {6, 2, 9200, kNt}, true},
        {Section(L"NT", {L"6", L"2", L"9201"}, {L"10", L"0", L"0"}, L"BelowFrom"), {6, 2, 9200, kNt}, false},
        {Section(L"NT", {L"10", L"0", L"0"}, {L"10", L"0", L"99999"}, L"Win10"), {10, 0, 19045, kNt}, true},
    };
    // The section's name is added to the message, since the line number is the same for every
    // case.
    for (const Case& c : cases)
        EXPECT_EQ(c.fits, OsSectionFits(c.section, c.running)) << c.section.name;
}

TEST(OsSections, FirstFittingSectionNamesTheSystem)
{
    const std::vector<OsSection> sections = {
        Section(L"NT", {L"5", L"1", L"0"}, {L"5", L"2", L"99999"}, L"WinXP"),
        Section(L"NT", {L"6", L"0", L"0"}, {L"6", L"1", L"99999"}, L"WinVista"),
        Section(L"NT", {L"6", L"1", L"0"}, {L"6", L"1", L"99999"}, L"WinVista7"),
    };
    EXPECT_EQ(L"WinXP", MatchOsSections(sections, {5, 1, 2600, kNt}));
    // 6.1.7601 fits the second and the third section, and the earlier one wins.
    EXPECT_EQ(L"WinVista", MatchOsSections(sections, {6, 1, 7601, kNt}));
    EXPECT_EQ(L"WinUNKNOWN", MatchOsSections(sections, {10, 0, 19045, kNt}));
    // An empty list skips the loop and gives the same name as a list without a fit.
    EXPECT_EQ(L"WinUNKNOWN", MatchOsSections({}, {6, 1, 7601, kNt}));
}

}  // namespace
