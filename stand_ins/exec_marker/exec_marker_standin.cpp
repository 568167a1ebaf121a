// Appends one line, its own path, to the file named by EXEC_MARKER_FILE (inherited from the
// test through the installer), or to exec_marker.log beside itself.
#include <windows.h>
#include <string>

int main()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t target[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"EXEC_MARKER_FILE", target, MAX_PATH);
    std::wstring path = n > 0 && n < MAX_PATH ? std::wstring(target) : std::wstring(self) + L".log";
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    char line[MAX_PATH * 3];
    int length = WideCharToMultiByte(CP_UTF8, 0, self, -1, line, sizeof line - 2, nullptr, nullptr);
    DWORD written = 0;
    if (length > 0) {
        line[length - 1] = '\n';
        WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    }
    CloseHandle(file);
    return 0;
}
