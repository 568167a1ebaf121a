// The download library stand-in against the loopback web fixture: transfers over HTTP and HTTPS,
// continuation after a broken connection, HTTP failures, proxy and server logins, cancel, the
// queue of jobs, the state record in both its forms and the failures and faults a test can choose,
// all through the entry points bound by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "structured_guard.h"
#include "test_support.h"
#include "velfetch_api.h"
#include "web_fixture.h"

namespace {

using namespace velfetch;
using testsupport::WebFixture;

// Lies in the WM_APP range (0x8000 to 0xBFFF), so it cannot be mistaken for a system message or
// for one that the STATIC window class uses itself.
constexpr UINT kNotifyMessage = 0x83E7;

// The library's entry points as function pointers. They are null until Load has bound them, and
// the fixture's TearDown relies on that: it calls Uninitialize only if the pointer is set, and
// frees the module only if there is one.
struct Api {
    HMODULE module = nullptr;
#define VF_ENTRY(name, ...) LONG(WINAPI* name)(__VA_ARGS__) = nullptr;
    VF_ENTRY(Initialize)
    VF_ENTRY(Uninitialize)
    VF_ENTRY(CreateJob, const wchar_t*, HANDLE*)
    VF_ENTRY(RegisterNotifyWnd, HANDLE, HWND, UINT, DWORD)
    VF_ENTRY(SetNotifyFlags, HANDLE, DWORD)
    VF_ENTRY(SetPriority, HANDLE, DWORD)
    VF_ENTRY(GetPriority, HANDLE, DWORD*)
    VF_ENTRY(SetCredentials, HANDLE, const Credentials*)
    VF_ENTRY(AddFileSet, HANDLE, DWORD, const FileInfo*)
    VF_ENTRY(StartJob, HANDLE)
    VF_ENTRY(GetDownloadState, HANDLE, void*, DWORD*)
    VF_ENTRY(FinishJob, HANDLE)
    VF_ENTRY(Cancel, HANDLE)
    VF_ENTRY(DeleteJob, HANDLE)
    VF_ENTRY(DeleteAllJobs)
#undef VF_ENTRY

