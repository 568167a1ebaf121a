// The scripted printer and its fake WSD objects.
#include "fake_printer.h"

#include <cstring>
#include <utility>

#include "xml_names.h"

namespace {

LONG liveObjects = 0;
FakePrinter* current = nullptr;

const wchar_t* const OperationNames[PrinterOp_Count] = {
    L"CreatePrintJob", L"SendDocument",  L"AddDocument",   L"CancelJob",    L"GetPrinterElements",
    L"GetJobElements", L"GetActiveJobs", L"GetJobHistory", L"SetEventRate",
};
const wchar_t* const EventNames[PrinterEvent_Count] = {
    L"PrinterElementsChangeEvent", L"PrinterStatusSummaryEvent", L"PrinterStatusConditionEvent",
    L"PrinterStatusConditionClearedEvent", L"JobStatusEvent", L"JobEndStateEvent",
};

// The maker's extension elements.
WSDXML_NAMESPACE VendorNamespace = {L"http://schemas.brivane.com/wsd/2009/extension", L"bv", nullptr, 0, 2};
enum VendorName { V_Info, V_NumberOfBytes, V_ReadData, V_ZKCommand, V_CommandRes, V_PrintTicket, V_Count };
WSDXML_NAME VendorNames[V_Count] = {
    {&VendorNamespace, const_cast<WCHAR*>(L"Info")},       {&VendorNamespace, const_cast<WCHAR*>(L"NumberOfBytes")},
    {&VendorNamespace, const_cast<WCHAR*>(L"ReadData")},   {&VendorNamespace, const_cast<WCHAR*>(L"ZKCommand")},
    {&VendorNamespace, const_cast<WCHAR*>(L"CommandRes")}, {&PrintNamespace, const_cast<WCHAR*>(L"PrintTicket")},
};

// MinGW declares the text parameter with one indirection too many.
using BuildAnyFn = HRESULT(WINAPI*)(WSDXML_NAME*, LPCWSTR, WSDXML_ELEMENT**);
const BuildAnyFn BuildAny = reinterpret_cast<BuildAnyFn>(&WSDXMLBuildAnyForSingleElement);

template <typename T>
T* NewLinked(void* parent)
{
    auto block = static_cast<T*>(WSDAllocateLinkedMemory(parent, sizeof(T)));
    if (block)
        memset(static_cast<void*>(block), 0, sizeof(T));
    return block;
}

const size_t BuildAnyTextLimit = 8192;  // Wine's helper refuses longer texts

WSDXML_ELEMENT* Element(VendorName name, const wchar_t* text = nullptr)
{
    bool longText = text && wcslen(text) > BuildAnyTextLimit;
    WSDXML_ELEMENT* element = nullptr;
    if (FAILED(BuildAny(&VendorNames[name], longText ? nullptr : text, &element)))
        return nullptr;
    if (longText) {
        // A parsed message knows no such limit: lay the text node out as the parser would.
        auto node = NewLinked<WSDXML_TEXT>(element);
        node->Node.Type = WSDXML_NODE::TextType;
        node->Node.Parent = element;
        node->Text = CopyLinkedText(node, text);
        element->FirstChild = &node->Node;
    }
    return element;
}

WSDXML_ELEMENT* Wrap(VendorName name, const std::vector<WSDXML_ELEMENT*>& children)
{
    WSDXML_ELEMENT* parent = Element(name);
    for (WSDXML_ELEMENT* child : children)
        WSDXMLAddChild(parent, child);
    return parent;
}

std::wstring NameText(const WSDXML_NAME* name)
{
    if (!name)
        return L"(none)";
    std::wstring prefix = name->Space && name->Space->PreferredPrefix ? name->Space->PreferredPrefix : L"";
    return prefix + L":" + (name->LocalName ? name->LocalName : L"");
}

template <typename Interface>
class FakeUnknown : public Interface {
public:
    FakeUnknown() { InterlockedIncrement(&liveObjects); }
    virtual ~FakeUnknown() { InterlockedDecrement(&liveObjects); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (riid == __uuidof(IUnknown) || riid == __uuidof(Interface)) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0)
            delete this;
        return left;
    }

private:
    LONG refs_ = 1;
};

}  // namespace

// ---- asynchronous result ---------------------------------------------------------------------

