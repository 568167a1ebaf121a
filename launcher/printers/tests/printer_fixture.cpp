/*
 * Supplies printer tests with INF files, known queues and answers about the printers present. The
 * INF text is put together from a manufacturer line and model sections and then written to the
 * test's folder. The two guard classes work through their constructors and destructors, so they
 * have to live as long as the test changes queues or the default printer.
 */
#include "printer_fixture.h"

#include <windows.h>
#include <winspool.h>

#include "print_setup.h"

namespace printertest {

std::string InfText(const std::string& manufacturerLine, const std::string& modelSections)
{
    return "[Version]\r\n"
           "Signature=\"$Windows NT$\"\r\n"
           "Class=Printer\r\n"
           "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\n"
           "Provider=%BRIVANE%\r\n"
           "DriverVer=01/01/2020,1.0.0.0\r\n"
           "\r\n[Manufacturer]\r\n" +
           manufacturerLine + "\r\n\r\n" + modelSections +
           "\r\n[Strings]\r\n"
           "BRIVANE=\"Brivane\"\r\n";
}

std::string SimpleInf(const std::string& modelLines)
{
    return InfText("%BRIVANE%=Brivane", "[Brivane]\r\n" + modelLines);
}

std::wstring WriteInf(const testsupport::TempDir& folder, const wchar_t* name, const std::string& text)
{
    const std::wstring path = folder.file(name);
    testsupport::WriteBytes(path, text.data(), text.size());
    return path;
}

std::string Narrow(const std::wstring& text)
{
    // Keeps one byte of each character, so it suits ASCII text only.
    return std::string(text.begin(), text.end());
}

QueueCleanup::QueueCleanup(std::vector<std::wstring> names) : names_(std::move(names))
{
    // Deletes at the start as well, since a queue left by an earlier run would make a new one come
    // out as a copy.
    for (const std::wstring& name : names_)
        printsetup::DeletePrinterQueue(name);
}

QueueCleanup::~QueueCleanup()
{
    for (const std::wstring& name : names_)
        printsetup::DeletePrinterQueue(name);
}

std::wstring CurrentDefaultPrinter()
{
    wchar_t name[512] = {};
    DWORD length = 512;
    return GetDefaultPrinterW(name, &length) ? std::wstring(name) : std::wstring();
}

std::wstring FindQueueOnPort(const std::wstring& queue)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(queue.c_str()), &printer, nullptr))
        return L"";
    DWORD needed = 0;
    // The first call only asks for the size; the second fills the buffer.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    std::wstring port;
    // pPortName points into the buffer, so the text is copied out before the buffer goes. An empty
    // result means the queue could not be opened or read.
    if (GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        port = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pPortName;
    ClosePrinter(printer);
    return port;
}

DefaultPrinterKeeper::DefaultPrinterKeeper() : previous_(CurrentDefaultPrinter()) {}

DefaultPrinterKeeper::~DefaultPrinterKeeper()
{
    if (!previous_.empty())
        SetDefaultPrinterW(previous_.c_str());
}

}  // namespace printertest
