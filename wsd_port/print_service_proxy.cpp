// Printer service proxy: every operation is a two-way request over the service's endpoint proxy,
// every event a subscription on the service proxy whose stub hands the body to the sink.
#include "print_service_proxy.h"

#include <new>

#include "com_ptr.h"

namespace {

// Completion of one synchronous operation. Its event is its own, so a run-time thread that
// completes the request after the caller gave up still signals a valid handle.
class SyncRequestWaiter final : public ComObject<IWSDAsyncCallback> {
public:
    // Manual reset: once signaled the event stays so, whether or not the caller has begun to wait.
    // A failed creation leaves null, which valid() reports because a constructor returns nothing.
    SyncRequestWaiter() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    bool valid() const { return event_ != nullptr; }
    HANDLE event() const { return event_; }

    HRESULT STDMETHODCALLTYPE AsyncOperationComplete(IWSDAsyncResult*, IUnknown*) override
    {
        SetEvent(event_);
        return S_OK;
    }

private:
    ~SyncRequestWaiter()
    {
        // Null when the event could not be created; CallOperation drops such a waiter at once.
        if (event_)
            CloseHandle(event_);
    }
    HANDLE event_;
};

// Common part of the event stubs. It asks server for the sink interface, takes the body out of the
// SOAP message and returns the handler's result to the run time. The local pointer keeps the sink
// referenced during the call.
template <typename Handler>
HRESULT DispatchEvent(IUnknown* server, WSD_EVENT* event, Handler handler)
{
    if (!server || !event)
        return E_INVALIDARG;
    com::Ptr<IPrinterServiceTypeEventNotify> sink;
    HRESULT hr = server->QueryInterface(__uuidof(IPrinterServiceTypeEventNotify),
                                        reinterpret_cast<void**>(sink.put()));
    if (FAILED(hr))
        return hr;
    // An event without a SOAP message still reaches the sink, with a null body, so sink methods
    // must accept null.
    void* body = event->Soap ? event->Soap->Body : nullptr;
    return handler(sink.get(), body);
}

// Name is pasted into the stub's name and also used as the sink method, so it must match a method
// of the notify interface. JobStatusEvent, for example, makes StubJobStatusEvent, which calls
// sink->JobStatusEvent with the body cast to JOB_STATUS_EVENT_TYPE. The cast is unchecked, so Body
// must be the type that the event table names for the same event.
#define WS_PRINT_EVENT_STUB(Name, Body)                                                             \
    HRESULT Stub##Name(IUnknown* server, IWSDServiceMessaging*, WSD_EVENT* event)                   \
    {                                                                                               \
        return DispatchEvent(server, event, [](IPrinterServiceTypeEventNotify* sink, void* body) { \
            return sink->Name(static_cast<Body*>(body));                                            \
        });                                                                                         \
    }
WS_PRINT_EVENT_STUB(PrinterElementsChangeEvent, PRINTER_ELEMENTS_CHANGE_EVENT_TYPE)
WS_PRINT_EVENT_STUB(PrinterStatusSummaryEvent, PRINTER_STATUS_SUMMARY_EVENT_TYPE)
WS_PRINT_EVENT_STUB(PrinterStatusConditionEvent, PRINTER_STATUS_CONDITION_EVENT_TYPE)
WS_PRINT_EVENT_STUB(PrinterStatusConditionClearedEvent, PRINTER_STATUS_CONDITION_CLEARED_EVENT_TYPE)
WS_PRINT_EVENT_STUB(JobStatusEvent, JOB_STATUS_EVENT_TYPE)
WS_PRINT_EVENT_STUB(JobEndStateEvent, JOB_END_STATE_EVENT_TYPE)
#undef WS_PRINT_EVENT_STUB

}  // namespace

