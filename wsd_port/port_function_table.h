// The table of port operations that Velport.dll hands to the port-utility library.
// Every entry, and InitVELPORT itself, uses the Windows standard calling convention.
#pragma once
#include <windows.h>

// Fixes the binary interface through which a caller reaches the port operations. InitVELPORT fills
// a block supplied by the caller with the version and the function pointers. The two opening
// entries return a HANDLE that the other entries take back, until ClosePortHandle ends it.
typedef HANDLE(WINAPI* OpenByPrinterNameFn)(const wchar_t* printerName);
typedef BOOL(WINAPI* ClosePortHandleFn)(HANDLE connection);
typedef BOOL(WINAPI* QueryDeviceIdFn)(HANDLE connection, char* buffer, DWORD bufferSize, DWORD* length);
typedef BOOL(WINAPI* CancelPortJobFn)(HANDLE connection);
typedef BOOL(WINAPI* WritePortDataFn)(HANDLE connection, const void* data, DWORD size, DWORD* written);
typedef BOOL(WINAPI* ReadPortDataFn)(HANDLE connection, void* buffer, DWORD bufferSize, DWORD* length);
typedef HANDLE(WINAPI* OpenByPortNameFn)(const char* portName);

#pragma pack(push, 4)
// Callers find the entries by offset, so order and packing are part of the interface. With 4-byte
// pointers the size is 4 + 7 * 4 + 2 * 4 = 40 bytes.
struct PortFunctionTable {
    DWORD version;  // PortFunctionTableVersion
    OpenByPrinterNameFn OpenByPrinterName;
    ClosePortHandleFn ClosePortHandle;
    QueryDeviceIdFn QueryDeviceId;
    CancelPortJobFn CancelPortJob;
    WritePortDataFn WritePortData;
    ReadPortDataFn ReadPortData;
    OpenByPortNameFn OpenByPortName;
    DWORD reserved[2];
};
#pragma pack(pop)

const DWORD PortFunctionTableVersion = 0x100;
const DWORD PortFunctionTableSize = 40;
// Tests only builds with 4-byte pointers, the layout that the 40 bytes describe.
static_assert(sizeof(void*) != 4 || sizeof(PortFunctionTable) == PortFunctionTableSize, "table layout");

typedef BOOL(WINAPI* InitVELPORTFn)(void* table, DWORD tableSize);

extern "C" BOOL WINAPI InitVELPORT(void* table, DWORD tableSize);
