/*
 * Checks which decoration of an INF manufacturer line is chosen for a given Windows version and
 * driver platform. Each table row hands SelectInfDecoration a list of decorations and compares the
 * answer with the expected text, or with none. A separate test covers the length limit on the
 * result. The running version is passed in, so the outcomes don't depend on the machine running
 * the tests.
 */
#include "inf_decoration.h"

#include <gtest/gtest.h>

namespace {

using Decorations = std::vector<std::wstring>;

struct DecorationCase {
    const char* name;
    Decorations decorations;
    WindowsVersion running;
    DriverPlatform platform;
    const wchar_t* chosen;  // null: none
};

// The highest version not above the running one wins among decorations whose platform fits. For
// 6.1, the shared list offers 5.1, 6.0 and 10.0: the last is too new, and 6.0 beats 5.1. A name
// that doesn't start with capital NT counts as version 0.0 and fits either platform, so it wins
// when nothing better is left.
TEST(SelectInfDecoration, ChoosesPerVersionAndPlatform)
{
    const Decorations versions = {L"NTx86.5.1", L"NTx86.6.0", L"NTx86.10.0"};
    const DecorationCase cases[] = {
        {"highest below the running version", versions, {6, 1}, DriverPlatform::x86, L"NTx86.6.0"},
        {"equal version at once", versions, {10, 0}, DriverPlatform::x86, L"NTx86.10.0"},
        {"equal minor matters", versions, {5, 1}, DriverPlatform::x86, L"NTx86.5.1"},
        {"nothing at or below", {L"NTx86.6.2", L"NTx86.10.0"}, {6, 1}, DriverPlatform::x86, nullptr},
        {"the x64 road takes amd64", {L"NTx86", L"NTamd64"}, {6, 1}, DriverPlatform::amd64, L"NTamd64"},
        {"the x86 road takes x86", {L"NTx86", L"NTamd64"}, {6, 1}, DriverPlatform::x86, L"NTx86"},
        {"the x86 road never takes amd64", {L"NTamd64.6.1"}, {6, 1}, DriverPlatform::x86, nullptr},
        {"other platforms never", {L"NTia64", L"NTarm64.6.0"}, {6, 1}, DriverPlatform::amd64, nullptr},
        {"platform without regard to case", {L"NTAMD64.6.0"}, {6, 1}, DriverPlatform::amd64, L"NTAMD64.6.0"},
        {"a later equal version replaces an earlier one", {L"NT", L"NT.0"}, {6, 1}, DriverPlatform::x86, L"NT.0"},
        {"no platform fits both", {L"NT.6.0"}, {6, 1}, DriverPlatform::amd64, L"NT.6.0"},
        {"not NT: version 0.0", {L"Brivane", L"NTx86.5.0"}, {6, 1}, DriverPlatform::x86, L"NTx86.5.0"},
        {"lower-case nt is not NT", {L"ntx86.6.0"}, {6, 1}, DriverPlatform::x86, L"ntx86.6.0"},
        {"version 0.0 when nothing better", {L"NTx86.7.0", L"Other"}, {6, 1}, DriverPlatform::x86, L"Other"},
        {"minor version after a second point", {L"NTx86.6.3", L"NTx86.6.1"}, {6, 2}, DriverPlatform::x86,
         L"NTx86.6.1"},
        {"none given", {}, {6, 1}, DriverPlatform::x86, nullptr},
    };
    for (const DecorationCase& c : cases) {
        // The returned text keeps the spelling of the input, as the NTAMD64.6.0 row shows.
        const auto chosen = SelectInfDecoration(c.decorations, c.running, c.platform);
        if (!c.chosen)
            EXPECT_FALSE(chosen.has_value()) << c.name << ": " << testing::PrintToString(chosen.value_or(L""));
        else
            EXPECT_EQ(chosen.value_or(L"(none)"), c.chosen) << c.name;
    }
}

TEST(SelectInfDecoration, KeepsAtMost255Characters)
{
    // The name is 9 + 300 = 309 characters long, so the expected result is the 9-character start
    // followed by 246 of the x characters.
    const std::wstring longName = L"NTx86.6.1" + std::wstring(300, L'x');
    const auto chosen = SelectInfDecoration({longName}, {6, 1}, DriverPlatform::x86);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, longName.substr(0, 255));
}

}  // namespace