// BeginOperation indexes this table by PrinterServiceOperation, so the rows must keep the order of
// that enumeration; a shifted row would send a body under another operation's types. The stub is
// null because this side calls these operations and does not serve them.
WSD_OPERATION PrinterServiceTypeOperations[PrinterOp_Count] = {
    {&PrintTypes[PrintType_CreatePrintJobRequest], &PrintTypes[PrintType_CreatePrintJobResponse], nullptr},
    {&PrintTypes[PrintType_SendDocumentRequest], &PrintTypes[PrintType_SendDocumentResponse], nullptr},
    {&PrintTypes[PrintType_AddDocumentRequest], &PrintTypes[PrintType_AddDocumentResponse], nullptr},
    {&PrintTypes[PrintType_CancelJobRequest], &PrintTypes[PrintType_CancelJobResponse], nullptr},
    {&PrintTypes[PrintType_GetPrinterElementsRequest], &PrintTypes[PrintType_GetPrinterElementsResponse], nullptr},
    {&PrintTypes[PrintType_GetJobElementsRequest], &PrintTypes[PrintType_GetJobElementsResponse], nullptr},
    {&PrintTypes[PrintType_GetActiveJobsRequest], &PrintTypes[PrintType_GetActiveJobsResponse], nullptr},
    {&PrintTypes[PrintType_GetJobHistoryRequest], &PrintTypes[PrintType_GetJobHistoryResponse], nullptr},
    {&PrintTypes[PrintType_SetEventRateRequest], &PrintTypes[PrintType_SetEventRateResponse], nullptr},
};

// Indexed by PrinterServiceEvent, so the order of rows matters here too. Events travel one way:
// there is no response type, but a stub that the run time calls when one arrives.
WSD_OPERATION PrinterServiceTypeEvents[PrinterEvent_Count] = {
    {&PrintTypes[PrintType_PrinterElementsChangeEvent], nullptr, StubPrinterElementsChangeEvent},
    {&PrintTypes[PrintType_PrinterStatusSummaryEvent], nullptr, StubPrinterStatusSummaryEvent},
    {&PrintTypes[PrintType_PrinterStatusConditionEvent], nullptr, StubPrinterStatusConditionEvent},
    {&PrintTypes[PrintType_PrinterStatusConditionClearedEvent], nullptr, StubPrinterStatusConditionClearedEvent},
    {&PrintTypes[PrintType_JobStatusEvent], nullptr, StubJobStatusEvent},
    {&PrintTypes[PrintType_JobEndStateEvent], nullptr, StubJobEndStateEvent},
};

// The count and the size of the operations array both come from PrinterOp_Count. An enumerator
// added without its row would leave a zero-filled entry at the end.
WSD_PORT_TYPE PrinterServiceTypePortType = {
    0, PrinterOp_Count, PrinterServiceTypeOperations, WSD_PT_HTTP};

CPrinterServiceTypeProxy::~CPrinterServiceTypeProxy()
{
    // Init sets both pointers or neither, so a proxy whose Init failed has nothing to release.
    if (endpointProxy_)
        endpointProxy_->Release();
    if (serviceProxy_)
        serviceProxy_->Release();
}

HRESULT STDMETHODCALLTYPE CPrinterServiceTypeProxy::Init(IWSDServiceProxy* serviceProxy)
{
    if (!serviceProxy)
        return E_INVALIDARG;
    if (serviceProxy_)
        return E_ABORT;  // initialised once only
    com::Ptr<IWSDEndpointProxy> endpoint;
    // Fetched into a local first, so a failure leaves both members null and Init can be called
    // again.
    HRESULT hr = serviceProxy->GetEndpointProxy(endpoint.put());
    if (FAILED(hr))
        return hr;
    // The service proxy is only borrowed from the caller and needs a reference of its own. The
    // endpoint already carries one, which detach passes on without another AddRef.
    serviceProxy->AddRef();
    serviceProxy_ = serviceProxy;
    endpointProxy_ = endpoint.detach();
    return S_OK;
}

// Sends the request without waiting for the answer: the callback tells of the completion, and
// EndOperation then fetches the outcome from the result. The result pointer is cleared before the
// other checks, so it is null when one of them fails.
HRESULT CPrinterServiceTypeProxy::BeginOperation(PrinterServiceOperation op, const void* body, IUnknown* asyncState,
                                                 IWSDAsyncCallback* callback, IWSDAsyncResult** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!body)
        return E_INVALIDARG;
    if (!endpointProxy_)
        return E_ABORT;
    return endpointProxy_->SendTwoWayRequestAsync(body, &PrinterServiceTypeOperations[op], asyncState, callback,
                                                  result);
}

