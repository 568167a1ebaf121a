// The run loop, the steps of a job and one transport exchange.
#include "sequence.h"

#include <windows.h>
#include <rpc.h>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "lib_path.h"
#include "logging.h"
#include "operations.h"
#include "pause.h"
#include "resolver.h"

namespace tess {

namespace {

// Carries a printer command through a whole job. run() resolves the address, initialises the
// transport once and repeats fullSequence() after time-outs. Each attempt goes through pre-check,
// start, job configuration, body and end, and the job id learnt at the start is handed to the
// later steps. Subclasses replace the start and body steps, while the exchanges themselves go
// through send(), which flattens the request, calls the transport, gives the responses to the
// filter and turns their status into a result code. The transport is given the hook functions to
// report progress or to be told to give up.
constexpr wchar_t kNilUuid[] = L"00000000-0000-0000-0000-000000000000";

// Decides two things at once: run() repeats the job for these codes, and fullSequence() leaves out
// the end step when the body returns one of them.
bool isTimeout(int code)
{
    return code == TESS_TIMEOUT || code == TESS_TRANSPORT_TIMEOUT;
}

// Case is ignored, so "Idle" passes as well; PreCheck() treats other texts as a busy printer.
bool isSleepingStatus(const wchar_t* status)
{
    return _wcsicmp(status, L"idle") == 0 || _wcsicmp(status, L"sleep") == 0;
}

}  // namespace

// Falls back to the nil UUID on failure, so the result is 36 characters long in every case; the
// CSequence constructor copies exactly that many.
std::wstring newJobDescription()
{
    UUID uuid;
    RPC_WSTR text = nullptr;
    if (UuidCreate(&uuid) != RPC_S_OK || UuidToStringW(&uuid, &text) != RPC_S_OK || !text)
        return kNilUuid;
    std::wstring result(reinterpret_cast<wchar_t*>(text));
    RpcStringFreeW(&text);
    return result.size() == 36 ? result : std::wstring(kNilUuid);
}

// The ini entry can replace the host only; scheme and path are fixed. The built-in host stays when
// there is no ini file, and is also passed to readIniString as the default.
std::wstring commandNamespaceUri()
{
    std::wstring host = L"www.brivane.com";
    std::wstring ini = ostrelIniPath();
    if (!ini.empty() && fileExists(ini))
        host = readIniString(ini, L"command", L"NamespaceHost", host.c_str(), 128);
    return L"http://" + host + L"/ns/cmd/2008/07/brivane/";
}

// Writes value only on success, so a caller's earlier number survives a false result. text is read
// at once and must not be null.
bool parseDataSize(const wchar_t* text, int& value)
{
    const wchar_t* p = text;
    while (iswspace(*p))
        ++p;
    if (!iswdigit(*p))
        return false;
    long long v = 0;
    while (iswdigit(*p)) {
        v = v * 10 + (*p - L'0');
        // Checked after each digit, so v stays small enough for the next multiplication. For
        // "2147483648", v is 214748364 before the last digit and 2147483648 after it, which is
        // above INT_MAX and is rejected.
        if (v > INT_MAX)
            return false;
        ++p;
    }
    while (iswspace(*p))
        ++p;
    if (*p)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Reads the data size from the response into the int that record points to. A missing or empty
// element counts as size 0, while malformed text gives -1 and leaves the int as it was.
int __cdecl dataSizeHook(const cmdspec_t* response, void* context, void* record)
{
    auto* filter = static_cast<CDataSizeFilter*>(context);
    auto* size = static_cast<int*>(record);
    if (!response || !filter || !size)
        return -1;
    filter->lookAt(response, 1);
    std::wstring text;
    int rc = filter->readOwnText(text);
    // The filter only borrows the transport's response for this one read, so it must let go of it
    // before any return below.
    filter->forgetResponses();
    if (rc == TESS_ELEMENT_MISSING || rc == TESS_ELEMENT_EMPTY) {
        *size = 0;
        return 0;
    }
    int value = 0;
    if (!parseDataSize(text.c_str(), value))
        return -1;
    *size = value;
    return 0;
}

namespace {
// Common part of both progress hooks. Without a response it does nothing, not even pause, unless
// withoutResponse is set. The callback runs before the pause, so a request to abandon is passed on
// without waiting.
int progress(const cmdspec_t* response, void* record, bool withoutResponse)
{
    if (!response && !withoutResponse)
        return 0;
    auto* step = static_cast<StepCallbackRecord*>(record);
    if (!step)
        return 0;
    if (step->callback) {
        int rc = step->callback(L"", 0, step->userData);
        if (rc)
            return rc;
    }
    // The floor of 100 ms keeps a small or zero interval from turning the hook into a busy loop:
    // 20 becomes 100, 1000 stays.
    pauseFor(step->intervalMs < 100 ? 100 : step->intervalMs);
    return 0;
}
}  // namespace

int __cdecl progressHook(const cmdspec_t* response, void*, void* record)
{
    return progress(response, record, false);
}

int __cdecl progressHookWithoutResponse(const cmdspec_t* response, void*, void* record)
{
    return progress(response, record, true);
}

// Differs from the progress hooks: it runs with or without a response, passes a null text with the
// slot's value, and pauses for the plain interval with no lower limit.
int __cdecl statusHook(const cmdspec_t*, void* context, void* record)
{
    auto* step = static_cast<StepCallbackRecord*>(record);
    if (!step)
        return 0;
    if (step->callback) {
        int rc = step->callback(nullptr, context ? *static_cast<int*>(context) : 0, step->userData);
        if (rc)
            return rc;
    }
    pauseFor(step->intervalMs);
    return 0;
}

// Keeps the authText pointer, not a copy, so the caller's text must outlive the sequence.
CSequence::CSequence(const wchar_t* authText) : transport_(std::make_unique<CNorrowMng>()), authText_(authText)
{
    std::wstring uuid = newJobDescription();
    wcsncpy(jobDescription_, uuid.c_str(), 36);
    // wcsncpy adds no terminator when it copies the full 36 characters, so it is set by hand in
    // the 37th place.
    jobDescription_[36] = L'\0';
}

CSequence::~CSequence() = default;

// Returns the result of the last attempt. Results other than time-outs end the loop at once,
// whatever the retry count.
int CUnitSeq::run(CRequest& request, const TessComConf& conf, CResponseFilter& filter)
{
    uint32_t retries = conf.retry_count;
    uint32_t interval = 1000;
    // Non-zero values in the optional settings replace the defaults; a zero means "not set", so it
    // cannot be used to switch retries off.
    if (conf.has_retry_settings && conf.retry_settings) {
        if (conf.retry_settings->interval_ms)
            interval = conf.retry_settings->interval_ms;
        if (conf.retry_settings->retry_count)
            retries = conf.retry_settings->retry_count;
    }
    ResolvedAddress address;
    uint32_t link[2], flags[2];
    if (!transport() || !generateResolver(&conf, &address, &link, &flags))
        return TESS_FAILURE;
    // Done once, ahead of the loop, so retries reuse the initialised transport.
    if (!transport()->Initialize(&address, conf.type_and_flags, request.serviceName().c_str(),
                                 request.operationName().c_str())) {
        TESS_ERROR(TESS_FAILURE, L"Initialize() failed.");
        return TESS_FAILURE;
    }
    for (uint32_t attempt = 0;; ++attempt) {
        int result = fullSequence(request, conf, filter, attempt);
        // retries counts the repeats after the first attempt: with 2, attempts 0 and 1 may be
        // repeated and attempt 2 returns its result, which makes three in all.
        if (!isTimeout(result) || attempt + 1 > retries)
            return result;
        pauseFor(interval);
        TESS_INFO(result, L"[[RETRY]] by timeout");
    }
}

// Runs one complete attempt. The result is that of the first step to fail, except that a failed
// job configuration is only logged.
int CUnitSeq::fullSequence(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt)
{
    // A repeat must not mix with the attempt before it, so the request moves to its next job id
    // and the filter drops its old responses and pairs.
    if (attempt > 0) {
        request.takeNextJobId();
        filter.releaseResponses();
        filter.freePairs();
    }
    if (int rc = PreCheck(conf, request, attempt)) {
        TESS_ERROR(rc, L"PreCheck blocked process.");
        return rc;
    }
    int startResult = startStep(request, conf, filter, attempt);
    std::wstring jobId = startResult == TESS_OK ? filter.jobId() : std::wstring();
    // The id in the printer's response comes first; the request's own id is used only when the
    // response has none.
    if (startResult == TESS_OK && jobId.empty())
        jobId = request.jobIdText();
    // Also reached after a failed start, but jobId is then empty and
    // CUnitSeq::jobConfigurationStep returns without sending.
    if (jobConfigurationStep(&conf, attempt, jobId, request.serviceName().c_str()) != TESS_OK)
        TESS_ERROR(TESS_FAILURE, L"CUnitSeq::fullSequence failed at setjobconf, ignoring.");
    if (startResult != TESS_OK) {
        TESS_ERROR(startResult, L"CUnitSeq::fullSequence failed at start-request.");
        return startResult;
    }
    // Without a job id the job ends after its start, and the start's result is the job's.
    if (jobId.empty())
        return TESS_OK;
    int bodyResult = request.setJobId(jobId) ? bodyStep(request, conf, filter, attempt) : TESS_FAILURE;
    // After a time-out the job is left without an end step, and the code goes back to run(), which
    // may start a new attempt.
    if (isTimeout(bodyResult)) {
        TESS_ERROR(bodyResult, L"CUnitSeq::fullSequence failed at body-request.");
        return bodyResult;
    }
    // The job is closed even when the body failed for another reason, so that the printer does not
    // keep it open; the body's error still takes precedence over the end result.
    int endResult = closeJob(request, jobId, conf, attempt);
    if (bodyResult != TESS_OK) {
        TESS_ERROR(bodyResult, L"CUnitSeq::fullSequence failed at body-request.");
        return bodyResult;
    }
    if (endResult != TESS_OK)
        TESS_ERROR(endResult, L"CUnitSeq::fullSequence failed at end-request.");
    return endResult;
}

int CUnitSeq::closeJob(CRequest& request, const std::wstring& jobId, const TessComConf& conf, uint32_t attempt)
{
    CSimpleRequest end(request.serviceName().c_str(), request.operationId(), jobDescription(), STEP_END);
    if (!end.setJobId(jobId))
        return TESS_FAILURE;
    // A separate filter receives the end response, so the caller's filter keeps what the body step
    // delivered.
    CResponseFilter endFilter;
    return endStep(end, conf, endFilter, attempt);
}

// Asks the printer for its status before the real command and returns TESS_OK when the job may go
// on. It calls send() directly rather than run(), so the status request does not trigger a
// pre-check of its own.
int CUnitSeq::PreCheck(const TessComConf& conf, CRequest& request, uint32_t attempt)
{
    const std::wstring& service = request.serviceName();
    // A status query is itself what the pre-check would send, and a cancel has to get through to a
    // busy printer, so both skip the check.
    if ((service == L"print" && request.operationId() == OP_GET_STATUS && !(mode() & MODE_FLAG_BIT17)) ||
        (service == L"maintenance" && request.operationId() == OP_CANCEL_JOB)) {
        TESS_INFO(0, L"PreCheck through by serv/op: %ls/%u", service.c_str(), request.operationId());
        return TESS_OK;
    }
    uint32_t type = conf.type_and_flags & TESS_CONN_TYPE_MASK;
    // With the default mode of 1, a type 3 connection is checked and a type 2 connection passes
    // unchecked.
    bool checked = ((type == 3 || type == 5) && (mode() & MODE_PRECHECK_USB)) ||
                   ((type == 1 || type == 2 || type == 4) && (mode() & MODE_PRECHECK_NETWORK));
    if (!checked) {
        TESS_INFO(0, L"PreCheck through by conntype/mode: %d/%#x", static_cast<int>(type), mode());
        return TESS_OK;
    }
    if (conf.type_and_flags & TESS_CONN_SKIP_PRECHECK) {
        TESS_INFO(0, L"PreCheck through by override switch");
        return TESS_OK;
    }
    std::wstring uuid = newJobDescription();
    CSimpleRequest status(L"print", OP_GET_STATUS, uuid.c_str(), STEP_START);
    status.setPreCheck(true);
    CResponseFilter statusFilter;
    int rc = send(status, conf, statusFilter, attempt, nullptr, 0);
    if (rc != TESS_OK) {
        // Tolerates only a failed exchange. A non-OK response, a missing status or a busy printer
        // still blocks the job below.
        if ((mode() & MODE_IGNORE_PRECHECK_FAILURE) || (conf.type_and_flags & TESS_CONN_IGNORE_PRECHECK_FAILURE)) {
            TESS_INFO(rc, L"PreCheck failed with code %d, but ignored by mode-setting.", rc);
            return TESS_OK;
        }
        return rc;
    }
    // Not covered by rc: send() also returns TESS_OK when no response came and none was expected.
    if (statusFilter.status() != RESPONSE_OK) {
        TESS_ERROR(TESS_FAILURE, L"received non-OK response in PreCheck.");
        return TESS_FAILURE;
    }
    const wchar_t* value = statusFilter.valueOf(L"ormi:status");
    if (!value || !*value) {
        TESS_ERROR(TESS_FAILURE, L"status not found in response, in PreCheck.");
        return TESS_FAILURE;
    }
    if (isSleepingStatus(value))
        return TESS_OK;
    TESS_ERROR(TESS_PRINTER_BUSY, L"PreCheck blocks farther process: status=%ls", value);
    return TESS_PRINTER_BUSY;
}

// Fills the array from the front with the slots that are set and returns the count. The progress
// hooks ignore the context value.
int CUnitSeq::startHooks(StepHook (&hooks)[2]) const
{
    int n = 0;
    bool always = mode() & MODE_HOOKS_WITHOUT_RESPONSE;
    if (records_[SLOT_START_PROGRESS])
        hooks[n++] = {always ? progressHookWithoutResponse : progressHook,
                      reinterpret_cast<void*>(static_cast<intptr_t>(recordValues_[SLOT_START_PROGRESS])),
                      records_[SLOT_START_PROGRESS], 2};
    if (records_[SLOT_START_EXTRA])
        hooks[n++] = {progressHook, reinterpret_cast<void*>(static_cast<intptr_t>(recordValues_[SLOT_START_EXTRA])),
                      records_[SLOT_START_EXTRA], 8};
    return n;
}

// The entries point to sizeFilter, declaredSize and this object's recordValues_, so all three must
// stay alive until the last send() that uses the hooks. The size hook is always present, so the
// count is 1 to 3.
int CUnitSeq::bodyHooks(StepHook (&hooks)[3], CDataSizeFilter& sizeFilter, int& declaredSize) const
{
    int n = 0;
    bool always = mode() & MODE_HOOKS_WITHOUT_RESPONSE;
    hooks[n++] = {dataSizeHook, &sizeFilter, &declaredSize, 1};
    if (records_[SLOT_BODY_STATUS])
        hooks[n++] = {statusHook, const_cast<int*>(&recordValues_[SLOT_BODY_STATUS]), records_[SLOT_BODY_STATUS], 4};
    if (records_[SLOT_BODY_PROGRESS])
        hooks[n++] = {always ? progressHookWithoutResponse : progressHook,
                      reinterpret_cast<void*>(static_cast<intptr_t>(recordValues_[SLOT_BODY_PROGRESS])),
                      records_[SLOT_BODY_PROGRESS], 2};
    return n;
}

int CUnitSeq::endHooks(StepHook (&hooks)[1]) const
{
    if (!records_[SLOT_END])
        return 0;
    bool always = mode() & MODE_HOOKS_WITHOUT_RESPONSE;
    hooks[0] = {always ? progressHookWithoutResponse : progressHook,
                reinterpret_cast<void*>(static_cast<intptr_t>(recordValues_[SLOT_END])), records_[SLOT_END], 2};
    return 1;
}

int CUnitSeq::startStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt)
{
    StepHook hooks[2];
    int n = startHooks(hooks);
    return send(request, conf, filter, attempt, n ? hooks : nullptr, static_cast<uint32_t>(n));
}

// Plain unit jobs have no body, so a job with an id goes from its start straight to its end.
int CUnitSeq::bodyStep(CRequest&, const TessComConf&, CResponseFilter&, uint32_t)
{
    return TESS_OK;
}

int CUnitSeq::endStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt)
{
    StepHook hooks[1];
    int n = endHooks(hooks);
    return send(request, conf, filter, attempt, n ? hooks : nullptr, static_cast<uint32_t>(n));
}

