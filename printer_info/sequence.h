// Command sequences: carry one printer command from the caller's request to a filtered
// response (transport set-up, pre-check, job start/body/end with the printer's job id,
// authentication, body encipherment, progress hooks and retries after time-outs).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "node.h"
#include "norrow_mng.h"
#include "request.h"
#include "response_filter.h"
#include "tessline.h"

namespace tess {

// Caller-owned progress record: a non-zero callback result asks the transport to abandon.
struct StepCallbackRecord {
    // The progress hooks pass an empty text and 0; the status hook passes a null text and the
    // value stored with the slot, so the callback must accept a null text.
    int (*callback)(const wchar_t* text, int value, void* userData);
    void* userData;
    // Pause in milliseconds after each callback; the progress hooks raise it to at least 100.
    uint32_t intervalMs;
};

// Bits that can be combined. The two pre-check bits choose the connection types for which
// PreCheck() asks for the status first.
enum SequenceMode : uint32_t {
    MODE_PRECHECK_USB = 0x1,       // connection types 3 and 5
    MODE_PRECHECK_NETWORK = 0x2,   // connection types 1, 2 and 4
    MODE_IGNORE_PRECHECK_FAILURE = 0x8,
    // Lets the start, body and end progress hooks call back while no response has come yet;
    // SLOT_START_EXTRA is not affected.
    MODE_HOOKS_WITHOUT_RESPONSE = 0x10,
    // Sets 0x10000 in the word given to SendCommand.
    MODE_FLAG_BIT16 = 0x20,
    // Sets 0x20000 in that word except for pre-check requests, and makes a print status query
    // subject to the pre-check as well.
    MODE_FLAG_BIT17 = 0x40,
};

// Index into records_ and recordValues_. SLOT_COUNT sizes both arrays and must stay last.
enum StepRecordSlot { SLOT_END = 0, SLOT_BODY_STATUS, SLOT_BODY_PROGRESS, SLOT_START_PROGRESS, SLOT_START_EXTRA, SLOT_COUNT };

// Holds the settings of one job and owns its transport. Callers set callbacks, records and mode
// before run(). Text and record pointers are stored as given, so what they point to must stay
// valid until run() has returned.
class CSequence {
public:
    explicit CSequence(const wchar_t* authText);
    virtual ~CSequence();
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;

    virtual int run(CRequest& request, const TessComConf& conf, CResponseFilter& filter) = 0;
    void setPasswordCallback(PasswordCallback callback) { passwordCallback_ = callback; }
    // The callback and key are passed to prepareBody(), so they matter only to the sequences that
    // prepare their bodies.
    void setBodyCallback(BodyCallback callback, const wchar_t* baseKey)
    {
        bodyCallback_ = callback;
        baseKey_ = baseKey;
    }
    void setAuthText(const wchar_t* text) { authText_ = text; }
    const wchar_t* authText() const { return authText_; }
    bool hasAuthText() const { return authText_ && *authText_; }
    const wchar_t* jobDescription() const { return jobDescription_; }
    void addStartParam(const node_t& node) { startParams_.push_back(node); }
    // A null record turns the slot's hook off. The record is not owned.
    void setStepRecord(StepRecordSlot slot, StepCallbackRecord* record, int value = 0)
    {
        records_[slot] = record;
        recordValues_[slot] = value;
    }
    void setJobConfiguration(const NodeList& list) { jobConfiguration_ = list; }
    void setMode(uint32_t mode) { mode_ = mode; }
    uint32_t mode() const { return mode_; }
    virtual bool query() const { return false; }

protected:
    CNorrowMng* transport() { return transport_.get(); }

