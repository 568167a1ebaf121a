/*
 * Installs a print queue with a chosen port and language monitor, makes it the default printer,
 * and undoes both on destruction. The constructor notes the old default first, then clears any
 * leftover queue, ensures the driver and adds the queue. ready_ turns true only if the last step,
 * setting the default, succeeds.
 */
#include "test_printer.h"

#include <windows.h>
#include <winspool.h>

namespace {

// The monitor belongs to the driver, not the queue, so each monitor gets its own driver name.
std::wstring DriverFor(const wchar_t* monitor)
{
    return std::wstring(L"Brivane Consent Test Driver ") + (monitor ? monitor : L"(none)");
}

bool EnsureDriver(const wchar_t* monitor)
{
    std::wstring name = DriverFor(monitor);
    DRIVER_INFO_3W driver = {};
    driver.cVersion = 3;
    driver.pName = name.data();
    driver.pEnvironment = const_cast<wchar_t*>(L"Windows NT x86");
    driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
    driver.pDataFile = const_cast<wchar_t*>(L"wineps.drv");
    driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
    driver.pMonitorName = const_cast<wchar_t*>(monitor);
    // An installed driver is as good as a new one, because its name already tells which monitor it
    // has.
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) ||
           GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED;
}

// Deleting needs full access, hence the explicit defaults. A queue that can't be opened, such as a
// missing one, is skipped.
void DeleteQueue(const std::wstring& name)
{
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &printer, &access)) {
        DeletePrinter(printer);
        ClosePrinter(printer);
    }
}

}  // namespace

TestPrinter::TestPrinter(const std::wstring& name, const std::wstring& port, bool bidi, const wchar_t* monitor)
    : name_(name)
{
    wchar_t current[512] = {};
    DWORD length = 512;
    if (GetDefaultPrinterW(current, &length))
        previousDefault_ = current;
    // AddPrinterW fails if a queue of this name already exists.
    DeleteQueue(name_);
    if (!EnsureDriver(monitor))
        return;
    std::wstring driver = DriverFor(monitor);
    std::wstring portName = port;
    PRINTER_INFO_2W info = {};
    info.pPrinterName = name_.data();
    info.pPortName = portName.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL | (bidi ? PRINTER_ATTRIBUTE_ENABLE_BIDI : 0);
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!printer)
        return;
    ClosePrinter(printer);
    ready_ = SetDefaultPrinterW(name_.c_str()) != FALSE;
}

TestPrinter::~TestPrinter()
{
    DeleteQueue(name_);
    // If the old default had this same name, it was just deleted and can't be restored.
    if (!previousDefault_.empty() && previousDefault_ != name_)
        SetDefaultPrinterW(previousDefault_.c_str());
}
