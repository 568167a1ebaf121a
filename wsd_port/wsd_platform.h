// The calls of this module that reach what Wine does not provide: the device proxy, the outbound
// attachment, the registration of the WS-Print schema with an XML context and the WSD port
// monitor's device address. Each entry defaults to the real API; tests swap entries and restore
// them. The two time limits live here so tests can shorten them.
#pragma once
#include <cstddef>

#include "wsd_api.h"

struct WsdPlatform {
    HRESULT (*registerPrintSchema)(IWSDXMLContext* context);
    HRESULT (*createDeviceProxy)(const wchar_t* deviceAddress, const wchar_t* localAddress,
                                 IWSDXMLContext* context, IWSDDeviceProxy** deviceProxy);
    HRESULT (*createOutboundAttachment)(IWSDOutboundAttachment** attachment);
    // Asks the port monitor of the port for the device's WSD address; returns a Win32 error code.
    DWORD (*queryPortDeviceAddress)(const wchar_t* portName, wchar_t* address, size_t capacity);
    DWORD requestTimeoutMs;       // limit of each synchronous WS-Print request
    DWORD sendCompletionWaitMs;   // how long close waits for the document send to complete
};

WsdPlatform& Platform();
const WsdPlatform& RealPlatform();

// Swaps the platform table for the lifetime of the object (tests).
class ScopedPlatform {
public:
    explicit ScopedPlatform(const WsdPlatform& replacement) : saved_(Platform()) { Platform() = replacement; }
    ~ScopedPlatform() { Platform() = saved_; }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    WsdPlatform saved_;
};
