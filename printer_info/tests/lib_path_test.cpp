// Library path lookup through ostrelbase.ini, and the logging environment variable.
#include <gtest/gtest.h>

#include <windows.h>

#include "lib_path.h"
#include "logging.h"
#include "test_support.h"

using namespace tess;

namespace {
void writeIni(const std::wstring& path, const std::string& text)
{
    ASSERT_TRUE(testsupport::WriteBytes(path, text.data(), text.size()));
}
// Cuts each character down to one char, so the result is exact for ASCII text only.
std::string narrow(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}
}  // namespace

TEST(LibraryPath, WithoutIniTheBaseFolder)
{
    testsupport::TempDir dir(L"tesslib");
    wchar_t path[kPathChars];
    ASSERT_TRUE(resolveLibPath(dir.file(L"ostrelbase.ini"), dir.path(), L"qalvonorrow.dll", path));
    EXPECT_EQ(dir.file(L"qalvonorrow.dll"), path);
}

TEST(LibraryPath, LibrarySectionNamesAFolderOrAFileInIt)
{
    testsupport::TempDir dir(L"tesslib");
    CreateDirectoryW(dir.file(L"libs").c_str(), nullptr);
    std::wstring ini = dir.file(L"ostrelbase.ini");
    // An entry may be a full folder path, a file whose last part is replaced by the library name,
    // a path relative to the base folder, or one with dot parts, which are resolved. On disk libs
    // exists and some.file does not.
    struct Case {
        std::string entry;
        std::wstring expected;
    } const cases[] = {
        {narrow(dir.file(L"libs")), dir.file(L"libs\\qalvonorrow.dll")},
        {narrow(dir.file(L"libs\\some.file")), dir.file(L"libs\\qalvonorrow.dll")},
        {"libs", dir.file(L"libs\\qalvonorrow.dll")},
        {"libs\\..\\libs\\.", dir.file(L"libs\\qalvonorrow.dll")},
    };
    for (const Case& c : cases) {
        writeIni(ini, "[library]\r\nqalvonorrow.dll=" + c.entry + "\r\n");
        wchar_t path[kPathChars];
        ASSERT_TRUE(resolveLibPath(ini, dir.path(), L"qalvonorrow.dll", path)) << c.entry;
        EXPECT_EQ(c.expected, path) << c.entry;
    }
    // An entry for another library has no effect: the lookup falls back to the base folder, as it
    // does without an ini file.
    writeIni(ini, "[library]\r\nother.dll=libs\r\n");
    wchar_t path[kPathChars];
    ASSERT_TRUE(resolveLibPath(ini, dir.path(), L"qalvonorrow.dll", path));
    EXPECT_EQ(dir.file(L"qalvonorrow.dll"), path);
}

TEST(LibraryPath, TooLongFails)
{
    testsupport::TempDir dir(L"tesslib");
    std::wstring ini = dir.file(L"ostrelbase.ini");
    // The folder has 3 + 250 + 1 = 254 characters and the library name adds 15, so the path would
    // need 269 plus the terminator. The lookup must fail rather than return a shortened path.
    writeIni(ini, "[library]\r\nqalvonorrow.dll=C:\\" + std::string(250, 'x') + "\\\r\n");
    wchar_t path[kPathChars];
    EXPECT_FALSE(resolveLibPath(ini, dir.path(), L"qalvonorrow.dll", path));
}

TEST(LogConfiguration, EnvironmentChoosesFileAndPrograms)
{
    // The fields are level, log file and then program names. No list, a star or an empty name
    // admits this program; otherwise one of the names has to match, as TESSLINE_TESTS does in
    // second place.
    struct Case {
        const wchar_t* env;
        bool written;
    } const cases[] = {
        {L"*,C:\\logs\\x.log", true},
        {L"*,C:\\logs\\x.log,*", true},
        {L"*,C:\\logs\\x.log,", true},
        {L"*,C:\\logs\\x.log,otherprogram", false},
        {L"*,C:\\logs\\x.log,otherprogram,TESSLINE_TESTS", true},
    };
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"BRIVANE_ZK_OSTREL_COMLIB_LOGGING", c.env);
        LogConfig config;
        EXPECT_EQ(c.written, buildLogConfig(config)) << narrow(c.env);
        if (c.written) {
            EXPECT_STREQ(L"C:\\logs\\x.log", config.path);
        }
        wchar_t first[8] = {};
        // The callback hands out the level even in the case where this program is not to be
        // logged. The 8 is the buffer's size in characters.
        EXPECT_EQ(1, config.env_callback(first, 8));
        EXPECT_STREQ(L"*", first);
    }
    SetEnvironmentVariableW(L"BRIVANE_ZK_OSTREL_COMLIB_LOGGING", L"e,bare.log");
    LogConfig config;
    ASSERT_TRUE(buildLogConfig(config));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A file name without a folder goes to the temporary folder. GetTempPathW ends its result with
    // a backslash, so the name can be appended directly.
    EXPECT_EQ(std::wstring(temp) + L"bare.log", config.path);
    EXPECT_STREQ(L"e", config.level);
    // The default size limit is 25 * 1024 * 1024 bytes; the variable has no field for it in these
    // cases.
    EXPECT_EQ(26214400u, config.max_size);
    EXPECT_EQ(2u, config.rotation);
    SetEnvironmentVariableW(L"BRIVANE_ZK_OSTREL_COMLIB_LOGGING", nullptr);
    // The same config object is filled again, so the default name must replace bare.log from the
    // call before.
    ASSERT_TRUE(buildLogConfig(config));
    EXPECT_EQ(std::wstring(temp) + L"brivane_zk_ostrel_comlib.log", config.path);
}

TEST(LogConfiguration, LoggingSectionOfTheIni)
{
    testsupport::TempDir dir(L"tesslog");
    std::wstring ini = dir.file(L"ostrelbase.ini");
    // The folder sub is not created: the dot parts are resolved in the text of the path, leaving
    // comlib.log directly in the test folder.
    std::string logPath = narrow(dir.file(L"sub\\..\\comlib.log"));
    writeIni(ini, "[logging]\r\nlevel=*\r\nAppId=consent\r\npath=" + logPath +
                      "\r\nmaxsize=4096\r\nrotation=5\r\nFieldSep=|\r\nRecordSep=;;\r\n");
    // Removed so that a value left in the process cannot influence what is read from the ini file.
    SetEnvironmentVariableW(L"BRIVANE_ZK_OSTREL_COMLIB_LOGGING", nullptr);
    LogConfig config;
    ASSERT_TRUE(buildLogConfigFrom(ini, config));
    EXPECT_STREQ(L"*", config.level);
    EXPECT_STREQ(L"consent", config.app_id);
    EXPECT_EQ(dir.file(L"comlib.log"), config.path);
    EXPECT_EQ(4096u, config.max_size);
    EXPECT_EQ(5u, config.rotation);
    EXPECT_STREQ(L"|", config.field_sep);
    EXPECT_STREQ(L";;", config.record_sep);

    // The default path named again: the reading stops before the size settings.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    writeIni(ini, "[logging]\r\npath=" + narrow(temp) + "brivane_zk_ostrel_comlib.log\r\nmaxsize=7\r\n");
    ASSERT_TRUE(buildLogConfigFrom(ini, config));
    // Neither the 7 in the file nor the 4096 left in config by the first reading may remain; the
    // default has to be put back.
    EXPECT_EQ(26214400u, config.max_size);
}
