// Log lines go to the outside logger, loaded for each line so that no state outlives a call.
#include "logging.h"

#include <windows.h>
#include <cstdarg>
#include <cwchar>
#include <climits>
#include <vector>

#include "lib_path.h"
#include "win_handles.h"

namespace tess {

namespace {

constexpr wchar_t kEnvName[] = L"BRIVANE_ZK_OSTREL_COMLIB_LOGGING";
constexpr size_t kMaxText = 1024;

// A function-local static is built on first use, so the name can be set or read whatever the order
// of static initialisation across files.
std::wstring& moduleNameStorage()
{
    static std::wstring name;
    return name;
}

std::wstring tempFolder()
{
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    // When the buffer is too small the call returns the size needed, so a result above MAX_PATH
    // means there is no path to use.
    if (n == 0 || n > MAX_PATH)
        return {};
    return buf;  // ends with a backslash
}

// Cuts to capacity - 1 characters and terminates: with capacity 3, "abcd" becomes "ab". Capacity
// must be at least 1, since capacity - 1 would wrap round at 0.
void copyBounded(wchar_t* dest, size_t capacity, const std::wstring& text)
{
    size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    wmemcpy(dest, text.data(), n);
    dest[n] = L'\0';
}

std::wstring readEnvironment()
{
    std::vector<wchar_t> buf(4096, L'\0');
    DWORD n = GetEnvironmentVariableW(kEnvName, buf.data(), static_cast<DWORD>(buf.size()));
    // An unset variable gives 0; one that is too long gives the size needed. Both count as no
    // setting, so the longest value read has 4095 characters.
    if (n == 0 || n >= buf.size())
        return {};
    return buf.data();
}

// Empty items are kept because an item's meaning hangs on its position: "a,,c" gives "a", "" and
// "c". Empty text gives one empty item, so the list has at least one entry.
std::vector<std::wstring> splitAtCommas(const std::wstring& text)
{
    std::vector<std::wstring> items;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(L',', start);
        items.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos)
            return items;
        start = comma + 1;
    }
}

int __cdecl envFirstItem(wchar_t* buffer, uint32_t capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    std::wstring env = readEnvironment();
    if (env.empty())
        return 0;
    copyBounded(buffer, capacity, splitAtCommas(env)[0]);
    return 1;
}

std::wstring expandEnvironment(const std::wstring& text)
{
    wchar_t buf[kPathChars] = {};
    DWORD n = ExpandEnvironmentStringsW(text.c_str(), buf, kPathChars);
    // The count returned includes the terminator, so a result equal to kPathChars still fits; only
    // a larger one means the text was cut.
    return (n == 0 || n > kPathChars) ? std::wstring() : std::wstring(buf);
}

long long readIniNumber(const std::wstring& ini, const wchar_t* key, long long fallback)
{
    std::wstring text = readIniString(ini, L"logging", key, L"", 64);
    if (text.empty())
        return fallback;
    wchar_t* end = nullptr;
    long long value = wcstoll(text.c_str(), &end, 10);
    // With no digits at the start, wcstoll leaves end at the beginning and the fallback holds.
    // "12abc" counts as 12.
    return (end == text.c_str()) ? fallback : value;
}

// Level and AppId apply on their own. Size, rotation and separators are read only when the section
// names a path that differs, ignoring case, from the one already in config; otherwise their
// earlier values stay.
void applyIniSettings(const std::wstring& ini, LogConfig& config)
{
    std::wstring level = readIniString(ini, L"logging", L"level", L"", 64);
    if (!level.empty())
        copyBounded(config.level, 64, level);
    std::wstring appId = readIniString(ini, L"logging", L"AppId", L"", 128);
    if (!appId.empty())
        copyBounded(config.app_id, 128, appId);
    std::wstring path = readIniString(ini, L"logging", L"path", L"", kPathChars);
    if (path.empty())
        return;
    path = normalisePath(expandEnvironment(path));
    if (path.empty() || _wcsicmp(path.c_str(), config.path) == 0)
        return;
    copyBounded(config.path, kPathChars, path);
    // The fallback is capped at INT_MAX before it becomes signed. Together with the rotation line
    // below, this keeps the present value when the key is absent.
    long long fallback = config.max_size > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<long long>(config.max_size);
    config.max_size = static_cast<uint64_t>(readIniNumber(ini, L"maxsize", fallback));
    config.rotation = static_cast<uint32_t>(readIniNumber(ini, L"rotation", config.rotation));
    // Unlike size and rotation, a missing separator key clears the field to empty text.
    copyBounded(config.field_sep, 3, readIniString(ini, L"logging", L"FieldSep", L"", 3));
    copyBounded(config.record_sep, 3, readIniString(ini, L"logging", L"RecordSep", L"", 3));
}

