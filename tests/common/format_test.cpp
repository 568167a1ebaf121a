// Pins how the runtime formats wide and narrow strings: every format in this code base
// writes %ls for wide and %hs for narrow texts; _snwprintf and wsprintfW take %s as wide.
#include <gtest/gtest.h>
#include <windows.h>
#include <cwchar>
#include <cstdio>

TEST(Formatting, WideAndNarrowConversions)
{
    wchar_t buf[64];
    swprintf(buf, 64, L"[%ls|%hs|%d]", L"wide", "narrow", -7);
    EXPECT_STREQ(L"[wide|narrow|-7]", buf);

    _snwprintf(buf, 64, L"%s", L"wide");
    EXPECT_STREQ(L"wide", buf);

    wsprintfW(buf, L"%s/%02d", L"wide", 5);
    EXPECT_STREQ(L"wide/05", buf);

    char nbuf[64];
    snprintf(nbuf, sizeof nbuf, "%ls-%s", L"w", "n");
    EXPECT_STREQ("w-n", nbuf);
}
