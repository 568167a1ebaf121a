#include "host_process.h"
#include "text_convert.h"

#include <cstring>

#include <vector>

#ifndef KV_HOST_PYTHON
#error "KV_HOST_PYTHON names the host's python3"
#endif
#ifndef KV_SOURCE_DIR
#error "KV_SOURCE_DIR names the root of the source tree"
#endif

namespace testsupport {

std::wstring UnixPath(const std::wstring& windowsPath)
{
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return std::wstring();
    char* unix = toUnix(windowsPath.c_str());
    if (!unix)
        return std::wstring();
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
    for (wchar_t c : text)
        quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
    return quoted + L"'";
}

namespace {


}  // namespace

bool RunHostCommand(const std::wstring& command, const std::wstring& doneFile, DWORD ms)
{
    std::wstring line = L"/bin/sh -c " + textconv::QuoteArgument(command);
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
    for (DWORD waited = 0; waited <= ms; waited += 50) {
        if (GetFileAttributesW(doneFile.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(50);
    }
    return false;
}

bool RunSourceScript(const std::wstring& script, const std::vector<std::wstring>& arguments,
                     const std::wstring& doneFile, DWORD ms)
{
    const auto widen = [](const char* text) { return std::wstring(text, text + strlen(text)); };
    std::wstring command = L"exec " + ShellQuote(widen(KV_HOST_PYTHON)) + L" " +
                           ShellQuote(widen(KV_SOURCE_DIR) + L"/" + script);
    for (const std::wstring& argument : arguments)
        command += L" " + ShellQuote(argument);
    return RunHostCommand(command + L" >/dev/null 2>&1", doneFile, ms);
}

}  // namespace testsupport
