// The per-file download engine with the download library stand-in against the loopback web
// fixture: lists of several items, failures that stop a list or not, cancel, a stalled transfer,
// the proxy login and the log beside each file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "download_engine.h"
#include "download_list.h"
#include "download_results.h"
#include "machine_table.h"
#include "download_test_waits.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"
#include "web_fixture.h"

namespace {

using downloadtest::g_noProgressLimit;
using downloadtest::g_pollPeriod;
using downloadtest::TestWaitLength;

// One row of a test's list. The name is also the item's subfolder in the throwaway folder, and a
// null name leaves the slot at that index empty.
struct ItemPlan {
    std::wstring url;
    const wchar_t* name;
    DWORD kind;
};

// A copy of one notification, kept because reading it removes it from the window's queue. lParam
// carries the item's index; for the transferring and complete messages wParam carries a byte
// count.
struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Byte i is (31 * i + seed) mod 256, so seed 1 begins 1, 32, 63. The run repeats after 256 bytes,
// and another seed gives other content of the same size.
std::string Pattern(size_t size, int seed)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return data;
}

// A missing text or buffer reads as an empty string, so a comparison with an expected path fails
// as a test result instead of reading through null.
std::wstring TextOf(const CountedString* text)
{
    return text && text->buffer ? text->buffer : L"";
}

// True for folders as well as files, which NoConnectionStopsTheList uses to show that not even the
// item's folder was made.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits (bounded) until the library has written the first bytes of the transfer.
void WaitForPartialFile(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // 600 rounds of 50 ms give about 30 seconds. Running out of time is not reported, so a caller
    // goes on either way and has to judge by its own checks.
    for (int i = 0; i < 600; ++i) {
        // The low 32 bits of the size are enough, as the largest file waited for here is 3000000
        // bytes.
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0)
            return;
        Sleep(50);
    }
}

// Takes the place of the connection query in the machine table. It answers offline and leaves the
// flags behind the pointer untouched.
BOOL NeverConnected(DWORD*)
{
    return FALSE;
}

// Each test builds a list with Make, runs it on the engine, then compares three views of the run:
// the items' fields, the messages posted to window_ and the text files left in dir_. The fixture
// owns the list and the window, and a test changes the engine's surroundings through script
// variables, the machine table and the two wait globals.
class DownloadEngineTest : public testsupport::WebFixtureSuite<::testing::Test> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(web_->ok());
        machine_->sleep = [](DWORD) {};
        machine_->waitLength = TestWaitLength;
        // These two are globals that outlive a test, and several tests lower them. Without the
        // reset a limit of 3000 from the stall test would apply to the tests after it.
        g_pollPeriod = 2000;
        g_noProgressLimit = 179000;
        // The engine looks for the download library in this folder; tests that need a missing or
        // different library point SRC elsewhere after this.
        engine_.Variables().SetString(L"SRC", testsupport::ProgramDir());
        engine_.Variables().SetString(L"DL_CANCEL_EVENT", L"0");
        // A message-only window is never shown but still has a queue. That queue belongs to the
        // thread running SetUp, so Drain has to be called on the same thread.
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetEnvironmentVariableW(L"VELFETCH_TRACE", trace_.c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"VELFETCH_TRACE", nullptr);
        // list_ is still null here for a test that never called Make, such as LocalPaths. The list
        // goes before the window because it holds the window's handle.
        ReleaseDownloadList(list_);
        DestroyWindow(window_);
    }

    // Replaces list_ without releasing the previous one, so a test that builds a second list must
    // release the first itself. TearDown releases the last.
    DownloadList* Make(const std::vector<ItemPlan>& plans)
    {
        // Empty slots are counted too, which keeps an item's index in the list equal to its index
        // in plans and to the lParam of its notifications.
        list_ = CreateDownloadList(static_cast<DWORD>(plans.size()));
        list_->workFolder = CreateCountedString(dir_.path().c_str());
        list_->window = window_;
        for (size_t i = 0; i < plans.size(); ++i) {
            if (!plans[i].name)
                continue;  // an empty slot
            DownloadItem* item = CreateDownloadItem(plans[i].url.c_str(), plans[i].name, plans[i].kind, 3);
            // Every item gets a folder of its own, named after it. Two items with the same name
            // would share a folder and a log.
            wcscpy(item->folder, dir_.file(plans[i].name).c_str());
            list_->items[i] = item;
        }
        return list_;
    }
    // Only for filled slots: the pointer is followed without a test, so loops over a list with an
    // empty slot have to leave that index out.
    DownloadItem& Item(DWORD index) { return *list_->items[index]; }
    std::wstring Var(const wchar_t* name) { return engine_.Variables().GetString(name); }

    // The notifications posted to the list's window so far.
    std::vector<Posted> Drain()
    {
        MSG msg;
        // Messages are moved from the queue into posted_, which is never cleared. Repeated calls
        // therefore return everything since the test began, and messages outside the status range
        // are dropped.
        while (PeekMessageW(&msg, window_, 0, 0, PM_REMOVE))
            if (msg.message >= WM_DLSTATUS_START && msg.message <= WM_DLSTATUS_OTHER)
                posted_.push_back({msg.message, msg.wParam, msg.lParam});
        return posted_;
    }
    // Drains first, so the count covers the whole test up to this moment, including earlier lists
    // and runs. It can be polled while a run is going on in another thread.
    int CountPosted(UINT message, LPARAM index)
    {
        int count = 0;
        for (const Posted& p : Drain())
            count += p.message == message && p.lParam == index;
        return count;
    }
    // The log lies in the item's folder under the item's name, so L"Big" reads Big\Big.log.
    std::string Log(const wchar_t* name) { return testsupport::ReadBytes(dir_.file(name) + L"\\" + name + L".log"); }
    std::string Trace() { return testsupport::ReadBytes(trace_); }

    CScriptEngine engine_;
    testsupport::TempDir dir_{L"kvdl"};
    // Initialised from dir_, so it has to stay declared after it: members are built in the order
    // of declaration.
    std::wstring trace_ = dir_.file(L"velfetch-trace.txt");
    DownloadList* list_ = nullptr;
    HWND window_ = nullptr;
    MachineSeam::Override machine_;
    std::vector<Posted> posted_;
};

