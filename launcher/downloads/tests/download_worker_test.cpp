// The worker of a windowed download and the windowless runs: retries, the five-run limit, cancel,
// capture mode, the DL_LIST variables, and the proxy prompts of the latest-document download.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "download_engine.h"
#include "download_list.h"
#include "download_results.h"
#include "download_worker.h"
#include "machine_table.h"
#include "download_test_waits.h"
#include "engine_fixture.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"
#include "web_fixture.h"

namespace {

using downloadtest::g_noProgressLimit;
using downloadtest::g_pollPeriod;
using downloadtest::TestWaitLength;

// Tests build a list of items that point at the fixture's web server, run it through the worker or
// one of the quiet calls, and read back the items' results, the DL_ variables of the script engine
// and the server's record of requests. Seams replace the machine and the proxy login, so
// connection answers and prompts are scripted and pauses cost no time unless a test restores them.
// Variables, seams and the INI are therefore set before a run starts. The fixture owns the current
// list and releases it after the test.
class DownloadWorkerTest : public testsupport::WebFixtureSuite<::testing::Test> {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs against a server that did not
        // start.
        ASSERT_TRUE(web_->ok());
        // No stored login and no user to ask, unless a test answers for them.
        login_->load = [](wchar_t* user, wchar_t* password) {
            user[0] = L'\0';
            password[0] = L'\0';
        };
        login_->prompt = [](wchar_t*, wchar_t*) { return false; };
        // A pause taken through this seam returns at once; the test that cancels during the wait
        // puts the real Sleep back.
        machine_->sleep = [](DWORD) {};
        machine_->waitLength = TestWaitLength;
        g_pollPeriod = 2000;
        g_noProgressLimit = 179000;
        g_pollPeriod = 100;
        Set(L"SRC", testsupport::ProgramDir());
        // With "0" no cancel is pending; the capture test sets "1" to start a run that is already
        // cancelled.
        Set(L"DL_CANCEL_EVENT", L"0");
        Set(L"INI", ini_);
        testsupport::WriteUtf16(ini_, L"[KELVOR]\r\nSCRIPT=MAIN\r\n");
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown, so the engine and the folder still exist here. A
        // test that releases the list itself must leave list_ null or pointing at a new list, or
        // one list would be released twice.
        ReleaseDownloadList(list_);
    }

    void Set(const wchar_t* name, const std::wstring& value) { engine_.Variables().SetString(name, value); }
    // An unset variable comes back as a marker text, so a test can tell it from one that was set
    // to an empty string.
    std::wstring Var(const wchar_t* name)
    {
        std::wstring value;
        return engine_.Variables().Lookup(name, value) ? value : L"<undefined>";
    }
    // The second text of a plan is both the item's name and its folder under dir_, so L"A" with
    // kind 1 ends up as A\A.zip. The call overwrites list_ without releasing the old list; a
    // second call in one test must follow ReleaseDownloadList.
    DownloadList* Make(const std::vector<std::pair<std::wstring, const wchar_t*>>& plans, DWORD kind = 1)
    {
        list_ = CreateDownloadList(static_cast<DWORD>(plans.size()));
        list_->workFolder = CreateCountedString(dir_.path().c_str());
        for (size_t i = 0; i < plans.size(); ++i) {
            list_->items[i] = CreateDownloadItem(plans[i].first.c_str(), plans[i].second, kind, 3);
            // wcscpy checks no length: the temporary path plus the name must fit the item's folder
            // buffer.
            wcscpy(list_->items[i]->folder, dir_.file(plans[i].second).c_str());
        }
        return list_;
    }
    // The path is matched from the start of the line up to the next tab, so a longer path with the
    // same beginning is not counted, and neither is a method other than GET.
    int Requests(const std::string& path)
    {
        int count = 0;
        for (const std::string& line : web_->Requests())
            count += line.find("GET\t" + path + "\t") == 0;
        return count;
    }

    CScriptEngine engine_;
    testsupport::TempDir dir_{L"kvwork"};
    // Initialised from dir_, so it must stay declared after it.
    std::wstring ini_ = dir_.file(L"Kelvor4.ini");
    DownloadList* list_ = nullptr;
    MachineSeam::Override machine_;
    ProxyLoginSeam::Override login_;
};

// With the download library answering its state in either form: "inside" (the entries follow the
// record in the buffer) or "apart" (in the library's own memory).
class DownloadWorkerForms : public DownloadWorkerTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, and so before the test body downloads anything.
        SetEnvironmentVariableA("VELFETCH_STATE_RECORD", GetParam());
        DownloadWorkerTest::SetUp();
    }
    void TearDown() override
    {
        DownloadWorkerTest::TearDown();
        // A null value deletes the variable, so tests that run later in this process do not
        // inherit the form.
        SetEnvironmentVariableA("VELFETCH_STATE_RECORD", nullptr);
    }
};

