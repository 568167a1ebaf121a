// Running a list to its end: the worker of the download window, which retries a list that did not
// fully succeed, and the two windowless runs of INITITEM and STARTLATESTDL. Each ends with the
// script event DL_FINISH_EVENT "0"; the script learns the outcome from DL_FAILED, NO_WEBCONECTED
// and the DL_LIST variables.
#pragma once
#include <windows.h>

#include "download_list.h"
#include "downloaded_code.h"  // SetDownloadFailed
#include "seam.h"

// The proxy login of STARTLATESTDL's run, through the login actions: both fill the two buffers
// (user 514, password 257 characters). load reads the stored login; prompt asks the user and is
// false when refused. Tests answer in place of the credential store and the user.
struct ProxyLoginRoutines {
    void (*load)(wchar_t* user, wchar_t* password);
    bool (*prompt)(wchar_t* user, wchar_t* password);
    static ProxyLoginRoutines Real();
};
using ProxyLoginSeam = Seam<ProxyLoginRoutines>;

constexpr size_t kProxyUserChars = 514;
constexpr size_t kProxyPasswordChars = 257;

// Starts the worker of a windowed run; the list is held until the worker ends.
bool StartDownloadWorker(DownloadList* list);
// The worker's run on the calling thread (what the worker thread does).
void RunDownloadWorker(DownloadList* list);

// Windowless runs on the calling thread with the login of PXUID and PXPSD: 1.
DWORD DownloadAppXmlQuiet(DownloadList* list);
// Windowless run with the stored login and up to three new prompts after a 407 answer; true
// when the last result was 0.
bool DownloadLatestXmlQuiet(DownloadList* list);

bool IsCaptureMode();
// PXUID and PXPSD into the buffers, cut to their room.
void GetProxyLoginVariables(wchar_t* user, wchar_t* password);
// The DL_LIST variables of a finished list.
void SetDownloadListVariables(const DownloadList& list);