bool hostProgramSelected(const std::vector<std::wstring>& items)
{
    // Fewer than three items, or an empty or "*" third item, selects every program. With
    // "e,,app1,app2" only hosts named app1 or app2 are logged, in any letter case and without the
    // extension.
    if (items.size() < 3 || items[2].empty() || items[2] == L"*")
        return true;
    std::wstring host = hostProgramBaseName();
    for (size_t i = 2; i < items.size(); ++i) {
        if (_wcsicmp(items[i].c_str(), host.c_str()) == 0)
            return true;
    }
    return false;
}

// The environment's second item names the log file; its third item on lists the programs logged.
bool applyEnvironment(LogConfig& config)
{
    std::wstring env = readEnvironment();
    // Without the variable the configuration stands as it is and logging goes on. The first item
    // is not applied here; the logger can fetch it through env_callback.
    if (env.empty())
        return true;
    std::vector<std::wstring> items = splitAtCommas(env);
    if (items.size() >= 2 && !items[1].empty()) {
        std::wstring path = items[1];
        // A bare file name such as "my.log" goes into the temp folder, whose path already ends
        // with a backslash. A name with a slash or a colon is taken as given.
        if (path.find_first_of(L"\\/:") == std::wstring::npos) {
            std::wstring temp = tempFolder();
            if (temp.empty())
                return false;
            path = temp + path;
        }
        copyBounded(config.path, kPathChars, path);
    }
    return hostProgramSelected(items);
}

void callLogger(const wchar_t* dllPath, const char* sourceFile, int line, const LogConfig& config,
                const wchar_t* appId, const wchar_t* module, int code, int level, const wchar_t* text)
{
    win::UniqueModule logger(LoadLibraryW(dllPath));
    if (!logger)
        return;
    auto write = reinterpret_cast<AlWriteFn>(reinterpret_cast<void*>(GetProcAddress(logger.get(), "alWrite")));
    if (write)
        write(sourceFile, line, &config, appId, module, code, level, text);
}

}  // namespace

void setModuleName(const std::wstring& name)
{
    moduleNameStorage() = name;
}

const std::wstring& moduleName()
{
    return moduleNameStorage();
}

bool buildLogConfig(LogConfig& config)
{
    return buildLogConfigFrom(ostrelIniPath(), config);
}

// Fills in defaults, then the INI file, then the environment, so a later source overrides an
// earlier one. An INI path that names no existing file still leaves the defaults and the
// environment in force; only an empty path stops here.
bool buildLogConfigFrom(const std::wstring& ini, LogConfig& config)
{
    config = LogConfig{};
    std::wstring temp = tempFolder();
    copyBounded(config.path, kPathChars, temp + L"brivane_zk_ostrel_comlib.log");
    config.env_callback = envFirstItem;
    copyBounded(config.level, 64, L"e");
    config.max_size = 26214400;
    config.rotation = 2;
    if (ini.empty())
        return false;
    if (fileExists(ini))
        applyIniSettings(ini, config);
    return applyEnvironment(config);
}

void WriteLog(const char* sourceFile, int line, int level, int code, const wchar_t* format, ...)
{
    wchar_t text[kMaxText + 1] = {};
    va_list args;
    va_start(args, format);
    int n = vswprintf(text, kMaxText + 1, format, args);
    va_end(args);
    // A negative count alone can also mean text cut at the end of the buffer, and that part is
    // still worth logging. The line is dropped only when nothing was written either.
    if (n < 0 && wcslen(text) == 0)
        return;  // a formatting error, not merely a cut line
    text[kMaxText] = L'\0';
    LogConfig config;
    if (!buildLogConfig(config))
        return;
    wchar_t dllPath[kPathChars];
    if (!getLibPath(L"qalvoLogger.dll", dllPath))
        return;
    // "dir/a.cpp" is passed on as "a.cpp", and a null name as empty text.
    const char* base = sourceFile ? strrchr(sourceFile, '/') : nullptr;
    callLogger(dllPath, base ? base + 1 : (sourceFile ? sourceFile : ""), line, config, L"comlib", moduleName().c_str(), code, level, text);
}

// Reads neither the INI file nor the environment: the level is fixed at "*" and the logger is
// loaded straight from the host program's folder, not through getLibPath. Without a temp or host
// folder nothing is written.
void WriteTessPliLog(const wchar_t* message, unsigned long errorCode)
{
    LogConfig config = {};
    copyBounded(config.level, 64, L"*");
    std::wstring temp = tempFolder();
    std::wstring folder = hostProgramFolder();
    if (temp.empty() || folder.empty())
        return;
    copyBounded(config.path, kPathChars, temp + L"tessPli.log");
    std::wstring dll = folder + L"\\qalvoLogger.dll";
    callLogger(dll.c_str(), "", 0, config, L"tessPli", L"", static_cast<int>(errorCode), LOG_INFO, message);
}

}  // namespace tess
