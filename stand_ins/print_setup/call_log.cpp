/*
 * Splits the program's own name off a command line, and appends UTF-8 lines to a log file.
 * AppendCallLog builds its path and text, then hands them to AppendUtf8Line, which opens and
 * closes the file on each call, so no handle stays open between calls.
 */
#include "call_log.h"

namespace printsetup {

std::wstring ArgumentsOf(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine;
    bool quoted = false;
    // A blank inside quotes does not end the name: "C:\a b\x.exe" 1 2 gives 1 2.
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p)
        if (*p == L'"')
            quoted = !quoted;
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

void AppendCallLog(const std::wstring& arguments, DWORD result)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // Leaves room for ".log" and drops the entry when the path may be truncated.
    if (length == 0 || length >= MAX_PATH - 4)
        return;
    std::wstring logPath(path);
    logPath = logPath.substr(0, logPath.rfind(L'.')) + L".log";
    AppendUtf8Line(logPath, arguments + L" => " + std::to_wstring(result));
}

void AppendUtf8Line(const std::wstring& path, const std::wstring& text)
{
    const std::wstring line = text + L"\r\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), bytes, nullptr, nullptr);
    // FILE_APPEND_DATA puts the write at the end of the file without a seek.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace printsetup
