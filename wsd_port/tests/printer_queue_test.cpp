/*
 * Checks that opening by printer name finds the port of a queue registered with the spooler.
 * PrinterQueue adds a driver and a queue in its constructor and deletes the queue in its
 * destructor; the test opens the queue by name and compares the port the fake printer was asked
 * for. The queue must stay alive until the open has looked it up.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <string>

#include "port_fixture.h"
#include "system_library.h"
#include "win_handles.h"

namespace {

template <typename Fn>
Fn Bind(HMODULE module, const char* name)
{
    // The step through void (*)() avoids the compiler's warning about casting between unlike
    // function types. A null from GetProcAddress stays null, and the constructor tests for it.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A real printer queue on the local "FILE:" port, made through the spooler (loaded at run time:
// binding it at start-up would start Wine's spooler services inside test discovery).
class PrinterQueue {
public:
    explicit PrinterQueue(const std::wstring& name) : spooler_(LoadSystemLibrary(L"winspool.drv")), name_(name)
    {
        if (!spooler_)
            return;
        auto addDriver = Bind<decltype(&AddPrinterDriverW)>(spooler_.get(), "AddPrinterDriverW");
        auto addPrinter = Bind<decltype(&AddPrinterW)>(spooler_.get(), "AddPrinterW");
        closePrinter_ = Bind<decltype(&ClosePrinter)>(spooler_.get(), "ClosePrinter");
        deletePrinter_ = Bind<decltype(&DeletePrinter)>(spooler_.get(), "DeletePrinter");
        // The destructor calls both pointers without a test. It relies on printer_ being set after
        // this check has passed.
        if (!addDriver || !addPrinter || !closePrinter_ || !deletePrinter_)
            return;
        // Writable arrays, because the spooler structures take non-const string pointers.
        wchar_t driverName[] = L"Velport Test Driver";
        wchar_t environment[] = L"Windows NT x86";
        wchar_t driverFile[] = L"wineps.drv";
        DRIVER_INFO_3W driver = {};
        driver.cVersion = 3;
        driver.pName = driverName;
        driver.pEnvironment = environment;
        driver.pDriverPath = driverFile;
        driver.pDataFile = driverFile;
        driver.pConfigFile = driverFile;
        // A failure is recorded and the queue is still tried; whether addPrinter succeeds decides
        // the outcome.
        if (!addDriver(nullptr, 3, reinterpret_cast<BYTE*>(&driver)))
            driverError = GetLastError();  // ERROR_PRINTER_DRIVER_ALREADY_INSTALLED is fine
        wchar_t port[] = L"FILE:";
        wchar_t processor[] = L"WinPrint";
        PRINTER_INFO_2W info = {};
        info.pPrinterName = &name_[0];
        info.pPortName = port;
        info.pDriverName = driverName;
        info.pPrintProcessor = processor;
        wchar_t datatype[] = L"RAW";
        info.pDatatype = datatype;
        info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
        printer_ = addPrinter(nullptr, 2, reinterpret_cast<BYTE*>(&info));
        if (!printer_)
            printerError = GetLastError();
    }
    ~PrinterQueue()
    {
        if (!printer_)
            return;
        // Deleting needs an open handle, so it comes before closing.
        deletePrinter_(printer_);
        closePrinter_(printer_);
    }
    explicit operator bool() const { return printer_ != nullptr; }
    DWORD driverError = 0;
    DWORD printerError = 0;

private:
    // Keeps the module loaded while the function pointers are used; members are destroyed after
    // the destructor body has run.
    win::UniqueModule spooler_;
    std::wstring name_;
    HANDLE printer_ = nullptr;
    decltype(&ClosePrinter) closePrinter_ = nullptr;
    decltype(&DeletePrinter) deletePrinter_ = nullptr;
};

TEST_F(PortTableTest, PrinterNameLeadsToItsPort)
{
    // The process id keeps test processes running side by side from colliding on one queue name.
    std::wstring name = L"VelportQueue" + std::to_wstring(GetCurrentProcessId());
    PrinterQueue queue(name);
    ASSERT_TRUE(queue) << "cannot add a printer queue: driver " << queue.driverError << ", printer "
                       << queue.printerError;
    HANDLE port = table.OpenByPrinterName(name.c_str());
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(L"FILE:", printer.portAsked);
    EXPECT_TRUE(Logged(L"SendDocument"));
    EXPECT_TRUE(table.ClosePortHandle(port));
    ExpectAllReleased();
}

}  // namespace
