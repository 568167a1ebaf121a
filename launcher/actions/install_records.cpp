// The install records are written by one launcher at a time but read back from a registry that
// anything elevated may have touched: every enumeration is bounded and every text that goes into
// the XML report is escaped.
#include "install_records.h"
#include <cwchar>
#include "action_params.h"
#include "debug_log.h"
#include "ini_cache.h"
#include "script_engine.h"
#include "system_library.h"
#include "variables.h"
#include "win_handles.h"
#include "zone_bias.h"

namespace install_log {
namespace {

// Keeps one registry record per install and turns the current month's records into an XML report.
// DoSaveZorvikLog drives the steps: it gathers the values from variables, the parameter section
// and the clock, StoreRecord clears other months and writes under a free number, and the month is
// then read back, formatted and handed to the library. Keys nest as application, month and record
// number. The value table serves both writing and reading, and storing has to come before reading
// for the new install to appear in the report.
constexpr size_t kValueChars = 511;
// Compared with the stored size before any buffer is allocated: a larger value reads as empty,
// while one that passes but exceeds 511 characters is cut.
constexpr DWORD kMaxValueBytes = 64 * 1024;
constexpr DWORD kMaxEnumeratedKeys = 4096;
// A registry key name has at most 255 characters, which leaves room for the NUL.
constexpr DWORD kKeyNameChars = 256;

// Where each value comes from: a variable, the parameter section, or the date.
enum class Source { Variable, ScreenSize, InstallDate };

// The variable is set for Source::Variable rows only and is null for the other two sources.
struct ValueRow {
    const wchar_t* valueName;
    Source source;
    const wchar_t* variable;
};

// The value name and the variable may differ: CDTYPE is stored as CDN, INSTALLEDITEM as
// INSTALLITEM. A row added here is written and read back, but it reaches the report only through a
// matching row in kXmlRows.
const ValueRow kValueRows[] = {
    {L"CDN", Source::Variable, L"CDTYPE"},
    {L"DEVID", Source::Variable, L"DEVID"},
    {L"DPI", Source::Variable, L"DPI"},
    {L"RESIDENCE", Source::Variable, L"RESIDENCE"},
    {L"UREG_DONE", Source::Variable, L"UREG_DONE"},
    {L"SCREENSIZE", Source::ScreenSize, nullptr},
    {L"SELECT_METHOD", Source::Variable, L"SELECT_METHOD"},
    {L"INSTALLDATE", Source::InstallDate, nullptr},
    {L"INSTALLITEM", Source::Variable, L"INSTALLEDITEM"},
    {L"FAILSTEP", Source::Variable, L"FAILSTEP"},
    {L"LANFAIL", Source::Variable, L"LANFAIL"},
    {L"INSTALLFLOW", Source::Variable, L"INSTALLFLOW"},
    {L"SYSTEMLOCAL", Source::Variable, L"SYSTEMLOCAL"},
    {L"UILANGID", Source::Variable, L"UILANGID"},
    {L"DEFAULTUILANGID", Source::Variable, L"DEFAULTUILANGID"},
};

// The report's element names, in the report's order, and the value each one shows.
struct XmlRow {
    const wchar_t* tag;
    const wchar_t* valueName;
};

// Rows are joined to a record by value name, so a name that kValueRows lacks would give an empty
// element. The spelling can change on the way: the value SYSTEMLOCAL is shown as SYSTEMLOCALE.
const XmlRow kXmlRows[] = {
    {L"DevID", L"DEVID"},           {L"CDN", L"CDN"},
    {L"FontSize", L"DPI"},          {L"RES", L"RESIDENCE"},
    {L"UserRegist", L"UREG_DONE"},  {L"ScreenSize", L"SCREENSIZE"},
    {L"SetupMethod", L"SELECT_METHOD"}, {L"InstallDate", L"INSTALLDATE"},
    {L"InstalledItem", L"INSTALLITEM"}, {L"InstallMethod", L"INSTALLFLOW"},
    {L"FAILSTEP", L"FAILSTEP"},     {L"LANFAIL", L"LANFAIL"},
    {L"SYSTEMLOCALE", L"SYSTEMLOCAL"}, {L"UILANGID", L"UILANGID"},
    {L"DEFAULTUILANGID", L"DEFAULTUILANGID"},
};

// A single pass over the source text, so the ampersand of an entity just written is not escaped a
// second time.
std::wstring EscapeXml(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// The first match wins, and a missing name gives an empty text, so the report keeps the element
// with nothing in it.
std::wstring ValueOf(const Record& record, const wchar_t* name)
{
    for (const auto& [key, value] : record)
        if (key == name)
            return value;
    return std::wstring();
}

// Names of the sub-keys, read whole before anything is deleted (deleting while enumerating
// shifts the indexes), and never more than a bounded number.
std::vector<std::wstring> SubKeyNames(HKEY key)
{
    std::vector<std::wstring> names;
    for (DWORD index = 0; index < kMaxEnumeratedKeys; ++index) {
        wchar_t name[kKeyNameChars];
        // The call replaces this capacity with the length of the name found, so it is set anew
        // each round; otherwise a short name would make the next, longer one fail.
        DWORD length = kKeyNameChars;
        LONG result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        // Other errors skip this index instead of ending the walk; if every call fails, the bound
        // on the index ends it.
        if (result == ERROR_SUCCESS)
            names.emplace_back(name, length);
    }
    return names;
}

// A value longer than the report takes is cut, not dropped.
std::wstring ReadText(HKEY key, const wchar_t* name)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > kMaxValueBytes)
        return std::wstring();
    // The extra unit supplies a NUL when the stored text has none and makes room for an odd last
    // byte. The text "96" with its NUL takes 6 bytes, so 4 units are allocated and the resize
    // below trims them to 2.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    // The size from the first query is the limit here: if the value has grown since, the call
    // fails and the value reads as empty.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]), &size) != ERROR_SUCCESS)
        return std::wstring();
    text.resize(wcsnlen(text.c_str(), text.size()));
    if (text.size() > kValueChars)
        text.resize(kValueChars);
    return text;
}

// The month's first free record number (0-3), or -1 when all four exist. Numbered by name, not
// by the count of keys: a gap left by a deleted record is filled instead of overwriting the last.
int FirstFreeNumber(HKEY monthKey)
{
    // With records 0, 1 and 3 present the answer is 2.
    for (int number = 0; number < kRecordsPerMonth; ++number) {
        win::UniqueKey record;
        if (RegOpenKeyExW(monthKey, std::to_wstring(number).c_str(), 0, KEY_READ, record.put()) != ERROR_SUCCESS)
            return number;
    }
    return -1;
}

bool WriteRecord(HKEY root, const std::wstring& recordPath, const Record& record)
{
    win::UniqueKey key;
    // Missing parent keys are created along the way, so the application and month keys need not
    // exist beforehand.
    if (RegCreateKeyExW(root, recordPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    for (const auto& [name, value] : record) {
        // The registry counts bytes and expects the NUL to be included: a text of five characters
        // is stored as 12 bytes.
        const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        if (RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) !=
            ERROR_SUCCESS) {
            // A half-written record must not take up one of the month's four numbers. The handle
            // goes first because a deleted key lingers until its last handle is closed.
            key.reset();
            RegDeleteKeyW(root, recordPath.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

std::wstring ApplicationKeyName(const std::wstring& deviceId, const std::wstring& cdType)
{
    return L"KELVOR_" + deviceId + L"_" + cdType;
}

std::wstring MonthKeyName(const std::wstring& applicationKey, const SYSTEMTIME& utc)
{
    wchar_t month[16] = {};
    // When the system call fails, the fallback builds the same four digits by hand: year 2024
    // gives 24 and July gives 07, so "2407" is appended.
    if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &utc, L"yyMM", month, 16) == 0)
        _snwprintf(month, 15, L"%02u%02u", static_cast<unsigned>(utc.wYear % 100), static_cast<unsigned>(utc.wMonth));
    return applicationKey + month;
}

std::wstring FormatInstallDate(const SYSTEMTIME& local, long biasMinutes)
{
    // The bias is what is added to local time to get UTC, so its sign is the opposite of the
    // offset shown. A bias of -120 gives "+02:00", 210 gives "-03:30" and 0 gives "+00:00".
    const wchar_t sign = biasMinutes <= 0 ? L'+' : L'-';
    const long magnitude = biasMinutes < 0 ? -biasMinutes : biasMinutes;
    wchar_t text[64];
    _snwprintf(text, 63, L"%04u-%02u-%02uT%02u:%02u:%02u%lc%02ld:%02ld", local.wYear, local.wMonth, local.wDay,
               local.wHour, local.wMinute, local.wSecond, sign, magnitude / 60, magnitude % 60);
    // _snwprintf leaves out the NUL when the text fills its limit of 63, so the last unit is set
    // here.
    text[63] = L'\0';
    return text;
}

std::wstring CurrentInstallDate()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    // Local time already contains any daylight-saving shift; a standard-time bias would make the
    // offset wrong by that shift.
    return FormatInstallDate(local, CurrentZoneBias());
}

Record GatherRecord(const std::function<std::wstring(const wchar_t*)>& variable, const std::wstring& screenSize,
                    const std::wstring& installDate)
{
    Record record;
    // Each row adds an entry even when its text is empty, so a record has the same shape and order
    // every time.
    for (const ValueRow& row : kValueRows) {
        switch (row.source) {
        case Source::Variable: record.emplace_back(row.valueName, variable(row.variable)); break;
        case Source::ScreenSize: record.emplace_back(row.valueName, screenSize); break;
        case Source::InstallDate: record.emplace_back(row.valueName, installDate); break;
        }
    }
    return record;
}

bool DeleteKeyWithSubKeys(HKEY root, const std::wstring& keyPath)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    bool allDeleted = true;
    // The delete stands left of the && so that it still runs for the remaining names after one has
    // failed.
    for (const std::wstring& name : SubKeyNames(key.get()))
        allDeleted = RegDeleteKeyW(root, (keyPath + L"\\" + name).c_str()) == ERROR_SUCCESS && allDeleted;
    key.reset();
    // RegDeleteKeyW refuses a key that still has sub-keys, so this fails too when one of them
    // could not be deleted.
    return RegDeleteKeyW(root, keyPath.c_str()) == ERROR_SUCCESS && allDeleted;
}

StoreResult StoreRecord(HKEY root, const std::wstring& applicationKeyPath, const std::wstring& monthKeyName,
                        const Record& record, int* number)
{
    bool monthFound = false;
    {
        // The block closes the application key before the new record is written below it.
        win::UniqueKey application;
        if (RegOpenKeyExW(root, applicationKeyPath.c_str(), 0, KEY_READ, application.put()) == ERROR_SUCCESS) {
            for (const std::wstring& name : SubKeyNames(application.get())) {
                // Registry key names ignore case, so the comparison must as well; otherwise the
                // current month could be taken for an old one and deleted. A failed delete of an
                // old month does not stop the store.
                if (_wcsicmp(name.c_str(), monthKeyName.c_str()) == 0)
                    monthFound = true;
                else
                    DeleteKeyWithSubKeys(root, applicationKeyPath + L"\\" + name);
            }
        }
    }
    const std::wstring monthPath = applicationKeyPath + L"\\" + monthKeyName;
    // A month that does not exist yet starts with record 0.
    int free = 0;
    if (monthFound) {
        win::UniqueKey month;
        if (RegOpenKeyExW(root, monthPath.c_str(), 0, KEY_READ, month.put()) == ERROR_SUCCESS)
            free = FirstFreeNumber(month.get());
        // Older months are already gone when a full month is reported; only the new record is
        // turned away.
        if (free < 0)
            return StoreResult::MonthFull;
    }
    if (!WriteRecord(root, monthPath + L"\\" + std::to_wstring(free), record))
        return StoreResult::Failed;
    if (number)
        *number = free;
    return StoreResult::Stored;
}

std::vector<Record> ReadMonthRecords(HKEY root, const std::wstring& monthKeyPath)
{
    std::vector<Record> records;
    win::UniqueKey month;
    if (RegOpenKeyExW(root, monthKeyPath.c_str(), 0, KEY_READ, month.put()) != ERROR_SUCCESS)
        return records;
    // A sub-key that cannot be opened is passed over, so the report can hold fewer records than
    // the month has keys.
    for (const std::wstring& name : SubKeyNames(month.get())) {
        win::UniqueKey key;
        if (RegOpenKeyExW(month.get(), name.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
            continue;
        Record record;
        // Reading by the table and not by what the key contains ignores foreign values and gives a
        // missing one an empty entry.
        for (const ValueRow& row : kValueRows)
            record.emplace_back(row.valueName, ReadText(key.get(), row.valueName));
        records.push_back(std::move(record));
    }
    return records;
}

std::wstring BuildInstallLogXml(const std::vector<Record>& records)
{
    std::wstring xml = L"<Application Name=\"KELVOR\">";
    for (const Record& record : records) {
        xml += L"<Install>";
        // Element names are constants from the table, so only the values need escaping. No records
        // at all still gives a complete, empty Application element.
        for (const XmlRow& row : kXmlRows)
            xml += std::wstring(L"<") + row.tag + L">" + EscapeXml(ValueOf(record, row.valueName)) + L"</" +
                   row.tag + L">";
        xml += L"</Install>";
    }
    return xml + L"</Application>";
}

bool ReportToUsageLog(const std::wstring& library, const std::wstring& sourceFolder, const std::wstring& monthKeyName,
                      const std::wstring& xml, const std::function<void(const std::wstring&)>& log)
{
    win::UniqueModule module(LoadLibraryBeside(library.c_str(), sourceFolder.c_str()));
    if (!module) {
        // Taken before any other call can replace the error left by the load.
        const DWORD error = GetLastError();
        wchar_t* text = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
        // FormatMessageW leaves the pointer null when it knows no text for the code; the number is
        // logged then.
        log(text ? std::wstring(text) : L"LoadLibrary error " + std::to_wstring(error));
        // The system allocated this buffer, so it is released with LocalFree, which accepts null
        // as well.
        LocalFree(text);
        return false;
    }
    using WriteAppInfoFn = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*);
    // The pointer is valid only while the library is loaded, so the call below has to happen while
    // module is still in scope.
    auto write = reinterpret_cast<WriteAppInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(module.get(), "WriteAppInfoW")));
    if (!write) {
        log(L"GetProcAddress report");
        return false;
    }
    // The library signals failure with 0.
    if (write(monthKeyName.c_str(), L"DruvexSetup", xml.c_str()) == 0) {
        log(L"WriteAppInfo report");
        return false;
    }
    return true;
}

}  // namespace install_log

