// Opening and closing a WSD port: the print job whose document body stays open in between.
#include "port_connection.h"

#include <cwchar>
#include <new>

#include "port_address.h"
#include "printer_service_client.h"
#include "wsd_platform.h"

namespace {

// Runs one print job across two calls. OpenPortConnection resolves the device address, connects
// the service proxy, prepares event, callback and sink, creates the job and begins sending a
// document whose body is an open attachment. ClosePortConnection closes that attachment, waits for
// the completion event, collects the response and releases the job's objects. The PortConnection
// record carries the state between these steps, and a failed start runs the same release on a
// partly filled record.
const wchar_t PrintTicketPrefix[] = L"wprt";

// Asks the printer for its default ticket and hands that same ticket back as the ticket of the new
// job.
LONG CreateJob(CPrinterServiceTypeProxy* proxy, HRESULT& hr)
{
    GET_PRINTER_ELEMENTS_RESPONSE_TYPE* tickets =
        RequestPrinterElement(proxy, L"DefaultPrintTicket", &hr, PrintTicketPrefix);
    if (!tickets) {
        LogPortFailure(L"asking for the default print ticket", L"GetPrinterElements", hr);
        return -1;
    }
    const PRINTER_ELEMENT_DATA_TYPE* data = AnsweredElement(tickets, L"DefaultPrintTicket");
    LONG jobId = -1;
    if (!data || !data->DefaultPrintTicket) {
        // StartPrintJob decides by hr alone, so an answer without the ticket needs a failure code
        // of its own.
        hr = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        LogPortFailure(L"asking for the default print ticket", L"GetPrinterElements", hr);
    } else {
        CREATE_PRINT_JOB_REQUEST_TYPE request = {data->DefaultPrintTicket, nullptr};
        CREATE_PRINT_JOB_RESPONSE_TYPE* response = nullptr;
        hr = proxy->CreatePrintJob(&request, &response);
        if (SUCCEEDED(hr) && response)
            jobId = response->JobId;
        else
            LogPortFailure(L"creating the print job", L"CreatePrintJob", SUCCEEDED(hr) ? E_FAIL : hr);
        if (response)
            WSDFreeLinkedMemory(response);
        // A success code without a response, or with an id of -1, becomes E_FAIL; otherwise
        // StartPrintJob would begin a document for a job that does not exist.
        if (SUCCEEDED(hr) && jobId == -1)
            hr = E_FAIL;
    }
    // Freed only now, because the request above points at the ticket inside this memory.
    WSDFreeLinkedMemory(tickets);
    return jobId;
}

HRESULT PrepareJobObjects(PortConnection& c)
{
    // Auto-reset and initially unsignaled: the one wait in FinishDocument consumes the signal of
    // the one send.
    c.completionEvent.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!c.completionEvent)
        return HRESULT_FROM_WIN32(GetLastError());
    *c.sendCallback.put() = CSendFileAsyncCallback::Create(c.completionEvent.get());
    *c.eventSink.put() = new (std::nothrow) CPrinterServiceEventNotify;
    if (!c.sendCallback || !c.eventSink)
        return E_OUTOFMEMORY;
    HRESULT hr = c.serviceProxy->SubscribeToJobStatusEvent(c.eventSink.get());
    if (FAILED(hr)) {
        LogPortFailure(L"subscribing to the job status", L"SubscribeToJobStatusEvent", hr);
        return hr;
    }
    // Set only after success, so ReleaseJobObjects does not end a subscription that was never
    // made.
    c.subscribed = true;
    return S_OK;
}

HRESULT BeginDocument(PortConnection& c)
{
    HRESULT hr = Platform().createOutboundAttachment(c.attachment.put());
    if (FAILED(hr) || !c.attachment) {
        hr = FAILED(hr) ? hr : E_FAIL;
        LogPortFailure(L"making the document attachment", L"WSDCreateOutboundAttachment", hr);
        return hr;
    }
    DOCUMENT_DESCRIPTION_TYPE description = {1, L"None", L"unknown", L"Test_File", nullptr};
    SEND_DOCUMENT_REQUEST_TYPE request = {c.jobId, &description, TRUE, c.attachment.get(), nullptr};
    // The asynchronous form is needed because the body is still empty: its data arrives through
    // later writes to the attachment, so a send that waited here could not finish.
    hr = c.serviceProxy->BeginSendDocument(&request, nullptr, c.sendCallback.get(), c.sendResult.put());
    if (FAILED(hr))
        LogPortFailure(L"starting the document send", L"BeginSendDocument", hr);
    return hr;
}

