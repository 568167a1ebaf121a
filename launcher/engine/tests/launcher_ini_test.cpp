/*
 * Checks how KV4GetPrivateProfileString joins and trims values, what it does with a short buffer,
 * and how it treats missing sections, keys, files and arguments. The fixture writes one INI file
 * to a temporary folder, and its buffer starts as "stale" so that a test can tell an untouched
 * buffer from an emptied one. The last test runs without an engine and expects even an existing
 * value to read as missing.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "launcher_ini.h"
#include "script_engine.h"
#include "test_support.h"

using testsupport::WriteUtf16;
using testsupport::TempDir;

namespace {

class LauncherIniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteUtf16(path_,
                               L"[S]\r\n"
                               L"JOINED=a, b ,c\r\n"
                               L"LEADING=,b\r\n"
                               L"INNER=a,,b\r\n"
                               L"PADDED=\"  x  \"\r\n"
                               L"QUOTED=\"a,b\",c\r\n"
                               L"NONE=\r\n"
                               L"BLANK=\"   \"\r\n"
                               L"LONG=abcdefghij\r\n"));
    }
    int Read(const wchar_t* key, DWORD size = _countof(buffer_))
    {
        return KV4GetPrivateProfileString(L"S", key, buffer_, size, path_.c_str());
    }
    TempDir dir_{L"kvkv4"};
    // Built from dir_, so it has to stay declared after it.
    std::wstring path_ = dir_.file(L"screen.ini");
    // No test names this member, but it has to be alive during the reads: without an engine they
    // find nothing.
    CScriptEngine engine_;
    wchar_t buffer_[64] = L"stale";
};

TEST_F(LauncherIniTest, JoinsAndTrimsValues)
{
    struct Case {
        const wchar_t* key;
        const wchar_t* text;
    };
    // An empty first item loses its comma (",b" gives "b"), but an empty item in the middle keeps
    // it. Quotes do not protect a comma: the parts of "a,b",c are joined like plain ones. Keys
    // match without regard to case.
    const Case cases[] = {
        {L"JOINED", L"a,b,c"}, {L"leading", L"b"},  {L"INNER", L"a,,b"}, {L"PADDED", L"x"},
        {L"QUOTED", L"a,b,c"}, {L"NONE", L""},      {L"BLANK", L""},     {L"NOSUCH", L""},
    };
    for (const Case& c : cases) {
        // Refilled each time, so that an empty result proves the buffer was written.
        wcscpy(buffer_, L"stale");
        EXPECT_EQ(static_cast<int>(wcslen(c.text)), Read(c.key)) << c.key;
        EXPECT_STREQ(c.text, buffer_) << c.key;
    }
    EXPECT_EQ(0, KV4GetPrivateProfileString(L"NOSUCH", L"K", buffer_, 64, path_.c_str()));
    EXPECT_EQ(0, KV4GetPrivateProfileString(L"S", L"K", buffer_, 64, dir_.file(L"none.ini").c_str()));
    EXPECT_STREQ(L"", buffer_);
}

TEST_F(LauncherIniTest, ASmallBufferGetsTheCutTextAndMinusOne)
{
    // The size includes the terminator: 4 leaves room for three characters, and the ten characters
    // of LONG need 11.
    EXPECT_EQ(-1, Read(L"LONG", 4));
    EXPECT_STREQ(L"abc", buffer_);
    EXPECT_EQ(10, Read(L"LONG", 11));
    EXPECT_STREQ(L"abcdefghij", buffer_);
    EXPECT_EQ(-1, Read(L"LONG", 10));

    wcscpy(buffer_, L"stale");
    EXPECT_EQ(-1, Read(L"LONG", 0));
    EXPECT_STREQ(L"stale", buffer_) << "a size of 0 writes nothing";
    // Even an empty value needs room for its terminator.
    EXPECT_EQ(-1, Read(L"NONE", 0));
    // A size beyond the positive int range is treated like 0, and nothing is written.
    EXPECT_EQ(-1, Read(L"LONG", 0x80000000u));
    EXPECT_STREQ(L"stale", buffer_);
}

TEST_F(LauncherIniTest, MissingArgumentsLeaveTheBufferAlone)
{
    enginetest::LogCapture log;
    // Each call lacks one argument. Unlike a missing key, this does not empty the buffer.
    EXPECT_EQ(0, KV4GetPrivateProfileString(nullptr, L"LONG", buffer_, 64, path_.c_str()));
    EXPECT_EQ(0, KV4GetPrivateProfileString(L"S", nullptr, buffer_, 64, path_.c_str()));
    EXPECT_EQ(0, KV4GetPrivateProfileString(L"S", L"LONG", buffer_, 64, nullptr));
    EXPECT_EQ(0, KV4GetPrivateProfileString(L"S", L"LONG", nullptr, 64, path_.c_str()));
    EXPECT_STREQ(L"stale", buffer_);
    EXPECT_TRUE(log.Contains(L"KV4GetPrivateProfileString: invalid parameter.\r\n"));
}

TEST(LauncherIniWithoutEngine, ReadsAsMissing)
{
    TempDir dir(L"kvnoengine");
    const std::wstring path = dir.file(L"a.ini");
    ASSERT_TRUE(WriteUtf16(path, L"[S]\r\nK=v\r\n"));
    wchar_t buffer[8] = L"stale";
    // The section and key do exist, so the 0 comes from the lack of an engine alone.
    EXPECT_EQ(0, KV4GetPrivateProfileString(L"S", L"K", buffer, 8, path.c_str()));
    EXPECT_STREQ(L"", buffer);
}

}  // namespace