int CUnitSeq::jobConfigurationStep(const TessComConf* conf, uint32_t attempt, const std::wstring& jobId,
                                   const wchar_t* service)
{
    // Nothing to configure, or no job to attach it to, counts as success; this comes before the
    // null checks, so those matter only when a request would be sent.
    if (jobId.empty() || jobConfiguration_.empty())
        return TESS_OK;
    if (!conf || !service) {
        TESS_ERROR(TESS_FAILURE, L"pDevInfo and/or pService is NULL.");
        return TESS_FAILURE;
    }
    CSimpleRequest request(service, OP_SET_JOB_CONFIGURATION, jobDescription(), STEP_BODY);
    if (!request.setJobId(jobId)) {
        TESS_ERROR(TESS_FAILURE, L"setJobId failed.");
        return TESS_FAILURE;
    }
    if (!request.addParam(jobConfiguration_)) {
        TESS_ERROR(TESS_FAILURE, L"addParam failed.");
        return TESS_FAILURE;
    }
    CResponseFilter filter;
    int rc = send(request, *conf, filter, attempt, nullptr, 0);
    if (rc != TESS_OK)
        return rc;
    if (filter.status() != RESPONSE_OK) {
        TESS_ERROR(TESS_FAILURE, L"received non-OK response in SetJobConfigurationResponse.");
        return TESS_FAILURE;
    }
    return TESS_OK;
}

