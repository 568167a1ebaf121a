// Completion callback and event sink of a print job.
#include "job_callbacks.h"

#include <new>

// Turns the run time's completion call into a signal on an event handle the callback owns: Create
// duplicates the caller's handle, and the duplicate is closed with the last reference, or at once
// when the allocation fails.
CSendFileAsyncCallback* CSendFileAsyncCallback::Create(HANDLE completionEvent)
{
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), completionEvent, GetCurrentProcess(), &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    auto callback = new (std::nothrow) CSendFileAsyncCallback(own);
    if (!callback)
        CloseHandle(own);
    return callback;
}

CSendFileAsyncCallback::~CSendFileAsyncCallback()
{
    CloseHandle(event_);
}

HRESULT STDMETHODCALLTYPE CSendFileAsyncCallback::AsyncOperationComplete(IWSDAsyncResult*, IUnknown*)
{
    SetEvent(event_);
    return S_OK;
}

