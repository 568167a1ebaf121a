// The results a download item carries, and how the worker names them in the debug log.
#pragma once
#include <windows.h>

#include <string>

enum : DWORD {
    kDownloadOk = 0,
    kDownloadTransferred = 6,              // transferred, completion under way
    kDownloadNotReported = 0x0FFFFFFF,
    kDownloadFailed = 0x80000000,          // no local path, or COM failed in the download thread
    kDownloadCancelled = 0x80000008,
    kDownloadNoLibrary = 0x80000009,       // the library failed to load, bind or initialise
    kDownloadJobError = 0x8000000A,        // the job reported an error, or its state could not be read
    kDownloadServerLogin = 0x8000000C,     // HTTP 401
    kDownloadProxyLogin = 0x8000000D,      // HTTP 407
    kDownloadNoConnection = 0x8000000F,
    kDownloadThreadFailed = 0x8FFFFFFE,    // the download thread ended with an exception
};

// The worker's log text of a result that is not success.
std::wstring DownloadResultText(DWORD result);
// Results after which a later run of the same list does not fetch the item again.
inline bool IsSettledResult(DWORD result)
{
    return result == kDownloadOk || result == kDownloadJobError || result == kDownloadThreadFailed;
}
// Results that stop a run of the list.
inline bool StopsTheList(DWORD result)
{
    return result == kDownloadServerLogin || result == kDownloadProxyLogin || result == kDownloadNoConnection ||
           result == kDownloadCancelled || result == kDownloadThreadFailed;
}