// Two items give LISTNUM 2 and the entries PLIST0 and PLIST1 in list order. Both forms of the
// state record must lead to the same variables.
TEST_P(DownloadWorkerForms, AFinishedListIsWrittenIntoVariables)
{
    ASSERT_TRUE(web_->Put(L"ok/a.zip", "a"));
    ASSERT_TRUE(web_->Put(L"ok/b.zip", "b"));
    Make({{web_->Http(L"ok/a.zip"), L"PhotoPrint_DL"}, {web_->Http(L"ok/b.zip"), L"WsptList"}});
    RunDownloadWorker(list_);
    EXPECT_EQ(L"<undefined>", Var(L"DL_FAILED"));
    EXPECT_EQ(dir_.path(), Var(L"DL_LIST.WORKPATH"));
    EXPECT_EQ(L"2", Var(L"DL_LIST.LISTNUM"));
    EXPECT_EQ(L"1", Var(L"DL_LIST.PLIST_NUM"));
    EXPECT_EQ(L"PhotoPrint_DL", Var(L"DL_LIST.PLIST0.APID"));
    EXPECT_EQ(dir_.file(L"PhotoPrint_DL\\PhotoPrint_DL.zip"), Var(L"DL_LIST.PLIST0.DLPATH"));
    EXPECT_EQ(web_->Http(L"ok/a.zip"), Var(L"DL_LIST.PLIST0.URL"));
    EXPECT_EQ(L"WsptList", Var(L"DL_LIST.PLIST1.APID"));
    EXPECT_EQ(nullptr, list_->cancelEvent);
}

// The parameter doubles as the suffix of the test's name, so a new value may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(StateRecord, DownloadWorkerForms, ::testing::Values("inside", "apart"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The connection answers: connected for the first item, then lost for the five tries of the second.
int g_connectionCalls = 0;
// Call 1 answers connected, calls 2 to 6 answer lost, and call 7, the first of the second run,
// answers connected again.
BOOL LostAfterTheFirstItem(DWORD*)
{
    ++g_connectionCalls;
    return g_connectionCalls < 2 || g_connectionCalls > 6;
}
BOOL AlwaysConnected(DWORD*)
{
    ++g_connectionCalls;
    return TRUE;
}

// The seven connection calls are one for the first item, five failed tries for the second, and one
// for the second item in the next run. A run that asked again for the finished first item would
// raise both that count and the requests for a.zip.
TEST_F(DownloadWorkerTest, AnItemThatStoppedTheListIsFetchedAgainAndTheOthersAreNot)
{
    ASSERT_TRUE(web_->Put(L"retry/a.zip", "a"));
    ASSERT_TRUE(web_->Put(L"retry/b.zip", "b"));
    // The counter is shared by the whole process, so each test that uses it starts it from zero.
    g_connectionCalls = 0;
    machine_->internetGetConnectedState = LostAfterTheFirstItem;
    Make({{web_->Http(L"retry/a.zip"), L"A"}, {web_->Http(L"retry/b.zip"), L"B"}});
    RunDownloadWorker(list_);
    EXPECT_EQ(0u, list_->items[0]->result);
    EXPECT_EQ(0u, list_->items[1]->result);
    EXPECT_EQ(L"<undefined>", Var(L"DL_FAILED"));
    EXPECT_EQ(1, Requests("/retry/a.zip"));
    EXPECT_EQ(1, Requests("/retry/b.zip"));
    EXPECT_EQ(7, g_connectionCalls);
}

TEST_F(DownloadWorkerTest, FiveRunsThenFailed)
{
    // Without the library every run leaves the item to the next one.
    Set(L"SRC", dir_.path());
    g_connectionCalls = 0;
    // Being connected at the first try means one call per run, which lets the call count stand for
    // the number of runs.
    machine_->internetGetConnectedState = AlwaysConnected;
    Make({{web_->Http(L"never/there.zip"), L"Never"}});
    enginetest::LogCapture log;
    RunDownloadWorker(list_);
    EXPECT_EQ(L"1", Var(L"DL_FAILED"));
    EXPECT_EQ(5, g_connectionCalls);
    // The state text of the item left, alone on its line after the time stamp, once per run.
    const std::wstring text = log.Text();
    // The search resumes one character after each hit. The leading ">" and the line end in the
    // pattern keep the code from matching inside a longer text.
    size_t lines = 0;
    for (size_t at = text.find(L">80000009\r\n"); at != std::wstring::npos; at = text.find(L">80000009\r\n", at + 1))
        ++lines;
    EXPECT_EQ(5u, lines) << text;
    EXPECT_EQ(kDownloadNoLibrary, list_->items[0]->result);
    EXPECT_EQ(L"Never", Var(L"DL_LIST.PLIST0.APID"));  // the list is written whatever the results
}

