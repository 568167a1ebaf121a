// The debug log. Configured once from section LOG of the launcher INI before the engine starts;
// every line opens, appends to and closes the file, so the log can be read while the launcher runs.
#include "debug_log.h"

#include <cstdarg>
#include <cwchar>
#include <string>

#include "lock.h"
#include "win_handles.h"

namespace {

// Writes diagnostic texts to a file in the temporary folder or shows them in message boxes.
// InitDebugLog reads the LOG section of the INI named through SetLauncherIniPath, picks a mode and
// creates the log file, so that path has to be set first. Texts from the KVDebugLog functions and
// LogDeviceGuid end in WriteDebugLog, which shows a box or passes the text on to be stamped and
// appended. All of them share g_log; its lock covers only the append, so the set-up must finish
// before other threads log.
enum class LogMode { File = 1, FileThenQuit = 2, MessageBox = 3 };

constexpr size_t kPathChars = MAX_PATH;
constexpr size_t kLineChars = 1024;
constexpr size_t kFormatChars = 4096;

struct LogState {
    bool enabled = false;
    LogMode mode = LogMode::File;
    wchar_t logPath[kPathChars] = {};
    wchar_t iniPath[kPathChars] = {};
    lock::CriticalSection lock;
};

LogState g_log;

// Leaves the target empty for a null source or one of 260 or more characters, so an overlong path
// counts as unset instead of being cut to a different path.
void CopyPath(wchar_t (&target)[kPathChars], const wchar_t* source)
{
    target[0] = L'\0';
    if (source == nullptr || wcslen(source) >= kPathChars)
        return;
    wcscpy(target, source);
}

std::wstring TempFolder()
{
    wchar_t folder[kPathChars] = {};
    const DWORD length = GetTempPathW(kPathChars, folder);
    // A result at or above the buffer size is the size needed, not a length. A good result ends in
    // a backslash, so callers append names directly.
    if (length == 0 || length >= kPathChars)
        return std::wstring();
    return folder;
}

LogMode ModeOf(const wchar_t* format)
{
    if (format[0] == L'1')
        return LogMode::File;
    if (format[0] == L'2')
        return LogMode::FileThenQuit;
    return LogMode::MessageBox;
}

void DeleteOldLogs()
{
    const std::wstring folder = TempFolder();
    if (folder.empty())
        return;
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FindFirstFileW((folder + L"KV4*.LOG").c_str(), &data));
    if (!find)
        return;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            DeleteFileW((folder + data.cFileName).c_str());
    } while (FindNextFileW(find.get(), &data));
}

// "<y/mm/dd hh:mm:ss>text\r\n", or empty when it does not fit the 1024-character line buffer.
std::wstring FormatLine(const wchar_t* text)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[64];
    _snwprintf(stamp, _countof(stamp) - 1, L"<%d/%02d/%02d %02d:%02d:%02d>", now.wYear, now.wMonth, now.wDay,
               now.wHour, now.wMinute, now.wSecond);
    stamp[_countof(stamp) - 1] = L'\0';
    const size_t textLength = wcsnlen(text, kLineChars);
    // With the usual 21-character stamp a text of 1000 characters still fits (21 + 1000 + 2 =
    // 1023); one more and the whole line is dropped.
    if (wcslen(stamp) + textLength + 2 >= kLineChars)
        return std::wstring();
    return std::wstring(stamp) + std::wstring(text, textLength) + L"\r\n";
}

