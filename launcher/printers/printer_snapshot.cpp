/*
 * Asks the spooler for its local printers and answers questions about them by name, driver or
 * port. An installation is traced by taking a snapshot before and one after and removing the first
 * from the second, which leaves the queues that appeared in between. Nothing is cached: each
 * look-up enumerates afresh.
 */
#include "printer_snapshot.h"

#include "spooler.h"

namespace {

constexpr DWORD kFirstProbeBytes = 84;
constexpr size_t kMaxPrinterName = 260;

// A null text from the spooler matches nothing, not even an empty name.
bool SameText(const wchar_t* a, const std::wstring& b)
{
    return a && _wcsicmp(a, b.c_str()) == 0;
}

// Info must be the structure of the level the buffer was requested with: PRINTER_INFO_1W for level
// 1, PRINTER_INFO_2W for level 2. The result points into the buffer and is valid only as long as
// it.
template <typename Info>
const Info* Printers(const std::vector<BYTE>& buffer)
{
    return reinterpret_cast<const Info*>(buffer.data());
}

}  // namespace

PrinterSnapshot TakePrinterSnapshot()
{
    PrinterSnapshot names;
    SpoolerLibrary spooler;
    DWORD count = 0;
    const std::vector<BYTE> buffer = spooler.LocalPrinters(2, count, kFirstProbeBytes);
    const PRINTER_INFO_2W* printers = Printers<PRINTER_INFO_2W>(buffer);
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pPrinterName)
            names.insert(printers[i].pPrinterName);
    return names;
}

size_t DiffPrinterSnapshot(const PrinterSnapshot& before, PrinterSnapshot& after)
{
    // With before {A, B} and after {A, B, C}, C remains and 1 is returned. Names compare with case
    // here, unlike in IsPrinterInstalled, so a queue renamed from "a" to "A" counts as new.
    for (const std::wstring& name : before)
        after.erase(name);
    return after.size();
}

bool IsPrinterInstalled(const std::wstring& name)
{
    if (name.size() >= kMaxPrinterName)
        return false;
    SpoolerLibrary spooler;
    DWORD count = 0;
    const std::vector<BYTE> buffer = spooler.LocalPrinters(1, count);
    const PRINTER_INFO_1W* printers = Printers<PRINTER_INFO_1W>(buffer);
    for (DWORD i = 0; i < count; ++i)
        if (SameText(printers[i].pName, name))
            return true;
    return false;
}

void SetDefaultPrinterByName(const std::wstring& name)
{
    SpoolerLibrary().MakeDefault(name.c_str());
}

std::wstring FindPrinterByDriverPort(const std::wstring& port, const std::wstring& model)
{
    SpoolerLibrary spooler;
    DWORD count = 0;
    const std::vector<BYTE> buffer = spooler.LocalPrinters(2, count);
    const std::wstring cutPort = port.substr(0, port.find(L':'));
    const PRINTER_INFO_2W* printers = Printers<PRINTER_INFO_2W>(buffer);
    // The first match in the spooler's order wins. A matching queue without a name gives the same
    // empty text as no match at all.
    for (DWORD i = 0; i < count; ++i)
        if (SameText(printers[i].pDriverName, model) && SameText(printers[i].pPortName, cutPort))
            return printers[i].pPrinterName ? printers[i].pPrinterName : L"";
    return L"";
}