// Sends a start that carries the authentication request and expects it to be refused:
// TESS_NG_WITHOUT_DETAIL is the good case, and the pairs of that refusal are the input for the
// answer.
int CUnitSeq::authenticationStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter,
                                 uint32_t attempt)
{
    // The challenge is a clone, so its step and extra parameters stay out of the caller's request,
    // which gets the answer instead.
    std::unique_ptr<CRequest> challenge = request.clone();
    if (!challenge)
        return TESS_NO_MEMORY;
    challenge->setStep(STEP_START);
    if (int rc = challenge->addAuthRequestParams()) {
        TESS_ERROR(rc, L"CUnitSeq failed.");
        return rc;
    }
    int rc = CUnitSeq::startStep(*challenge, conf, filter, attempt);
    if (rc == TESS_NG_WITHOUT_DETAIL) {
        PairList pairs;
        filter.appendPairsOf(0, &pairs);
        return request.buildAuthAnswer(pairs, authText(), passwordCallback_);
    }
    if (rc == TESS_OK) {
        TESS_ERROR(TESS_FAILURE, L"CUnitSeq received unexpected response.");
        // An accepted challenge means that the printer may have opened a job, so it is closed
        // before the failure is returned.
        std::wstring jobId = filter.jobId();
        if (!jobId.empty())
            closeJob(request, jobId, conf, attempt);
        return TESS_FAILURE;
    }
    return rc;
}

