// Reads from an open WSD port: the printer's answer element and its IEEE 1284 device id.
#pragma once
#include <string>

#include "port_connection.h"

BOOL ReadPrinterAnswer(PortConnection& connection, BYTE* buffer, DWORD bufferSize, DWORD* length);
BOOL QueryPrinterDeviceId(PortConnection& connection, char* buffer, DWORD bufferSize, DWORD* length);

// Unwraps "<![CDATA[...]]>" when the whole text is such a section; any other text comes back whole.
std::wstring StripCdata(const std::wstring& text);

// Sets the thread's last error for a failed read: a COM error gives its 16-bit code, anything
// else "invalid parameter".
void SetReadFailure(HRESULT hr);
