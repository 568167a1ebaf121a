/*
 * Runs shell commands on the host from a program under Wine and translates paths between the two
 * sides. A caller maps its Windows paths to host paths, quotes each for the shell, joins them into
 * one command and hands it over with the path of a file that the command will create. The
 * appearance of that file is the sign of completion, so it must not exist before the run.
 */
#include "host_process.h"
#include "text_convert.h"

#include <vector>

namespace testsupport {

std::wstring UnixPath(const std::wstring& windowsPath)
{
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    // This export is Wine's own; where it is absent the lookup gives null and the result is an
    // empty path.
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return std::wstring();
    char* unix = toUnix(windowsPath.c_str());
    if (!unix)
        return std::wstring();
    // With -1 as the source length the count includes the final NUL: a name of 5 characters gives
    // 6, hence the string of 5.
    const int length = MultiByteToWideChar(CP_UTF8, 0, unix, -1, nullptr, 0);
    std::wstring path(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1)
        MultiByteToWideChar(CP_UTF8, 0, unix, -1, &path[0], length);
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

std::wstring WindowsPathOfUnix(const std::wstring& unixPath)
{
    std::wstring path = L"Z:" + unixPath;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

std::wstring ShellQuote(const std::wstring& text)
{
    std::wstring quoted = L"'";
    // The shell has no escape inside single quotes, so the quote is closed, escaped and reopened:
    // it's becomes 'it'\''s'.
    for (wchar_t c : text)
        quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
    return quoted + L"'";
}

namespace {


}  // namespace

bool RunHostCommand(const std::wstring& command, const std::wstring& doneFile, DWORD ms)
{
    std::wstring line = L"/bin/sh -c " + textconv::QuoteArgument(command);
    // CreateProcessW may write into its command line, so it gets a writable copy ending in NUL.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return false;
    // Wine hands out no handles (or placeholders) for host programs.
    if (process.hProcess)
        CloseHandle(process.hProcess);
    if (process.hThread && process.hThread != reinterpret_cast<HANDLE>(2))
        CloseHandle(process.hThread);
    // The file is looked for before each sleep: with ms = 100 that is at 0, 50 and 100.
    for (DWORD waited = 0; waited <= ms; waited += 50) {
        if (GetFileAttributesW(doneFile.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(50);
    }
    return false;
}

}  // namespace testsupport