// The server has no such file. Unlike a lost connection, this result is final for the item, so one
// request is all the server sees.
TEST_F(DownloadWorkerTest, AJobErrorIsNotFetchedAgain)
{
    Make({{web_->Http(L"never/missing.zip"), L"Missing"}});
    RunDownloadWorker(list_);
    EXPECT_EQ(L"1", Var(L"DL_FAILED"));
    EXPECT_EQ(kDownloadJobError, list_->items[0]->result);
    EXPECT_EQ(1, Requests("/never/missing.zip"));
}

TEST_F(DownloadWorkerTest, ACancelDuringTheFirstRunWritesNoList)
{
    ASSERT_TRUE(web_->Put(L"cancel/big.zip", std::string(3000000, 'c')));
    Make({{web_->Http(L"cancel/big.zip?slow=100000"), L"Big"}});
    std::thread canceller([this] {
        const std::wstring part = dir_.file(L"Big\\Big.zip.vfpart");
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // A part file with bytes in it proves the transfer is under way, so the cancel lands in
        // the middle of it. The loop gives up after 600 waits of 50 ms, about 30 seconds, and
        // cancels anyway, so the test cannot hang here.
        for (int i = 0; i < 600 && !(GetFileAttributesExW(part.c_str(), GetFileExInfoStandard, &data) &&
                                     data.nFileSizeLow > 0);
             ++i)
            Sleep(50);
        SignalDownloadCancel();
    });
    RunDownloadWorker(list_);
    canceller.join();
    EXPECT_EQ(L"1", Var(L"DL_FAILED"));
    EXPECT_EQ(kDownloadCancelled, list_->items[0]->result);
    EXPECT_EQ(L"<undefined>", Var(L"DL_LIST.LISTNUM"));
}

TEST_F(DownloadWorkerTest, ACancelDuringTheWaitEndsItSoon)
{
    // The fixture's empty sleep would leave no time in which to cancel, so this test really waits.
    machine_->sleep = [](DWORD milliseconds) { Sleep(milliseconds); };
    Make({{web_->Http(L"wait/none.zip"), L"None"}});
    DWORD cancelledAt = 0;
    std::thread canceller([this, &cancelledAt] {
        for (int i = 0; i < 200 && Requests("/wait/none.zip") == 0; ++i)
            Sleep(50);
        // The request has only just been seen; this delay lets the worker finish with the answer
        // and reach its wait.
        Sleep(1500);
        cancelledAt = GetTickCount();
        SignalDownloadCancel();
    });
    RunDownloadWorker(list_);
    const DWORD ended = GetTickCount();
    canceller.join();
    // The tick count is taken before the join, so the join adds nothing to it. cancelledAt is read
    // only after the join, when the other thread can no longer write it. The unsigned difference
    // stays right if the tick count wraps, and a worker that ended before the cancel gives a huge
    // value and fails.
    EXPECT_LT(ended - cancelledAt, 1500u);
    EXPECT_EQ(L"1", Var(L"DL_FAILED"));
    EXPECT_EQ(1, Requests("/wait/none.zip"));
}

// Two runs share the capture setting: a cancelled one, then a successful one that must fetch its
// item yet write no DL_LIST variables.
TEST_F(DownloadWorkerTest, CaptureMode)
{
    testsupport::WriteUtf16(ini_, L"[KELVOR]\r\nCAPTUREMODE=1\r\n");
    Set(L"CAPTUREMODE", L"1");
    Make({{web_->Http(L"capture/none.zip"), L"None"}});
    Set(L"DL_CANCEL_EVENT", L"1");  // cancelled: DL_FAILED stays untouched in capture mode
    RunDownloadWorker(list_);
    EXPECT_EQ(L"<undefined>", Var(L"DL_FAILED"));
    ASSERT_TRUE(web_->Put(L"capture/a.zip", "a"));
    // Released before Make replaces the pointer, or the first list would be lost.
    ReleaseDownloadList(list_);
    Set(L"DL_CANCEL_EVENT", L"0");
    Make({{web_->Http(L"capture/a.zip"), L"A"}});
    RunDownloadWorker(list_);
    EXPECT_EQ(0u, list_->items[0]->result);
    EXPECT_EQ(L"<undefined>", Var(L"DL_LIST.LISTNUM"));
}