// The plain successful run: one item of each kind, over both http and https, checked from the
// saved bytes through to the messages and the log.
TEST_F(DownloadEngineTest, EveryItemArrivesUnderItsKindsName)
{
    const std::string zip = Pattern(900000, 1), xml = "<manage_inf/>", text = "plain";
    ASSERT_TRUE(web_->Put(L"list/app.zip", zip));
    ASSERT_TRUE(web_->Put(L"list/doc.xml", xml));
    ASSERT_TRUE(web_->Put(L"list/readme.txt", text));
    Make({{web_->Http(L"list/app.zip"), L"App_DL", kItemZip},
          {web_->Https(L"list/doc.xml"), L"Doc", kItemXml},
          {web_->Http(L"list/readme.txt"), L"Readme", kItemText}});
    BeginDownloadRun();
    EXPECT_EQ(0u, RunDownloadList(list_));
    EndDownloadRun();
    const struct {
        const wchar_t* file;
        const std::string* bytes;
    } expected[] = {{L"App_DL\\App_DL.zip", &zip}, {L"Doc\\Doc.xml", &xml}, {L"Readme\\Readme.txt", &text}};
    for (DWORD i = 0; i < 3; ++i) {
        EXPECT_EQ(0u, Item(i).result) << i;
        EXPECT_EQ(0u, Item(i).needsDownload) << i;
        EXPECT_EQ(dir_.file(expected[i].file), TextOf(Item(i).localPath));
        EXPECT_EQ(*expected[i].bytes, testsupport::ReadBytes(dir_.file(expected[i].file))) << i;
        EXPECT_EQ(expected[i].bytes->size(), Item(i).bytesReceived) << i;
        EXPECT_EQ(1, CountPosted(WM_DLSTATUS_START, i)) << i;
        EXPECT_GE(CountPosted(WM_DLSTATUS_COMPLETE, i), 1) << i;
    }
    // Item 0 may post more than one complete message. At least one of them has to carry the full
    // 900000 bytes in wParam.
    bool completeWithBytes = false;
    for (const Posted& p : Drain())
        completeWithBytes |= p.message == WM_DLSTATUS_COMPLETE && p.lParam == 0 && p.wParam == zip.size();
    EXPECT_TRUE(completeWithBytes);
    const std::string log = Log(L"App_DL");
    // Each fragment is searched for separately, so this proves that the steps were logged but not
    // in which order.
    for (const char* line : {"START LOG\r\n", "  WM_CREATE\r\n", "  WM_CREATE:SetTimer success\r\n",
                             "    COMMON_EC_DOWNLOAD_COMPLETE\r\n", "    m_fpFinishJob\r\n", "    DestroyWindow\r\n",
                             "  WM_DESTROY\r\n", "  LOOP 0:00000012\r\n", "  m_fpUninitialize\r\n"})
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    EXPECT_EQ(std::string::npos, Trace().find(" 80070006"));  // never a released job
}

