// The download engine against a library that refuses a step of the job's set-up or faults inside
// an entry point: the set-up stops at the first refusal with its line and its cleanup, and a fault
// ends the item as a failed thread while the test process lives on and never calls the library
// again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "download_engine_fixture.h"

namespace {

using namespace downloadtest;

// The calls of one item whose set-up stops at `failing`, up to the unloading of the library
// (whose own uninitialisation deletes every job left).
struct SetUpCase {
    const char* failing;
    const char* logLine;
    const char* calls;
};

TEST_F(DownloadEngineTest, JobSetUpStopsAtTheFirstStepThatFails)
{
    ASSERT_TRUE(web_->Put(L"setup/a.zip", "set up"));
    const SetUpCase cases[] = {
        {"CreateJob", "  m_fpCreateJob:faile", "Initialize CreateJob DeleteAllJobs Uninitialize"},
        {"RegisterNotifyWnd", "  m_fpRegisterNotifyWnd:faile",
         "Initialize CreateJob RegisterNotifyWnd DeleteAllJobs DeleteAllJobs Uninitialize"},
        {"SetNotifyFlags", "  m_fpSetNotifyFlags:faile",
         "Initialize CreateJob RegisterNotifyWnd SetNotifyFlags DeleteAllJobs DeleteAllJobs Uninitialize"},
        {"SetPriority", "  m_fpSetPriority:faile",
         "Initialize CreateJob RegisterNotifyWnd SetNotifyFlags SetPriority DeleteAllJobs DeleteAllJobs Uninitialize"},
        {"AddFileSet", "  m_fpAddFileSet:faile",
         "Initialize CreateJob RegisterNotifyWnd SetNotifyFlags SetPriority SetCredentials AddFileSet Cancel "
         "DeleteAllJobs Uninitialize"},
        {"StartJob", "  m_fpStartJob:faile",
         "Initialize CreateJob RegisterNotifyWnd SetNotifyFlags SetPriority SetCredentials AddFileSet StartJob Cancel "
         "DeleteAllJobs Uninitialize"},
    };
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.failing);
        ReleaseDownloadList(list_);
        DeleteFileW(trace_.c_str());
        Make({{web_->Http(L"setup/a.zip"), L"A", kItemZip}, {web_->Http(L"setup/a.zip"), L"B", kItemZip}});
        SetListCredentials(*list_, CreateProxyCredentials(L"user", L"secret"));
        SetEnvironmentVariableA("VELFETCH_FAIL", c.failing);
        EXPECT_EQ(0u, RunDownloadList(list_));  // the list goes on
        SetEnvironmentVariableA("VELFETCH_FAIL", nullptr);
        for (DWORD i = 0; i < 2; ++i) {
            EXPECT_EQ(kDownloadNotReported, Item(i).result) << i;
            EXPECT_EQ(1u, Item(i).needsDownload) << i;
        }
        EXPECT_EQ(std::string(c.calls) + " " + c.calls, CallNames());
        const std::string log = Log(L"A");
        EXPECT_NE(std::string::npos, log.find(std::string(c.logLine) + "\r\n")) << log;
        EXPECT_EQ(log.find(":faile"), log.rfind(":faile")) << "one failure line only:\n" << log;
        EXPECT_EQ(std::string::npos, log.find("  WM_CREATE:SetTimer success")) << log;
        EXPECT_NE(std::string::npos, log.find("    CloseSecretWindowFunc\r\n")) << log;
        EXPECT_NE(std::string::npos, log.find("    DestroyWindow\r\n  WM_DESTROY\r\n")) << log;
    }

    // The credentials' answer is not looked at: the download goes through.
    ReleaseDownloadList(list_);
    Make({{web_->Http(L"setup/a.zip"), L"C", kItemZip}});
    SetListCredentials(*list_, CreateProxyCredentials(L"user", L"secret"));
    SetEnvironmentVariableA("VELFETCH_FAIL", "SetCredentials");
    EXPECT_EQ(0u, RunDownloadList(list_));
    SetEnvironmentVariableA("VELFETCH_FAIL", nullptr);
    EXPECT_EQ(0u, Item(0).result);
    EXPECT_EQ("set up", testsupport::ReadBytes(dir_.file(L"C\\C.zip")));
}