void DoSaveZorvikLog(CScriptEngine& engine, const ActionCall& call)
{
    using namespace install_log;
    KV4VARMACRO& variables = engine.Variables();
    // With the flag at 0 the action ends before the registry is touched, so older months stay too.
    if (variables.GetUInt(L"SAVE_ZRKLOG_FLAG") == 0) {
        KVDebugLog(L"No need to save ZORVIK Log.");
        return;
    }
    const ParameterSection keys(engine, call);
    const std::wstring cdType = engine.IniCache().GetString(engine.IniPath(), L"KELVOR", L"CDTYPE");
    // The key name takes DEVICEID and the ini file's CDTYPE, whereas the record's DEVID and CDN
    // come from the variables DEVID and CDTYPE.
    const std::wstring application = ApplicationKeyName(variables.GetString(L"DEVICEID"), cdType);
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    // The month follows UTC while INSTALLDATE is local: an install at 2024-08-01T01:00:00+02:00 is
    // still 23:00 on 31 July in UTC and is filed under 2407.
    const std::wstring month = MonthKeyName(application, utc);
    const std::wstring applicationPath = std::wstring(kInstalledLogPath) + L"\\" + application;
    KVDebugLog(L"baseRegPath is %ls", applicationPath.c_str());
    KVDebugLog(L"szFileName is %ls", month.c_str());
    const Record record = GatherRecord([&](const wchar_t* name) { return variables.GetString(name); },
                                       keys.Expanded(L"SCREENSIZE"), CurrentInstallDate());
    const StoreResult stored = StoreRecord(HKEY_LOCAL_MACHINE, applicationPath, month, record);
    if (stored == StoreResult::MonthFull) {
        KVDebugLog(L"SAVE_ZORVIKLOG: %ls holds four records; this one is not stored.", month.c_str());
        return;
    }
    if (stored == StoreResult::Failed) {
        KVDebugLog(L"SAVE_ZORVIKLOG: the record could not be written below %ls.", month.c_str());
        return;
    }
    const std::wstring library = keys.Expanded(L"DLL");
    // Without a library name the record stays stored and only the report is left out.
    if (library.empty())
        return;
    // The report is built from the registry, so it covers the new install and up to three earlier
    // ones of the month. A report that fails does not undo the store.
    const std::wstring xml = BuildInstallLogXml(ReadMonthRecords(HKEY_LOCAL_MACHINE, applicationPath + L"\\" + month));
    ReportToUsageLog(library, variables.GetString(L"SRC"), month, xml,
                     [](const std::wstring& line) { KVDebugLog(line.c_str()); });
}