// Covers a missing file, a server error, an empty address and an empty slot ahead of a good item.
// The run still returns 0, since these failures are kept in the items' results and do not end the
// list.
TEST_F(DownloadEngineTest, AFailedItemDoesNotStopTheList)
{
    ASSERT_TRUE(web_->Put(L"fail/good.zip", "good"));
    Make({{web_->Http(L"fail/missing.zip"), L"Missing", kItemZip},
          {web_->Http(L"fail/good.zip?status=500"), L"Broken", kItemZip},
          {L"", L"NoAddress", kItemZip},
          {L"", nullptr, 0},
          {web_->Http(L"fail/good.zip"), L"Good", kItemZip}});
    EXPECT_EQ(0u, RunDownloadList(list_));
    EXPECT_EQ(kDownloadJobError, Item(0).result);
    EXPECT_EQ(kDownloadJobError, Item(1).result);
    EXPECT_EQ(kDownloadJobError, Item(2).result);  // an error of the item, not a missing connection
    EXPECT_EQ(0u, Item(4).result);
    // Slot 3 holds no item and is left out. A failed item also ends with needsDownload at 0, so a
    // further run would not try it again by itself, unlike a cancelled one.
    for (DWORD i : {0u, 1u, 2u, 4u})
        EXPECT_EQ(0u, Item(i).needsDownload) << i;
    EXPECT_FALSE(Exists(dir_.file(L"Missing\\Missing.zip")));
    EXPECT_EQ(1, CountPosted(WM_DLSTATUS_START, 3));  // the empty slot is still announced
    EXPECT_GE(CountPosted(WM_DLSTATUS_ERROR, 0), 1);
    const std::string log = Log(L"Missing");
    // The low word 0x194 is 404, the HTTP status of the missing file.
    EXPECT_NE(std::string::npos, log.find("    BG_JOB_STATE_ERROR:80190194\r\n"));
    EXPECT_NE(std::string::npos, log.find("    COMMON_EC_DOWNLOAD_FAIL\r\n"));
    EXPECT_EQ(std::string::npos, Trace().find(" 80070006"));
}

// The package has 300000 bytes. One byte more or less than announced makes the item fail and
// removes the file, while an announced size of 0 means that no size is known and nothing is
// compared.
TEST_F(DownloadEngineTest, APackageOfAnotherSizeThanAnnouncedIsDeleted)
{
    const std::string package = Pattern(300000, 9);
    ASSERT_TRUE(web_->Put(L"size/package.zip", package));
    const struct {
        ULONGLONG expected;
        DWORD result;
    } cases[] = {{300000, 0}, {300001, kDownloadJobError}, {299999, kDownloadJobError}, {0, 0}};
    for (const auto& c : cases) {
        // Make would otherwise drop the list of the previous round unreleased. The rounds share
        // one folder, so the second also shows that the good file of the first does not survive a
        // mismatch.
        ReleaseDownloadList(list_);
        Make({{web_->Http(L"size/package.zip"), L"Sized", kItemZip}});
        Item(0).expectedBytes = c.expected;
        RunDownloadList(list_);
        EXPECT_EQ(c.result, Item(0).result) << c.expected;
        EXPECT_EQ(c.result == 0, Exists(dir_.file(L"Sized\\Sized.zip"))) << c.expected;
        EXPECT_EQ(0u, Item(0).needsDownload) << c.expected;
    }
    EXPECT_NE(std::string::npos, Log(L"Sized").find("    COMMON_EC_DOWNLOAD_COMPLETE\r\n"));
}

