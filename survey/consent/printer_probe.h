// What the spooler says about the default printer: its name, port kind, status and whether it
// talks to the maker's language monitor.
#pragma once
#include <windows.h>
#include <winspool.h>
#include <string>

#include "seam.h"

namespace consent {

// The spooler's level-2 printer read. Wine always reports a status of 0, so tests replace it to
// show an offline printer; everything else is the real spooler.
struct SpoolerTable {
    BOOL(WINAPI* getPrinter)(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
    static SpoolerTable Real() { return SpoolerTable{GetPrinterW}; }
};
using SpoolerSeam = Seam<SpoolerTable>;

struct DefaultPrinterFacts {
    std::wstring defaultName;   // as the default-printer query gave it
    std::wstring printerName;   // as the spooler's printer information gives it
    bool usb = false;
    DWORD status = 0;
    bool languageMonitor = false;
};

inline constexpr DWORD kPrinterStatusOffline = 0x80;
inline constexpr DWORD kPrinterAttributeBidi = 0x800;

// "USB" + three decimal digits, then ":" or the end.
bool IsUsbPortName(const wchar_t* port);
// Begins with "Brivane XR Language Monitor" or with "XR Language Monitor".
bool IsMakerLanguageMonitorName(const wchar_t* monitor);
bool HasMakerLanguageMonitor(const wchar_t* printerName);

// False when there is no default printer or it cannot be read. The default-printer name is
// kept in facts even when a later step fails.
bool ProbeDefaultPrinter(DefaultPrinterFacts& facts);

}  // namespace consent
