/*
 * Supplies the real system calls behind the PrinterMachine table and owns the one table in use.
 * Callers go through Printers(), which returns a reference to a static object, so a replaced entry
 * takes effect for all of them until it is put back. The library calls load their DLL, look up the
 * export and unload again, keeping nothing between calls.
 */
#include "printer_machine.h"

#include <newdev.h>

#include "setup_api.h"
#include "system_library.h"
#include "win_handles.h"

namespace {

using PrintUiEntryFunction = void(WINAPI*)(HWND owner, HINSTANCE module, const wchar_t* arguments, UINT show);
using UpdateDriverFunction = BOOL(WINAPI*)(HWND owner, const char* hardwareId, const char* infPath, DWORD flags,
                                           BOOL* rebootRequired);

// F must match the export's true signature and calling convention, since the casts switch off type
// checking. A module that did not load gives null.
template <typename F>
F Lookup(const win::UniqueModule& module, const char* name)
{
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module.get(), name))) : nullptr;
}

bool RealPrintUiEntry(HWND owner, const wchar_t* arguments)
{
    win::UniqueModule printUi(LoadSystemLibrary(L"PRINTUI.DLL"));
    if (!printUi)
        return false;
    if (const auto entry = Lookup<PrintUiEntryFunction>(printUi, "PrintUIEntryW"))
        entry(owner, reinterpret_cast<HINSTANCE>(printUi.get()), arguments, SW_SHOW);
    // True means only that the library was loaded: a missing export is passed over, and
    // PrintUIEntryW returns no value to report.
    return true;
}

bool RealDriverUpdateAvailable()
{
    win::UniqueModule newdev(LoadSystemLibrary(L"NEWDEV.DLL"));
    return Lookup<UpdateDriverFunction>(newdev, "UpdateDriverForPlugAndPlayDevicesA") != nullptr;
}

BOOL RealUpdateDriverForPnp(const char* hardwareId, const char* infPath)
{
    win::UniqueModule newdev(LoadSystemLibrary(L"NEWDEV.DLL"));
    const auto update = Lookup<UpdateDriverFunction>(newdev, "UpdateDriverForPlugAndPlayDevicesA");
    BOOL rebootRequired = FALSE;
    // A missing export gives FALSE like a failed update. The reboot flag is required by the call
    // but is not passed on.
    return update && update(nullptr, hardwareId, infPath, INSTALLFLAG_FORCE, &rebootRequired);
}

DWORD RealWaitNoPendingInstallEvents(DWORD timeout)
{
    const SetupApi* api = BoundSetupApi();
    if (!api || !api->waitNoPendingInstallEvents)
        return WAIT_OBJECT_0;
    return api->waitNoPendingInstallEvents(timeout);
}

DWORD Unchanged(DWORD requested)
{
    return requested;
}

}  // namespace

PrinterMachine RealPrinterMachine()
{
    // The entries are matched by position, so their order must follow the members of
    // PrinterMachine.
    return {RealPrintUiEntry, RealDriverUpdateAvailable, RealUpdateDriverForPnp, RealWaitNoPendingInstallEvents,
            RunningNtVersion, Unchanged};
}

PrinterMachine& Printers()
{
    static PrinterMachine table = RealPrinterMachine();
    return table;
}