// Takes the response body out of the run time's message: the caller owns it from here on and
// releases it with WSDFreeLinkedMemory.
HRESULT CPrinterServiceTypeProxy::EndOperation(IWSDAsyncResult* result, void** response)
{
    if (!result || !response)
        return E_POINTER;
    *response = nullptr;
    WSD_EVENT event = {};
    HRESULT hr = result->GetEvent(&event);
    if (FAILED(hr))
        return hr;
    // GetEvent succeeding only means that the event could be read; event.Hr carries the outcome of
    // the request itself.
    if (FAILED(event.Hr))
        return event.Hr;
    if (event.EventType == WSDET_RESPONSE_TIMEOUT)
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    // Other event types, and messages without a body, end as E_FAIL, so S_OK guarantees a response
    // that is not null.
    if (event.EventType != WSDET_INCOMING_MESSAGE || !event.Soap || !event.Soap->Body)
        return E_FAIL;
    void* body = event.Soap->Body;
    // Clearing the message's pointer and detaching the block from its parent allocation keep the
    // body alive when the message is freed.
    event.Soap->Body = nullptr;
    WSDDetachLinkedMemory(body);
    *response = body;
    return S_OK;
}

// Blocking form of an operation: it begins the request with a waiter as callback, waits up to
// requestTimeoutMs_ for the signal and ends the request on the calling thread. The response stays
// null on failure.
HRESULT CPrinterServiceTypeProxy::CallOperation(PrinterServiceOperation op, const void* body, void** response)
{
    if (!response)
        return E_POINTER;
    *response = nullptr;
    auto waiter = com::Ptr<SyncRequestWaiter>::Adopt(new (std::nothrow) SyncRequestWaiter);
    // A waiter without an event is refused here, since the wait below would have nothing to wait
    // on; it shares the code for short memory.
    if (!waiter || !waiter->valid())
        return E_OUTOFMEMORY;
    com::Ptr<IWSDAsyncResult> result;
    HRESULT hr = BeginOperation(op, body, nullptr, waiter.get(), result.put());
    if (FAILED(hr))
        return hr;
    if (WaitForSingleObject(waiter->event(), requestTimeoutMs_) != WAIT_OBJECT_0) {
        // Tells the run time to drop a request whose answer will not be fetched any more.
        result->Abort();
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    }
    return EndOperation(result.get(), response);
}

HRESULT CPrinterServiceTypeProxy::SubscribeEvent(PrinterServiceEvent event, IPrinterServiceTypeEventNotify* sink)
{
    if (!sink)
        return E_INVALIDARG;
    if (!serviceProxy_)
        return E_ABORT;
    // The address of the table row identifies the subscription, so UnsubscribeEvent must pass the
    // same row. The run time later hands sink to the row's stub as its server argument.
    return serviceProxy_->SubscribeToOperation(&PrinterServiceTypeEvents[event], sink, nullptr, nullptr);
}

HRESULT CPrinterServiceTypeProxy::UnsubscribeEvent(PrinterServiceEvent event)
{
    if (!serviceProxy_)
        return E_ABORT;
    return serviceProxy_->UnsubscribeToOperation(&PrinterServiceTypeEvents[event]);
}

HRESULT CreateCPrinterServiceTypeProxy(IWSDServiceProxy* serviceProxy, CPrinterServiceTypeProxy** proxy)
{
    if (!proxy)
        return E_POINTER;
    *proxy = nullptr;
    auto made = com::Ptr<CPrinterServiceTypeProxy>::Adopt(new (std::nothrow) CPrinterServiceTypeProxy);
    if (!made)
        return E_OUTOFMEMORY;
    // Also catches a null serviceProxy, which Init answers with E_INVALIDARG. On failure made
    // releases the new object, and the caller's pointer stays null.
    HRESULT hr = made->Init(serviceProxy);
    if (FAILED(hr))
        return hr;
    *proxy = made.detach();
    return S_OK;
}
