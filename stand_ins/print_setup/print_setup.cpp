/*
 * Installs print queues on the local spooler and renames devices, both guided by the models an INF
 * lists. Argument text is split into words and parsed into a request; the install then checks the
 * request, INF, model and port before it registers the driver and adds the queue, so a failed
 * check leaves the spooler unchanged. The device update uses the same INF walk, but matches
 * hardware ids instead of model names and writes just a friendly name. No state is kept between
 * calls, and most outcomes come back as Win32 error codes.
 */
#include "print_setup.h"

#include <setupapi.h>
#include <winspool.h>

#include <functional>

namespace printsetup {
namespace {

constexpr wchar_t kEnvironment[] = L"Windows NT x86";
constexpr wchar_t kDriverFile[] = L"wineps.drv";

// A field that is missing, or that does not fit 1024 characters with its terminator, comes back
// empty, just like a blank one.
std::wstring Field(INFCONTEXT& line, DWORD index)
{
    wchar_t text[1024] = {};
    return SetupGetStringFieldW(&line, index, text, 1024, nullptr) ? std::wstring(text) : std::wstring();
}

// Index 0 is the line's key and values count from 1, so the loop runs up to and including the
// count. A line with three values and index 2 gives fields 2 and 3; an index past the count gives
// an empty list.
std::vector<std::wstring> FieldsFrom(INFCONTEXT& line, DWORD index)
{
    std::vector<std::wstring> fields;
    for (DWORD i = index, count = SetupGetFieldCount(&line); i <= count; ++i)
        fields.push_back(Field(line, i));
    return fields;
}

// Every models section that a manufacturer line names, plain and with each decoration.
std::vector<std::wstring> ModelsSections(HINF inf)
{
    std::vector<std::wstring> sections;
    INFCONTEXT line = {};
    for (bool more = SetupFindFirstLineW(inf, L"Manufacturer", nullptr, &line); more;
         more = SetupFindNextLine(&line, &line)) {
        const std::wstring base = Field(line, 1);
        if (base.empty())
            continue;
        // A line "%Maker% = Acme,NTx86,NTamd64" gives Acme, Acme.NTx86 and Acme.NTamd64. The names
        // are not checked here; VisitModels passes over a section the INF does not have, because
        // its first find fails.
        sections.push_back(base);
        for (const std::wstring& decoration : FieldsFrom(line, 2))
            sections.push_back(base + L"." + decoration);
    }
    return sections;
}

using ModelVisitor = std::function<bool(const std::wstring& model, const std::vector<std::wstring>& ids)>;

// Calls visit for every model line until it returns true; false when the INF cannot be opened or
// no line was taken.
bool VisitModels(const std::wstring& infPath, const ModelVisitor& visit)
{
    HINF inf = SetupOpenInfFileW(infPath.c_str(), nullptr, INF_STYLE_WIN4, nullptr);
    if (inf == INVALID_HANDLE_VALUE)
        return false;
    bool taken = false;
    for (const std::wstring& section : ModelsSections(inf)) {
        INFCONTEXT line = {};
        // Field 0 is the model name and the hardware ids start at field 2; field 1, the install
        // section, is not passed on. Once visit returns true the condition ends this loop, and the
        // test below ends the outer one.
        for (bool more = SetupFindFirstLineW(inf, section.c_str(), nullptr, &line); more && !taken;
             more = SetupFindNextLine(&line, &line))
            taken = visit(Field(line, 0), FieldsFrom(line, 2));
        if (taken)
            break;
    }
    // Both a taken line and an exhausted walk come through here, so the INF handle is closed on
    // either outcome.
    SetupCloseInfFile(inf);
    return taken;
}

// Compares whole strings without regard to case; switches, model names, port names and hardware
// ids all go through it.
bool SameText(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

bool InfListsModel(const std::wstring& inf, const std::wstring& model)
{
    return VisitModels(inf, [&](const std::wstring& name, const std::vector<std::wstring>&) {
        return SameText(name, model);
    });
}

bool PortExists(const std::wstring& port)
{
    DWORD needed = 0, count = 0;
    // This call has no buffer and is only there to fill in needed. The second call fetches the
    // data, and its failure counts as no such port.
    EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &count))
        return false;
    // The pName pointers point into buffer, so it must stay alive and unresized while the entries
    // are read.
    const PORT_INFO_1W* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (ports[i].pName && SameText(ports[i].pName, port))
            return true;
    return false;
}

bool PrinterExists(const std::wstring& name)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &printer, nullptr))
        return false;
    ClosePrinter(printer);
    return true;
}

