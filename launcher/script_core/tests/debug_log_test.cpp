/*
 * Checks the debug log through real files, the thread's message queue and a real message box. Each
 * test writes a launcher INI text, sets up the log from it, writes lines and reads the log file
 * back with its time stamps cut off. Setting up the log again within a test stands for another run
 * of the program. The environment, the launcher INI path and the log are state of the whole
 * process, so the fixture redirects them before each test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "debug_log.h"
#include "ini_cache.h"
#include "string_helpers.h"
#include "test_support.h"
#include "win_handles.h"

using testsupport::WriteUtf16;
using testsupport::ReadBytes;
using testsupport::TempDir;

namespace {

// Points the temporary folder of this process at a fresh folder, so each test sees only its own
// logs, and sets up the log from the given launcher INI text.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables are saved and replaced, since the system looks at TMP first and at TEMP
        // only when TMP is not set.
        GetEnvironmentVariableW(L"TMP", savedTmp_, MAX_PATH);
        GetEnvironmentVariableW(L"TEMP", savedTemp_, MAX_PATH);
        SetEnvironmentVariableW(L"TMP", temp_.path().c_str());
        SetEnvironmentVariableW(L"TEMP", temp_.path().c_str());
    }
    void TearDown() override
    {
        // The log is set up anew while the variables still name the test's folder, so this step
        // cannot touch logs in the real temporary folder.
        SetLauncherIniPath(L"");
        InitDebugLog();
        SetEnvironmentVariableW(L"TMP", savedTmp_);
        SetEnvironmentVariableW(L"TEMP", savedTemp_);
    }
    void Configure(const wchar_t* iniText)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(WriteUtf16(ini_, iniText));
        SetLauncherIniPath(ini_.c_str());
        InitDebugLog();
    }
    std::vector<std::wstring> Logs() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        win::UniqueFind find(FindFirstFileW(temp_.file(L"KV4*.LOG").c_str(), &data));
        if (!find)
            return names;
        do {
            // Folders are left out, so the KV4DIR.LOG folder of one test does not count as a log.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(data.cFileName);
        } while (FindNextFileW(find.get(), &data));
        return names;
    }
    // The log file's lines, without their line ends.
    std::vector<std::wstring> Lines() const
    {
        const std::wstring text = testsupport::ReadUtf16(GetDebugLogPath());
        std::vector<std::wstring> lines;
        size_t start = 0;
        // Each step moves past the two characters of the line end. With "a\r\nb\r\n" start goes 0,
        // 3, 6 and ends at the text's size; an unfinished last line would leave it short of that,
        // which the check below reports.
        for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }
    static std::wstring TextOf(const std::wstring& line)
    {
        static const std::wregex stamp(L"<\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}>");
        std::wsmatch match;
        // The stamp must stand at the very start of the line. Otherwise the line comes back with a
        // marker in front, so the caller's comparison fails and shows the whole line.
        if (!std::regex_search(line, match, stamp) || match.position(0) != 0)
            return L"(no time stamp) " + line;
        return line.substr(match.length(0));
    }
    wchar_t savedTmp_[MAX_PATH] = {};
    wchar_t savedTemp_[MAX_PATH] = {};
    // The INI files live in a folder of their own, so they never mix with the logs. This member
    // must stay above ini_, whose initializer uses it.
    TempDir settings_{L"kvlogini"};
    TempDir temp_{L"kvlogtmp"};
    std::wstring ini_ = settings_.file(L"Kelvor4.ini");
};

TEST_F(DebugLogTest, WithoutLogSectionNothingIsWritten)
{
    Configure(L"[KELVOR]\r\nSCRIPT=MAIN\r\n");
    WriteDebugLog(L"lost");
    KVDebugLog(L"%ls", L"lost");
    EXPECT_TRUE(GetDebugLogPath().empty());
    EXPECT_TRUE(Logs().empty());
}

TEST_F(DebugLogTest, FileModeWritesStampedLines)
{
    Configure(L"[LOG]\r\nFORMAT=1\r\n");
    // The file exists as soon as the log is set up, before any line is written.
    ASSERT_EQ(1u, Logs().size());
    EXPECT_EQ(temp_.file(Logs()[0]), GetDebugLogPath());
    // The digits are the system's unique temporary-file number; Wine does not zero-pad it.
    EXPECT_TRUE(std::regex_match(Logs()[0], std::wregex(L"KV4[0-9A-Fa-f]{1,4}\\.LOG")))
        << Logs()[0] << " is not KV4 + the system's hex number + .LOG";

    WriteDebugLog(L"first line");
    KVDebugLog(L"%ls:%d:%08x", L"second", -5, 0xBEEFu);
    // "% li" is a valid integer conversion, so this text survives only if a call without arguments
    // is not formatted.
    KVDebugLog(L"100% literal");
    LogDeviceGuid(GUID{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 0xAB, 0xCD}});
    const std::vector<std::wstring> lines = Lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(L"first line", TextOf(lines[0]));
    EXPECT_EQ(L"second:-5:0000beef", TextOf(lines[1]));
    EXPECT_EQ(L"100% literal", TextOf(lines[2]));
    EXPECT_EQ(L"GUID:12345678-9ABC-DEF0-01-02-03-04-05-06-AB-CD", TextOf(lines[3]));
    const std::string bytes = ReadBytes(GetDebugLogPath());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ('<', bytes[0]) << "no byte-order mark";
    EXPECT_EQ('\0', bytes[1]) << "UTF-16 little-endian";
}

TEST_F(DebugLogTest, OverlongLinesAreDroppedAndFormattingFailuresReported)
{
    Configure(L"[LOG]\r\nFORMAT=1\r\n");
    // The limit lies between these two lengths: 1100 characters vanish without a trace, 1000 are
    // written whole.
    WriteDebugLog(std::wstring(1100, L'x').c_str());
    WriteDebugLog(std::wstring(1000, L'y').c_str());
    const std::wstring huge(5000, L'z');
    // Unlike the overlong line above, a text that cannot be formatted leaves a report in its
    // place, so four calls give three lines.
    KVDebugLog(L"%ls", huge.c_str());
    WriteDebugLog(L"after");
    const std::vector<std::wstring> lines = Lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(std::wstring(1000, L'y'), TextOf(lines[0]));
    EXPECT_EQ(L"KVDebugLog:String copy failed.", TextOf(lines[1]));
    EXPECT_EQ(L"after", TextOf(lines[2]));
}

TEST_F(DebugLogTest, OldLogsAreDeletedUnlessKept)
{
    // The folder's name matches the log pattern, so only its attribute can save it from the
    // clean-up.
    ASSERT_TRUE(CreateDirectoryW(temp_.file(L"KV4DIR.LOG").c_str(), nullptr));
    Configure(L"[LOG]\r\nFORMAT=1\r\n");
    const std::wstring first = GetDebugLogPath();
    WriteDebugLog(L"run one");
    // The second run keeps the first log and adds its own, hence two. The third run, without
    // NOT_DELETE, removes both and leaves just its new one.
    Configure(L"[LOG]\r\nFORMAT=1\r\nNOT_DELETE=1\r\n");
    EXPECT_EQ(2u, Logs().size());
    EXPECT_NE(first, GetDebugLogPath());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(first.c_str())) << "NOT_DELETE=1 keeps it";
    Configure(L"[LOG]\r\nFORMAT=1\r\n");
    EXPECT_EQ(1u, Logs().size());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(first.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(temp_.file(L"KV4DIR.LOG").c_str()))
        << "a folder is not a log";
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FindFirstFileW(temp_.file(L"*.tmp").c_str(), &data));
    EXPECT_FALSE(find) << "no temporary file is left behind";
}

TEST_F(DebugLogTest, AnEmptyFormatLogsNothingButStillCleansUp)
{
    Configure(L"[LOG]\r\nFORMAT=1\r\n");
    const std::wstring first = GetDebugLogPath();
    // With the key present but its value empty, the old log is deleted and a new file is made, yet
    // no line reaches it.
    Configure(L"[LOG]\r\nFORMAT=\r\n");
    WriteDebugLog(L"lost");
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(first.c_str()));
    ASSERT_EQ(1u, Logs().size());
    EXPECT_EQ("", ReadBytes(GetDebugLogPath()));
}

TEST_F(DebugLogTest, ALockedLogLosesTheLineOnly)
{
    Configure(L"[LOG]\r\nFORMAT=1\r\n");
    {
        // Share mode 0 makes every other open of the file fail while holder lives. The inner scope
        // closes it before the next write, and the lost line is not made up for later.
        win::UniqueFile holder(CreateFileW(GetDebugLogPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                           nullptr));
        ASSERT_TRUE(holder);
        WriteDebugLog(L"lost");
    }
    WriteDebugLog(L"kept");
    const std::vector<std::wstring> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"kept", TextOf(lines[0]));
}

TEST_F(DebugLogTest, ThreadsWriteWholeLines)
{
    Configure(L"[LOG]\r\nFORMAT=1\r\n");
    std::vector<std::thread> threads;
    // 6 threads with 40 lines each give 240. Lines torn or mixed by a race would change the count
    // or fail the pattern; the order between threads is left open.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 40; ++i)
                KVDebugLog(L"thread %d line %d %ls", t, i, L"payload-payload-payload");
        });
    }
    for (std::thread& t : threads)
        t.join();
    const std::vector<std::wstring> lines = Lines();
    ASSERT_EQ(240u, lines.size());
    const std::wregex shape(L"thread \\d line \\d+ payload-payload-payload");
    for (const std::wstring& line : lines)
        EXPECT_TRUE(std::regex_match(TextOf(line), shape));
}

TEST_F(DebugLogTest, FileThenQuitPostsAQuitMessage)
{
    Configure(L"[LOG]\r\nFORMAT=2\r\n");
    MSG msg;
    // Peeking before the write shows that the quit message comes from the written line and not
    // from setting up the log.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    WriteDebugLog(L"ends the loop");
    // PM_REMOVE takes the message off this thread's queue, so that no later test finds it there.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
    ASSERT_EQ(1u, Lines().size());
}

TEST_F(DebugLogTest, OtherFormatsShowMessageBoxes)
{
    Configure(L"[LOG]\r\nFORMAT=X\r\n");
    bool found = false;
    std::wstring text;
    // WriteDebugLog does not return while its box is open, so a second thread has to find and
    // close it. It tries 200 times at 50 ms, about 10 seconds. The main thread reads found and
    // text only after the join, so they need no lock.
    std::thread watcher([&] {
        for (int i = 0; i < 200 && !found; ++i) {
            Sleep(50);
            HWND box = FindWindowW(L"#32770", L"ERROR LOG");
            if (box == nullptr || !IsWindowVisible(box))
                continue;
            DWORD pid = 0;
            GetWindowThreadProcessId(box, &pid);
            // A box of the same class and title may belong to another process and must not be
            // closed.
            if (pid != GetCurrentProcessId())
                continue;
            found = true;
            wchar_t buffer[64] = {};
            GetDlgItemTextW(box, 0xFFFF, buffer, 64);
            text = buffer;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    });
    WriteDebugLog(L"shown in a box");
    watcher.join();
    EXPECT_TRUE(found);
    // MB_TOPMOST is not observable here: Wine's message box does not carry WS_EX_TOPMOST.
    EXPECT_EQ(L"shown in a box", text);
    EXPECT_TRUE(Logs().size() == 1 && ReadBytes(GetDebugLogPath()).empty()) << "nothing goes to the file";
}

// The lines that other parts of the core write.
TEST_F(DebugLogTest, CoreFailuresAreLogged)
{
    Configure(L"[LOG]\r\nFORMAT=1\r\n");
    const std::wstring script = settings_.file(L"dup.ini");
    // [MAIN] is defined twice, which is what the cache reports; the first definition supplies the
    // value.
    ASSERT_TRUE(WriteUtf16(script, L"[MAIN]\r\nK=1\r\n[Other]\r\n[MAIN]\r\nK=2\r\n"));
    CIniCache cache;
    EXPECT_EQ(L"1", cache.GetString(script, L"MAIN", L"K"));
    EXPECT_EQ(L"1", cache.GetString(script, L"MAIN", L"K")) << "parsed, and logged, once";


    // A result over 1024 characters fails too, but its line (the text included) is too long to log.
    EXPECT_EQ(nullptr, SubString(L"abc", -1, 2));

    const std::vector<std::wstring> lines = Lines();
    // One line for the repeated section, although it was read twice, and one for the refused
    // SubString call.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"[MAIN] is multiple definition in " + script, TextOf(lines[0]));
    EXPECT_EQ(L"SubString Errorabc", TextOf(lines[1]));
}

}  // namespace
