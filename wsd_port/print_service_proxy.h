// WS-Print printer service proxy, in the shape the WSD code generator gives it: the proxy class
// over a WSD service proxy, the event sink interface and the (unused) print device proxy.
#pragma once
#include "com_object.h"
#include "ws_print_types.h"

MIDL_INTERFACE("6c1a8e52-3f0d-4b7e-9a41-2d8c5e7b9f10")
IPrinterServiceTypeEventNotify : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE PrinterElementsChangeEvent(PRINTER_ELEMENTS_CHANGE_EVENT_TYPE* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE PrinterStatusSummaryEvent(PRINTER_STATUS_SUMMARY_EVENT_TYPE* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE PrinterStatusConditionEvent(PRINTER_STATUS_CONDITION_EVENT_TYPE* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE PrinterStatusConditionClearedEvent(
        PRINTER_STATUS_CONDITION_CLEARED_EVENT_TYPE* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE JobStatusEvent(JOB_STATUS_EVENT_TYPE* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE JobEndStateEvent(JOB_END_STATE_EVENT_TYPE* body) = 0;
};
__CRT_UUID_DECL(IPrinterServiceTypeEventNotify, 0x6c1a8e52, 0x3f0d, 0x4b7e, 0x9a, 0x41, 0x2d, 0x8c, 0x5e, 0x7b,
                0x9f, 0x10)

#define WS_PRINT_TWO_WAY(Name, Request, Response)                                                   \
    virtual HRESULT STDMETHODCALLTYPE Name(const Request* body, Response** response) = 0;
#define WS_PRINT_BEGIN_END(Name, Request, Response)                                                 \
    virtual HRESULT STDMETHODCALLTYPE Begin##Name(const Request* body, IUnknown* asyncState,        \
                                                  IWSDAsyncCallback* callback,                        \
                                                  IWSDAsyncResult** result) = 0;                      \
    virtual HRESULT STDMETHODCALLTYPE End##Name(IWSDAsyncResult* result, Response** response) = 0;
#define WS_PRINT_EVENT(Name)                                                                        \
    virtual HRESULT STDMETHODCALLTYPE SubscribeTo##Name(IPrinterServiceTypeEventNotify* sink) = 0;  \
    virtual HRESULT STDMETHODCALLTYPE UnsubscribeTo##Name() = 0;

// The nine operations, the nine begin/end pairs and the six event subscriptions, in the
// generator's slot order.
#define WS_PRINT_OPERATIONS(X)                                                                      \
    X(CreatePrintJob, CREATE_PRINT_JOB_REQUEST_TYPE, CREATE_PRINT_JOB_RESPONSE_TYPE)                  \
    X(SendDocument, SEND_DOCUMENT_REQUEST_TYPE, SEND_DOCUMENT_RESPONSE_TYPE)                          \
    X(AddDocument, ADD_DOCUMENT_REQUEST_TYPE, ADD_DOCUMENT_RESPONSE_TYPE)                             \
    X(CancelJob, CANCEL_JOB_REQUEST_TYPE, CANCEL_JOB_RESPONSE_TYPE)                                   \
    X(GetPrinterElements, GET_PRINTER_ELEMENTS_REQUEST_TYPE, GET_PRINTER_ELEMENTS_RESPONSE_TYPE)      \
    X(GetJobElements, GET_JOB_ELEMENTS_REQUEST_TYPE, GET_JOB_ELEMENTS_RESPONSE_TYPE)                  \
    X(GetActiveJobs, GET_ACTIVE_JOBS_REQUEST_TYPE, GET_ACTIVE_JOBS_RESPONSE_TYPE)                     \
    X(GetJobHistory, GET_JOB_HISTORY_REQUEST_TYPE, GET_JOB_HISTORY_RESPONSE_TYPE)                     \
    X(SetEventRate, SET_EVENT_RATE_REQUEST_TYPE, SET_EVENT_RATE_RESPONSE_TYPE)
#define WS_PRINT_EVENTS(X)                                                                          \
    X(PrinterElementsChangeEvent)                                                                   \
    X(PrinterStatusSummaryEvent)                                                                    \
    X(PrinterStatusConditionEvent)                                                                  \
    X(PrinterStatusConditionClearedEvent)                                                           \
    X(JobStatusEvent)                                                                               \
    X(JobEndStateEvent)

MIDL_INTERFACE("3b7d2f61-8a4c-4e19-b2d5-71e0c93a6d24")
IPrinterServiceTypeProxy : public IUnknown
{
    WS_PRINT_OPERATIONS(WS_PRINT_TWO_WAY)
    virtual HRESULT STDMETHODCALLTYPE Init(IWSDServiceProxy* serviceProxy) = 0;
    WS_PRINT_OPERATIONS(WS_PRINT_BEGIN_END)
    WS_PRINT_EVENTS(WS_PRINT_EVENT)
};
__CRT_UUID_DECL(IPrinterServiceTypeProxy, 0x3b7d2f61, 0x8a4c, 0x4e19, 0xb2, 0xd5, 0x71, 0xe0, 0xc9, 0x3a, 0x6d,
                0x24)

#undef WS_PRINT_TWO_WAY
#undef WS_PRINT_BEGIN_END
#undef WS_PRINT_EVENT

class CPrinterServiceTypeProxy final : public ComObject<IPrinterServiceTypeProxy> {
public:
    // A synchronous operation gives up after this long: a printer that never answers must not
    // hold its caller forever.
    static const DWORD DefaultRequestTimeoutMs = 60000;

    CPrinterServiceTypeProxy() = default;
    void SetRequestTimeout(DWORD milliseconds) { requestTimeoutMs_ = milliseconds; }


#define WS_PRINT_TWO_WAY(Name, Request, Response)                                                   \
    HRESULT STDMETHODCALLTYPE Name(const Request* body, Response** response) override               \
    {                                                                                               \
        return CallOperation(PrinterOp_##Name, body, reinterpret_cast<void**>(response));           \
    }
#define WS_PRINT_BEGIN_END(Name, Request, Response)                                                 \
    HRESULT STDMETHODCALLTYPE Begin##Name(const Request* body, IUnknown* asyncState,                \
                                          IWSDAsyncCallback* callback, IWSDAsyncResult** result)    \
        override                                                                                    \
    {                                                                                               \
        return BeginOperation(PrinterOp_##Name, body, asyncState, callback, result);                \
    }                                                                                               \
    HRESULT STDMETHODCALLTYPE End##Name(IWSDAsyncResult* result, Response** response) override      \
    {                                                                                               \
        return EndOperation(result, reinterpret_cast<void**>(response));                            \
    }
#define WS_PRINT_EVENT(Name)                                                                        \
    HRESULT STDMETHODCALLTYPE SubscribeTo##Name(IPrinterServiceTypeEventNotify* sink) override      \
    {                                                                                               \
        return SubscribeEvent(PrinterEvent_##Name, sink);                                           \
    }                                                                                               \
    HRESULT STDMETHODCALLTYPE UnsubscribeTo##Name() override                                        \
    {                                                                                               \
        return UnsubscribeEvent(PrinterEvent_##Name);                                               \
    }
    WS_PRINT_OPERATIONS(WS_PRINT_TWO_WAY)
    HRESULT STDMETHODCALLTYPE Init(IWSDServiceProxy* serviceProxy) override;
    WS_PRINT_OPERATIONS(WS_PRINT_BEGIN_END)
    WS_PRINT_EVENTS(WS_PRINT_EVENT)
#undef WS_PRINT_TWO_WAY
#undef WS_PRINT_BEGIN_END
#undef WS_PRINT_EVENT

private:
    ~CPrinterServiceTypeProxy();
    HRESULT CallOperation(PrinterServiceOperation op, const void* body, void** response);
    HRESULT BeginOperation(PrinterServiceOperation op, const void* body, IUnknown* asyncState,
                           IWSDAsyncCallback* callback, IWSDAsyncResult** result);
    HRESULT EndOperation(IWSDAsyncResult* result, void** response);
    HRESULT SubscribeEvent(PrinterServiceEvent event, IPrinterServiceTypeEventNotify* sink);
    HRESULT UnsubscribeEvent(PrinterServiceEvent event);

    DWORD requestTimeoutMs_ = DefaultRequestTimeoutMs;
    IWSDServiceProxy* serviceProxy_ = nullptr;
    IWSDEndpointProxy* endpointProxy_ = nullptr;
};

// Service proxy factory of the generated code: makes the proxy and initialises it over the
// given WSD service proxy.
HRESULT CreateCPrinterServiceTypeProxy(IWSDServiceProxy* serviceProxy, CPrinterServiceTypeProxy** proxy);