void AppendToLogFile(const wchar_t* text)
{
    const std::wstring line = FormatLine(text);
    if (line.empty())
        return;
    lock::Guard guard(g_log.lock);
    if (g_log.logPath[0] == L'\0')
        return;
    // Share mode 0 makes the open fail while another program holds the file, and that line is then
    // dropped. The handle is declared after the guard, so it closes before the lock is released
    // and the next thread finds the file closed.
    win::UniqueFile file(CreateFileW(g_log.logPath, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    SetFilePointer(file.get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
}

}  // namespace

void SetLauncherIniPath(const wchar_t* path)
{
    CopyPath(g_log.iniPath, path);
}

std::wstring GetLauncherIniPath()
{
    return g_log.iniPath;
}

std::wstring GetDebugLogPath()
{
    return g_log.logPath;
}

void InitDebugLog()
{
    g_log.enabled = false;
    g_log.logPath[0] = L'\0';
    if (g_log.iniPath[0] == L'\0')
        return;
    wchar_t section[kPathChars] = {};
    if (GetPrivateProfileSectionW(L"LOG", section, kPathChars, g_log.iniPath) == 0)
        return;
    wchar_t format[kPathChars] = {};
    GetPrivateProfileStringW(L"LOG", L"FORMAT", L"", format, kPathChars, g_log.iniPath);
    if (format[0] != L'\0') {
        g_log.mode = ModeOf(format);
        g_log.enabled = true;
    }
    wchar_t notDelete[kPathChars] = {};
    GetPrivateProfileStringW(L"LOG", L"NOT_DELETE", L"", notDelete, kPathChars, g_log.iniPath);
    // Has to run before CreateLogFileName, whose new file matches the same KV4*.LOG pattern. An
    // empty FORMAT does not prevent it.
    if (notDelete[0] != L'1')
        DeleteOldLogs();
    CopyPath(g_log.logPath, CreateLogFileName().c_str());
}

std::wstring CreateLogFileName()
{
    const std::wstring folder = TempFolder();
    if (folder.empty())
        return std::wstring();
    // A log kept from an earlier run may already have the name that a fresh temporary name maps to:
    // keep the taken temporary names until a free one turns up, so no earlier log is overwritten.
    std::wstring result;
    std::wstring taken[8];
    for (std::wstring& slot : taken) {
        wchar_t temp[kPathChars] = {};
        if (GetTempFileNameW(folder.c_str(), L"KV4", 0, temp) == 0)
            break;
        std::wstring log = temp;
        const size_t dot = log.rfind(L'.');
        log = (dot == std::wstring::npos ? log : log.substr(0, dot)) + L".LOG";
        // MoveFileW refuses an existing target, which is how a taken name shows: KV41A.tmp, for
        // example, tries to become KV41A.LOG.
        if (log.size() < kPathChars && MoveFileW(temp, log.c_str())) {
            result = log;
            break;
        }
        slot = temp;
    }
    for (const std::wstring& temp : taken) {
        if (!temp.empty())
            DeleteFileW(temp.c_str());
    }
    return result;
}

void WriteDebugLog(const wchar_t* text)
{
    if (!g_log.enabled || text == nullptr)
        return;
    if (g_log.mode == LogMode::MessageBox) {
        MessageBoxW(GetFocus(), text, L"ERROR LOG", MB_TOPMOST);
        return;
    }
    AppendToLogFile(text);
    // The quit message goes to the queue of the calling thread, so it ends the message loop of the
    // thread that logged.
    if (g_log.mode == LogMode::FileThenQuit)
        PostQuitMessage(0);
}

// A call with a text alone prefers this overload to the template, so percent signs in the text are
// not taken for formatting.
void KVDebugLog(const wchar_t* text)
{
    WriteDebugLog(text);
}

void KVDebugLogFormat(const wchar_t* format, ...)
{
    if (!g_log.enabled || format == nullptr)
        return;
    wchar_t buffer[kFormatChars];
    va_list args;
    va_start(args, format);
    const int length = _vsnwprintf(buffer, kFormatChars - 1, format, args);
    va_end(args);
    // A negative length means an error or a text that was cut off. Exactly 4095 characters are
    // refused too, because 4094 is the longest length accepted.
    if (length < 0 || static_cast<size_t>(length) >= kFormatChars - 1) {
        WriteDebugLog(L"KVDebugLog:String copy failed.");
        return;
    }
    buffer[length] = L'\0';
    WriteDebugLog(buffer);
}

void LogDeviceGuid(const GUID& guid)
{
    KVDebugLog(L"GUID:%08X-%04X-%04X-%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", guid.Data1, guid.Data2,
               guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
               guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}
