// Response filters: hold the transport's response records of one command, answer questions
// about them and turn them into the records the exports return.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "norrow_mng.h"
#include "tessline.h"
#include "text.h"
#include "transport_api.h"

namespace tess {

// Internal codes that never leave the library.
enum FilterCode {
    FILTER_FOUND = 30084,
    FILTER_NOT_FOUND = 43,
    FILTER_NO_RESPONSES = 7600123,
    FILTER_BAD_ARGUMENT = 9991,
    FILTER_NO_MEMORY = 662,
    FILTER_RECORD_BUILT = 8769,
    FILTER_EMPTY_FORMAT = 840,
};

enum ResponseStatus { RESPONSE_OK = 0, RESPONSE_NG = 1, RESPONSE_OTHER = 2, RESPONSE_MISSING = 3 };

// Code of an ormi:response_detail text (TESS_NG_WITHOUT_DETAIL for empty, TESS_FAILURE for unknown texts).
int detailCodeOf(const std::wstring& detail);

class CResponseFilter {
public:
    CResponseFilter() = default;
    virtual ~CResponseFilter();
    CResponseFilter(const CResponseFilter&) = delete;
    CResponseFilter& operator=(const CResponseFilter&) = delete;

    virtual int readOwnText(std::wstring& text) const;
    int status() const;
    int detailCode() const;
    std::wstring detailText() const;
    std::wstring jobId() const;
    // First match anywhere in the responses; NULL when none.
    const wchar_t* valueOf(const wchar_t* name) const;
    void releaseResponses();
    // The filter keeps its own reference to the transport library until it has released them.
    void takeResponses(cmdspec_t* records, uint32_t count, const TransportLibrary& library);
    void forgetResponses();
    // Reads records that the transport still owns; forgetResponses ends the look.
    void lookAt(const cmdspec_t* records, uint32_t count);
    virtual int verify();
    void freePairs();
    void takePairs(std::unique_ptr<PairList> pairs);
    int keepStartPairs();
    const PairList* pairs() const { return pairs_.get(); }
    size_t appendPairsOf(size_t index, PairList* out) const;
    bool joinedData(std::vector<uint8_t>& out) const;
    void borrow(const CResponseFilter& other);
    int find(const wchar_t* name, const wchar_t* attributeName, const wchar_t* attributeValue,
             const cmdparam_t** match) const;
    const cmdspec_t* responseAt(size_t index) const;
    size_t responseCount() const;

protected:
    const cmdspec_t* records() const;

private:
    cmdspec_t* responses_ = nullptr;
    uint32_t count_ = 0;
    std::unique_ptr<TransportLibrary> releaser_;
    const CResponseFilter* borrowed_ = nullptr;
    std::unique_ptr<PairList> pairs_;
};

class CDataSizeFilter : public CResponseFilter {
public:
    int readOwnText(std::wstring& text) const override;
};

// Copies one element into a caller's buffer (the query functions' buffer protocol).
class CPliServiceFilter : public CResponseFilter {
public:
    int buildResult(const wchar_t* element, wchar_t* buffer, unsigned int* length) const;
};

class CPliEncryptTypeFilter : public CPliServiceFilter {
public:
    int buildResult(wchar_t* buffer, unsigned int* length) const;
};

class CPliSupportFilter : public CResponseFilter {
public:
    int buildResult(TessPLIType* type) const;
};

class CPLICapabilitiesFilter : public CResponseFilter {
public:
    int buildResult(TessPliCapabilities* caps) const;
};

class CPliRawBlockFilter : public CResponseFilter {
public:
    int buildResult(TessPLIRecord* record) const;
    // TESS_OK when every block matches its checksum; TESS_CHECKSUM_MISMATCH when one does not or
    // carries none; TESS_PROTOCOL_FAILURE when the security setting is unusable.
    int verify() override;
};

// Splits ormi:support_data_format into an upper-cased list: TESS_ELEMENT_MISSING, TESS_ELEMENT_EMPTY,
// TESS_FAILURE for an empty item, TESS_NO_MEMORY.
int splitFormatList(const CResponseFilter& filter, TessPLIType* type);
void freeFormatList(TessPLIType* type);

}  // namespace tess
