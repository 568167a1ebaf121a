// Stand-in for the maker's usage-log library. WriteAppInfoW keeps what it was given the way the
// real library keeps its application records: one file per call beside the library, named after
// the file name argument, holding the application name, a line feed and the XML text (UTF-16LE).
// The environment variable KV_USAGE_LOG_RESULT, when set, is the result it reports (default 1).
#include <windows.h>
#include <cwchar>
#include <string>

namespace {

std::wstring LibraryFolder()
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&LibraryFolder), &self);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    if (wchar_t* slash = wcsrchr(path, L'\\'))
        *slash = L'\0';
    return path;
}

bool IsPlainName(const wchar_t* name)
{
    return name && *name && !wcspbrk(name, L"\\/:*?\"<>|") && wcslen(name) < 100;
}

}  // namespace

extern "C" __declspec(dllexport) int WINAPI WriteAppInfoW(const wchar_t* fileName, const wchar_t* appName,
                                                          const wchar_t* xml)
{
    wchar_t result[16] = {};
    const int answer = GetEnvironmentVariableW(L"KV_USAGE_LOG_RESULT", result, 16) ? _wtoi(result) : 1;
    if (!IsPlainName(fileName) || !appName || !xml)
        return 0;
    const std::wstring path = LibraryFolder() + L"\\" + fileName + L".usagelog";
    const std::wstring text = L"\xFEFF" + std::wstring(appName) + L"\n" + xml;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return answer;
}
