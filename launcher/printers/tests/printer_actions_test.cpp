// The copy check and the network-setup actions, run through the dispatcher on this thread.
#include "printer_actions.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "engine_protocol.h"
#include "ini_cache.h"
#include "printer_engine_fixture.h"
#include "variables.h"

namespace {

using enginetest::LogCapture;
using testsupport::JoinPath;
using testsupport::ProgramDir;

// Runs short scripts through the dispatcher. Each script replaces the same INI file and starts at
// its MAIN section, and the DIR variable points at the test's folder so that scripts can name
// files there as %DIR%\name. Results come back as engine variables and, for the network library,
// as the log it writes beside itself.
class PrinterActionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterPrinterActions();
        engine_.Variables().SetString(L"DIR", dir_.path());
    }

    std::wstring Run(const std::wstring& sections)
    {
        testsupport::WriteUtf16Ini(script_, sections);
        // Several scripts are written to the same path within one test, so anything cached from
        // the previous one has to go before the next is run.
        engine_.IniCache().Clear();
        return ExecuteAction(engine_, script_, L"MAIN");
    }
    std::wstring Var(const wchar_t* name) { return engine_.Variables().GetString(name); }
    void WriteFile(const wchar_t* name, const std::string& text)
    {
        testsupport::WriteBytes(dir_.file(name), text.data(), text.size());
    }
    std::string NetworkLog() { return testsupport::ReadBytes(dir_.file(L"ZKILSX.log")); }
    // Puts a network library into the test's folder, always under the name ZKILSX.dll whichever
    // build is chosen, with a file beside it that lists what its calls return. "search -5 3" makes
    // the first search return -5.
    void PlaceNetworkSetup(const char* results, const wchar_t* built = L"ZKILSX.dll")
    {
        CopyFileW(JoinPath(ProgramDir(), built).c_str(), dir_.file(L"ZKILSX.dll").c_str(), FALSE);
        WriteFile(L"ZKILSX.results", results);
    }

    testsupport::TempDir dir_{L"kvpa"};
    std::wstring script_ = dir_.file(L"Kelvor4.ini");
    CScriptEngine engine_;
};

std::string Document(const char* version)
{
    return std::string("<?xml version=\"1.0\"?><applist><info><version>") + version +
           "</version></info><app name=\"x\"/></applist>";
}

TEST_F(PrinterActionsTest, CheckIfCopyWsptComparesTheVersions)
{
    struct Case {
        const char* name;
        const char* to;    // null: no file
        const char* from;  // null: no file
        const wchar_t* copy;
    };
    const std::string malformed = "<applist><version>1.0.0</applist>";
    const std::string noVersion = "<?xml version=\"1.0\"?><applist/>";
    // Parts are compared as numbers: 1.10.0 is newer than 1.2.3 because 10 is more than 2, though
    // as text it would sort first. Equal versions are copied too, and only three parts count. With
    // fewer than three on either side the answer is NO. An unreadable file in place is treated
    // like a missing one and gives YES, while an unreadable fetched file gives NO.
    const Case cases[] = {
        {"numbers, not text", "1.2.3", "1.10.0", L"YES"},
        {"equal", "2.0.0", "2.0.0", L"YES"},
        {"in place is newer", "2.0.1", "2.0.0", L"NO"},
        {"fourth part ignored", "2.0.0.9", "2.0.0.1", L"YES"},
        {"two parts in place", "1.2", "1.2.0", L"NO"},
        {"two parts fetched", "1.2.0", "1.2", L"NO"},
        {"nothing fetched", "1.0.0", nullptr, L"NO"},
        {"nothing fetched, nothing in place", nullptr, nullptr, L"NO"},
        {"nothing in place", nullptr, "1.0.0", L"YES"},
        {"fetched unreadable", "1.0.0", malformed.c_str(), L"NO"},
        {"in place unreadable", malformed.c_str(), "1.0.0", L"YES"},
        {"fetched without version", "1.0.0", noVersion.c_str(), L"NO"},
        {"in place without version", noVersion.c_str(), "1.0.0", L"YES"},
    };
    for (const Case& c : cases) {
        // Files of the previous case have to go, or a case with a null entry would find them and
        // test something else.
        DeleteFileW(dir_.file(L"to.xml").c_str());
        DeleteFileW(dir_.file(L"from.xml").c_str());
        // Text that starts with '<' is a whole document already; anything else is a version to be
        // wrapped in one.
        auto content = [](const char* text) { return text[0] == '<' ? std::string(text) : Document(text); };
        if (c.to)
            WriteFile(L"to.xml", content(c.to));
        if (c.from)
            WriteFile(L"from.xml", content(c.from));
        Run(L"[MAIN]\nCHECKIFCOPYWSPT=WSPT\n[WSPT]\nFILE_TO=%DIR%\\to.xml\nFILE_FROM=%DIR%\\from.xml\n");
        EXPECT_EQ(Var(L"WSPT_COPY"), c.copy) << c.name;
    }
}

