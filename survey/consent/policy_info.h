// The privacy-policy version document: its version and link addresses, downloaded over HTTPS
// at start-up and cached as version.xml in the survey data folder.
#pragma once
#include <windows.h>
#include <string>

#include "consent_store.h"

namespace consent {

enum PolicyElement {
    kPolicyVersion = 0,
    kPrivacyPolicyWw = 1,
    kPrivacyPolicyCn = 2,
    kServiceDetailWw = 3,
    kServiceDetailCn = 4,
    kAnalysisDetailWw = 5,
    kAnalysisDetailCn = 6,
};

inline constexpr wchar_t kPolicyDocumentPath[] = L"/rmds/zk/zkd/privacy_policy/version.xml";
inline constexpr wchar_t kPolicyCacheFile[] = L"version.xml";
inline constexpr wchar_t kDefaultDownloadHost[] = L"download.brivane.com";
// REG_SZ in the suite registry store naming the download host (with an optional :port).
inline constexpr wchar_t kDownloadHostValue[] = L"PolicyDownloadHost";

inline constexpr DWORD kConnectTimeoutMs = 2000;
inline constexpr DWORD kTransferTimeoutMs = 5000;
inline constexpr size_t kMaxDocumentBytes = 1 << 20;

// https:// + the download host setting + the document path.
std::wstring PolicyDocumentUrl();

// Text between <name> and </name>; empty when either is missing or they are out of order.
// Index 0 gives "0" for an empty value; indexes outside 0..6 give an empty text.
std::wstring PolicyValueOf(const std::wstring& text, int index);
bool IsValidPolicyDocument(const std::wstring& text);

class PolicyInfo {
public:
    explicit PolicyInfo(const survey::ConsentStore& store);

    // Downloads into the survey data folder; 1 when a valid document was stored.
    int Refresh();
    int RefreshInto(const std::wstring& folder, const std::wstring& url);

    std::wstring GetValue(int index);
    DWORD Version();  // decimal value of element 0

    void SetFolder(std::wstring folder) { folder_ = std::move(folder); }

private:
    int Download(void* session, const std::wstring& url);
    void LoadCache();
    std::wstring CachePath() const;

    const survey::ConsentStore& store_;
    std::wstring text_;
    std::wstring folder_;
};

}  // namespace consent
