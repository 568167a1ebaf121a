// What the printer set-up interface and the driver update do on a real system, done on the test
// prefix's spooler and device tree: a queue of the INF's model on an existing port (driver
// wineps.drv), and a driver update that gives the matching present devices their model's name.
// Used by the medium's auxiliary-program stand-ins and by the tests' machine seam.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace printsetup {

struct PrinterSetupRequest {
    bool install = false;  // /if
    std::wstring inf;      // /f
    std::wstring port;     // /r
    std::wstring model;    // /m
    std::wstring name;     // /b, optional: the queue name
};

// Splits a command line as the C run time does (quotes group, backslashes before quotes escape).
std::vector<std::wstring> SplitCommandLine(const std::wstring& line);
// Reads "/q /if /f "inf" /r "port" /m "model" [/b "name"] /u"; false on an unknown switch or a
// switch without its value.
bool ParsePrinterSetupArguments(const std::wstring& arguments, PrinterSetupRequest& request);

// Installs the queue; ERROR_SUCCESS or the reason it was refused. The model must be a model line of
// the INF and the port a port of the spooler; the queue is named after the model (or /b), with
// " (Copy n)" when that name is taken.
DWORD InstallPrinterQueue(const PrinterSetupRequest& request, std::wstring* queueName = nullptr);
// The same from the printer set-up interface's argument text.
DWORD InstallPrinterQueueFromArguments(const std::wstring& arguments, std::wstring* queueName = nullptr);

// The INF model whose hardware ids hold the id; empty when none (or the INF cannot be read).
std::wstring InfModelForHardwareId(const std::wstring& inf, const std::wstring& hardwareId);
// Gives every present device with the hardware id the friendly name of the INF's model for it.
// ERROR_SUCCESS, ERROR_NO_SUCH_DEVINST (no such device) or ERROR_FILE_NOT_FOUND (not in the INF).
DWORD UpdateDeviceDriver(const std::wstring& hardwareId, const std::wstring& inf);

// Removes a queue by name (test clean-up); true when it is gone.
bool DeletePrinterQueue(const std::wstring& name);

}  // namespace printsetup