// Sends a start made from a clone of the body request plus the added start parameters, then stores
// the printer's job id in the original for the body step.
int CUnitSeq::jobStart(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt)
{
    std::unique_ptr<CRequest> start = request.clone();
    if (!start)
        return TESS_NO_MEMORY;
    start->setStep(STEP_START);
    for (const node_t& node : startParams_)
        start->addNode(node);
    // The qualified call is needed: a virtual call would reach CJobSeq::startStep, which calls
    // jobStart() again without end.
    int rc = CUnitSeq::startStep(*start, conf, filter, attempt);
    start.reset();
    if (rc != TESS_OK)
        return rc;
    std::wstring jobId = filter.jobId();
    if (!jobId.empty() && !request.setJobId(jobId))
        return TESS_FAILURE;
    return filter.keepStartPairs();
}

// Sends the request and those linked behind it in order, stopping at the first failure. With
// prepareBodies set, each body is prepared just before it is sent.
int CUnitSeq::sendChain(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt,
                        bool prepareBodies)
{
    CDataSizeFilter sizeFilter;
    int declaredSize = 0;
    StepHook hooks[3];
    int n = bodyHooks(hooks, sizeFilter, declaredSize);
    // Copied up front because the same filter takes in the responses of the body requests sent in
    // the loop.
    PairList startPairs;
    if (prepareBodies && filter.pairs())
        startPairs = *filter.pairs();
    for (CRequest* r = &request; r; r = r->nextRequest()) {
        if (prepareBodies) {
            if (int rc = r->prepareBody(r->jobIdText(), startPairs, baseKey_, bodyCallback_))
                return rc;
        }
        if (int rc = send(*r, conf, filter, attempt, hooks, static_cast<uint32_t>(n)))
            return rc;
    }
    return TESS_OK;
}

