// Where a WSD port leads: the port of a printer queue, the device's WSD address behind a port,
// and a fresh local address for the client side.
#pragma once
#include <string>

// Empty when the printer cannot be opened or read.
std::wstring PortNameOfPrinter(const wchar_t* printerName);
// Empty when the port is no WSD port or its monitor does not answer.
std::wstring DeviceAddressOfPort(const wchar_t* portName);
// "urn:uuid:" and a new UUID; empty when no UUID can be made.
std::wstring NewLocalAddress();