// b.zip is put on the server only after the first run, so A succeeds and B fails there, and the
// second run has just B to fetch.
TEST_F(DownloadEngineTest, ALaterRunFetchesOnlyWhatIsStillNeeded)
{
    ASSERT_TRUE(web_->Put(L"again/a.zip", "a"));
    Make({{web_->Http(L"again/a.zip"), L"A", kItemZip}, {web_->Http(L"again/b.zip"), L"B", kItemZip}});
    EXPECT_EQ(0u, RunDownloadList(list_));
    EXPECT_EQ(0u, Item(0).result);
    EXPECT_EQ(kDownloadJobError, Item(1).result);
    // A failed item is marked as done, so B has to be asked for again by hand and its old result
    // cleared.
    Item(1).needsDownload = 1;
    Item(1).result = kDownloadNotReported;
    ASSERT_TRUE(web_->Put(L"again/b.zip", "b"));
    const size_t before = web_->Requests().size();
    EXPECT_EQ(0u, RunDownloadList(list_));
    EXPECT_EQ(0u, Item(1).result);
    EXPECT_EQ(before + 1, web_->Requests().size());  // only B was fetched again
}

// Having no connection ends the list at once with that code. Item 0 keeps needsDownload at 1 for a
// later run, and item 1 is never reached.
TEST_F(DownloadEngineTest, NoConnectionStopsTheList)
{
    machine_->internetGetConnectedState = NeverConnected;
    Make({{web_->Http(L"x/a.zip"), L"A", kItemZip}, {web_->Http(L"x/b.zip"), L"B", kItemZip}});
    EXPECT_EQ(kDownloadNoConnection, RunDownloadList(list_));
    EXPECT_EQ(kDownloadNoConnection, Item(0).result);
    EXPECT_EQ(1u, Item(0).needsDownload);
    EXPECT_EQ(kDownloadNotReported, Item(1).result);
    EXPECT_FALSE(Exists(dir_.file(L"A")));
}

TEST_F(DownloadEngineTest, CancelDuringATransfer)
{
    ASSERT_TRUE(web_->Put(L"slow/big.zip", Pattern(3000000, 2)));
    Make({{web_->Http(L"slow/big.zip?slow=100000"), L"Big", kItemZip}, {web_->Http(L"slow/big.zip"), L"Next", kItemZip}});
    // The event has to exist before the canceller starts, because SignalDownloadCancel takes no
    // handle. It is auto-reset and starts unsignalled.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, kDownloadCancelEventName);
    list_->cancelEvent = event;
    // The cancel is noticed on a timer message, as the log lines checked below show, so a short
    // period lets it act while the transfer is still running.
    g_pollPeriod = 200;
    BeginDownloadRun();
    // seen and bytesThen only explain a failure: they tell how far the transfer had come when the
    // cancel was sent.
    DWORD began = GetTickCount(), seen = 0, bytesThen = 0;
    std::thread canceller([&] {
        // Waiting for the part file makes sure that the cancel meets a transfer under way and not
        // a job that has yet to start.
        WaitForPartialFile(dir_.file(L"Big\\Big.zip.vfpart"));
        seen = GetTickCount() - began;
        bytesThen = Item(0).bytesReceived;
        SignalDownloadCancel();
    });
    const DWORD stop = RunDownloadList(list_);
    // Joined before seen and bytesThen are read and before the event is closed, since the other
    // thread writes the first two and may still be signalling.
    canceller.join();
    EndDownloadRun();
    CloseHandle(event);
    EXPECT_EQ(kDownloadCancelled, stop);
    EXPECT_EQ(kDownloadCancelled, Item(0).result) << "seen after " << seen << " ms with " << bytesThen;
    EXPECT_EQ(1u, Item(0).needsDownload);  // a new run fetches it again
    EXPECT_EQ(kDownloadNotReported, Item(1).result);
    EXPECT_FALSE(Exists(dir_.file(L"Big\\Big.zip"))) << "seen after " << seen << " ms with " << bytesThen << "\n" << Log(L"Big");
    EXPECT_FALSE(Exists(dir_.file(L"Big\\Big.zip.vfpart")));
    const std::string log = Log(L"Big");
    EXPECT_NE(std::string::npos, log.find("  WM_TIMER:Cancel ON\r\n"));
    EXPECT_NE(std::string::npos, log.find("    m_fpCancel\r\n"));
}

