// A scripted WS-Print printer behind fakes of the WSD objects that Wine lacks: the device and
// service proxies, the endpoint proxy with its asynchronous results, the outbound attachment and
// the port monitor's device address. Responses are built in real WSD linked memory with the
// real XML helpers. While a FakePrinter lives, the platform table points at it.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "print_service_proxy.h"
#include "wsd_platform.h"

enum class FakeStep {
    PortAddress,
    RegisterSchema,
    CreateDeviceProxy,
    ServiceById,
    ServiceByType,
    Subscribe,
    GetPrinterElements,
    CreatePrintJob,
    CreateAttachment,
    BeginSendDocument,
    CancelJob,
};

// Fake objects alive right now, over all printers.
LONG LiveFakeObjects();

class FakeAsyncResult;

class FakePrinter {
public:
    FakePrinter();
    ~FakePrinter();
    FakePrinter(const FakePrinter&) = delete;
    FakePrinter& operator=(const FakePrinter&) = delete;

    // ---- script ----
    std::wstring deviceAddress = L"http://192.0.2.10:5357/printer";
    bool answersTicket = true;
    std::optional<std::wstring> deviceId;
    std::optional<std::wstring> commandRes;     // ZKCommand is answered when set
    bool answersConfiguration = false;
    std::optional<std::wstring> numberOfBytes;  // extension children of PrinterConfiguration
    std::optional<std::wstring> readData;
    LONG jobId = 42;
    std::map<FakeStep, HRESULT> failures;
    std::map<std::wstring, HRESULT> elementFaults;  // a fault answers a request for this element
    std::set<std::wstring> silentElements;          // requests for these are never answered
    bool sendNeverCompletes = false;
    bool completesAfterAbort = false;               // keeps the callback of an aborted send
    HRESULT writeResult = S_OK;
    HRESULT cancelFault = S_OK;
    bool cancelSilent = false;                      // CancelJob is never answered

    // ---- what the printer saw ----
    std::vector<std::wstring> log;  // requests in order, e.g. L"GetPrinterElements wprt:DefaultPrintTicket"
    std::wstring portAsked, deviceAddressGiven, localAddressGiven, serviceIdAsked;
    bool contextGiven = false;
    std::wstring ticketRoot;  // local name of the ticket's root element given to CreatePrintJob
    LONG sendJobId = 0, sendDocumentId = 0, cancelledJobId = 0;
    std::wstring sendCompression, sendFormat, sendName;
    BOOL sendLast = FALSE;
    bool sendHadAttachment = false;
    std::string document;
    bool documentClosed = false;
    int abortedRequests = 0;

    // Lets every completion thread finish.
    void Settle();
    // Releases the references the printer kept on the product's callbacks, sinks and contexts;
    // returns how many of them were still held by someone else.
    int ReleaseWitnesses();
    // Completes the aborted send anyway, as a late run-time thread would.
    void CompleteLateSend();
    // Delivers a job status event to the subscribed sink through the event stub; the stub's result.
    HRESULT FireJobStatus();

    // ---- used by the fakes ----
    static FakePrinter* Current();
    HRESULT Failure(FakeStep step) const;
    void Record(const std::wstring& entry);
    void Witness(IUnknown* object);
    void Run(std::thread thread);
    void SetSink(IPrinterServiceTypeEventNotify* sink);
    void KeepLateSend(FakeAsyncResult* result);
    std::mutex lock;

private:
    ScopedPlatform platform_;
    std::vector<IUnknown*> witnesses_;
    std::vector<std::thread> threads_;
    IPrinterServiceTypeEventNotify* sink_ = nullptr;
    FakeAsyncResult* lateSend_ = nullptr;
};