    template <typename T>
    bool Bind(T& entry, const char* name)
    {
        // GetProcAddress returns a pointer of one fixed function type. The step through void (*)()
        // is the form GCC accepts for a cast between unlike function types without a warning.
        entry = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
        return entry != nullptr;
    }
    bool Load()
    {
        // The full path makes Windows load the copy beside the test program instead of searching
        // for the name. The chain of binds ends at the first export that is absent, which leaves
        // the later pointers null and makes SetUp fail.
        module = LoadLibraryW(testsupport::JoinPath(testsupport::ProgramDir(), L"Velfetch.DLL").c_str());
        return module && Bind(Initialize, "DLAPI_Initialize") && Bind(Uninitialize, "DLAPI_Uninitialize") &&
               Bind(CreateJob, "DLAPI_CreateJob") && Bind(RegisterNotifyWnd, "DLAPI_RegisterNotifyWnd") &&
               Bind(SetNotifyFlags, "DLAPI_SetNotifyFlags") && Bind(SetPriority, "DLAPI_SetPriority") &&
               Bind(GetPriority, "DLAPI_GetPriority") && Bind(SetCredentials, "DLAPI_SetCredentials") &&
               Bind(AddFileSet, "DLAPI_AddFileSet") && Bind(StartJob, "DLAPI_StartJob") &&
               Bind(GetDownloadState, "DLAPI_GetDownloadState") && Bind(FinishJob, "DLAPI_FinishJob") &&
               Bind(Cancel, "DLAPI_Cancel") && Bind(DeleteJob, "DLAPI_DeleteJob") &&
               Bind(DeleteAllJobs, "DLAPI_DeleteAllJobs");
    }
};

// A copy of one state record that owns its entries. The record's own files pointer leads into the
// read buffer or into the job's memory, and neither has to outlive the read.
struct Snapshot {
    DWORD state = 0;
    DWORD error = 0;
    DWORD httpStatus = 0;
    LONG fileCount = 0;
    std::vector<FileProgress> files;
};

// Test content in which a misplaced piece shows. The bytes begin 0, 131, 6, and i * 131 alone
// would repeat after 256 bytes; adding i >> 9 shifts each block of 512 by one more, so byte 512 is
// 1 and not 0. The whole sequence repeats only after 131072 bytes, so a piece written at a wrong
// offset is noticed unless it is off by a multiple of that.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + (i >> 9)) & 0xFF);
    return data;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives each test a freshly loaded and initialized library, a window for notifications and a
// temporary directory. The web server is shared by the tests of a suite, so the tests put their
// files under paths of their own; otherwise the request counts of one could include those of
// another.
class VelfetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { web_ = new WebFixture(); }
    static void TearDownTestSuite()
    {
        delete web_;
        web_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(web_->ok());
        ASSERT_TRUE(api_.Load());
        ASSERT_EQ(0, api_.Initialize());
        // A message-only window is not shown and gets no broadcasts, but it can receive posted
        // messages, which is all the job needs. They land in the queue of this thread, so the
        // tests have to pump it.
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window_);
        testsupport::UseProxy(L"");
    }
    void TearDown() override
    {
        testsupport::UseProxy(L"");
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the entry may still be
        // unbound here. A test can also set the pointer and the module to null itself to leave the
        // library loaded and untouched.
        if (api_.Uninitialize) {
            EXPECT_EQ(0, api_.Uninitialize());
        }
        if (window_)
            DestroyWindow(window_);
        if (api_.module)
            FreeLibrary(api_.module);
    }

    // Creates a job with one file, ready for StartJob. The checks are EXPECT and not ASSERT
    // because an ASSERT returns without a value and works only in void functions. The job copies
    // the address and the path, so callers may pass temporaries.
    HANDLE NewJob(const std::wstring& url, const std::wstring& local)
    {
        HANDLE job = nullptr;
        EXPECT_EQ(0, api_.CreateJob(L"VPX_DOWNLOAD_JOB", &job));
        EXPECT_EQ(0, api_.RegisterNotifyWnd(job, window_, kNotifyMessage, 100));
        EXPECT_EQ(0, api_.SetNotifyFlags(job, 27));
        FileInfo file{};
        file.url = url.c_str();
        // file{} has zeroed the array, so a copy of at most 259 characters stays terminated within
        // the 260 that AddFiles looks at.
        wcsncpy(file.localPath, local.c_str(), 259);
        EXPECT_EQ(0, api_.AddFileSet(job, 1, &file));
        return job;
    }

    // Asks twice: the call without a buffer fails with kNeedBuffer and reports the size, the
    // second fills a buffer of that size. If either call goes another way the snapshot keeps its
    // defaults, with state 0 and no files, so a caller has to check fileCount before it uses
    // files[0].
    Snapshot Read(HANDLE job)
    {
        Snapshot snapshot;
        DWORD size = 0;
        if (api_.GetDownloadState(job, nullptr, &size) != kNeedBuffer)
            return snapshot;
        std::vector<BYTE> buffer(size);
        if (api_.GetDownloadState(job, buffer.data(), &size) != 0)
            return snapshot;
        const auto* record = reinterpret_cast<const DownloadState*>(buffer.data());
        snapshot.state = record->state;
        snapshot.error = record->error;
        snapshot.httpStatus = record->httpStatus;
        snapshot.fileCount = record->fileCount;
        snapshot.files.assign(record->files, record->files + record->fileCount);
        return snapshot;
    }

    // This thread's queued messages, the job's notifications noted.
    void Pump(HANDLE job)
    {
        // The null window filter takes the messages of the whole thread. Those of other jobs are
        // removed as well without being noted, so a test cannot pump for one job and later ask for
        // the notifications of another.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == kNotifyMessage && msg.lParam == reinterpret_cast<LPARAM>(job))
                notifications_.push_back(static_cast<DWORD>(msg.wParam));
            DispatchMessageW(&msg);
        }
    }
    // Whether a notification of the state arrives (the library posts it after it changes the
    // state, so it may follow a read that already sees the state).
    bool Notified(HANDLE job, DWORD state, DWORD ms = 5000)
    {
        // notifications_ grows through the whole test and is not cleared, so a state that was
        // posted and pumped earlier counts too, such as one seen by a WaitFor before this call.
        return testsupport::WaitUntil(
            [&] {
                Pump(job);
                return std::find(notifications_.begin(), notifications_.end(), state) != notifications_.end();
            },
            ms);
    }
    // Pumps this thread's messages (the notifications) until the job is in one of the states.
    Snapshot WaitFor(HANDLE job, std::vector<DWORD> states, DWORD ms = 30000)
    {
        // Running out of time is no failure here: the last snapshot comes back, and the caller has
        // to check its state. The job is looked at about every 20 ms, so a state that passes
        // faster can be missed; wait for states that last or that end the job.
        const DWORD start = GetTickCount();
        for (;;) {
            Pump(job);
            Snapshot now = Read(job);
            for (DWORD state : states)
                if (now.state == state)
                    return now;
            if (GetTickCount() - start > ms)
                return now;
            Sleep(20);
        }
    }

    std::wstring Local(const wchar_t* name) { return dir_.file(name); }
    int CountRequests(const std::string& needle)
    {
        int count = 0;
        // A logged request is one line with tabs between its fields, so a needle with a tab in it
        // ties the path to the range that follows. A line counts once, however often it contains
        // the needle.
        for (const std::string& line : web_->Requests())
            if (line.find(needle) != std::string::npos)
                ++count;
        return count;
    }

    static WebFixture* web_;
    Api api_;
    HWND window_ = nullptr;
    std::vector<DWORD> notifications_;
    testsupport::TempDir dir_{L"kvvf"};
};