class FakeAsyncResult : public FakeUnknown<IWSDAsyncResult> {
public:
    FakeAsyncResult(int op, IWSDAsyncCallback* callback, IUnknown* state) : op_(op), callback_(callback), state_(state)
    {
        if (callback_)
            callback_->AddRef();
        if (state_)
            state_->AddRef();
        message_ = NewLinked<WSD_SOAP_MESSAGE>(nullptr);
        event_.Soap = message_;
        event_.EventType = WSDET_INCOMING_MESSAGE;
        event_.Hr = S_OK;
    }
    ~FakeAsyncResult() override
    {
        DropCallback();
        if (state_)
            state_->Release();
        // The body is a block of its own until a caller takes it out of the message: Wine's
        // WSDDetachLinkedMemory leaves a detached block linked to its old parent's list.
        if (message_->Body)
            WSDFreeLinkedMemory(message_->Body);
        WSDFreeLinkedMemory(message_);
    }
    void SetBody(void* body) { message_->Body = body; }
    void SetFault(HRESULT hr)
    {
        event_.Hr = hr;
        event_.EventType = WSDET_INCOMING_FAULT;
    }
    void Complete(bool evenIfAborted = false)
    {
        completed_ = true;
        if (callback_ && (!aborted_ || evenIfAborted))
            callback_->AsyncOperationComplete(this, state_);
        DropCallback();
    }

