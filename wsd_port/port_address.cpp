// Port, device and local addresses of a WSD port.
#include "port_address.h"

#include <windows.h>
#include <rpc.h>

#include <cwchar>
#include <vector>

#include "port_connection.h"
#include "spooler_library.h"
#include "wsd_platform.h"

namespace {

// Resolves what a connection needs to find its way: printer name to port name through the spooler,
// port name to device address through the port monitor, and a newly made address for the client
// side. Failures are logged and end as an empty string, which the callers test before going on.
// The capacity counts wide characters: 260 of two bytes each fill the 520 bytes.
const size_t DeviceAddressCapacity = 260;  // the monitor answers in a 520-byte buffer

}  // namespace

std::wstring PortNameOfPrinter(const wchar_t* printerName)
{
    SpoolerLibrary spooler;
    if (!spooler) {
        LogPortFailure(L"loading the spooler library", L"LoadSystemLibrary", HRESULT_FROM_WIN32(GetLastError()));
        return {};
    }
    ScopedPrinter printer(spooler);
    if (!spooler.openPrinter(const_cast<wchar_t*>(printerName), printer.put(), nullptr)) {
        LogPortFailure(L"opening the printer of a WSD port", L"OpenPrinterW", HRESULT_FROM_WIN32(GetLastError()));
        return {};
    }
    DWORD needed = 0;
    // The sizing call is meant to fail: only ERROR_INSUFFICIENT_BUFFER, with a size that holds at
    // least the fixed structure, lets the read go on.
    if (spooler.getPrinter(printer.get(), 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed < sizeof(PRINTER_INFO_2W)) {
        LogPortFailure(L"sizing the printer information", L"GetPrinterW", HRESULT_FROM_WIN32(GetLastError()));
        return {};
    }
    std::vector<BYTE> buffer(needed);
    if (!spooler.getPrinter(printer.get(), 2, buffer.data(), needed, &needed)) {
        LogPortFailure(L"reading the printer information", L"GetPrinterW", HRESULT_FROM_WIN32(GetLastError()));
        return {};
    }
    auto info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // pPortName points into buffer, so the text is copied before the vector is destroyed.
    return info->pPortName ? std::wstring(info->pPortName) : std::wstring();
}

std::wstring DeviceAddressOfPort(const wchar_t* portName)
{
    wchar_t address[DeviceAddressCapacity] = {};
    DWORD error = Platform().queryPortDeviceAddress(portName, address, DeviceAddressCapacity);
    if (error != ERROR_SUCCESS) {
        LogPortFailure(L"asking the port monitor for the device address", L"XcvDataW", HRESULT_FROM_WIN32(error));
        return {};
    }
    return address;
}

std::wstring NewLocalAddress()
{
    UUID id;
    RPC_STATUS status = UuidCreate(&id);
    // RPC_S_UUID_LOCAL_ONLY still delivers a UUID, one sure to be unique on this computer only, so
    // it is accepted.
    if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY) {
        LogPortFailure(L"making the local address", L"UuidCreate", HRESULT_FROM_WIN32(status));
        return {};
    }
    wchar_t text[64];
    _snwprintf(text, ARRAYSIZE(text), L"urn:uuid:%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", id.Data1,
               id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
               id.Data4[6], id.Data4[7]);
    // _snwprintf writes no terminator when the text fills the array; the 9 + 36 = 45 characters
    // made here fit.
    text[ARRAYSIZE(text) - 1] = L'\0';
    return text;
}
