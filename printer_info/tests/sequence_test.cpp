// Sequence features that no export switches on, driven through the library's own classes
// against the simulated printer: the job-configuration command and the progress hooks.
#include "tess_fixture.h"

#include "operations.h"
#include "pause.h"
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

// The pauses the library asked for while a PausesRecorded is alive, in milliseconds; none is waited.
std::vector<uint32_t> g_pauses;

class PausesRecorded {
public:
    PausesRecorded()
    {
        g_pauses.clear();
        seam_->pause = [](uint32_t milliseconds) { g_pauses.push_back(milliseconds); };
    }
    std::vector<uint32_t> take()
    {
        std::vector<uint32_t> taken;
        taken.swap(g_pauses);
        return taken;
    }

private:
    PauseSeam::Override seam_;
};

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
    PausesRecorded pauses;
    EXPECT_EQ(0, progressHookWithoutResponse(nullptr, nullptr, &record));
    EXPECT_EQ(std::vector<uint32_t>{100}, pauses.take());  // at least 100 ms between reports
    EXPECT_EQ(1, log.calls);
    log.answer = 3;
    EXPECT_EQ(3, progressHookWithoutResponse(nullptr, nullptr, &record));
    EXPECT_EQ(std::vector<uint32_t>{}, pauses.take());  // an abandoned exchange is not waited for
}

// Progress hooks wait the record's interval but at least 100 ms; the status hook waits exactly the
// record's interval.
TEST_F(Sequences, HooksPauseTheRecordsIntervalAfterEachReport)
{
    const struct {
        const char* hook;
        int (*function)(const cmdspec_t*, void*, void*);
        uint32_t interval;
        uint32_t pause;
    } cases[] = {
        {"progress", progressHookWithoutResponse, 0, 100},
        {"progress", progressHookWithoutResponse, 99, 100},
        {"progress", progressHookWithoutResponse, 100, 100},
        {"progress", progressHookWithoutResponse, 250, 250},
        {"status", statusHook, 0, 0},
        {"status", statusHook, 30, 30},
        {"status", statusHook, 250, 250},
    };
    for (const auto& c : cases) {
        HookLog log;
        StepCallbackRecord record = {recordingCallback, &log, c.interval};
        PausesRecorded pauses;
        EXPECT_EQ(0, c.function(nullptr, nullptr, &record)) << c.hook << " " << c.interval;
        EXPECT_EQ(1, log.calls) << c.hook << " " << c.interval;
        EXPECT_EQ(std::vector<uint32_t>{c.pause}, pauses.take()) << c.hook << " " << c.interval;
    }
}

// A job that times out is run again after the retry interval (1000 ms when the settings give 0),
// as often as the retry count allows; the last time-out is the result.
TEST_F(Sequences, TimedOutJobIsRetriedAfterTheRetryInterval)
{
    const struct {
        uint32_t interval;
        uint32_t pause;
    } cases[] = {{0, 1000}, {10, 10}, {2500, 2500}};
    for (const auto& c : cases) {
        simReset_();
        set(L"fault.StartResource", L"4");
        TessRetrySettings retry = {0, 2, c.interval};
        TessComConf conf = network();
        conf.has_retry_settings = 1;
        conf.retry_settings = &retry;
        CJobSeq seq(L"");
        CSimpleRequest request(L"pli", OP_RESOURCE_RECEIVE, seq.jobDescription(), STEP_BODY);
        CPliRawBlockFilter filter;
        PausesRecorded pauses;
        EXPECT_EQ(4, seq.run(request, conf, filter)) << c.interval;
        EXPECT_EQ((std::vector<uint32_t>{c.pause, c.pause}), pauses.take()) << c.interval;
        EXPECT_EQ(3u, operations().size()) << c.interval;  // three attempts, one command each
    }
}
