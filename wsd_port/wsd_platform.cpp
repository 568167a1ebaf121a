// Real entries of the platform table.
#include "wsd_platform.h"


#include <cwchar>

#include "spooler_library.h"
#include "ws_print_types.h"

namespace {

// Namespaces go first, because the programs in the types refer to names by namespace index on this
// same layer. If that step fails, no types are registered and its error is returned.
HRESULT RegisterPrintSchema(IWSDXMLContext* context)
{
    HRESULT hr = context->SetNamespaces(PrintNamespaces, 2, PrintTypeLayer);
    if (FAILED(hr))
        return hr;
    return context->SetTypes(PrintTypeTable, PrintType_Count, PrintTypeLayer);
}

HRESULT CreateDeviceProxy(const wchar_t* deviceAddress, const wchar_t* localAddress, IWSDXMLContext* context,
                          IWSDDeviceProxy** deviceProxy)
{
    return WSDCreateDeviceProxy(deviceAddress, localAddress, context, deviceProxy);
}

HRESULT CreateOutboundAttachment(IWSDOutboundAttachment** attachment)
{
    return WSDCreateOutboundAttachment(attachment);
}

// The WSD port monitor answers "DeviceID" on the port's transceive channel with the device's
// address; the output buffer is 520 bytes.
DWORD QueryPortDeviceAddress(const wchar_t* portName, wchar_t* address, size_t capacity)
{
    if (!portName || !address || capacity == 0)
        return ERROR_INVALID_PARAMETER;
    // Emptied before any work, so the later error returns leave the caller with an empty string.
    address[0] = L'\0';
    wchar_t channel[MAX_PATH + 16];
    // A negative result means the name did not fit the 276 characters.
    if (_snwprintf(channel, ARRAYSIZE(channel), L",XcvPort %s", portName) < 0)
        return ERROR_INVALID_PARAMETER;
    channel[ARRAYSIZE(channel) - 1] = L'\0';
    SpoolerLibrary spooler;
    if (!spooler)
        return ERROR_PROC_NOT_FOUND;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    ScopedPrinter xcv(spooler);
    if (!spooler.openPrinter(channel, xcv.put(), &defaults))
        return GetLastError();
    wchar_t answer[260] = {};
    DWORD needed = 0;
    DWORD status = ERROR_SUCCESS;
    // Two results count: the return value tells whether the call went through, status what the
    // port monitor answered.
    if (!spooler.xcvData(xcv.get(), L"DeviceID", nullptr, 0, reinterpret_cast<BYTE*>(answer), sizeof(answer),
                         &needed, &status))
        return GetLastError();
    if (status != ERROR_SUCCESS)
        return status;
    answer[ARRAYSIZE(answer) - 1] = L'\0';
    if (answer[0] == L'\0')
        return ERROR_NOT_FOUND;
    // Equal length is refused too, as the terminator needs a place: 39 characters need a capacity
    // of 40.
    if (wcslen(answer) >= capacity)
        return ERROR_INSUFFICIENT_BUFFER;
    wcscpy(address, answer);
    return ERROR_SUCCESS;
}

const WsdPlatform Real = {
    RegisterPrintSchema, CreateDeviceProxy, CreateOutboundAttachment, QueryPortDeviceAddress, 60000, 120000,
};

}  // namespace

const WsdPlatform& RealPlatform()
{
    return Real;
}

// Returns a modifiable copy, made from Real on the first call and shared by all callers. Replacing
// an entry changes later calls through it, while RealPlatform keeps the original values.
WsdPlatform& Platform()
{
    static WsdPlatform current = Real;
    return current;
}
