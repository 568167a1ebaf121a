// The calls of the printer installation and detection that Wine cannot answer truthfully: the
// printer set-up interface, the plug-and-play driver update, pending device installations, the
// Windows version, and the waits that tests shorten. Real calls by default; tests replace entries
// for a scope.
#pragma once
#include <windows.h>
#include <optional>

#include "inf_decoration.h"

struct PrinterMachine {
    // Loads PRINTUI.DLL and calls its PrintUIEntryW(owner, module, arguments, SW_SHOW) when it is
    // there; false when the library cannot be loaded.
    bool (*printUiEntry)(HWND owner, const wchar_t* arguments);
    // True when NEWDEV.DLL loads and offers UpdateDriverForPlugAndPlayDevicesA.
    bool (*driverUpdateAvailable)();
    // UpdateDriverForPlugAndPlayDevicesA(no owner, id, inf, INSTALLFLAG_FORCE).
    BOOL (*updateDriverForPnp)(const char* hardwareId, const char* infPath);
    // CMP_WaitNoPendingInstallEvents of the Setup-API binding; WAIT_OBJECT_0 when it is missing.
    DWORD (*waitNoPendingInstallEvents)(DWORD timeout);
    // The running Windows version (GetVersionExW); none on a non-NT platform.
    std::optional<WindowsVersion> (*runningVersion)();
    // The milliseconds actually waited for a wait the script or the loop asks for.
    DWORD (*waitMilliseconds)(DWORD requested);
};

PrinterMachine& Printers();
PrinterMachine RealPrinterMachine();

// Replaces the table for a scope and puts the previous one back.
class ScopedPrinterMachine {
public:
    explicit ScopedPrinterMachine(const PrinterMachine& replacement) : saved_(Printers()) { Printers() = replacement; }
    ~ScopedPrinterMachine() { Printers() = saved_; }
    ScopedPrinterMachine(const ScopedPrinterMachine&) = delete;
    ScopedPrinterMachine& operator=(const ScopedPrinterMachine&) = delete;

private:
    PrinterMachine saved_;
};