WebFixture* VelfetchTest::web_ = nullptr;

TEST_F(VelfetchTest, FileArrivesOnlyWhenTheJobIsFinished)
{
    const std::string data = Pattern(700000);
    ASSERT_TRUE(web_->Put(L"plain/package.zip", data));
    const std::wstring local = Local(L"package.zip");
    HANDLE job = NewJob(web_->Http(L"plain/package.zip"), local);
    ASSERT_EQ(0, api_.StartJob(job));
    Snapshot done = WaitFor(job, {kTransferred, kError});
    ASSERT_EQ(DWORD(kTransferred), done.state);
    ASSERT_EQ(1, done.fileCount);
    EXPECT_EQ(data.size(), done.files[0].received);
    EXPECT_EQ(data.size(), done.files[0].total);
    EXPECT_EQ(1u, done.files[0].completed);
    // Everything has been received, but it still lies in the partial file; FinishJob is what moves
    // it to the caller's name.
    EXPECT_FALSE(Exists(local));
    EXPECT_EQ(0, api_.FinishJob(job));
    EXPECT_EQ(DWORD(kAcknowledged), Read(job).state);
    EXPECT_EQ(data, testsupport::ReadBytes(local));
    EXPECT_FALSE(Exists(local + L".vfpart"));
    EXPECT_TRUE(Notified(job, kTransferred));
    EXPECT_EQ(0, api_.DeleteJob(job));
}

TEST_F(VelfetchTest, HttpsThroughTheTrustedTestAuthority)
{
    const std::string data = Pattern(123457);
    ASSERT_TRUE(web_->Put(L"secure/app.zip", data));
    const std::wstring local = Local(L"app.zip");
    HANDLE job = NewJob(web_->Https(L"secure/app.zip"), local);
    ASSERT_EQ(0, api_.StartJob(job));
    Snapshot done = WaitFor(job, {kTransferred, kError});
    ASSERT_EQ(DWORD(kTransferred), done.state) << std::hex << done.error;
    EXPECT_EQ(0, api_.FinishJob(job));
    EXPECT_EQ(data, testsupport::ReadBytes(local));
}

TEST_F(VelfetchTest, ABrokenConnectionIsContinuedWithARangeRequest)
{
    const std::string data = Pattern(400000);
    ASSERT_TRUE(web_->Put(L"resume/big.bin", data));
    const std::wstring local = Local(L"big.bin");
    // The server breaks off after 150000 bytes of an answer, so the 400000 bytes take three
    // requests: from 0, from 150000 and from 300000, where the last 100000 fit into one answer.
    // Each break is a transient error with a pause of 2 seconds before the next try, hence the
    // longer limit of 60 seconds below.
    HANDLE job = NewJob(web_->Http(L"resume/big.bin?truncate=150000"), local);
    ASSERT_EQ(0, api_.StartJob(job));
    Snapshot done = WaitFor(job, {kTransferred, kError}, 60000);
    ASSERT_EQ(DWORD(kTransferred), done.state) << std::hex << done.error;
    EXPECT_EQ(0, api_.FinishJob(job));
    EXPECT_EQ(data, testsupport::ReadBytes(local));
    EXPECT_EQ(1, CountRequests("/resume/big.bin?truncate=150000\tbytes=150000-"));
    EXPECT_EQ(1, CountRequests("/resume/big.bin?truncate=150000\tbytes=300000-"));
}

TEST_F(VelfetchTest, HttpFailuresEndTheJobWithTheirStatus)
{
    ASSERT_TRUE(web_->Put(L"fail/a.zip", "abc"));
    // The expected codes are HRESULTs of the HTTP facility, 0x80190000 plus the status: 404 is
    // 0x194, 500 is 0x1F4 and 401 is 0x191. The last case gets its 401 because the job is given no
    // login.
    struct Case {
        const wchar_t* path;
        DWORD error;
    } cases[] = {
        {L"fail/missing.zip", 0x80190194},
        {L"fail/a.zip?status=500", 0x801901F4},
        {L"fail/a.zip?auth=me:secret", 0x80190191},
    };
    for (const Case& c : cases) {
        const std::wstring local = Local(L"a.zip");
        HANDLE job = NewJob(web_->Http(c.path), local);
        ASSERT_EQ(0, api_.StartJob(job));
        Snapshot failed = WaitFor(job, {kError, kTransferred});
        EXPECT_EQ(DWORD(kError), failed.state) << c.path;
        EXPECT_EQ(c.error, failed.error) << c.path;
        // A failed job is not yet final, so Cancel is accepted and removes what the try may have
        // left on disk.
        EXPECT_EQ(0, api_.Cancel(job));
        EXPECT_EQ(DWORD(kCancelled), Read(job).state);
        EXPECT_FALSE(Exists(local));
        EXPECT_FALSE(Exists(local + L".vfpart"));
        EXPECT_EQ(0, api_.DeleteJob(job));
    }
}

