/*
 * Runs CompareVersionText over a table of pairs and names the pair when a result differs.
 */
#include "version_text.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const wchar_t* a;
    const wchar_t* b;
    VersionOrder expected;
};

TEST(CompareVersionText, ComparesTheFirstThreeNumbers)
{
    const VersionCase cases[] = {
        {L"1.2.3", L"1.10.0", VersionOrder::Lower},  // numbers, not text
        {L"1.10.0", L"1.2.3", VersionOrder::Higher},
        {L"2.0.0", L"2.0.0", VersionOrder::Equal},
        {L"2.0.0.1", L"2.0.0.9", VersionOrder::Equal},  // a fourth part is ignored
        {L"2.0.1", L"2.0.0.9", VersionOrder::Higher},
        {L"0.9.9", L"1.0.0", VersionOrder::Lower},
        {L"1.2", L"1.2.0", VersionOrder::NotComparable},
        {L"1.2.0", L"1.2", VersionOrder::NotComparable},
        {L"", L"1.0.0", VersionOrder::NotComparable},
        {L"3.01.2", L"3.1.2", VersionOrder::Equal},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(CompareVersionText(c.a, c.b), c.expected) << testing::PrintToString(std::wstring(c.a)) << " vs "
                                                            << testing::PrintToString(std::wstring(c.b));
}

}  // namespace
