// The print spooler's functions, bound from winspool.drv for the length of one use.
#pragma once
#include <windows.h>
#include <winspool.h>
#include <vector>

#include "win_handles.h"

class SpoolerLibrary {
public:
    SpoolerLibrary();
    bool loaded() const { return static_cast<bool>(module_); }

    // Local printers at the given level (1 or 2); the buffer is empty when there are none or on
    // failure. The first probe uses a buffer of probeBytes.
    std::vector<BYTE> LocalPrinters(DWORD level, DWORD& count, DWORD probeBytes = 0) const;
    // Ports of the local machine at level 2; empty on failure.
    std::vector<BYTE> LocalPorts(DWORD& count) const;
    bool MakeDefault(const wchar_t* name) const;

private:
    win::UniqueModule module_;
    decltype(&EnumPrintersW) enumPrinters_ = nullptr;
    decltype(&EnumPortsW) enumPorts_ = nullptr;
    decltype(&SetDefaultPrinterW) setDefaultPrinter_ = nullptr;
};
