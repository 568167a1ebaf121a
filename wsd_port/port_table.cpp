// The exported entry and the seven port operations of the table.
#include <windows.h>

#include <string>

#include "port_address.h"
#include "text_convert.h"
#include "port_connection.h"
#include "port_function_table.h"
#include "port_reads.h"

namespace {

// Adapts the connection code to the function table, which InitVELPORT fills with the entries
// defined here. The opening entries settle on a port name and return the PortConnection pointer as
// an opaque HANDLE. The other entries refuse null, cast the handle back and work on that record
// until ClosePortHandle frees it. It is no kernel handle, so CloseHandle must not be used on it.
const size_t PortNameMaxChars = 259;
const HRESULT DocumentWritePending = 0x30201;  // the attachment's answer that the caller must see

PortConnection* AsConnection(HANDLE handle)
{
    // A bare cast without a check: only a value from an opening entry that has not been closed
    // since may come here.
    return static_cast<PortConnection*>(handle);
}

HANDLE WINAPI OpenByPrinterName(const wchar_t* printerName)
{
    if (!printerName)
        return nullptr;
    std::wstring port = PortNameOfPrinter(printerName);
    if (port.empty())
        return nullptr;
    return OpenPortConnection(port.c_str());
}

HANDLE WINAPI OpenByPortName(const char* portName)
{
    if (!portName)
        return nullptr;
    std::wstring port;
    if (!textconv::FromAnsi(portName, port))
        return nullptr;
    // Overlong names are cut to 259 characters, not refused.
    if (port.size() > PortNameMaxChars)
        port.resize(PortNameMaxChars);
    return OpenPortConnection(port.c_str());
}

BOOL WINAPI ClosePortHandle(HANDLE connection)
{
    if (!connection)
        return FALSE;
    ClosePortConnection(AsConnection(connection));
    return TRUE;
}

BOOL WINAPI QueryDeviceId(HANDLE connection, char* buffer, DWORD bufferSize, DWORD* length)
{
    if (!connection) {
        // S_OK makes this ERROR_INVALID_PARAMETER, so a null handle also leaves a defined last
        // error.
        SetReadFailure(S_OK);
        return FALSE;
    }
    return QueryPrinterDeviceId(*AsConnection(connection), buffer, bufferSize, length);
}

BOOL WINAPI CancelPortJob(HANDLE connection)
{
    if (!connection)
        return FALSE;
    PortConnection& c = *AsConnection(connection);
    // Cancels the job made at opening. The connection stays open, so the caller still has to call
    // ClosePortHandle.
    CANCEL_JOB_REQUEST_TYPE request = {c.jobId, nullptr};
    CANCEL_JOB_RESPONSE_TYPE* response = nullptr;
    HRESULT hr = c.serviceProxy->CancelJob(&request, &response);
    // Freed before hr is judged, so a response that comes with a failure is not leaked.
    if (response)
        WSDFreeLinkedMemory(response);
    if (hr != S_OK) {
        LogPortFailure(L"cancelling the print job", L"CancelJob", hr);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI WritePortData(HANDLE connection, const void* data, DWORD size, DWORD* written)
{
    if (!connection || !data || size == 0 || !written)
        return FALSE;
    PortConnection& c = *AsConnection(connection);
    if (!c.attachment)
        return FALSE;
    HRESULT hr = c.attachment->Write(static_cast<const BYTE*>(data), size, written);
    // Compared with S_OK, not tested with SUCCEEDED: DocumentWritePending has a clear top bit and
    // would pass as success. The caller gets FALSE for it and recognises it by the last error,
    // which this function sets in no other case.
    if (hr == S_OK)
        return TRUE;
    if (hr == DocumentWritePending)
        SetLastError(static_cast<DWORD>(DocumentWritePending));
    return FALSE;
}

BOOL WINAPI ReadPortData(HANDLE connection, void* buffer, DWORD bufferSize, DWORD* length)
{
    if (!connection) {
        SetReadFailure(S_OK);
        return FALSE;
    }
    return ReadPrinterAnswer(*AsConnection(connection), static_cast<BYTE*>(buffer), bufferSize, length);
}

}  // namespace

extern "C" BOOL WINAPI InitVELPORT(void* table, DWORD tableSize)
{
    // Refuses a short block before writing to it. A longer one is accepted and cleared to its full
    // size, so the bytes past the table read as zero.
    if (!table || tableSize < PortFunctionTableSize)
        return FALSE;
    ZeroMemory(table, tableSize);
    auto entries = static_cast<PortFunctionTable*>(table);
    entries->version = PortFunctionTableVersion;
    entries->OpenByPrinterName = OpenByPrinterName;
    entries->ClosePortHandle = ClosePortHandle;
    entries->QueryDeviceId = QueryDeviceId;
    entries->CancelPortJob = CancelPortJob;
    entries->WritePortData = WritePortData;
    entries->ReadPortData = ReadPortData;
    entries->OpenByPortName = OpenByPortName;
    return TRUE;
}