// The variable is already "1" when the run begins. The first item cancels itself, which ends the
// list, so the second stays unreported.
TEST_F(DownloadEngineTest, TheCancelVariableCancelsEveryJobAtOnce)
{
    ASSERT_TRUE(web_->Put(L"var/a.zip", "a"));
    engine_.Variables().SetString(L"DL_CANCEL_EVENT", L"1");
    Make({{web_->Http(L"var/a.zip"), L"A", kItemZip}, {web_->Http(L"var/a.zip"), L"B", kItemZip}});
    EXPECT_EQ(kDownloadCancelled, RunDownloadList(list_));
    EXPECT_EQ(kDownloadCancelled, Item(0).result);
    EXPECT_EQ(kDownloadNotReported, Item(1).result);
    EXPECT_NE(std::string::npos, Log(L"A").find("    CancelDownload\r\n"));
}

TEST_F(DownloadEngineTest, AStalledTransferIsGivenUp)
{
    ASSERT_TRUE(web_->Put(L"stall/big.zip", Pattern(500000, 3)));
    SetEnvironmentVariableW(L"VELFETCH_SILENCE_MS", L"60000");  // the library itself keeps waiting
    // Far below the library's 60000 ms, so it is the engine that gives up first. The bound of
    // 30000 ms checked after the run would fail if the library's own limit had ended the transfer.
    g_noProgressLimit = 3000;
    g_pollPeriod = 100;
    Make({{web_->Http(L"stall/big.zip?stall=20000"), L"Stalled", kItemZip}, {web_->Http(L"stall/big.zip"), L"Next", kItemZip}});
    const DWORD start = GetTickCount();
    const DWORD stop = RunDownloadList(list_);
    EXPECT_LT(GetTickCount() - start, 30000u);
    // Giving up sets both variables and leaves the stalled item without a result. The set cancel
    // variable is what makes the next item cancel itself.
    EXPECT_EQ(L"1", Var(L"DL_CANCEL_EVENT"));
    EXPECT_EQ(L"1", Var(L"NO_WEBCONECTED"));
    EXPECT_EQ(kDownloadNotReported, Item(0).result);
    // The server stops after the 20000 bytes named in the address, and the count stays where the
    // transfer stood.
    EXPECT_EQ(20000u, Item(0).bytesReceived);
    // The following item cancels itself at its first message, which stops the list.
    EXPECT_EQ(kDownloadCancelled, stop);
    EXPECT_EQ(kDownloadCancelled, Item(1).result);
    EXPECT_FALSE(Exists(dir_.file(L"Stalled\\Stalled.zip.vfpart")));
    EXPECT_NE(std::string::npos, Log(L"Stalled").find("    m_fpCancel\r\n"));
}

// SRC points to the throwaway folder, which holds no library. Each item fails on its own without
// ending the list, and needsDownload stays 1 because nothing was tried.
TEST_F(DownloadEngineTest, AMissingLibraryFailsEachItem)
{
    engine_.Variables().SetString(L"SRC", dir_.path());
    Make({{web_->Http(L"x/a.zip"), L"A", kItemZip}, {web_->Http(L"x/b.zip"), L"B", kItemZip}});
    EXPECT_EQ(0u, RunDownloadList(list_));
    EXPECT_EQ(kDownloadNoLibrary, Item(0).result);
    EXPECT_EQ(kDownloadNoLibrary, Item(1).result);
    EXPECT_EQ(1u, Item(0).needsDownload);
}