// Makes one exchange and returns TESS_OK or an error code. The steps, the pre-check and the job
// configuration all use it, so it must not call back into them.
int CUnitSeq::send(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt,
                   const StepHook* hooks, uint32_t hookCount)
{
    ResolvedAddress address;
    uint32_t link[2], flags[2];
    if (!transport() || !generateResolver(&conf, &address, &link, &flags))
        return TESS_FAILURE;
    uint32_t word = 0;
    if (mode() & MODE_FLAG_BIT16)
        word |= 0x10000;
    // The pre-check's status request goes out without this bit even when the mode asks for it.
    if (!request.isPreCheck() && (mode() & MODE_FLAG_BIT17))
        word |= 0x20000;
    uint16_t options = (conf.has_retry_settings && conf.retry_settings) ? conf.retry_settings->option_bits : 0;
    std::wstring uri = commandNamespaceUri();
    // ns only points into uri, so uri has to live until SendCommand returns.
    NamespacePair ns = {L"vbr", uri.c_str()};
    cmdspec_autoptr command;
    if (request.flatten(command) != 0)
        return TESS_FAILURE;
    std::wstring service = request.serviceName();
    std::wstring operation = request.operationName();
    TESS_INFO(0, L"[START] %ls/%ls", service.c_str(), operation.c_str());
    cmdspec_t* responses = nullptr;
    uint32_t count = 0;
    int raw = transport()->SendCommand(&address, link, word, flags[1], attempt, options, command.get(), &ns,
                                       &responses, &count, hooks, hookCount);
    TESS_INFO(0, L"[END] %ls/%ls", service.c_str(), operation.c_str());
    // Done before raw is checked, so responses that arrive along with a transport error are handed
    // over too.
    if (responses && transport()->library())
        filter.takeResponses(responses, count, *transport()->library());
    if (raw != 0) {
        TESS_ERROR(raw, L"CNorrowMng::SendCommand failed.");
        return mapTransportResult(raw);
    }
    int result = TESS_OK;
    switch (filter.status()) {
    case RESPONSE_OK:
        TESS_INFO(0, L"[RESULT] OK");
        break;
    case RESPONSE_NG:
        result = filter.detailCode();
        TESS_ERROR(result, L"[RESULT] NG:%ls", filter.detailText().c_str());
        break;
    case RESPONSE_MISSING: {
        // Silence is a success when the transport reports that no response was due, and a protocol
        // failure otherwise.
        bool expected = transport()->responseExpected() == 0;
        result = expected ? TESS_OK : TESS_PROTOCOL_FAILURE;
        TESS_LOG(expected ? LOG_INFO : LOG_ERROR, result, L"[RESULT] no response:%ls",
                 expected ? L"expected" : L"unexpected");
        break;
    }
    default:
        TESS_ERROR(TESS_PROTOCOL_FAILURE, L"[RESULT] unknown");
        result = TESS_PROTOCOL_FAILURE;
        break;
    }
    if (result != TESS_OK)
        return result;
    // The post-processor runs only after a successful exchange, and its result then becomes the
    // result of the exchange.
    return request.postProcessor() ? request.postProcessor()->process(filter, request) : TESS_OK;
}

int CJobSeq::startStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt)
{
    return jobStart(request, conf, filter, attempt);
}

int CJobSeq::bodyStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt)
{
    return sendChain(request, conf, filter, attempt, false);
}

int CJobAuthSeq::startStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt)
{
    // Named with its class because CJobSeq overrides authenticationStep() to return TESS_OK
    // without any exchange.
    if (int rc = CUnitSeq::authenticationStep(request, conf, filter, attempt))
        return rc;
    return jobStart(request, conf, filter, attempt);
}

// Same chain as CJobSeq, but each body goes through prepareBody() with the pairs kept from the
// start response.
int CJobWithEncryptSeq::bodyStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter,
                                 uint32_t attempt)
{
    return sendChain(request, conf, filter, attempt, true);
}

int CJobAuthWithEncryptSeq::startStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter,
                                      uint32_t attempt)
{
    if (int rc = CUnitSeq::authenticationStep(request, conf, filter, attempt))
        return rc;
    return jobStart(request, conf, filter, attempt);
}

}  // namespace tess