// The worker's hold must outlive the release by the list's owner: the download goes on to its last
// byte, and the hold ends only afterwards.
TEST_F(DownloadWorkerTest, TheWorkerHoldsItsList)
{
    ASSERT_TRUE(web_->Put(L"held/a.zip", std::string(400000, 'h')));
    Make({{web_->Http(L"held/a.zip?slow=400000"), L"A"}});
    ASSERT_TRUE(StartDownloadWorker(list_));
    EXPECT_TRUE(IsDownloadListHeld(list_));
    DownloadList* released = list_;
    // Keeps TearDown from releasing the same list a second time.
    list_ = nullptr;
    ReleaseDownloadList(released);  // the engine replaced it while the worker runs
    for (int i = 0; i < 400 && IsDownloadListHeld(released); ++i)
        Sleep(50);
    EXPECT_FALSE(IsDownloadListHeld(released));
    EXPECT_EQ(std::string(400000, 'h'), testsupport::ReadBytes(dir_.file(L"A\\A.zip")));
}

// A failure is reported as 1 after a single request, with no further runs. The login is taken from
// PXUID and PXPSD into the list's credentials.
TEST_F(DownloadWorkerTest, AppXmlRunsOnceWithTheLoginVariables)
{
    Set(L"PXUID", L"someone");
    // 300 characters are more than the password field takes; 256 of them are expected back.
    Set(L"PXPSD", std::wstring(300, L'p'));
    Make({{web_->Http(L"quiet/none.xml"), L"Doc"}}, 2);
    EXPECT_EQ(1u, DownloadAppXmlQuiet(list_));
    EXPECT_EQ(kDownloadJobError, list_->items[0]->result);
    EXPECT_EQ(1, Requests("/quiet/none.xml"));
    ASSERT_NE(nullptr, list_->credentials);
    EXPECT_STREQ(L"someone", list_->credentials->user);
    EXPECT_EQ(std::wstring(256, L'p'), list_->credentials->password);  // cut to its room
}

// WinINet takes the proxy once per process: this suite sets it before any session.
class LatestDocumentProxyTest : public DownloadWorkerTest {
protected:
    // The server is checked here as well because its proxy address is used before the base SetUp
    // makes its own check.
    void SetUp() override
    {
        ASSERT_TRUE(web_->ok());
        testsupport::UseProxy(web_->ProxyServer());
        DownloadWorkerTest::SetUp();
        prompts_ = 0;
        user_ = web_->proxyUser();
        password_ = web_->proxyPassword();
    }
    // Static because the prompt lambdas capture nothing and so cannot reach a fixture object.
    static int prompts_;
    static int goodAt_;
    static std::wstring user_, password_;
};

int LatestDocumentProxyTest::prompts_ = 0;
int LatestDocumentProxyTest::goodAt_ = 0;
std::wstring LatestDocumentProxyTest::user_;
std::wstring LatestDocumentProxyTest::password_;

TEST_F(LatestDocumentProxyTest, UpToThreePromptsAfterTheProxysAnswer)
{
    ASSERT_TRUE(web_->Put(L"latest/cd.xml", "<CDConst/>"));
    login_->load = [](wchar_t* user, wchar_t* password) {
        user[0] = L'\0';
        password[0] = L'\0';
    };
    login_->prompt = [](wchar_t* user, wchar_t* password) {
        ++prompts_;
        wcscpy(user, user_.c_str());
        // The counter has already been raised, so goodAt_ 2 gives "wrong" and then the right
        // password, while goodAt_ 0 never matches and each answer is wrong.
        wcscpy(password, prompts_ == goodAt_ ? password_.c_str() : L"wrong");
        return true;
    };
    // A good second answer stops the prompting at 2; wrong answers stop it at 3 and leave the
    // proxy login result on the item. The second case also shows that the login accepted in the
    // first is not reused.
    const struct {
        int goodAt;
        bool result;
        int prompts;
    } cases[] = {{2, true, 2}, {0, false, 3}};
    for (const auto& c : cases) {
        goodAt_ = c.goodAt;
        prompts_ = 0;
        ReleaseDownloadList(list_);
        Make({{web_->Http(L"latest/cd.xml"), L"LATEST_XML"}}, 2);
        EXPECT_EQ(c.result, DownloadLatestXmlQuiet(list_));
        EXPECT_EQ(c.prompts, prompts_);
        EXPECT_EQ(c.result ? kDownloadOk : kDownloadProxyLogin, list_->items[0]->result);
    }
    // A refusal ends the download after one prompt, so the remaining two are not offered.
    login_->prompt = [](wchar_t*, wchar_t*) {
        ++prompts_;
        return false;  // the user refuses
    };
    prompts_ = 0;
    ReleaseDownloadList(list_);
    Make({{web_->Http(L"latest/cd.xml"), L"LATEST_XML"}}, 2);
    EXPECT_FALSE(DownloadLatestXmlQuiet(list_));
    EXPECT_EQ(1, prompts_);
}

}  // namespace