// Where the library faults, how the item's list makes it get there, and how the item's log ends.
struct FaultCase {
    const char* call;
    const wchar_t* path;  // on the web fixture
    bool cancelVariable;  // DL_CANCEL_EVENT at 1: the job is cancelled right after its creation
    const char* logEnd;
};

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info)
{
    return info.param.call;
}

class LibraryFaultTest : public DownloadEngineTest, public ::testing::WithParamInterface<FaultCase> {};

// Each case runs in a test process of its own: a library that faulted stays unusable there.
TEST_P(LibraryFaultTest, TheItemFailsAsAThreadAndTheLibraryIsNotCalledAgain)
{
    const FaultCase& c = GetParam();
    ASSERT_TRUE(web_->Put(L"fault/a.zip", std::string(40000, 'f')));
    if (c.cancelVariable)
        engine_.Variables().SetString(L"DL_CANCEL_EVENT", L"1");
    g_pollPeriod = 100;
    Make({{web_->Http(c.path), L"A", kItemZip}, {web_->Http(L"fault/a.zip"), L"B", kItemZip}});
    SetEnvironmentVariableA("VELFETCH_FAULT", c.call);
    EXPECT_EQ(kDownloadThreadFailed, RunDownloadList(list_));
    SetEnvironmentVariableA("VELFETCH_FAULT", nullptr);
    EXPECT_EQ(kDownloadThreadFailed, Item(0).result);
    EXPECT_EQ(0u, Item(0).needsDownload);
    EXPECT_EQ(kDownloadNotReported, Item(1).result);
    const std::string log = Log(L"A");
    ASSERT_GE(log.size(), strlen(c.logEnd));
    EXPECT_EQ(c.logEnd, log.substr(log.size() - strlen(c.logEnd))) << log;
    // Nothing was called after the fault.
    const std::string trace = Trace(), fault = std::string(c.call) + " fault\r\n";
    ASSERT_GE(trace.size(), fault.size());
    EXPECT_EQ(fault, trace.substr(trace.size() - fault.size())) << trace;

    // A later run goes on with the next item, without the library that faulted.
    engine_.Variables().SetString(L"DL_CANCEL_EVENT", L"0");
    EXPECT_EQ(0u, RunDownloadList(list_));
    EXPECT_EQ(kDownloadThreadFailed, Item(0).result);
    EXPECT_EQ(kDownloadNoLibrary, Item(1).result);
    EXPECT_EQ(trace, Trace());
    EXPECT_EQ("START LOG\r\n", Log(L"B"));
}

constexpr char kWindowGone[] = "  WM_DESTROY\r\n  WM_OTHER:00000082\r\n  VPX_DLThread Exception\r\n";

INSTANTIATE_TEST_SUITE_P(
    Library, LibraryFaultTest,
    ::testing::Values(FaultCase{"Initialize", L"fault/a.zip", false, "START LOG\r\n  VPX_DLThread Exception\r\n"},
                      FaultCase{"CreateJob", L"fault/a.zip", false, kWindowGone},
                      FaultCase{"StartJob", L"fault/a.zip", false, kWindowGone},
                      FaultCase{"GetDownloadState", L"fault/a.zip", false, kWindowGone},
                      FaultCase{"FinishJob", L"fault/a.zip", false, kWindowGone},
                      FaultCase{"Cancel", L"fault/a.zip", true, kWindowGone},
                      FaultCase{"DeleteJob", L"fault/missing.zip", false, kWindowGone},
                      FaultCase{"DeleteAllJobs", L"fault/a.zip?auth=me:secret", false, kWindowGone},
                      FaultCase{"Uninitialize", L"fault/a.zip", false, "  m_fpUninitialize\r\n  VPX_DLThread Exception\r\n"}),
    CaseName);

}  // namespace