HRESULT StartPrintJob(PortConnection& c)
{
    HRESULT hr = PrepareJobObjects(c);
    if (FAILED(hr))
        return hr;
    // Must precede BeginDocument, which puts the job id into its request.
    c.jobId = CreateJob(c.serviceProxy.get(), hr);
    if (FAILED(hr))
        return hr;
    return BeginDocument(c);
}

// Releases the job's objects in the order the run time expects: the document first, the
// subscription before its sink.
void ReleaseJobObjects(PortConnection& c)
{
    c.attachment.reset();
    c.sendResult.reset();
    if (c.subscribed) {
        HRESULT hr = c.serviceProxy->UnsubscribeToJobStatusEvent();
        if (FAILED(hr))
            LogPortFailure(L"ending the job status subscription", L"UnsubscribeToJobStatusEvent", hr);
        c.subscribed = false;
    }
    c.eventSink.reset();
    c.sendCallback.reset();
    c.completionEvent.reset();
}

void FinishDocument(PortConnection& c)
{
    if (c.attachment) {
        // Ends the body's data stream before the wait below, since the send cannot complete while
        // more data may follow.
        HRESULT hr = c.attachment->Close();
        if (FAILED(hr))
            LogPortFailure(L"ending the document", L"IWSDOutboundAttachment::Close", hr);
    }
    if (!c.sendResult)
        return;
    DWORD waited = WaitForSingleObject(c.completionEvent.get(), Platform().sendCompletionWaitMs);
    if (waited != WAIT_OBJECT_0) {
        // The send is given up: stop it so the run time lets go of the document and callback.
        LogPortFailure(L"waiting for the document send", L"WaitForSingleObject", HRESULT_FROM_WIN32(WAIT_TIMEOUT));
        c.sendResult->Abort();
        return;
    }
    SEND_DOCUMENT_RESPONSE_TYPE* response = nullptr;
    HRESULT hr = c.serviceProxy->EndSendDocument(c.sendResult.get(), &response);
    if (FAILED(hr))
        LogPortFailure(L"ending the document send", L"EndSendDocument", hr);
    if (response)
        WSDFreeLinkedMemory(response);
}

}  // namespace

void LogPortFailure(const wchar_t* doing, const wchar_t* call, HRESULT code)
{
    wchar_t line[256];
    _snwprintf(line, ARRAYSIZE(line), L"Velport: %s failed: %s returned 0x%08lX\n", doing, call,
               static_cast<unsigned long>(code));
    // Terminates a line that filled the array, cutting the message at 255 characters.
    line[ARRAYSIZE(line) - 1] = L'\0';
    OutputDebugStringW(line);
}

PortConnection* OpenPortConnection(const wchar_t* portName)
{
    if (!portName)
        return nullptr;
    std::wstring deviceAddress = DeviceAddressOfPort(portName);
    if (deviceAddress.empty())
        return nullptr;
    std::wstring localAddress = NewLocalAddress();
    if (localAddress.empty())
        return nullptr;
    CPrinterServiceTypeProxy* proxy = nullptr;
    HRESULT hr = ConnectPrinterService(deviceAddress.c_str(), localAddress.c_str(), &proxy);
    if (FAILED(hr)) {
        LogPortFailure(L"connecting the printer service", L"ConnectPrinterService", hr);
        return nullptr;
    }
    // Adopted before the next allocation, so the proxy is released even when no record can be
    // made.
    auto proxyOwner = com::Ptr<CPrinterServiceTypeProxy>::Adopt(proxy);
    auto connection = new (std::nothrow) PortConnection;
    if (!connection)
        return nullptr;
    connection->serviceProxy = std::move(proxyOwner);
    if (FAILED(StartPrintJob(*connection))) {
        // Copes with a record filled only in part: empty pointers reset to nothing, and the
        // subscription ends only if it was made. The service proxy goes last, with the record
        // itself.
        ReleaseJobObjects(*connection);
        delete connection;
        return nullptr;
    }
    return connection;
}

void ClosePortConnection(PortConnection* connection)
{
    if (!connection)
        return;
    // Comes before the release because it still uses the attachment, the send result and the
    // event.
    FinishDocument(*connection);
    ReleaseJobObjects(*connection);
    delete connection;
}