// Tries the plain name first, then numbers from 2: with "Office" and "Office (Copy 2)" taken it
// returns "Office (Copy 3)". Each try starts from base again, so suffixes never pile up.
std::wstring FreeQueueName(const std::wstring& base)
{
    std::wstring name = base;
    for (int copy = 2; PrinterExists(name); ++copy)
        name = base + L" (Copy " + std::to_wstring(copy) + L")";
    return name;
}

DWORD AddDriver(const std::wstring& model)
{
    // DRIVER_INFO_3W wants a writable pointer, which the const model cannot give, so a local copy
    // supplies it.
    std::wstring name = model;
    DRIVER_INFO_3W driver = {};
    driver.cVersion = 3;
    driver.pName = name.data();
    driver.pEnvironment = const_cast<wchar_t*>(kEnvironment);
    driver.pDriverPath = const_cast<wchar_t*>(kDriverFile);
    driver.pDataFile = const_cast<wchar_t*>(kDriverFile);
    driver.pConfigFile = const_cast<wchar_t*>(kDriverFile);
    // A driver that is already installed counts as success, so a second queue of the same model
    // can be added.
    if (AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) ||
        GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
        return ERROR_SUCCESS;
    return GetLastError();
}

// The strings are taken by value so that data() gives writable pointers that last until
// AddPrinterW has returned.
DWORD AddQueue(std::wstring name, std::wstring port, std::wstring driver)
{
    PRINTER_INFO_2W info = {};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");  // the spooler refuses a queue without it
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!printer)
        return GetLastError();
    // This closes only the handle; the queue itself stays in the spooler.
    ClosePrinter(printer);
    return ERROR_SUCCESS;
}

bool HasId(const std::vector<std::wstring>& ids, const std::wstring& id)
{
    for (const std::wstring& candidate : ids)
        if (SameText(candidate, id))
            return true;
    return false;
}