TEST_F(VelfetchTest, ServerLogin)
{
    ASSERT_TRUE(web_->Put(L"login/a.zip", "logged in"));
    const std::wstring local = Local(L"login.zip");
    HANDLE job = NewJob(web_->Http(L"login/a.zip?auth=me:secret"), local);
    const Credentials login{kCredentialTargetServer, kSchemeBasic, L"me", L"secret"};
    // Has to come before StartJob, since a job refuses new credentials while its worker runs.
    ASSERT_EQ(0, api_.SetCredentials(job, &login));
    ASSERT_EQ(0, api_.StartJob(job));
    Snapshot end = WaitFor(job, {kError, kTransferred});
    ASSERT_EQ(DWORD(kTransferred), end.state) << std::hex << end.error;
    EXPECT_EQ(0, api_.FinishJob(job));
    EXPECT_EQ("logged in", testsupport::ReadBytes(local));
}

// WinINet takes the proxy setting once per process, so this suite sets it before its first session.
class VelfetchProxyTest : public VelfetchTest {
protected:
    void SetUp() override
    {
        // The SetUp of the base class is not called, because it loads and initializes the library
        // before it touches the proxy setting.
        ASSERT_TRUE(web_->ok());
        testsupport::UseProxy(web_->ProxyServer());
        ASSERT_TRUE(api_.Load());
        ASSERT_EQ(0, api_.Initialize());
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
};

TEST_F(VelfetchProxyTest, TheProxyLoginIsAnsweredOrRefused)
{
    ASSERT_TRUE(web_->Put(L"proxied/a.zip", "through the proxy"));
    const std::wstring user = web_->proxyUser(), password = web_->proxyPassword();
    struct Case {
        const char* label;
        std::wstring url;
        Credentials login;
        DWORD state;
        DWORD error;
    } cases[] = {
        {"no login", web_->Http(L"proxied/a.zip"), {0, 0, nullptr, nullptr}, kError, 0x80190197},
        {"login", web_->Http(L"proxied/a.zip"), {kCredentialTargetProxy, kSchemeBasic, user.c_str(), password.c_str()},
         kTransferred, 0},
        {"wrong password", web_->Http(L"proxied/a.zip"), {kCredentialTargetProxy, kSchemeBasic, user.c_str(), L"wrong"},
         kError, 0x80190197},
        {"https", web_->Https(L"proxied/a.zip"), {kCredentialTargetProxy, kSchemeBasic, user.c_str(), password.c_str()},
         kTransferred, 0},
    };
    for (const Case& c : cases) {
        const std::wstring local = Local(L"proxied.zip");
        // The cases share one local name; removing the file keeps the content of an earlier case
        // from passing for that of this one.
        DeleteFileW(local.c_str());
        HANDLE job = NewJob(c.url, local);
        // A null user marks the case without a login. SetCredentials would refuse it as a bad
        // argument, so the call is left out.
        if (c.login.user) {
            ASSERT_EQ(0, api_.SetCredentials(job, &c.login)) << c.label;
        }
        ASSERT_EQ(0, api_.StartJob(job));
        Snapshot end = WaitFor(job, {kError, kTransferred});
        EXPECT_EQ(c.state, end.state) << c.label;
        EXPECT_EQ(c.error, end.error) << c.label;
        if (end.state == kTransferred) {
            EXPECT_EQ(0, api_.FinishJob(job));
            EXPECT_EQ("through the proxy", testsupport::ReadBytes(local)) << c.label;
        }
        EXPECT_EQ(0, api_.DeleteJob(job));
    }
    // Of the three plain HTTP cases only the one with the right login gets a 200 from the proxy,
    // hence exactly one line. The HTTPS request travels inside a CONNECT tunnel, which the next
    // check looks for. The refusals end as 0x80190197, which is status 407.
    EXPECT_EQ(1, CountRequests("GET\t/proxied/a.zip\t\tproxy\t200"));
    // WinINet asks without the login first; the tunnel for HTTPS went through the proxy as well.
    EXPECT_GE(CountRequests("CONNECT\tlocalhost:"), 1);
}

TEST_F(VelfetchTest, CancelEndsASlowTransferAndRemovesItsTraces)
{
    ASSERT_TRUE(web_->Put(L"slow/big.bin", Pattern(2000000)));
    const std::wstring local = Local(L"big.bin");
    HANDLE job = NewJob(web_->Http(L"slow/big.bin?slow=100000"), local);
    ASSERT_EQ(0, api_.StartJob(job));
    // At 100000 bytes a second the 2000000 bytes would take about 20 seconds, so the transfer is
    // still going when Cancel is called. Cancel returns only after the worker thread has ended; a
    // time under 3 seconds therefore shows that the transfer was aborted and not waited out.
    Snapshot moving = WaitFor(job, {kTransferring});
    ASSERT_EQ(DWORD(kTransferring), moving.state);
    const DWORD before = GetTickCount();
    EXPECT_EQ(0, api_.Cancel(job));
    EXPECT_LT(GetTickCount() - before, 3000u);
    EXPECT_EQ(DWORD(kCancelled), Read(job).state);
    EXPECT_FALSE(Exists(local));
    EXPECT_FALSE(Exists(local + L".vfpart"));
    // kCancelled is final: neither a second cancel nor a new start is accepted, though the handle
    // stays valid until DeleteJob.
    EXPECT_EQ(kWrongState, api_.Cancel(job));
    EXPECT_EQ(kWrongState, api_.StartJob(job));
    EXPECT_EQ(0, api_.DeleteJob(job));
}

TEST_F(VelfetchTest, ASilentServerTurnsIntoTransientErrorsAndTheNextTryContinues)
{
    // A job gets its silence limit when it is constructed, so this has to be set before NewJob.
    // With 2000 ms in place of the default 15000 a stall is noticed soon enough for a test.
    SetEnvironmentVariableW(L"VELFETCH_SILENCE_MS", L"2000");
    // The server falls silent after `before` bytes of every answer: all of them are kept, also
    // those of a read that was under way when the silence began, and the next try asks for the rest.
    const struct {
        const wchar_t* name;
        size_t size;
        // The small file takes three answers: 1000 bytes, 1000 more, and the last 500, which end
        // before the server would fall silent. The large one takes two, 3000000 bytes and then
        // 1000000.
        size_t before;
    } cases[] = {{L"small", 2500, 1000}, {L"large", 4000000, 3000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = Pattern(c.size);
        const std::wstring path = std::wstring(L"stall/") + c.name + L".bin";
        ASSERT_TRUE(web_->Put(path, data));
        const std::wstring query = L"?stall=" + std::to_wstring(c.before);
        HANDLE job = NewJob(web_->Http(path + query), Local(c.name));
        ASSERT_EQ(0, api_.StartJob(job));
        // kTransientError lasts for the retry pause of 2 seconds, long enough for a look every 20
        // ms to catch it. The byte count read then is what the first answer left, and the next
        // range request has to start there.
        Snapshot stalled = WaitFor(job, {kTransientError, kTransferred, kError}, 30000);
        EXPECT_EQ(DWORD(kTransientError), stalled.state);
        // The low word 0x2EE2 is 12002, WinINet's time-out error, in the HRESULT form of a Win32
        // code.
        EXPECT_EQ(0x80072EE2u, stalled.error);  // the receive time-out
        ASSERT_EQ(1, stalled.fileCount);
        const ULONGLONG kept = stalled.files[0].received;
        EXPECT_EQ(c.before, kept);
        Snapshot done = WaitFor(job, {kTransferred, kError}, 60000);
        ASSERT_EQ(DWORD(kTransferred), done.state) << std::hex << done.error;
        EXPECT_EQ(0, api_.FinishJob(job));
        EXPECT_EQ(data, testsupport::ReadBytes(Local(c.name)));
        const std::string asked(path.begin(), path.end());
        const std::string stall(query.begin(), query.end());
        EXPECT_EQ(1, CountRequests("/" + asked + stall + "\tbytes=" + std::to_string(kept) + "-"));
    }
}

TEST_F(VelfetchTest, ASlowServersBytesAreReportedAsTheyArrive)
{
    // 120 KB at 40 KB a second: progress moves in many steps, not at the end in one.
    const std::string data = Pattern(120000);
    ASSERT_TRUE(web_->Put(L"slow/paced.bin", data));
    const std::wstring local = Local(L"paced.bin");
    HANDLE job = NewJob(web_->Http(L"slow/paced.bin?slow=40000"), local);
    ASSERT_EQ(0, api_.StartJob(job));
    std::vector<ULONGLONG> seen;
    const DWORD start = GetTickCount();
    Snapshot now;
    while (GetTickCount() - start < 30000) {
        // The short limit of 100 ms turns WaitFor into a sampler: it returns the current snapshot
        // even though neither state is reached. In the 3 seconds that the file takes this gives
        // roughly 30 looks, and a value enters seen only when it differs from the one before. At
        // least 5 of them have to lie strictly between nothing and the full size.
        now = WaitFor(job, {kTransferred, kError}, 100);
        if (now.fileCount == 1 && (seen.empty() || seen.back() != now.files[0].received))
            seen.push_back(now.files[0].received);
        if (now.state == kTransferred || now.state == kError)
            break;
    }
    ASSERT_EQ(DWORD(kTransferred), now.state) << std::hex << now.error;
    const size_t between = std::count_if(seen.begin(), seen.end(),
                                         [&](ULONGLONG bytes) { return bytes > 0 && bytes < data.size(); });
    EXPECT_GE(between, 5u);
    EXPECT_EQ(0, api_.FinishJob(job));
    EXPECT_EQ(data, testsupport::ReadBytes(local));
}

TEST_F(VelfetchTest, OneTransferAtATimeTheOthersWaitQueued)
{
    ASSERT_TRUE(web_->Put(L"queue/first.bin", Pattern(300000)));
    ASSERT_TRUE(web_->Put(L"queue/second.bin", "second"));
    HANDLE first = NewJob(web_->Http(L"queue/first.bin?stall=1000"), Local(L"first.bin"));
    HANDLE second = NewJob(web_->Http(L"queue/second.bin"), Local(L"second.bin"));
    ASSERT_EQ(0, api_.StartJob(first));
    // The first job has to hold the transfer slot before the second starts, or the second could
    // take it and finish. The server falls silent after 1000 bytes of the first file, which keeps
    // the slot occupied while the second job is looked at.
    ASSERT_EQ(DWORD(kTransferring), WaitFor(first, {kTransferring}).state);
    ASSERT_EQ(0, api_.StartJob(second));
    EXPECT_EQ(DWORD(kQueued), WaitFor(second, {kQueued}).state);
    EXPECT_EQ(0, api_.StartJob(second));  // starting a queued job again changes nothing
    EXPECT_EQ(DWORD(kQueued), Read(second).state);
    // Cancelling ends the first transfer and so gives the slot back; the waiting worker of the
    // second job takes it without another StartJob.
    EXPECT_EQ(0, api_.Cancel(first));
    EXPECT_EQ(DWORD(kTransferred), WaitFor(second, {kTransferred, kError}).state);
    EXPECT_EQ(0, api_.FinishJob(second));
    EXPECT_EQ("second", testsupport::ReadBytes(Local(L"second.bin")));
    EXPECT_EQ(0, api_.DeleteAllJobs());
    EXPECT_EQ(kBadHandle, api_.StartJob(first));
}

TEST_F(VelfetchTest, StateRecordAndHandles)
{
    HANDLE job = nullptr;
    ASSERT_EQ(0, api_.CreateJob(L"VPX_DOWNLOAD_JOB", &job));
    FileInfo files[2] = {};
    // The job is not started in this test, so nothing connects to these addresses.
    files[0].url = L"http://127.0.0.1:1/a";
    wcscpy(files[0].localPath, Local(L"a").c_str());
    files[1].url = L"http://127.0.0.1:1/b";
    wcscpy(files[1].localPath, Local(L"b").c_str());
    ASSERT_EQ(0, api_.AddFileSet(job, 2, files));
    DWORD size = 0;
    EXPECT_EQ(kNeedBuffer, api_.GetDownloadState(job, nullptr, &size));
    // The sizes are written as numbers to pin the layout callers depend on: a record of 48 bytes
    // and 24 for an entry, so 96 for two files. A buffer of 95 bytes is refused just like none at
    // all.
    EXPECT_EQ(48u + 2 * 24u, size);
    std::vector<BYTE> small(size - 1);
    DWORD smallSize = size - 1;
    EXPECT_EQ(kNeedBuffer, api_.GetDownloadState(job, small.data(), &smallSize));
    Snapshot created = Read(job);
    EXPECT_EQ(DWORD(kSuspended), created.state);
    EXPECT_EQ(2, created.fileCount);

    // Starts outside the accepted range of 0 to 3, so the 0 read back must have been written by
    // GetPriority.
    DWORD priority = 9;
    EXPECT_EQ(0, api_.SetPriority(job, 0));
    EXPECT_EQ(0, api_.GetPriority(job, &priority));
    EXPECT_EQ(0u, priority);
    const Credentials badTarget{3, kSchemeBasic, L"u", L"p"};
    EXPECT_EQ(kBadArgument, api_.SetCredentials(job, &badTarget));
    EXPECT_EQ(kBadArgument, api_.AddFileSet(job, 0, files));
    FileInfo noUrl{};
    wcscpy(noUrl.localPath, Local(L"c").c_str());
    EXPECT_EQ(kBadArgument, api_.AddFileSet(job, 1, &noUrl));

    EXPECT_EQ(0, api_.DeleteJob(job));
    EXPECT_EQ(kBadHandle, api_.DeleteJob(job));
    EXPECT_EQ(kBadHandle, api_.GetDownloadState(job, nullptr, &size));
    EXPECT_EQ(kBadHandle, api_.Cancel(nullptr));
}

TEST_F(VelfetchTest, TheStateRecordCarriesItsEntriesAfterItOrApart)
{
    const std::string data = Pattern(50000);
    ASSERT_TRUE(web_->Put(L"form/a.bin", data));
    const struct {
        const wchar_t* setting;
        bool apart;
    } forms[] = {{nullptr, false}, {L"inside", false}, {L"apart", true}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.setting ? form.setting : L"(not set)");
        // A null value removes the variable, which makes the first form the library's default. It
        // is set before the jobs are created, because a job receives its settings at construction.
        SetEnvironmentVariableW(L"VELFETCH_STATE_RECORD", form.setting);
        HANDLE empty = nullptr;
        ASSERT_EQ(0, api_.CreateJob(L"VPX_DOWNLOAD_JOB", &empty));
        HANDLE job = NewJob(web_->Http(L"form/a.bin"), Local(L"a.bin"));
        DWORD size = 0;
        EXPECT_EQ(kNeedBuffer, api_.GetDownloadState(job, nullptr, &size));
        // With the entries apart the caller provides only the 48 bytes of the record; otherwise
        // one file makes it 72.
        EXPECT_EQ(form.apart ? 48u : 48u + 24u, size);
        ASSERT_EQ(0, api_.StartJob(job));
        ASSERT_EQ(DWORD(kTransferred), WaitFor(job, {kTransferred, kError}).state);
        // The filler is not zero, so a field that the library failed to write would not pass for
        // an empty one.
        std::vector<BYTE> buffer(size, 0xCC);
        ASSERT_EQ(0, api_.GetDownloadState(job, buffer.data(), &size));
        const auto* record = reinterpret_cast<const DownloadState*>(buffer.data());
        const BYTE* entries = reinterpret_cast<const BYTE*>(record->files);
        // The pointer has to lead into the caller's buffer exactly when the entries are not kept
        // apart. When they are, they live in the job, so they have to be read before the job is
        // read again or deleted.
        EXPECT_EQ(!form.apart, entries >= buffer.data() && entries < buffer.data() + buffer.size());
        ASSERT_EQ(1, record->fileCount);
        ASSERT_NE(nullptr, record->files);
        EXPECT_EQ(data.size(), record->files[0].received);
        EXPECT_EQ(1u, record->files[0].completed);
        // A job without files points to no entries when it keeps them apart.
        DWORD emptySize = 48;
        std::vector<BYTE> emptyRecord(emptySize + 24);
        ASSERT_EQ(0, api_.GetDownloadState(empty, emptyRecord.data(), &emptySize));
        EXPECT_EQ(0, reinterpret_cast<const DownloadState*>(emptyRecord.data())->fileCount);
        // In the other form files points just behind the record even when there are no entries, so
        // a null pointer can be expected only here.
        if (form.apart) {
            EXPECT_EQ(nullptr, reinterpret_cast<const DownloadState*>(emptyRecord.data())->files);
        }
        EXPECT_EQ(0, api_.FinishJob(job));
        EXPECT_EQ(data, testsupport::ReadBytes(Local(L"a.bin")));
        EXPECT_EQ(0, api_.DeleteAllJobs());
    }
    SetEnvironmentVariableW(L"VELFETCH_STATE_RECORD", nullptr);
}

// Each call that a test can make fail, with the call and what it would have changed.
struct ChosenCall {
    const char* name;
    std::function<LONG(Api&, HANDLE)> call;
};

std::vector<ChosenCall> EveryJobCall(const std::wstring& local)
{
    // The lambdas below capture nothing and run after this function has returned. They can still
    // use file and login because both are static; a later call of this function overwrites the
    // path in file.
    static FileInfo file{};
    file.url = L"http://127.0.0.1:1/a";
    wcsncpy(file.localPath, local.c_str(), 259);
    static const Credentials login{kCredentialTargetProxy, kSchemeBasic, L"u", L"p"};
    // The names are also the values that choose a call through the environment variables, and the
    // trace lines begin with them. Several calls would not return 0 on a job without files even
    // when nothing is forced, such as StartJob and GetDownloadState, but they would answer with
    // other codes than kFailed.
    return {
        {"CreateJob", [](Api& a, HANDLE) { HANDLE job = nullptr; return a.CreateJob(L"x", &job); }},
        {"RegisterNotifyWnd", [](Api& a, HANDLE job) { return a.RegisterNotifyWnd(job, nullptr, kNotifyMessage, 100); }},
        {"SetNotifyFlags", [](Api& a, HANDLE job) { return a.SetNotifyFlags(job, 27); }},
        {"SetPriority", [](Api& a, HANDLE job) { return a.SetPriority(job, 0); }},
        {"GetPriority", [](Api& a, HANDLE job) { DWORD p = 0; return a.GetPriority(job, &p); }},
        {"SetCredentials", [](Api& a, HANDLE job) { return a.SetCredentials(job, &login); }},
        {"AddFileSet", [](Api& a, HANDLE job) { return a.AddFileSet(job, 1, &file); }},
        {"StartJob", [](Api& a, HANDLE job) { return a.StartJob(job); }},
        {"GetDownloadState", [](Api& a, HANDLE job) { DWORD size = 0; return a.GetDownloadState(job, nullptr, &size); }},
        {"FinishJob", [](Api& a, HANDLE job) { return a.FinishJob(job); }},
        {"Cancel", [](Api& a, HANDLE job) { return a.Cancel(job); }},
        {"DeleteJob", [](Api& a, HANDLE job) { return a.DeleteJob(job); }},
        {"DeleteAllJobs", [](Api& a, HANDLE) { return a.DeleteAllJobs(); }},
        {"Uninitialize", [](Api& a, HANDLE) { return a.Uninitialize(); }},
        {"Initialize", [](Api& a, HANDLE) { return a.Initialize(); }},
    };
}

std::string LastLine(const std::wstring& path)
{
    std::string text = testsupport::ReadBytes(path);
    // The line ends at the close of the text go first, or the last line would come out empty:
    // "a\r\nb\r\n" gives "b". Without a line feed left, the whole text is the line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

TEST_F(VelfetchTest, AChosenCallFailsAndChangesNothing)
{
    const std::wstring trace = Local(L"trace.txt");
    SetEnvironmentVariableW(L"VELFETCH_TRACE", trace.c_str());
    for (const ChosenCall& c : EveryJobCall(Local(L"a.bin"))) {
        SCOPED_TRACE(c.name);
        HANDLE job = nullptr;
        ASSERT_EQ(0, api_.CreateJob(L"VPX_DOWNLOAD_JOB", &job));
        // Set just around the one call, so that CreateJob before it and the reads and DeleteJob
        // after it work normally, also in the rounds where one of these is the chosen call.
        SetEnvironmentVariableA("VELFETCH_FAIL", c.name);
        EXPECT_EQ(kFailed, c.call(api_, job));
        SetEnvironmentVariableA("VELFETCH_FAIL", nullptr);
        const std::string line = LastLine(trace);
        // The line has to start with the name and a space, and the code must be its last 8
        // characters. find reports the first match, so the second check also fails if the code
        // appears earlier in the line.
        EXPECT_EQ(0u, line.find(std::string(c.name) + " ")) << line;
        EXPECT_EQ(line.size() - 8, line.find("80004005")) << line;
        // The job is still there and has no file: the failed call did none of its work.
        EXPECT_EQ(DWORD(kSuspended), Read(job).state);
        EXPECT_EQ(0, Read(job).fileCount);
        EXPECT_EQ(0, api_.DeleteJob(job));
    }
    SetEnvironmentVariableW(L"VELFETCH_TRACE", nullptr);
}

TEST_F(VelfetchTest, AChosenCallFaultsWithTheLibrarysLockHeld)
{
    const std::wstring trace = Local(L"trace.txt");
    SetEnvironmentVariableW(L"VELFETCH_TRACE", trace.c_str());
    for (const ChosenCall& c : EveryJobCall(Local(L"a.bin"))) {
        SCOPED_TRACE(c.name);
        HANDLE job = nullptr;
        // From the second round on this runs while the lock of an earlier fault is still held. It
        // succeeds because the same thread makes the calls and may enter the lock again, so the
        // rounds must not be spread over threads.
        ASSERT_EQ(0, api_.CreateJob(L"VPX_DOWNLOAD_JOB", &job));
        SetEnvironmentVariableA("VELFETCH_FAULT", c.name);
        // Guarded turns the access violation into a value the test can check, so that the test
        // process goes on. The fault ends the call midway, which is why the job is not used or
        // deleted afterwards.
        const guard::Fault fault = guard::Guarded([&] { c.call(api_, job); });
        SetEnvironmentVariableA("VELFETCH_FAULT", nullptr);
        EXPECT_TRUE(fault.happened);
        EXPECT_EQ(DWORD(EXCEPTION_ACCESS_VIOLATION), fault.code);
        EXPECT_EQ(std::string(c.name) + " fault", LastLine(trace));
    }
    SetEnvironmentVariableW(L"VELFETCH_TRACE", nullptr);
    // The lock taken by the faulting call is still held: another thread cannot get into the library.
    HANDLE other = CreateThread(nullptr, 0, [](void* api) __attribute__((stdcall)) -> DWORD { return static_cast<Api*>(api)->DeleteAllJobs(); },
                                &api_, 0, nullptr);
    ASSERT_NE(nullptr, other);
    // DeleteAllJobs would return quickly if it could enter; still running after half a second, the
    // thread is taken to be waiting for the lock. Closing its handle does not end it, so it stays
    // inside the library after this test.
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitForSingleObject(other, 500));
    CloseHandle(other);
    api_.Uninitialize = nullptr;  // this process must not free a library that a thread waits in
    api_.module = nullptr;
}

}  // namespace