TEST_F(DownloadEngineTest, AQueuedJobIsStartedAgainAndReported)
{
    // Another job of the library holds the one transfer of the process.
    ASSERT_TRUE(web_->Put(L"queue/blocker.bin", Pattern(100000, 4)));
    ASSERT_TRUE(web_->Put(L"queue/mine.zip", "mine"));
    // Loading the same path again in one process yields the same module, so the blocker started
    // here and the engine's job compete inside one library.
    HMODULE library = LoadLibraryW(testsupport::JoinPath(testsupport::ProgramDir(), L"Velfetch.DLL").c_str());
    ASSERT_NE(nullptr, library);
    using NoArgs = LONG(WINAPI*)();
    using Create = LONG(WINAPI*)(const wchar_t*, HANDLE*);
    using Add = LONG(WINAPI*)(HANDLE, DWORD, const void*);
    using OnJob = LONG(WINAPI*)(HANDLE);
    auto bind = [library](const char* name) { return reinterpret_cast<void (*)()>(GetProcAddress(library, name)); };
    auto initialize = reinterpret_cast<NoArgs>(bind("DLAPI_Initialize"));
    auto uninitialize = reinterpret_cast<NoArgs>(bind("DLAPI_Uninitialize"));
    auto create = reinterpret_cast<Create>(bind("DLAPI_CreateJob"));
    auto add = reinterpret_cast<Add>(bind("DLAPI_AddFileSet"));
    auto start = reinterpret_cast<OnJob>(bind("DLAPI_StartJob"));
    auto cancel = reinterpret_cast<OnJob>(bind("DLAPI_Cancel"));
    ASSERT_EQ(0, initialize());
    HANDLE blocker = nullptr;
    ASSERT_EQ(0, create(L"blocker", &blocker));
    const std::wstring blockerUrl = web_->Http(L"queue/blocker.bin?stall=10");
    // The set passed to DLAPI_AddFileSet is an address pointer followed by a path buffer inside
    // the structure. The pointer leads into blockerUrl, which has to outlive the call.
    struct {
        const wchar_t* url;
        wchar_t path[260];
    } file{blockerUrl.c_str(), {}};
    wcscpy(file.path, dir_.file(L"blocker.bin").c_str());
    ASSERT_EQ(0, add(blocker, 1, &file));
    ASSERT_EQ(0, start(blocker));
    // Gives the blocker time to take the transfer before the engine's job asks for it.
    Sleep(500);

    g_pollPeriod = 100;
    Make({{web_->Http(L"queue/mine.zip"), L"Mine", kItemZip}});
    DWORD stop = 1;
    // The list runs in another thread because the window's queue belongs to this one, which has to
    // keep draining it to see the queued message.
    std::thread runner([this, &stop] { stop = RunDownloadList(list_); });
    bool queued = false;
    // Waits at most about 10 seconds, 200 rounds of 50 ms, and stops at the first queued message.
    for (int i = 0; i < 200 && !queued; ++i) {
        Sleep(50);
        queued = CountPosted(WM_DLSTATUS_QUEUED, 0) > 0;
    }
    // An EXPECT and not an ASSERT: returning here would destroy a thread that is still joinable,
    // which ends the process, and would leave the blocker running.
    EXPECT_TRUE(queued);
    // Frees the transfer for the engine's job. It has to come before the join, as the runner waits
    // for its turn.
    cancel(blocker);
    runner.join();
    EXPECT_EQ(0u, stop);
    EXPECT_EQ(0u, Item(0).result);
    EXPECT_NE(std::string::npos, Log(L"Mine").find("    WM_DOWNLOAD_QUEUED\r\n"));
    uninitialize();
    FreeLibrary(library);
}

