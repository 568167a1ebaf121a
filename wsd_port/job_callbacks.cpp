// Completion callback and event sink of a print job.
#include "job_callbacks.h"

#include <new>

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

HRESULT STDMETHODCALLTYPE CSendFileAsyncCallback::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IWSDAsyncCallback)) {
        *object = static_cast<IWSDAsyncCallback*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CSendFileAsyncCallback::AddRef()
{
    return InterlockedIncrement(&refs_);
}

ULONG STDMETHODCALLTYPE CSendFileAsyncCallback::Release()
{
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0)
        delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE CSendFileAsyncCallback::AsyncOperationComplete(IWSDAsyncResult*, IUnknown*)
{
    SetEvent(event_);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPrinterServiceEventNotify::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IPrinterServiceTypeEventNotify)) {
        *object = static_cast<IPrinterServiceTypeEventNotify*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CPrinterServiceEventNotify::AddRef()
{
    return InterlockedIncrement(&refs_);
}

ULONG STDMETHODCALLTYPE CPrinterServiceEventNotify::Release()
{
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0)
        delete this;
    return left;
}
