// Requests: one command of the printer protocol (service, operation, step, ordered parameters,
// authentication parameters, data blob), flattened into the transport's command record.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "command_record.h"
#include "node.h"
#include "tessline.h"
#include "text.h"

namespace tess {

class CResponseFilter;

// Supplies the UTF-8 password for an authentication text: negative when it cannot be
// obtained, positive when it cannot be prepared.
using PasswordCallback = int (*)(const wchar_t* authText, std::string& utf8);
// Enciphers a questionnaire body with the start response's pairs; returns an export code.
using BodyCallback = int (*)(const TessPLIRecord* source, std::vector<uint8_t>& enciphered, const wchar_t* format,
                             const wchar_t* baseKey, const PairList& startPairs, std::wstring& checksum);

class CRequest;
// Runs after a successful exchange; its result becomes the exchange result.
class ResponsePostProcessor {
public:
    virtual ~ResponsePostProcessor() = default;
    virtual int process(CResponseFilter& filter, CRequest& request) = 0;
};

bool isValidJobId(uint32_t id);
uint32_t nextValidJobId(uint32_t id);
uint32_t randomValidJobId();
std::wstring jobIdText(uint32_t id);  // "%08u"

class CRequest {
public:
    CRequest(const wchar_t* service, uint32_t operationId, const wchar_t* jobDescription, int step);
    virtual ~CRequest();
    CRequest(const CRequest&) = delete;
    CRequest& operator=(const CRequest&) = delete;

    virtual std::unique_ptr<CRequest> clone() const = 0;
    // Builds the record into the holder; 0, 1 when a field cannot be built, 7 memory.
    int flatten(cmdspec_autoptr& holder) const;
    virtual int buildCommandRecord(cmdspec_t& record) const = 0;

    std::wstring operationName() const;
    const std::wstring& serviceName() const { return service_; }
    bool addParam(const NodeList& nodes);
    bool addNode(const node_t& node);                 // same name replaced
    bool addParam(const std::wstring& name, const std::wstring& value);
    bool addNodeAllowDuplicate(const node_t& node);
    bool addAuthNode(const node_t& node);             // same name replaced
    void setData(const void* data, size_t size);
    const std::vector<uint8_t>& data() const { return data_; }
    void setAppDataPath(const std::wstring& path, uint32_t mode);
    void appendRequest(CRequest* next);
    virtual int buildAuthAnswer(const PairList& challenge, const wchar_t* authText, PasswordCallback callback);
    // 0, or a code when the authentication-request parameters cannot be added.
    virtual int addAuthRequestParams();
    bool setJobId(const std::wstring& text);
    std::wstring jobIdText() const;
    void takeNextJobId();
    void setStep(int step) { step_ = step; }
    int step() const { return step_; }
    uint32_t operationId() const { return operationId_; }
    CRequest* nextRequest() const { return next_; }
    void setPreCheck(bool on) { preCheck_ = on; }
    bool isPreCheck() const { return preCheck_; }
    void setPostProcessor(ResponsePostProcessor* processor) { postProcessor_ = processor; }
    ResponsePostProcessor* postProcessor() const { return postProcessor_; }
    virtual int prepareBody(const std::wstring& jobId, const PairList& startPairs, const wchar_t* baseKey,
                            BodyCallback callback);
    virtual std::wstring bodyFormat() const { return {}; }
    // The parameter list of one command: order, bidi, authentication and job id rules applied.
    NodeList buildParameterSet() const;
    int kind() const;
    size_t indexOf(const std::wstring& name) const;
    const NodeList& parameters() const { return params_; }
    const NodeList& authParameters() const { return authParams_; }
    uint32_t jobId() const { return jobId_; }
    void setJobIdNumber(uint32_t id) { jobId_ = id; }

protected:
    int buildRecordFields(cmdspec_t& record) const;
    const wchar_t* jobDescription() const { return jobDescription_; }
    void copyAuthParamsFrom(const CRequest& other) { authParams_ = other.authParams_; }
    void clearAuthParams() { authParams_.clear(); }

private:
    std::wstring service_;
    uint32_t operationId_;
    int step_;
    NodeList params_;
    NodeList authParams_;
    std::vector<uint8_t> data_;
    std::wstring appDataPath_;
    uint32_t appDataMode_ = 0;
    const wchar_t* jobDescription_;
    uint32_t jobId_;
    CRequest* next_ = nullptr;
    ResponsePostProcessor* postProcessor_ = nullptr;
    bool preCheck_ = false;
};

class CSimpleRequest : public CRequest {
public:
    using CRequest::CRequest;
    std::unique_ptr<CRequest> clone() const override;
    int buildCommandRecord(cmdspec_t& record) const override;
};

class CAuthRequest : public CSimpleRequest {
public:
    using CSimpleRequest::CSimpleRequest;
    std::unique_ptr<CRequest> clone() const override;
    int buildAuthAnswer(const PairList& challenge, const wchar_t* authText, PasswordCallback callback) override;
    int addAuthRequestParams() override;
};

class CPliSendQuestionnaireRequest : public CAuthRequest {
public:
    CPliSendQuestionnaireRequest(const wchar_t* service, uint32_t operationId, const wchar_t* jobDescription, int step,
                                 const TessPLIRecord* record);
    std::unique_ptr<CRequest> clone() const override;
    int prepareBody(const std::wstring& jobId, const PairList& startPairs, const wchar_t* baseKey,
                    BodyCallback callback) override;
    std::wstring bodyFormat() const override;

private:
    const TessPLIRecord* record_;
};

}  // namespace tess