// Calls MakeDownloadFilePath directly. The kind chooses the extension, and a kind outside the
// known three, here 7, gets none.
TEST_F(DownloadEngineTest, LocalPaths)
{
    struct Case {
        DWORD kind;
        const wchar_t* name;
        DWORD code;
        const wchar_t* file;
    } cases[] = {
        {kItemZip, L"A", 0, L"A\\A.zip"},
        {kItemXml, L"B", 0, L"B\\B.xml"},
        {kItemText, L"C", 0, L"C\\C.txt"},
        {7, L"D", 0, L"D\\D"},
    };
    for (const Case& c : cases) {
        DownloadItem* item = CreateDownloadItem(L"http://h/x", c.name, c.kind, 1);
        wcscpy(item->folder, dir_.file(c.name).c_str());
        CountedString* work = CreateCountedString(dir_.path().c_str());
        DownloadThreadParam param{0, item, nullptr, nullptr, nullptr, work};
        testsupport::WriteBytes(dir_.file(c.file), "old", 3);
        CreateDirectoryW(dir_.file(c.name).c_str(), nullptr);
        testsupport::WriteBytes(dir_.file(c.file), "old", 3);
        EXPECT_EQ(c.code, MakeDownloadFilePath(param)) << c.name;
        EXPECT_EQ(dir_.file(c.file), TextOf(item->localPath));
        EXPECT_FALSE(Exists(dir_.file(c.file))) << "a file of an earlier run stays: " << c.name;
        // Without a work folder the call fails with a code of its own. The folder is put back
        // afterwards so that the next check fails for length alone.
        param.workFolder = nullptr;
        EXPECT_EQ(0x80000300u, MakeDownloadFilePath(param));
        param.workFolder = work;
        // Folder, backslash and filler come to 236 characters, which still fits in a path of 260.
        // With another backslash, the name of 30 and an extension of 4 it reaches 271. The
        // throwaway folder's own path must not exceed 235 characters, or the subtraction wraps.
        wcscpy(item->folder, (dir_.path() + L"\\" + std::wstring(235 - dir_.path().size(), L'f')).c_str());
        FreeCountedString(item->name);
        item->name = CreateCountedString(std::wstring(30, L'n').c_str());
        EXPECT_EQ(0x80000003u, MakeDownloadFilePath(param));
        FreeCountedString(work);
        // The item was made without a list. Putting it in a list of one slot lets
        // ReleaseDownloadList dispose of it together with its strings.
        DownloadList* owner = CreateDownloadList(1);
        owner->items[0] = item;
        ReleaseDownloadList(owner);
    }
}

// WinINet takes the proxy once per process: this suite sets it before any session.
class DownloadProxyTest : public DownloadEngineTest {
protected:
    // The server is checked here as well because its address is needed before the base SetUp runs,
    // and an ASSERT there would come too late for UseProxy.
    void SetUp() override
    {
        ASSERT_TRUE(web_->ok());
        testsupport::UseProxy(web_->ProxyServer());
        DownloadEngineTest::SetUp();
    }
};

// The first run ends at the proxy's refusal with item 0 still marked as needed and item 1
// untouched. Once the login is set, the second run fetches both without any field being reset by
// hand.
TEST_F(DownloadProxyTest, TheProxysLoginAnswerStopsTheListUntilALoginIsGiven)
{
    ASSERT_TRUE(web_->Put(L"proxy/a.zip", "through"));
    Make({{web_->Http(L"proxy/a.zip"), L"A", kItemZip}, {web_->Http(L"proxy/a.zip"), L"B", kItemZip}});
    EXPECT_EQ(kDownloadProxyLogin, RunDownloadList(list_));
    EXPECT_EQ(kDownloadProxyLogin, Item(0).result);
    EXPECT_EQ(1u, Item(0).needsDownload);
    EXPECT_EQ(kDownloadNotReported, Item(1).result);
    EXPECT_NE(std::string::npos, Log(L"A").find("    COMMON_EC_DOWNLOAD_401ERROR\r\n"));

    SetListCredentials(*list_, CreateProxyCredentials(web_->proxyUser().c_str(), web_->proxyPassword().c_str()));
    EXPECT_EQ(0u, RunDownloadList(list_));
    EXPECT_EQ(0u, Item(0).result);
    EXPECT_EQ(0u, Item(1).result);
    EXPECT_EQ("through", testsupport::ReadBytes(dir_.file(L"B\\B.zip")));
    // Narrows the password character by character, which holds for plain ASCII, so that it can be
    // searched for in the log's bytes.
    const std::string password(web_->proxyPassword().begin(), web_->proxyPassword().end());
    EXPECT_EQ(std::string::npos, Log(L"A").find(password));
    EXPECT_EQ(std::string::npos, Trace().find(" 80070006"));
}

}  // namespace

