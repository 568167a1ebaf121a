#include "network_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testsupport::JoinPath;
using testsupport::ProgramDir;

// A medium folder with its own copy of the network-setup stand-in and the results a test chooses.
class NetworkSetupMedium {
public:
    // Whatever build is chosen, the copy is named ZKILSX.dll, so the partial build can be tested
    // under the usual name. The results are written without their terminating null.
    explicit NetworkSetupMedium(const char* results, const wchar_t* builtName = L"ZKILSX.dll")
    {
        CopyFileW(JoinPath(ProgramDir(), builtName).c_str(), library().c_str(), FALSE);
        testsupport::WriteBytes(folder_.file(L"ZKILSX.results"), results, strlen(results));
    }
    std::wstring library() const { return folder_.file(L"ZKILSX.dll"); }
    std::string log() const { return testsupport::ReadBytes(folder_.file(L"ZKILSX.log")); }
    const std::wstring& folder() const { return folder_.path(); }

private:
    testsupport::TempDir folder_{L"kvzk"};
};

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search resumes one character after each hit, so overlapping occurrences would be counted
    // as well.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The character U+65E5 must survive the trip: the log shows it as the UTF-8 bytes E6 97 A5.
TEST(NetworkSetup, SearchPrinterPassesTheOptionAndReturnsTheResult)
{
    NetworkSetupMedium medium("search 42\n");
    EXPECT_EQ(CallSearchPrinter(medium.library(), L"-model \x65e5 XK-100"), std::optional<int>(42));
    EXPECT_EQ(medium.log(), "SearchPrinter -model \xe6\x97\xa5 XK-100 => 42\r\n");
}

TEST(NetworkSetup, CablelessSetupRetriesWhileAskedTo)
{
    struct Case {
        const char* results;
        int calls;
        int last;
    };
    const Case cases[] = {
        {"cableless 0", 1, 0},
        {"cableless 5", 1, 5},
        {"cableless 17 19 20 3", 4, 3},
        {"cableless 19", 11, 19},  // ten more calls at most
        {"cableless 20 20 20 20 20 20 20 20 20 20 0", 11, 0},
        {"cableless 18", 1, 18},
        {"cableless 21", 1, 21},
        {"cableless -17", 1, -17},
    };
    for (const Case& c : cases) {
        NetworkSetupMedium medium(c.results);
        std::vector<DWORD> waits;
        const auto result = CallCablelessSetup(medium.library(), [&](DWORD ms) {
            waits.push_back(ms);
            return true;
        });
        EXPECT_EQ(result, std::optional<int>(c.last)) << c.results;
        EXPECT_EQ(CountOf(medium.log(), "CablelessSetup =>"), c.calls) << c.results;
        // One wait of 3000 ms falls between two calls, with none before the first or after the
        // last: "17 19 20 3" makes four calls and three waits.
        EXPECT_EQ(waits, std::vector<DWORD>(c.calls - 1, 3000)) << c.results;
    }
}

TEST(NetworkSetup, AWaitEndedByAStopEndsTheRetries)
{
    NetworkSetupMedium medium("cableless 19 19 19 0");
    int waits = 0;
    // The callback returns true for the first wait and false for the second, so the sequence is
    // call, wait, call, stopped wait. The last result, 19, is still returned.
    const auto result = CallCablelessSetup(medium.library(), [&](DWORD) { return ++waits < 2; });
    EXPECT_EQ(result, std::optional<int>(19));
    EXPECT_EQ(CountOf(medium.log(), "CablelessSetup =>"), 2);
}

TEST(NetworkSetup, MissingLibraryOrExportGivesNoResult)
{
    // This build lacks SearchPrinter but has CablelessSetup, so one call gives no result while the
    // other works: a missing export fails just its own call.
    NetworkSetupMedium partial("search 1\ncableless 2", L"ZKILSX_partial.dll");
    EXPECT_FALSE(CallSearchPrinter(partial.library(), L"x").has_value());
    EXPECT_EQ(CallCablelessSetup(partial.library(), [](DWORD) { return true; }), std::optional<int>(2));

    NetworkSetupMedium medium("search 1");
    EXPECT_FALSE(CallSearchPrinter(medium.folder() + L"\\absent.dll", L"x").has_value());
    EXPECT_FALSE(CallCablelessSetup(L"", [](DWORD) { return true; }).has_value());
    // The file name alone has 264 characters, more than MAX_PATH allows for a whole path.
    const std::wstring tooLong = medium.folder() + L"\\" + std::wstring(260, L'a') + L".dll";
    EXPECT_FALSE(CallSearchPrinter(tooLong, L"x").has_value());
}

TEST(NetworkSetup, LoadsOnlyFromAFullPath)
{
    // A copy in the current folder and in the program's folder would be found by a bare name.
    NetworkSetupMedium medium("search 7");
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    // With the medium folder current, these relative forms could all reach the copy there: a bare
    // name, a dot path, a path from the drive's root and a drive-relative name such as
    // C:ZKILSX.dll.
    SetCurrentDirectoryW(medium.folder().c_str());
    EXPECT_FALSE(CallSearchPrinter(L"ZKILSX.dll", L"x").has_value());
    EXPECT_FALSE(CallSearchPrinter(L".\\ZKILSX.dll", L"x").has_value());
    EXPECT_FALSE(CallSearchPrinter(L"\\" + medium.folder().substr(3) + L"\\ZKILSX.dll", L"x").has_value());
    EXPECT_FALSE(CallSearchPrinter(medium.folder().substr(0, 2) + L"ZKILSX.dll", L"x").has_value());
    // Restored before the medium goes out of scope, as Windows won't remove a folder that is a
    // process's current directory.
    SetCurrentDirectoryW(previous);
    // An empty log shows that the library was never called, and the full path below then works, so
    // the refusals came from the form of the path.
    EXPECT_EQ(medium.log(), "");
    EXPECT_EQ(CallSearchPrinter(medium.library(), L"x"), std::optional<int>(7));
}

TEST(NetworkSetup, FullyQualifiedPaths)
{
    struct Case {
        const wchar_t* path;
        bool full;
    };
    const Case cases[] = {
        {L"C:\\m\\ZKILSX.dll", true}, {L"\\\\server\\share\\ZKILSX.dll", true}, {L"ZKILSX.dll", false},
        {L"C:ZKILSX.dll", false},     {L"\\m\\ZKILSX.dll", false},            {L"..\\ZKILSX.dll", false},
        {L"C:\\", false},             {L"\\\\\\x", false},                    {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFullyQualifiedPath(c.path), c.full) << testing::PrintToString(std::wstring(c.path));
}

}  // namespace
