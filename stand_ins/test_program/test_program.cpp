// Test program for the actions that start programs. Arguments are read as commands, unknown
// words are skipped (so options such as -NOURALMSG pass through):
//   exit N           exit code N (base 0; default 0)
//   sleep MS         wait MS milliseconds before exiting
//   window CLASS MS  show a top-level window of that class for MS milliseconds
//   record PATH      write the command line and the current folder to PATH (UTF-16)
//   spawn ...        start this program again with the rest of the arguments and exit at once
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

void Record(const wchar_t* path)
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring text = std::wstring(GetCommandLineW()) + L"\n" + folder;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

void ShowWindowFor(const wchar_t* className, DWORD milliseconds)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, className, L"second", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    const DWORD end = GetTickCount() + milliseconds;
    for (;;) {
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    DestroyWindow(window);
}

void Spawn(int argc, wchar_t** argv, int from)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = std::wstring(L"\"") + self + L"\"";
    for (int i = from; i < argc; ++i)
        line += std::wstring(L" ") + argv[i];
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    DWORD code = 0;
    for (int i = 1; i < argc; ++i) {
        const std::wstring word = argv[i];
        const bool hasNext = i + 1 < argc;
        if (word == L"exit" && hasNext) {
            code = wcstoul(argv[++i], nullptr, 0);
        } else if (word == L"sleep" && hasNext) {
            Sleep(wcstoul(argv[++i], nullptr, 0));
        } else if (word == L"window" && i + 2 < argc) {
            ShowWindowFor(argv[i + 1], wcstoul(argv[i + 2], nullptr, 0));
            i += 2;
        } else if (word == L"record" && hasNext) {
            Record(argv[++i]);
        } else if (word == L"spawn") {
            Spawn(argc, argv, i + 1);
            break;
        }
    }
    LocalFree(argv);
    return static_cast<int>(code);
}
