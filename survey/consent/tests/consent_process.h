// ZorvikConsent.exe started from a copy in a scratch folder with its own catalogue, and the
// machine state its runs touch (real consent store, download host setting) saved and restored.
#pragma once
#include <windows.h>
#include <string>

#include "test_process.h"
#include "test_support.h"

class ConsentProcess {
public:
    ConsentProcess();
    ConsentProcess(const ConsentProcess&) = delete;
    ConsentProcess& operator=(const ConsentProcess&) = delete;

    bool Start(const std::wstring& arguments);
    // The visible top-level window of the process that has a control with that id.
    HWND WaitForDialog(int controlId, DWORD timeoutMs = 8000) const;
    // Exit code, or STILL_ACTIVE when it has not ended in time.
    DWORD WaitExit(DWORD timeoutMs = 8000);
    const std::wstring& folder() const { return dir_.path(); }

private:
    testsupport::TempDir dir_{L"consentexe"};
    testsupport::TestProcess process_;  // declared last: ended before the folder goes
};

// Sets the download host of the policy document for the scope; restores the previous value.
class DownloadHostSetting {
public:
    explicit DownloadHostSetting(const std::wstring& host);
    ~DownloadHostSetting();
    DownloadHostSetting(const DownloadHostSetting&) = delete;
    DownloadHostSetting& operator=(const DownloadHostSetting&) = delete;

private:
    bool hadValue_ = false;
    std::wstring previous_;
};

// The real consent store and the cached policy document emptied for the scope and removed
// afterwards.
class RealConsentStoreScope {
public:
    RealConsentStoreScope();
    ~RealConsentStoreScope();
    RealConsentStoreScope(const RealConsentStoreScope&) = delete;
    RealConsentStoreScope& operator=(const RealConsentStoreScope&) = delete;
    DWORD ValueCount() const;
};
