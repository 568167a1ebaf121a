// The two objects a print job hands to the WSD run time: the completion callback of the
// document send and the (silent) sink of the job status events.
#pragma once
#include "com_object.h"
#include "print_service_proxy.h"

// Signals its own duplicate of the completion event, so a completion that arrives after the
// connection is gone never touches a closed (or reused) handle.
class CSendFileAsyncCallback final : public ComObject<IWSDAsyncCallback> {
public:
    // NULL when the event cannot be duplicated or memory is short.
    static CSendFileAsyncCallback* Create(HANDLE completionEvent);

    HRESULT STDMETHODCALLTYPE AsyncOperationComplete(IWSDAsyncResult* result, IUnknown* asyncState) override;

private:
    explicit CSendFileAsyncCallback(HANDLE event) : event_(event) {}
    ~CSendFileAsyncCallback();
    HANDLE event_;
};

class CPrinterServiceEventNotify final : public ComObject<IPrinterServiceTypeEventNotify> {
public:
    CPrinterServiceEventNotify() = default;

    HRESULT STDMETHODCALLTYPE PrinterElementsChangeEvent(PRINTER_ELEMENTS_CHANGE_EVENT_TYPE*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PrinterStatusSummaryEvent(PRINTER_STATUS_SUMMARY_EVENT_TYPE*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PrinterStatusConditionEvent(PRINTER_STATUS_CONDITION_EVENT_TYPE*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PrinterStatusConditionClearedEvent(PRINTER_STATUS_CONDITION_CLEARED_EVENT_TYPE*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE JobStatusEvent(JOB_STATUS_EVENT_TYPE*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE JobEndStateEvent(JOB_END_STATE_EVENT_TYPE*) override { return S_OK; }

private:
    ~CPrinterServiceEventNotify() = default;
};