TEST_F(PrinterActionsTest, CheckIfCopyWsptNeedsAFileNotAFolder)
{
    // With nothing in place, a fetched file would give YES. The NO therefore shows that a folder
    // of that name does not count as one.
    CreateDirectoryW(dir_.file(L"from.xml").c_str(), nullptr);
    Run(L"[MAIN]\nCHECKIFCOPYWSPT=WSPT\n[WSPT]\nFILE_TO=%DIR%\\to.xml\nFILE_FROM=%DIR%\\from.xml\n");
    EXPECT_EQ(Var(L"WSPT_COPY"), L"NO");
}

TEST_F(PrinterActionsTest, SearchPrinterStoresTheResultInExitCode)
{
    PlaceNetworkSetup("search -5 3");
    engine_.Variables().SetString(L"MODEL", L"XK-100");
    Run(L"[MAIN]\nSEARCHPRINTER=SEARCH\n[SEARCH]\nFILE=%DIR%\\ZKILSX.dll\nOPTION=/model %MODEL%\n");
    // Two answers are listed but only the first is used, so the search is called once. The log
    // line also shows that %MODEL% was replaced before the call.
    EXPECT_EQ(Var(L"EXITCODE"), L"-5");
    EXPECT_EQ(NetworkLog(), "SearchPrinter /model XK-100 => -5\r\n");
}

TEST_F(PrinterActionsTest, MissingLibraryOrExportGives99)
{
    struct Case {
        const char* name;
        const wchar_t* built;  // null: no library placed
        const wchar_t* file;
        const wchar_t* action;
        const wchar_t* logLine;
    };
    const Case cases[] = {
        {"search without the export", L"ZKILSX_partial.dll", L"%DIR%\\ZKILSX.dll", L"SEARCHPRINTER",
         L"DoSearchPrinter failed."},
        {"search without the library", nullptr, L"%DIR%\\ZKILSX.dll", L"SEARCHPRINTER", L"DoSearchPrinter failed."},
        {"cableless without the library", nullptr, L"%DIR%\\ZKILSX.dll", L"CABLELESSSETUP",
         L"DoCablelessSetup failed."},
        {"a bare name is never looked up", L"ZKILSX.dll", L"ZKILSX.dll", L"CABLELESSSETUP",
         L"DoCablelessSetup failed."},
    };
    for (const Case& c : cases) {
        // A case that places no library must not find the one from the case before.
        DeleteFileW(dir_.file(L"ZKILSX.dll").c_str());
        if (c.built)
            PlaceNetworkSetup("search 1\ncableless 2", c.built);
        SetCurrentDirectoryW(dir_.path().c_str());  // where a bare name would be found
        LogCapture log;
        // Set back to 0, or the 99 of the previous case would satisfy the check even if the action
        // stored nothing.
        engine_.Variables().SetString(L"EXITCODE", L"0");
        Run(std::wstring(L"[MAIN]\n") + c.action + L"=NET\n[NET]\nFILE=" + c.file + L"\nOPTION=x\n");
        SetCurrentDirectoryW(ProgramDir().c_str());
        EXPECT_EQ(Var(L"EXITCODE"), L"99") << c.name;
        EXPECT_TRUE(log.Contains(c.logLine)) << c.name;
    }
    // The results file promised 1 and 2, but no case may get as far as a call, so nothing was
    // logged.
    EXPECT_EQ(NetworkLog(), "");
}

TEST_F(PrinterActionsTest, CablelessSetupRetriesThreeSecondsApart)
{
    // Has to exist before the script runs: it notes the waits and shortens them. Each 3000 becomes
    // 60 milliseconds, so ten waits take about 0.6 seconds instead of 30.
    printertest::TestPrinterMachine machine;
    PlaceNetworkSetup("cableless 19");
    LogCapture log;
    Run(L"[MAIN]\nCABLELESSSETUP=NET\n[NET]\nFILE=%DIR%\\ZKILSX.dll\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"19");
    EXPECT_EQ(machine.Record().waits, std::vector<DWORD>(10, 3000));
    const std::string calls = NetworkLog();
    size_t count = 0;
    for (size_t at = calls.find("CablelessSetup"); at != std::string::npos; at = calls.find("CablelessSetup", at + 1))
        ++count;
    // One first call and ten retries make eleven calls, with a wait between each two and none
    // after the last.
    EXPECT_EQ(count, 11u);
    EXPECT_TRUE(log.Contains(L"ZKILSX_CablelessSetup result = 19"));
}

TEST_F(PrinterActionsTest, CablelessSetupStopsRetryingWhenTheEngineStops)
{
    printertest::TestPrinterMachine machine;
    PlaceNetworkSetup("cableless 17 0");
    // The script runs on this thread, so the quit message has to be queued beforehand. The first
    // call returns 17, which would normally be tried again; the 0 listed second must not be
    // reached.
    PostThreadMessageW(GetCurrentThreadId(), WM_ENGINE_QUIT, 0, 0);
    Run(L"[MAIN]\nCABLELESSSETUP=NET\n[NET]\nFILE=%DIR%\\ZKILSX.dll\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"17");
    EXPECT_EQ(NetworkLog(), "CablelessSetup => 17\r\n");
}

}  // namespace
