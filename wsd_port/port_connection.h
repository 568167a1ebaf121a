// One open WSD port: a WS-Print job whose document stays open until close.
#pragma once
#include "com_ptr.h"
#include "job_callbacks.h"
#include "print_service_proxy.h"
#include "win_handles.h"

enum class ReadMode { Unknown = 0, PrinterConfiguration = 1, ZKCommand = 2 };

struct PortConnection {
    ReadMode readMode = ReadMode::Unknown;
    win::UniqueHandle completionEvent;
    com::Ptr<CPrinterServiceTypeProxy> serviceProxy;
    com::Ptr<CSendFileAsyncCallback> sendCallback;
    com::Ptr<CPrinterServiceEventNotify> eventSink;
    bool subscribed = false;
    com::Ptr<IWSDAsyncResult> sendResult;
    com::Ptr<IWSDOutboundAttachment> attachment;
    LONG jobId = -1;
};

// Opens the WSD port: finds the device's address, connects its printer service and starts the
// print job with the document open. NULL on any failure.
PortConnection* OpenPortConnection(const wchar_t* portName);
// Ends the document, waits (bounded) for the send, releases everything and frees the record.
void ClosePortConnection(PortConnection* connection);

// Logs a failure for the debugger: what was being done, the failing call and its code.
void LogPortFailure(const wchar_t* doing, const wchar_t* call, HRESULT code);
