/*
 * Asks the spooler about the default printer and condenses the answers into a DefaultPrinterFacts.
 * ProbeDefaultPrinter gets the printer's name, reads its level-2 record through SpoolerSeam, and
 * derives from it the port kind, the status and the language monitor flag. The spooler's records
 * hold pointers into the byte buffer they were read into, so a buffer must live as long as its
 * record is used.
 */
#include "printer_probe.h"

#include <winspool.h>
#include <cwchar>
#include <vector>

namespace consent {

namespace {

class PrinterHandle {
public:
    explicit PrinterHandle(const wchar_t* name)
    {
        // A failed open leaves null, which callers test through get() and which keeps the
        // destructor from closing anything.
        if (!OpenPrinterW(const_cast<wchar_t*>(name), &handle_, nullptr))
            handle_ = nullptr;
    }
    ~PrinterHandle()
    {
        if (handle_)
            ClosePrinter(handle_);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

bool StartsWith(const wchar_t* text, const wchar_t* prefix)
{
    return wcsncmp(text, prefix, wcslen(prefix)) == 0;
}

bool ReadPrinterInfo2(const wchar_t* name, std::vector<BYTE>& buffer)
{
    PrinterHandle printer(name);
    if (!printer.get())
        return false;
    DWORD needed = 0;
    // This call only asks for the size and is expected to fail. A size still at 0 means that the
    // printer could not be read at all.
    SpoolerSeam::Get().getPrinter(printer.get(), 2, nullptr, 0, &needed);
    if (needed == 0)
        return false;
    buffer.assign(needed, 0);
    return SpoolerSeam::Get().getPrinter(printer.get(), 2, buffer.data(), needed, &needed) != FALSE;
}

}  // namespace

bool IsUsbPortName(const wchar_t* port)
{
    if (!port || wcsncmp(port, L"USB", 3) != 0)
        return false;
    // The loop stops at the first character that is not a digit, the terminator included, so
    // port[6] is read only when six characters precede it. USB001 and USB001: pass; USB01 and
    // USB0012 do not.
    for (int i = 3; i < 6; ++i) {
        if (port[i] < L'0' || port[i] > L'9')
            return false;
    }
    return port[6] == L':' || port[6] == L'\0';
}

bool IsMakerLanguageMonitorName(const wchar_t* monitor)
{
    return monitor && (StartsWith(monitor, L"Brivane XR Language Monitor") || StartsWith(monitor, L"XR Language Monitor"));
}

bool HasMakerLanguageMonitor(const wchar_t* printerName)
{
    PrinterHandle printer(printerName);
    if (!printer.get())
        return false;
    DWORD needed = 0;
    GetPrinterDriverW(printer.get(), nullptr, 3, nullptr, 0, &needed);
    if (needed == 0)
        return false;
    std::vector<BYTE> buffer(static_cast<size_t>(needed) * 2, 0);
    if (!GetPrinterDriverW(printer.get(), nullptr, 3, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
        return false;
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    return IsMakerLanguageMonitorName(driver->pMonitorName);
}

bool ProbeDefaultPrinter(DefaultPrinterFacts& facts)
{
    DWORD length = 0;
    GetDefaultPrinterW(nullptr, &length);
    if (length == 0)
        return false;
    std::vector<wchar_t> name(length + 1, L'\0');
    if (!GetDefaultPrinterW(name.data(), &length))
        return false;
    facts.defaultName = name.data();

    std::vector<BYTE> buffer;
    if (!ReadPrinterInfo2(facts.defaultName.c_str(), buffer))
        return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    if (!info->pPrinterName || !*info->pPrinterName)
        return false;
    facts.printerName = info->pPrinterName;
    facts.usb = IsUsbPortName(info->pPortName);
    // A status of 0 leaves facts.status as the caller passed it in.
    if (info->Status != 0)
        facts.status = info->Status;
    // The driver is queried only for a printer with the bidirectional attribute; without it the
    // flag is false whatever monitor the driver names.
    facts.languageMonitor = (info->Attributes & kPrinterAttributeBidi) && HasMakerLanguageMonitor(info->pPrinterName);
    return true;
}

}  // namespace consent
