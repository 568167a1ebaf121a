// Request classes and the rules that turn a request into one command record.
#include "request.h"

#include <windows.h>
#include <ntsecapi.h>
#include <cstring>
#include <cwchar>

#include "logging.h"
#include "operations.h"
#include "ormisec.h"
#include "security_material.h"

namespace tess {

namespace {

// Keeps drawn ids below 100000000, so they fit the eight digits of the "%08u" text.
constexpr uint32_t kJobIdModulus = 100000000;

bool copyField(wchar_t* dest, size_t capacity, const std::wstring& text)
{
    // The capacity counts the terminator: a 256-character field takes at most 255 characters, and
    // longer text is refused rather than cut.
    if (text.size() >= capacity)
        return false;
    wmemcpy(dest, text.c_str(), text.size() + 1);
    return true;
}

uint32_t drawRandom()
{
    uint32_t value = 0;
    // A failed draw gives 0, which isValidJobId rejects, so randomValidJobId draws again.
    if (!RtlGenRandom(&value, sizeof value))
        return 0;
    return value % kJobIdModulus;
}

}  // namespace

bool isValidJobId(uint32_t id)
{
    // Ids 0 to 100 and 12345678 are excluded; 101 is the lowest usable id.
    return id > 100 && id != 12345678;
}

uint32_t nextValidJobId(uint32_t id)
{
    // Increments before testing, so the result differs from the id passed in: 12345677 gives
    // 12345679, and 5 gives 101.
    do {
        ++id;
    } while (!isValidJobId(id));
    return id;
}

uint32_t randomValidJobId()
{
    // Starting from the invalid 0 forces at least one draw.
    uint32_t id = 0;
    while (!isValidJobId(id))
        id = drawRandom();
    return id;
}

std::wstring jobIdText(uint32_t id)
{
    wchar_t buf[16];
    swprintf(buf, 16, L"%08u", id);
    return buf;
}

// The description is kept as a pointer, not copied, and clones are built from that same pointer,
// so the caller's text must outlive the request and its clones. A null pointer becomes an empty
// literal, which adds no parameter.
CRequest::CRequest(const wchar_t* service, uint32_t operationId, const wchar_t* jobDescription, int step)
    : service_(service ? service : L""), operationId_(operationId), step_(step),
      jobDescription_(jobDescription ? jobDescription : L""), jobId_(randomValidJobId())
{
    if (*jobDescription_)
        insertOrdered(params_, node_t(L"ormi:job_description", jobDescription_, 1), true, false);
}

CRequest::~CRequest() = default;

int CRequest::flatten(cmdspec_autoptr& holder) const
{
    return buildCommandRecord(*holder.get());
}

std::wstring CRequest::operationName() const
{
    return tess::operationName(operationId_, step_);
}

bool CRequest::addParam(const NodeList& nodes)
{
    if (nodes.empty())
        return false;
    for (const node_t& node : nodes)
        addNode(node);
    return true;
}

bool CRequest::addNode(const node_t& node)
{
    return insertOrdered(params_, node, true, false);
}

bool CRequest::addParam(const std::wstring& name, const std::wstring& value)
{
    return addNode(node_t(name, value));
}

bool CRequest::addNodeAllowDuplicate(const node_t& node)
{
    return insertOrdered(params_, node, false, true);
}

bool CRequest::addAuthNode(const node_t& node)
{
    return insertOrdered(authParams_, node, true, false);
}

void CRequest::setData(const void* data, size_t size)
{
    // The previous body is wiped before the new bytes are copied in; the caller keeps ownership of
    // its buffer.
    wipe(data_);
    if (data && size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        data_.assign(bytes, bytes + size);
    }
}

void CRequest::setAppDataPath(const std::wstring& path, uint32_t mode)
{
    appDataPath_ = path;
    // Mode 0 is stored as 1, so a request with a path does not carry mode 0 into its record.
    appDataMode_ = mode == 0 ? 1 : mode;
}

void CRequest::appendRequest(CRequest* next)
{
    // Walks to the tail, so requests run in the order they were appended. The links do not own
    // their targets, which must stay alive as long as the chain is used.
    CRequest* last = this;
    while (last->next_)
        last = last->next_;
    last->next_ = next;
    // The appended request takes this request's numeric id, so both commands belong to one job;
    // requests already linked behind it keep theirs.
    if (next)
        next->jobId_ = jobId_;
}

int CRequest::buildAuthAnswer(const PairList&, const wchar_t*, PasswordCallback)
{
    return TESS_OK;
}

int CRequest::addAuthRequestParams()
{
    return TESS_OK;
}

bool CRequest::setJobId(const std::wstring& text)
{
    if (text.empty())
        return false;
    return addNode(node_t(L"ormi:jobID", text));
}

std::wstring CRequest::jobIdText() const
{
    // An explicit ormi:jobID parameter wins over the numeric id. Without one, only kind 1 falls
    // back to the number; other kinds yield an empty text.
    size_t at = indexOf(L"ormi:jobID");
    if (at < params_.size())
        return params_[at].value();
    return kind() == 1 ? tess::jobIdText(jobId_) : std::wstring();
}

// A retry is a new job: the earlier job id and authentication answer are never sent again.
void CRequest::takeNextJobId()
{
    // The parameter has to go as well as the number, since jobIdText() would otherwise go on
    // returning the old id.
    size_t at = indexOf(L"ormi:jobID");
    if (at < params_.size())
        params_.erase(params_.begin() + static_cast<std::ptrdiff_t>(at));
    authParams_.clear();
    // Counts on from the numeric id, not from the text of the erased parameter.
    jobId_ = nextValidJobId(jobId_);
}

int CRequest::prepareBody(const std::wstring&, const PairList&, const wchar_t*, BodyCallback)
{
    return TESS_OK;
}

int CRequest::kind() const
{
    return operationKind(operationId_);
}

size_t CRequest::indexOf(const std::wstring& name) const
{
    for (size_t i = 0; i < params_.size(); ++i) {
        if (params_[i].name() == name)
            return i;
    }
    // The list size stands for "not found", so callers must compare the result with size() before
    // indexing.
    return params_.size();
}

NodeList CRequest::buildParameterSet() const
{
    // Works on a copy, so the step-dependent additions below never enter params_ and the same
    // request can be flattened again at another step.
    NodeList list = params_;
    int k = kind();
    // The bidi flag and authentication parameters go only into the start step; at other steps
    // authParams_ stays stored but is left out.
    if (step_ == STEP_START) {
        if (k == 0)
            insertOrdered(list, node_t(L"ormi:bidi", L"1"), true, false);
        else if (k == 1)
            insertOrdered(list, node_t(L"ormi:bidi", L"0"), true, false);
        for (const node_t& node : authParams_)
            insertOrdered(list, node, true, false);
    }
    // Applies at every step of a kind 1 operation. Both flags are false here, unlike the replacing
    // inserts above, because params_ may already hold an explicit job id.
    if (k == 1)
        insertOrdered(list, node_t(L"ormi:jobID", tess::jobIdText(jobId_)), false, false);
    return list;
}

int CRequest::buildRecordFields(cmdspec_t& record) const
{
    if (!copyField(record.service, 256, service_)) {
        TESS_ERROR(TESS_FAILURE, L"failed to copy service-type in request command.");
        return TESS_FAILURE;
    }
    if (!copyField(record.operation, 256, operationName())) {
        TESS_ERROR(TESS_FAILURE, L"failed to copy operation in request command.");
        return TESS_FAILURE;
    }
    if (flattenParameters(buildParameterSet(), record.params, record.param_count) != TESS_OK) {
        TESS_ERROR(TESS_FAILURE, L"failed to set param-set in request command.");
        return TESS_FAILURE;
    }
    // The record borrows the body: this request must stay alive, and its data unchanged, until the
    // record has been used.
    record.data = data_.empty() ? nullptr : data_.data();
    record.data_size = static_cast<uint32_t>(data_.size());
    if (!appDataPath_.empty()) {
        if (!copyField(record.app_data_path, 512, appDataPath_)) {
            TESS_ERROR(TESS_FAILURE, L"failed to copy AppDataPath in request command.");
            return TESS_FAILURE;
        }
        record.app_data_mode = appDataMode_;
    }
    return TESS_OK;
}

std::unique_ptr<CRequest> CSimpleRequest::clone() const
{
    // Only the constructor arguments and the job id carry over; other parameters, the body and the
    // chain links do not. For kind 1 the numeric id becomes an explicit parameter of the copy,
    // which pins it although the copy drew its own number.
    auto copy = std::make_unique<CSimpleRequest>(serviceName().c_str(), operationId(), jobDescription(), step());
    std::wstring id = jobIdText();
    if (!id.empty())
        copy->setJobId(id);
    return copy;
}

int CSimpleRequest::buildCommandRecord(cmdspec_t& record) const
{
    return buildRecordFields(record);
}

std::unique_ptr<CRequest> CAuthRequest::clone() const
{
    auto copy = std::make_unique<CAuthRequest>(serviceName().c_str(), operationId(), jobDescription(), step());
    // Authentication parameters are carried over but no job id, so the copy goes by the random
    // number its constructor drew.
    copy->copyAuthParamsFrom(*this);
    return copy;
}

int CAuthRequest::addAuthRequestParams()
{
    SecurityMaterial material;
    if (loadSecurityMaterial(material) != MATERIAL_OK)
        return TESS_PASSWORD_UNPREPARED;
    addAuthNode(node_t(L"vbr:zkdatakey3", std::wstring(material.authRequestValue.begin(), material.authRequestValue.end())));
    return TESS_OK;
}

namespace {

int obtainPassword(const wchar_t* authText, PasswordCallback callback, std::string& password)
{
    // Without a callback the authentication text itself serves as the password, with null read as
    // empty.
    if (callback) {
        int rc = callback(authText, password);
        return rc < 0 ? TESS_PASSWORD_UNAVAILABLE : (rc > 0 ? TESS_PASSWORD_UNPREPARED : TESS_OK);
    }
    return toUtf8(authText ? authText : L"", password) ? TESS_OK : TESS_PASSWORD_UNAVAILABLE;
}

}  // namespace

int CAuthRequest::buildAuthAnswer(const PairList& challenge, const wchar_t* authText, PasswordCallback callback)
{
    KeyValueList pairs;
    if (!toUtf8(challenge, pairs))
        return TESS_FAILURE;
    std::string password;
    if (int rc = obtainPassword(authText, callback, password))
        return rc;
    SecurityMaterial material;
    if (loadSecurityMaterial(material) != MATERIAL_OK) {
        wipe(password);
        return TESS_PASSWORD_UNPREPARED;
    }
    std::string answer;
    int rc = authenticationAnswer(material, pairs, password, answer);
    wipe(password);
    if (rc != SEC_OK) {
        TESS_ERROR(rc, L"failed to build the authentication answer.");
        return TESS_FAILURE;
    }
    // Drops the vbr:zkdatakey3 request parameter added by addAuthRequestParams, so the next start
    // step carries the answer instead of asking again. Clearing only after success leaves the
    // earlier parameters intact when the answer cannot be built.
    clearAuthParams();
    addAuthNode(node_t(L"vbr:zkdatakey1", std::wstring(material.userName.begin(), material.userName.end())));
    addAuthNode(node_t(L"vbr:zkdatakey2", std::wstring(answer.begin(), answer.end())));
    wipe(answer);
    return TESS_OK;
}

CPliSendQuestionnaireRequest::CPliSendQuestionnaireRequest(const wchar_t* service, uint32_t operationId,
                                                           const wchar_t* jobDescription, int step,
                                                           const TessPLIRecord* record)
    : CAuthRequest(service, operationId, jobDescription, step), record_(record)
{
}

std::unique_ptr<CRequest> CPliSendQuestionnaireRequest::clone() const
{
    // The copy shares the caller's record pointer, which neither request owns. The enciphered body
    // is not copied, so the clone needs its own prepareBody call.
    auto copy = std::make_unique<CPliSendQuestionnaireRequest>(serviceName().c_str(), operationId(), jobDescription(),
                                                               step(), record_);
    copy->copyAuthParamsFrom(*this);
    return copy;
}

std::wstring CPliSendQuestionnaireRequest::bodyFormat() const
{
    return record_ && record_->format ? record_->format : L"";
}

int CPliSendQuestionnaireRequest::prepareBody(const std::wstring& jobId, const PairList& startPairs,
                                              const wchar_t* baseKey, BodyCallback callback)
{
    if (!callback)
        return TESS_FAILURE;
    std::vector<uint8_t> enciphered;
    std::wstring checksum;
    std::wstring format = bodyFormat();
    int rc = callback(record_, enciphered, format.c_str(), baseKey, startPairs, checksum);
    if (rc != TESS_OK)
        return rc;
    // The size counts enciphered bytes, not source bytes, because those are what is sent. An empty
    // job id fails first and stops the chain before anything is added.
    bool ok = setJobId(jobId) && addParam(L"ormi:datasize", std::to_wstring(enciphered.size())) &&
              addParam(L"vbr:zkdatakey6", checksum) && addParam(L"ormi:continue", L"OFF");
    if (!ok)
        return TESS_FAILURE;
    // The body is stored last, so a failed parameter leaves the earlier data in place.
    setData(enciphered.data(), enciphered.size());
    return TESS_OK;
}

}  // namespace tess