namespace {

// The engine against a library that plays a script: what a real transfer cannot show.
class ScriptedLibraryTest : public DownloadEngineTest {
protected:
    // The base SetUp comes first because it sets SRC and the poll period too, and would overwrite
    // the values given here.
    void SetUp() override
    {
        DownloadEngineTest::SetUp();
        SetEnvironmentVariableW(L"SCRIPTED_VELFETCH_TRACE", calls_.c_str());
        engine_.Variables().SetString(L"SRC", testsupport::JoinPath(testsupport::ProgramDir(), L"scripted_velfetch"));
        g_pollPeriod = 100;
    }
    // The script is a word such as readfail, or steps of state:bytes parted by commas, handed over
    // in the environment before the run. It calls Make, so a second script in one test needs the
    // first list released beforehand.
    DWORD RunScript(const wchar_t* script)
    {
        SetEnvironmentVariableW(L"SCRIPTED_VELFETCH", script);
        Make({{L"http://127.0.0.1:1/x.zip", L"X", kItemZip}});
        return RunDownloadList(list_);
    }
    int Calls(const std::string& name)
    {
        const std::string text = testsupport::ReadBytes(calls_);
        int count = 0;
        // Only whole lines count: a hit must start the text or follow a line break. In
        // "CreateJob\nCancel\n" the name Cancel is found at 10 with a break at 9 and counts once,
        // while a longer line merely ending in the name does not.
        for (size_t at = text.find(name + "\n"); at != std::string::npos; at = text.find(name + "\n", at + 1))
            count += at == 0 || text[at - 1] == '\n';
        return count;
    }
    std::wstring calls_ = dir_.file(L"calls.txt");
};

// 5000000000 does not fit in 32 bits. Cutting off the upper half would show 705032704, so the
// engine has to hold the count at 4294967295, both in the item and in the message.
TEST_F(ScriptedLibraryTest, CountsBeyondFourGigabytesShowAsTheLargest32BitValue)
{
    EXPECT_EQ(0u, RunScript(L"2:5000000000,6:5000000000"));
    EXPECT_EQ(0u, Item(0).result);
    EXPECT_EQ(0xFFFFFFFFu, Item(0).bytesReceived);
    bool seen = false;
    for (const Posted& p : Drain())
        seen |= p.message == WM_DLSTATUS_TRANSFERRING && p.wParam == 0xFFFFFFFF;
    EXPECT_TRUE(seen);
    EXPECT_EQ(1, Calls("FinishJob"));
    EXPECT_EQ(0, Calls("Cancel"));
}

// With its state unreadable the job cannot be followed to an end, so it is cancelled in the
// library and the item is closed as failed, not left for a later run.
TEST_F(ScriptedLibraryTest, AStateThatCannotBeReadCancelsTheJob)
{
    EXPECT_EQ(0u, RunScript(L"readfail"));
    EXPECT_EQ(kDownloadJobError, Item(0).result);
    EXPECT_EQ(0u, Item(0).needsDownload);
    EXPECT_EQ(1, Calls("Cancel"));
    EXPECT_NE(std::string::npos, Log(L"X").find("    COMMON_EC_DOWNLOAD_FAIL\r\n"));
}

TEST_F(ScriptedLibraryTest, AQueuedJobIsStartedAgain)
{
    EXPECT_EQ(0u, RunScript(L"32777:0,6:10"));
    EXPECT_EQ(0u, Item(0).result);
    // One start for the new job and one more after the library reported it as queued.
    EXPECT_EQ(2, Calls("StartJob"));
    EXPECT_GE(CountPosted(WM_DLSTATUS_QUEUED, 0), 1);
}

TEST_F(ScriptedLibraryTest, ALibraryThatDoesNotStartOrLacksAnEntry)
{
    EXPECT_EQ(0u, RunScript(L"initfail"));
    EXPECT_EQ(kDownloadNoLibrary, Item(0).result);
    EXPECT_EQ(1u, Item(0).needsDownload);
    EXPECT_EQ(1, Calls("Uninitialize"));  // loaded, so it is told to end before it is freed
    EXPECT_EQ(0, Calls("CreateJob"));
    ReleaseDownloadList(list_);
    // Cleared so that the fixture never holds a released list between here and the next Make.
    list_ = nullptr;
    // The trace still holds the calls of the first script. Without the deletion its Initialize
    // would be counted in the last check.
    DeleteFileW(calls_.c_str());
    engine_.Variables().SetString(L"SRC", testsupport::JoinPath(testsupport::ProgramDir(), L"scripted_velfetch_partial"));
    EXPECT_EQ(0u, RunScript(L"6:1"));
    EXPECT_EQ(kDownloadNoLibrary, Item(0).result);
    // The missing entry is found before the library is asked to start, so there is no Initialize
    // call at all.
    EXPECT_EQ(0, Calls("Initialize"));
}

}  // namespace