    std::unique_ptr<CNorrowMng> transport_;
    const wchar_t* authText_;
    // A UUID text of 36 characters and its terminator; the same text is used in the start, body
    // and end requests of the job.
    wchar_t jobDescription_[37];
    PasswordCallback passwordCallback_ = nullptr;
    BodyCallback bodyCallback_ = nullptr;
    const wchar_t* baseKey_ = nullptr;
    NodeList startParams_;
    NodeList jobConfiguration_;
    StepCallbackRecord* records_[SLOT_COUNT] = {};
    int recordValues_[SLOT_COUNT] = {};
    // Starts as MODE_PRECHECK_USB alone, so callers that add a bit should combine it with mode()
    // to keep the pre-check.
    uint32_t mode_ = 1;
};

// Implements the job flow as virtual steps. fullSequence() fixes their order, and a subclass
// normally replaces startStep() or bodyStep() only. fullSequence() never calls
// authenticationStep(); the start steps that need it do.
class CUnitSeq : public CSequence {
public:
    using CSequence::CSequence;
    int run(CRequest& request, const TessComConf& conf, CResponseFilter& filter) override;
    virtual int fullSequence(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt);
    virtual int PreCheck(const TessComConf& conf, CRequest& request, uint32_t attempt);
    virtual int startStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt);
    virtual int bodyStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt);
    virtual int endStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt);
    virtual int jobConfigurationStep(const TessComConf* conf, uint32_t attempt, const std::wstring& jobId,
                                     const wchar_t* service);
    virtual int send(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt,
                     const StepHook* hooks, uint32_t hookCount);
    virtual int authenticationStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter,
                                   uint32_t attempt);

protected:
    int startHooks(StepHook (&hooks)[2]) const;
    int bodyHooks(StepHook (&hooks)[3], CDataSizeFilter& sizeFilter, int& declaredSize) const;
    int endHooks(StepHook (&hooks)[1]) const;
    // For overrides of startStep(): sends the start as a separate request, so the request passed
    // in stays the body request.
    int jobStart(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt);
    int sendChain(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt,
                  bool prepareBodies);
    // Sends the end through the virtual endStep(), so a subclass can change it.
    int closeJob(CRequest& request, const std::wstring& jobId, const TessComConf& conf, uint32_t attempt);
};

// For commands that consist of one exchange, such as the capability queries: the request itself is
// sent as the start.
class CSimpleSeq : public CUnitSeq {
public:
    using CUnitSeq::CUnitSeq;
    int authenticationStep(CRequest&, const TessComConf&, CResponseFilter&, uint32_t) override { return TESS_OK; }
};

// Splits the job into a start made from a clone and a chain of body requests, without logging in.
class CJobSeq : public CUnitSeq {
public:
    using CUnitSeq::CUnitSeq;
    int startStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt) override;
    int bodyStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt) override;
    int authenticationStep(CRequest&, const TessComConf&, CResponseFilter&, uint32_t) override { return TESS_OK; }
};

// Authenticates before the start; the body step is inherited unchanged.
class CJobAuthSeq : public CJobSeq {
public:
    using CJobSeq::CJobSeq;
    int startStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt) override;
};

// Prepares each body with the callback and key before sending it; the start is that of CJobSeq.
class CJobWithEncryptSeq : public CJobSeq {
public:
    using CJobSeq::CJobSeq;
    int bodyStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt) override;
};

// Adds the authenticated start of CJobAuthSeq to the inherited body preparation. The start is
// repeated here because the class derives from the other branch.
class CJobAuthWithEncryptSeq : public CJobWithEncryptSeq {
public:
    using CJobWithEncryptSeq::CJobWithEncryptSeq;
    int startStep(CRequest& request, const TessComConf& conf, CResponseFilter& filter, uint32_t attempt) override;
};

// Hook functions handed to the transport (exposed for tests).
int __cdecl dataSizeHook(const cmdspec_t* response, void* context, void* record);
int __cdecl progressHook(const cmdspec_t* response, void* context, void* record);
int __cdecl progressHookWithoutResponse(const cmdspec_t* response, void* context, void* record);
int __cdecl statusHook(const cmdspec_t* response, void* context, void* record);
// Decimal datasize: white space around allowed, no sign, no overflow; false when malformed.
bool parseDataSize(const wchar_t* text, int& value);
std::wstring newJobDescription();
std::wstring commandNamespaceUri();

}  // namespace tess
