// Sequence features that no export switches on, driven through the library's own classes
// against the simulated printer: the job-configuration command and the progress hooks.
#include "tess_fixture.h"

#include "operations.h"
#include "sequence.h"

using namespace tess;

namespace {

struct HookLog {
    int calls = 0;
    int answer = 0;
    int lastValue = -1;
    bool sawText = false;
};

int recordingCallback(const wchar_t* text, int value, void* user)
{
    auto* log = static_cast<HookLog*>(user);
    ++log->calls;
    log->lastValue = value;
    log->sawText = text != nullptr;
    return log->answer;
}

}  // namespace

using Sequences = TesslineTest;

TEST_F(Sequences, JobConfigurationIsSentAfterTheStartAndItsRefusalIgnored)
{
    CJobSeq seq(L"");
    seq.setJobConfiguration(NodeList{node_t(L"ormi:papersize", L"A4")});
    CSimpleRequest request(L"pli", OP_RESOURCE_RECEIVE, seq.jobDescription(), STEP_BODY);
    request.addParam(L"ormi:format", L"xml");
    CPliRawBlockFilter filter;
    TessComConf conf = network();
    EXPECT_EQ(0, seq.run(request, conf, filter));
    EXPECT_EQ((std::vector<std::wstring>{L"pli/StartResource", L"pli/SetJobConfiguration", L"pli/ReceiveData",
                                         L"pli/EndResource"}),
              operations());
    std::wstring line = commands()[1];
    EXPECT_NE(std::wstring::npos, line.find(L"ormi:jobID=00004711"));
    EXPECT_NE(std::wstring::npos, line.find(L"ormi:papersize=A4"));
}

TEST_F(Sequences, ProgressHooksReportAndCanAbandon)
{
    set(L"hooks", L"1");
    HookLog start, status;
    StepCallbackRecord startRecord = {recordingCallback, &start, 0};
    StepCallbackRecord statusRecord = {recordingCallback, &status, 0};
    CJobSeq seq(L"");
    seq.setStepRecord(SLOT_START_PROGRESS, &startRecord);
    seq.setStepRecord(SLOT_BODY_STATUS, &statusRecord, 42);
    CSimpleRequest request(L"pli", OP_RESOURCE_RECEIVE, seq.jobDescription(), STEP_BODY);
    CPliRawBlockFilter filter;
    TessComConf conf = network();
    ASSERT_EQ(0, seq.run(request, conf, filter));
    EXPECT_EQ(1, start.calls);
    EXPECT_EQ(1, status.calls);
    EXPECT_EQ(42, status.lastValue);
    EXPECT_FALSE(status.sawText);

    simReset_();
    set(L"hooks", L"1");
    start = HookLog{};
    start.answer = 1;
    CJobSeq abandoning(L"");
    abandoning.setStepRecord(SLOT_START_PROGRESS, &startRecord);
    CSimpleRequest again(L"pli", OP_RESOURCE_RECEIVE, abandoning.jobDescription(), STEP_BODY);
    CPliRawBlockFilter second;
    EXPECT_EQ(5, abandoning.run(again, conf, second));
    EXPECT_EQ((std::vector<std::wstring>{L"pli/StartResource"}), operations());
}

TEST_F(Sequences, HookFunctionsDirectly)
{
    int size = -7;
    CDataSizeFilter sizeFilter;
    EXPECT_EQ(-1, dataSizeHook(nullptr, &sizeFilter, &size));
    HookLog log;
    StepCallbackRecord record = {recordingCallback, &log, 0};
    EXPECT_EQ(0, progressHook(nullptr, nullptr, &record));
    EXPECT_EQ(0, log.calls);  // no response and no request to report without one
    DWORD started = GetTickCount();
    EXPECT_EQ(0, progressHookWithoutResponse(nullptr, nullptr, &record));
    EXPECT_GE(GetTickCount() - started, 90u);  // at least 100 ms between reports
    EXPECT_EQ(1, log.calls);
    log.answer = 3;
    EXPECT_EQ(3, progressHookWithoutResponse(nullptr, nullptr, &record));
}