std::vector<std::wstring> DeviceHardwareIds(HDEVINFO set, SP_DEVINFO_DATA& device)
{
    std::vector<std::wstring> ids;
    DWORD type = 0, size = 0;
    // Asks for the size only; a device without hardware ids leaves it 0 and gets an empty list.
    SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, &type, nullptr, 0, &size);
    if (size == 0)
        return ids;
    // The size is in bytes, and two zeroed characters are added: 40 bytes give 22 elements. They
    // make sure the walk below meets an empty string even if the stored list lacks its final
    // terminators.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2);
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, &type,
                                           reinterpret_cast<BYTE*>(buffer.data()), size, nullptr))
        return ids;
    // The ids lie one after another, each with its own terminator; the step passes both, and an
    // empty string ends the list.
    for (const wchar_t* id = buffer.data(); *id; id += wcslen(id) + 1)
        ids.emplace_back(id);
    return ids;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring& line)
{
    std::vector<std::wstring> words;
    std::wstring word;
    // inWord is kept apart from word so that a pair of quotes with nothing between them still
    // yields an empty word.
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const wchar_t c = line[i];
        if (c == L'\\') {
            size_t slashes = 0;
            while (i < line.size() && line[i] == L'\\')
                ++slashes, ++i;
            const bool beforeQuote = i < line.size() && line[i] == L'"';
            // Before a quote, each pair of backslashes becomes one and an odd one left over makes
            // the quote literal: three backslashes and a quote give one backslash and a quote.
            // Elsewhere backslashes are kept as they are, so C:\dir stays whole.
            word.append(beforeQuote ? slashes / 2 : slashes, L'\\');
            if (beforeQuote && slashes % 2)
                word += L'"';
            else
                --i;
            inWord = true;
        } else if (c == L'"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == L' ' || c == L'\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to end it; an unclosed quote also ends here, with the
    // rest of the line in its word.
    if (inWord)
        words.push_back(word);
    return words;
}

bool ParsePrinterSetupArguments(const std::wstring& arguments, PrinterSetupRequest& request)
{
    const std::vector<std::wstring> words = SplitCommandLine(arguments);
    // Clears what the caller passed in. After a false return the request may still hold the
    // switches read before the bad one.
    request = PrinterSetupRequest();
    for (size_t i = 0; i < words.size(); ++i) {
        const std::wstring& word = words[i];
        std::wstring* value = SameText(word, L"/f")   ? &request.inf
                              : SameText(word, L"/r") ? &request.port
                              : SameText(word, L"/m") ? &request.model
                              : SameText(word, L"/b") ? &request.name
                                                      : nullptr;
        // The following word is taken as it stands, even if it begins with a slash, and ++i keeps
        // it from being read as a switch.
        if (value) {
            if (i + 1 >= words.size())
                return false;
            *value = words[++i];
        } else if (SameText(word, L"/if")) {
            request.install = true;
        } else if (!SameText(word, L"/q") && !SameText(word, L"/u")) {
            return false;
        }
    }
    return true;
}

DWORD InstallPrinterQueue(const PrinterSetupRequest& request, std::wstring* queueName)
{
    if (!request.install || request.inf.empty() || request.port.empty() || request.model.empty())
        return ERROR_INVALID_PARAMETER;
    if (GetFileAttributesW(request.inf.c_str()) == INVALID_FILE_ATTRIBUTES)
        return ERROR_FILE_NOT_FOUND;
    if (!InfListsModel(request.inf, request.model))
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    if (!PortExists(request.port))
        return ERROR_UNKNOWN_PORT;
    // The driver goes in before the queue, because the spooler refuses a queue whose driver it
    // does not know. If adding the queue fails, the driver stays registered.
    if (const DWORD error = AddDriver(request.model))
        return error;
    const std::wstring name = FreeQueueName(request.name.empty() ? request.model : request.name);
    if (const DWORD error = AddQueue(name, request.port, request.model))
        return error;
    // Written only on success; after an error the caller's string is unchanged.
    if (queueName)
        *queueName = name;
    return ERROR_SUCCESS;
}

DWORD InstallPrinterQueueFromArguments(const std::wstring& arguments, std::wstring* queueName)
{
    PrinterSetupRequest request;
    if (!ParsePrinterSetupArguments(arguments, request))
        return ERROR_INVALID_PARAMETER;
    return InstallPrinterQueue(request, queueName);
}

std::wstring InfModelForHardwareId(const std::wstring& inf, const std::wstring& hardwareId)
{
    std::wstring found;
    VisitModels(inf, [&](const std::wstring& model, const std::vector<std::wstring>& ids) {
        if (!HasId(ids, hardwareId))
            return false;
        // The visitor can only return a bool, so the name leaves through the captured string. The
        // first match in section order wins.
        found = model;
        return true;
    });
    return found;
}

DWORD UpdateDeviceDriver(const std::wstring& hardwareId, const std::wstring& inf)
{
    const std::wstring model = InfModelForHardwareId(inf, hardwareId);
    if (model.empty())
        return ERROR_FILE_NOT_FOUND;
    HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return GetLastError();
    bool updated = false;
    // SetupAPI checks the structure's size field, so it must be set before the first enumeration
    // call.
    SP_DEVINFO_DATA device = {sizeof device};
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        if (!HasId(DeviceHardwareIds(set, device), hardwareId))
            continue;
        // The length is in bytes and includes the terminator: a five-letter model gives 12.
        const DWORD bytes = static_cast<DWORD>((model.size() + 1) * sizeof(wchar_t));
        // One successful write is enough for the whole call to succeed, and later devices are
        // still tried after a failed one.
        updated |= SetupDiSetDeviceRegistryPropertyW(set, &device, SPDRP_FRIENDLYNAME,
                                                     reinterpret_cast<const BYTE*>(model.c_str()), bytes) != FALSE;
    }
    SetupDiDestroyDeviceInfoList(set);
    return updated ? ERROR_SUCCESS : ERROR_NO_SUCH_DEVINST;
}

bool DeletePrinterQueue(const std::wstring& name)
{
    HANDLE printer = nullptr;
    // DeletePrinter needs a handle with administer rights, so the access is asked for explicitly,
    // unlike in PrinterExists.
    PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &printer, &access))
        return true;
    const bool deleted = DeletePrinter(printer) != FALSE;
    ClosePrinter(printer);
    return deleted;
}

}  // namespace printsetup
