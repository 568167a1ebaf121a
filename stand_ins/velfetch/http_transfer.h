// One file over HTTP or HTTPS through WinINet into a partial file: continues a partial file left
// by an earlier try with a range request, reports its progress, and can be aborted from another
// thread.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <functional>
#include <string>

#include "lock.h"

namespace velfetch {

struct Login {
    DWORD target = 0;  // kCredentialTargetServer or kCredentialTargetProxy
    std::wstring user;
    std::wstring password;
    ~Login();  // the password does not outlive the login
};

enum class TransferEnd { Done, Cancelled, Failed, Transient };

struct TransferOutcome {
    TransferEnd end = TransferEnd::Failed;
    LONG error = 0;        // HRESULT-style code of a failure
    DWORD httpStatus = 0;
};

class HttpTransfer {
public:
    using Progress = std::function<void(ULONGLONG received, ULONGLONG total)>;

    // A transfer that receives nothing for silenceLimit milliseconds ends as a transient error.
    HttpTransfer(HINTERNET session, const Login* serverLogin, const Login* proxyLogin, DWORD silenceLimit);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Fetches url into partPath, continuing what partPath holds already.
    TransferOutcome Run(const std::wstring& url, const std::wstring& partPath, const Progress& progress);
    // Any thread: makes a running transfer end as cancelled as soon as its current call returns.
    void Abort();

private:
    TransferOutcome Request(const std::wstring& url, ULONGLONG offset, HINTERNET& connection, HINTERNET& request);
    TransferOutcome Receive(HINTERNET request, HANDLE file, ULONGLONG offset, ULONGLONG total, const Progress& progress);
    bool Aborted() const;
    TransferOutcome SilenceAfterATimeOut(DWORD lastData) const;
    void Publish(HINTERNET request);
    HINTERNET TakeCurrent();
    void Close(HINTERNET& connection, HINTERNET& request);

    HINTERNET session_;
    const Login* serverLogin_;
    const Login* proxyLogin_;
    DWORD silenceLimit_;
    lock::CriticalSection lock_;  // guards current_ between the transfer and Abort
    HINTERNET current_ = nullptr;
    volatile LONG aborted_ = 0;
};

// The code of a WinINet failure; transient when a later try may work (time-outs, lost connections).
LONG WinInetError(DWORD error);
bool IsTransientWinInetError(DWORD error);

}  // namespace velfetch