    HRESULT STDMETHODCALLTYPE SetCallback(IWSDAsyncCallback*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetWaitHandle(HANDLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HasCompleted() override { return completed_ ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetAsyncState(IUnknown** state) override
    {
        *state = state_;
        if (state_)
            state_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Abort() override
    {
        FakePrinter* printer = FakePrinter::Current();
        aborted_ = true;
        printer->abortedRequests++;
        printer->Record(std::wstring(L"Abort ") + OperationNames[op_]);
        if (!(op_ == PrinterOp_SendDocument && printer->completesAfterAbort))
            DropCallback();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEvent(WSD_EVENT* event) override
    {
        if (!completed_)
            return E_PENDING;
        if (op_ == PrinterOp_SendDocument)
            FakePrinter::Current()->Record(L"EndSendDocument");
        *event = event_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEndpointProxy(IWSDEndpointProxy**) override { return E_NOTIMPL; }

private:
    void DropCallback()
    {
        if (callback_)
            std::exchange(callback_, nullptr)->Release();
    }
    int op_;
    IWSDAsyncCallback* callback_;
    IUnknown* state_;
    WSD_SOAP_MESSAGE* message_ = nullptr;
    WSD_EVENT event_ = {};
    bool completed_ = false;
    bool aborted_ = false;
};

namespace {

// ---- responses -------------------------------------------------------------------------------

void FillElement(FakePrinter& p, PRINTER_ELEMENT_DATA_TYPE* data, const std::wstring& local)
{
    if (local == L"DefaultPrintTicket" && p.answersTicket) {
        data->DefaultPrintTicket = Element(V_PrintTicket);
        WSDAttachLinkedMemory(data, data->DefaultPrintTicket);
    } else if (local == L"PrinterDescription" && p.deviceId) {
        data->PrinterDescription = NewLinked<PRINTER_DESCRIPTION_TYPE>(data);
        data->PrinterDescription->DeviceId = CopyLinkedText(data->PrinterDescription, p.deviceId->c_str());
    } else if (local == L"PrinterConfiguration" && p.answersConfiguration) {
        data->PrinterConfiguration = NewLinked<PRINTER_CONFIGURATION_TYPE>(data);
        std::vector<WSDXML_ELEMENT*> children;
        if (p.numberOfBytes)
            children.push_back(Element(V_NumberOfBytes, p.numberOfBytes->c_str()));
        if (p.readData)
            children.push_back(Element(V_ReadData, p.readData->c_str()));
        data->PrinterConfiguration->Any = Wrap(V_Info, children);
        WSDAttachLinkedMemory(data->PrinterConfiguration, data->PrinterConfiguration->Any);
    } else if (local == L"ZKCommand" && p.commandRes) {
        data->Any = Wrap(V_ZKCommand, {Element(V_CommandRes, p.commandRes->c_str())});
        WSDAttachLinkedMemory(data, data->Any);
    } else {
        return;
    }
    data->Valid = TRUE;
}

void* PrinterElements(FakePrinter& p, const GET_PRINTER_ELEMENTS_REQUEST_TYPE* request, void* parent)
{
    auto body = NewLinked<GET_PRINTER_ELEMENTS_RESPONSE_TYPE>(parent);
    body->PrinterElements = NewLinked<PRINTER_ELEMENTS_TYPE>(body);
    PRINTER_ELEMENT_DATA_TYPE_LIST** next = &body->PrinterElements->ElementData;
    void* owner = body->PrinterElements;
    for (auto name = request->RequestedElements->Name; name; name = name->Next) {
        auto node = NewLinked<PRINTER_ELEMENT_DATA_TYPE_LIST>(owner);
        node->Element = NewLinked<PRINTER_ELEMENT_DATA_TYPE>(node);
        node->Element->Name = NewLinked<WSDXML_NAME>(node->Element);
        node->Element->Name->Space = &PrintNamespace;
        node->Element->Name->LocalName = CopyLinkedText(node->Element->Name, name->Element->LocalName);
        FillElement(p, node->Element, name->Element->LocalName);
        *next = node;
        next = &node->Next;
        owner = node;
    }
    return body;
}

// ---- endpoint, service and device proxies ------------------------------------------------------

// The attachment keeps the send that waits for its document to close.
void HoldSend(IWSDAttachment* attachment, FakeAsyncResult* send);

class FakeEndpoint : public FakeUnknown<IWSDEndpointProxy> {
public:
    HRESULT STDMETHODCALLTYPE SendOneWayRequest(const void*, const WSD_OPERATION*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendTwoWayRequest(const void*, const WSD_OPERATION*,
                                                const WSD_SYNCHRONOUS_RESPONSE_CONTEXT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SendTwoWayRequestAsync(const void* body, const WSD_OPERATION* operation,
                                                     IUnknown* state, IWSDAsyncCallback* callback,
                                                     IWSDAsyncResult** result) override
    {
        int op = static_cast<int>(operation - PrinterServiceTypeOperations);
        if (op < 0 || op >= PrinterOp_Count || !result)
            return E_INVALIDARG;
        FakePrinter& p = *FakePrinter::Current();
        if (op == PrinterOp_SendDocument && FAILED(p.Failure(FakeStep::BeginSendDocument))) {
            p.Record(L"SendDocument");
            return p.Failure(FakeStep::BeginSendDocument);
        }
        if (callback)
            p.Witness(callback);
        auto made = new FakeAsyncResult(op, callback, state);
        *result = made;
        bool answer = Answer(p, op, body, *made);
        if (op == PrinterOp_SendDocument) {
            made->AddRef();
            HoldSend(static_cast<const SEND_DOCUMENT_REQUEST_TYPE*>(body)->DocumentData, made);
        } else if (answer) {
            made->Complete();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AbortAsyncOperation(IWSDAsyncResult* result) override { return result->Abort(); }
    HRESULT STDMETHODCALLTYPE ProcessFault(const WSD_SOAP_FAULT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetErrorInfo(LPCWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFaultInfo(WSD_SOAP_FAULT**) override { return E_NOTIMPL; }

private:
    // Builds the response; false when the printer stays silent.
    static bool Answer(FakePrinter& p, int op, const void* body, FakeAsyncResult& result)
    {
        switch (op) {
        case PrinterOp_GetPrinterElements:
            return AnswerElements(p, static_cast<const GET_PRINTER_ELEMENTS_REQUEST_TYPE*>(body), result);
        case PrinterOp_CreatePrintJob: {
            auto request = static_cast<const CREATE_PRINT_JOB_REQUEST_TYPE*>(body);
            p.Record(L"CreatePrintJob");
            p.ticketRoot = request->PrintTicket && request->PrintTicket->Name ? request->PrintTicket->Name->LocalName
                                                                              : L"";
            if (FAILED(p.Failure(FakeStep::CreatePrintJob))) {
                result.SetFault(p.Failure(FakeStep::CreatePrintJob));
                return true;
            }
            auto response = NewLinked<CREATE_PRINT_JOB_RESPONSE_TYPE>(nullptr);
            response->JobId = p.jobId;
            result.SetBody(response);
            return true;
        }
        case PrinterOp_SendDocument: {
            auto request = static_cast<const SEND_DOCUMENT_REQUEST_TYPE*>(body);
            p.Record(L"SendDocument");
            p.sendJobId = request->JobId;
            p.sendLast = request->LastDocument;
            p.sendHadAttachment = request->DocumentData != nullptr;
            if (auto d = request->DocumentDescription) {
                p.sendDocumentId = d->DocumentId;
                p.sendCompression = d->Compression ? d->Compression : L"";
                p.sendFormat = d->Format ? d->Format : L"";
                p.sendName = d->DocumentName ? d->DocumentName : L"";
            }
            auto response = NewLinked<SEND_DOCUMENT_RESPONSE_TYPE>(nullptr);
            response->JobId = request->JobId;
            result.SetBody(response);
            return true;
        }
        case PrinterOp_CancelJob: {
            auto request = static_cast<const CANCEL_JOB_REQUEST_TYPE*>(body);
            p.Record(L"CancelJob");
            p.cancelledJobId = request->JobId;
            if (p.cancelSilent)
                return false;
            if (FAILED(p.cancelFault)) {
                result.SetFault(p.cancelFault);
                return true;
            }
            result.SetBody(NewLinked<CANCEL_JOB_RESPONSE_TYPE>(nullptr));
            return true;
        }
        default:
            result.SetFault(E_NOTIMPL);
            return true;
        }
    }

    static bool AnswerElements(FakePrinter& p, const GET_PRINTER_ELEMENTS_REQUEST_TYPE* request,
                               FakeAsyncResult& result)
    {
        std::wstring names;
        bool silent = false;
        HRESULT fault = p.Failure(FakeStep::GetPrinterElements);
        for (auto name = request->RequestedElements->Name; name; name = name->Next) {
            names += (names.empty() ? L"" : L" ") + NameText(name->Element);
            std::wstring local = name->Element->LocalName;
            silent = silent || p.silentElements.count(local) > 0;
            auto found = p.elementFaults.find(local);
            if (found != p.elementFaults.end())
                fault = found->second;
        }
        p.Record(L"GetPrinterElements " + names);
        if (silent)
            return false;
        if (FAILED(fault))
            result.SetFault(fault);
        else
            result.SetBody(PrinterElements(p, request, nullptr));
        return true;
    }
};

class FakeServiceProxy : public FakeUnknown<IWSDServiceProxy> {
public:
    HRESULT STDMETHODCALLTYPE GetMetadata(WSD_METADATA_SECTION_LIST**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginGetMetadata(IWSDAsyncResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndGetMetadata(IWSDAsyncResult*, WSD_METADATA_SECTION_LIST**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetServiceMetadata(WSD_SERVICE_METADATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SubscribeToOperation(const WSD_OPERATION* operation, IUnknown* unknown,
                                                   const WSDXML_ELEMENT*, WSDXML_ELEMENT**) override
    {
        FakePrinter& p = *FakePrinter::Current();
        int event = static_cast<int>(operation - PrinterServiceTypeEvents);
        if (event < 0 || event >= PrinterEvent_Count)
            return E_INVALIDARG;
        p.Record(std::wstring(L"Subscribe ") + EventNames[event]);
        if (FAILED(p.Failure(FakeStep::Subscribe)))
            return p.Failure(FakeStep::Subscribe);
        IPrinterServiceTypeEventNotify* sink = nullptr;
        HRESULT hr = unknown->QueryInterface(__uuidof(IPrinterServiceTypeEventNotify), reinterpret_cast<void**>(&sink));
        if (FAILED(hr))
            return hr;
        p.Witness(sink);
        p.SetSink(sink);
        sink->Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnsubscribeToOperation(const WSD_OPERATION* operation) override
    {
        FakePrinter& p = *FakePrinter::Current();
        int event = static_cast<int>(operation - PrinterServiceTypeEvents);
        if (event < 0 || event >= PrinterEvent_Count)
            return E_INVALIDARG;
        p.Record(std::wstring(L"Unsubscribe ") + EventNames[event]);
        p.SetSink(nullptr);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetEventingStatusCallback(IWSDEventingStatus*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEndpointProxy(IWSDEndpointProxy** proxy) override
    {
        *proxy = new FakeEndpoint;
        return S_OK;
    }
};

class FakeDeviceProxy : public FakeUnknown<IWSDDeviceProxy> {
public:
    explicit FakeDeviceProxy(IWSDXMLContext* context) : context_(context)
    {
        if (context_)
            context_->AddRef();
    }
    ~FakeDeviceProxy() override
    {
        if (context_)
            context_->Release();
    }
    HRESULT STDMETHODCALLTYPE Init(LPCWSTR, IWSDAddress*, LPCWSTR, IWSDXMLContext*, IWSDDeviceProxy*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE BeginGetMetadata(IWSDAsyncResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndGetMetadata(IWSDAsyncResult*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHostMetadata(WSD_HOST_METADATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetThisModelMetadata(WSD_THIS_MODEL_METADATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetThisDeviceMetadata(WSD_THIS_DEVICE_METADATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllMetadata(WSD_METADATA_SECTION_LIST**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetServiceProxyById(LPCWSTR id, IWSDServiceProxy** service) override
    {
        FakePrinter& p = *FakePrinter::Current();
        p.Record(L"ServiceById");
        p.serviceIdAsked = id ? id : L"";
        *service = nullptr;
        if (FAILED(p.Failure(FakeStep::ServiceById)))
            return p.Failure(FakeStep::ServiceById);
        *service = new FakeServiceProxy;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetServiceProxyByType(const WSDXML_NAME* type, IWSDServiceProxy** service) override
    {
        FakePrinter& p = *FakePrinter::Current();
        p.Record(L"ServiceByType " + NameText(type));
        *service = nullptr;
        if (FAILED(p.Failure(FakeStep::ServiceByType)))
            return p.Failure(FakeStep::ServiceByType);
        *service = new FakeServiceProxy;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEndpointProxy(IWSDEndpointProxy**) override { return E_NOTIMPL; }

private:
    IWSDXMLContext* context_;
};

// ---- attachment -------------------------------------------------------------------------------

class FakeAttachment : public FakeUnknown<IWSDOutboundAttachment> {
public:
    ~FakeAttachment() override
    {
        if (pendingSend)
            pendingSend->Release();
    }
    FakeAsyncResult* pendingSend = nullptr;

    HRESULT STDMETHODCALLTYPE Write(const BYTE* buffer, DWORD size, LPDWORD written) override
    {
        FakePrinter& p = *FakePrinter::Current();
        p.Record(L"Write");
        if (p.writeResult == S_OK) {
            p.document.append(reinterpret_cast<const char*>(buffer), size);
            *written = size;
        } else {
            *written = 0;
        }
        return p.writeResult;
    }
    HRESULT STDMETHODCALLTYPE Close() override
    {
        FakePrinter& p = *FakePrinter::Current();
        p.Record(L"CloseDocument");
        p.documentClosed = true;
        FakeAsyncResult* send = std::exchange(pendingSend, nullptr);
        if (!send)
            return S_OK;
        if (p.sendNeverCompletes) {
            if (p.completesAfterAbort)
                p.KeepLateSend(send);
            else
                send->Release();
            return S_OK;
        }
        // The run time completes the send on a thread of its own.
        p.Run(std::thread([send] {
            send->Complete();
            send->Release();
        }));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Abort() override
    {
        FakePrinter::Current()->Record(L"AbortDocument");
        return S_OK;
    }
};

void HoldSend(IWSDAttachment* attachment, FakeAsyncResult* send)
{
    if (!attachment) {
        send->Release();
        return;
    }
    auto fake = static_cast<FakeAttachment*>(static_cast<IWSDOutboundAttachment*>(attachment));
    if (fake->pendingSend)
        fake->pendingSend->Release();
    fake->pendingSend = send;
}

// ---- platform entries -----------------------------------------------------------------------

HRESULT FakeRegisterSchema(IWSDXMLContext* context)
{
    FakePrinter& p = *FakePrinter::Current();
    p.Record(L"RegisterSchema");
    if (FAILED(p.Failure(FakeStep::RegisterSchema)))
        return p.Failure(FakeStep::RegisterSchema);
    // What Wine's context does provide is used for real.
    WSDXML_NAMESPACE* space = nullptr;
    return context->AddNamespace(PrintNamespace.Uri, PrintNamespace.PreferredPrefix, &space);
}

HRESULT FakeCreateDeviceProxy(const wchar_t* deviceAddress, const wchar_t* localAddress, IWSDXMLContext* context,
                              IWSDDeviceProxy** device)
{
    FakePrinter& p = *FakePrinter::Current();
    p.Record(L"CreateDeviceProxy");
    p.deviceAddressGiven = deviceAddress;
    p.localAddressGiven = localAddress;
    p.contextGiven = context != nullptr;
    *device = nullptr;
    if (context)
        p.Witness(context);
    if (FAILED(p.Failure(FakeStep::CreateDeviceProxy)))
        return p.Failure(FakeStep::CreateDeviceProxy);
    *device = new FakeDeviceProxy(context);
    return S_OK;
}

HRESULT FakeCreateAttachment(IWSDOutboundAttachment** attachment)
{
    FakePrinter& p = *FakePrinter::Current();
    p.Record(L"CreateAttachment");
    *attachment = nullptr;
    if (FAILED(p.Failure(FakeStep::CreateAttachment)))
        return p.Failure(FakeStep::CreateAttachment);
    *attachment = new FakeAttachment;
    return S_OK;
}

DWORD FakePortAddress(const wchar_t* portName, wchar_t* address, size_t capacity)
{
    FakePrinter& p = *FakePrinter::Current();
    p.portAsked = portName;
    if (FAILED(p.Failure(FakeStep::PortAddress)))
        return HRESULT_CODE(p.Failure(FakeStep::PortAddress));
    if (p.deviceAddress.size() >= capacity)
        return ERROR_INSUFFICIENT_BUFFER;
    wcscpy(address, p.deviceAddress.c_str());
    return ERROR_SUCCESS;
}

const WsdPlatform FakePlatform = {
    FakeRegisterSchema, FakeCreateDeviceProxy, FakeCreateAttachment, FakePortAddress, 5000, 5000,
};

}  // namespace

// ---- printer ----------------------------------------------------------------------------------

LONG LiveFakeObjects()
{
    return InterlockedCompareExchange(&liveObjects, 0, 0);
}

FakePrinter::FakePrinter() : platform_(FakePlatform)
{
    current = this;
}

FakePrinter::~FakePrinter()
{
    Settle();
    if (lateSend_)
        lateSend_->Release();
    SetSink(nullptr);
    ReleaseWitnesses();
    current = nullptr;
}

FakePrinter* FakePrinter::Current()
{
    return current;
}

HRESULT FakePrinter::Failure(FakeStep step) const
{
    auto found = failures.find(step);
    return found == failures.end() ? S_OK : found->second;
}

void FakePrinter::Record(const std::wstring& entry)
{
    std::lock_guard<std::mutex> hold(lock);
    log.push_back(entry);
}

void FakePrinter::Witness(IUnknown* object)
{
    object->AddRef();
    witnesses_.push_back(object);
}

void FakePrinter::Run(std::thread thread)
{
    threads_.push_back(std::move(thread));
}

void FakePrinter::Settle()
{
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

int FakePrinter::ReleaseWitnesses()
{
    int stillHeld = 0;
    for (IUnknown* object : witnesses_)
        stillHeld += object->Release() != 0 ? 1 : 0;
    witnesses_.clear();
    return stillHeld;
}

void FakePrinter::SetSink(IPrinterServiceTypeEventNotify* sink)
{
    if (sink)
        sink->AddRef();
    if (sink_)
        sink_->Release();
    sink_ = sink;
}

void FakePrinter::KeepLateSend(FakeAsyncResult* result)
{
    lateSend_ = result;
}

void FakePrinter::CompleteLateSend()
{
    if (!lateSend_)
        return;
    FakeAsyncResult* send = std::exchange(lateSend_, nullptr);
    send->Complete(true);
    send->Release();
}

HRESULT FakePrinter::FireJobStatus()
{
    if (!sink_)
        return E_UNEXPECTED;
    auto message = NewLinked<WSD_SOAP_MESSAGE>(nullptr);
    auto body = NewLinked<JOB_STATUS_EVENT_TYPE>(message);
    body->JobStatus = NewLinked<JOB_STATUS_TYPE>(body);
    body->JobStatus->JobId = jobId;
    message->Body = body;
    WSD_EVENT event = {};
    event.EventType = WSDET_INCOMING_MESSAGE;
    event.Soap = message;
    event.Operation = &PrinterServiceTypeEvents[PrinterEvent_JobStatusEvent];
    HRESULT hr = event.Operation->RequestStubFunction(sink_, nullptr, &event);
    WSDFreeLinkedMemory(message);
    return hr;
}
