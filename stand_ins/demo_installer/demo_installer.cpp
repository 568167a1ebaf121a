// An installer of the demo medium: shows a small window of its own with a progress bar while it
// "installs" for a few seconds, records the install under the key Software\Brivane\KelvorDemo
// of HKEY_CURRENT_USER (value = the product key, data = the install folder) and ends.
// The launcher's install-progress window runs above it, as with the maker's real installers.
//   /TIME ms      how long the install takes (default 3000, at most 60000)
//   /DIR folder   install folder recorded (default: the program's own folder)
//   /EXIT code    exit code (default 0)
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <cwchar>
#include <string>

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 100;

struct Options {
    DWORD milliseconds = 3000;
    std::wstring folder;
    int exitCode = 0;
};

Options ReadOptions()
{
    Options options;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; args && i + 1 < count; ++i) {
        if (_wcsicmp(args[i], L"/TIME") == 0)
            options.milliseconds = wcstoul(args[++i], nullptr, 10) > 60000 ? 60000 : wcstoul(args[i], nullptr, 10);
        else if (_wcsicmp(args[i], L"/DIR") == 0)
            options.folder = args[++i];
        else if (_wcsicmp(args[i], L"/EXIT") == 0)
            options.exitCode = _wtoi(args[++i]);
    }
    LocalFree(args);
    if (options.folder.empty()) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        if (wchar_t* slash = wcsrchr(path, L'\\'))
            *slash = L'\0';
        options.folder = path;
    }
    return options;
}

void RecordInstall(const std::wstring& folder)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Brivane\\KelvorDemo", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, DEMO_KEY, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

struct Install {
    Options options;
    DWORD start = 0;
    HWND bar = nullptr;
};

Install g_install;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        HWND label = CreateWindowExW(0, L"STATIC", L"Installing " DEMO_PRODUCT L"...", WS_CHILD | WS_VISIBLE, 12, 12,
                                     300, 20, window, nullptr, nullptr, nullptr);
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        g_install.bar = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 12, 40, 300, 16, window,
                                        nullptr, nullptr, nullptr);
        SendMessageW(g_install.bar, PBM_SETRANGE32, 0, 100);
        g_install.start = GetTickCount();
        SetTimer(window, kTickTimer, kTickMs, nullptr);
        return 0;
    }
    case WM_TIMER: {
        const DWORD elapsed = GetTickCount() - g_install.start;
        const DWORD total = g_install.options.milliseconds ? g_install.options.milliseconds : 1;
        SendMessageW(g_install.bar, PBM_SETPOS, elapsed >= total ? 100 : elapsed * 100 / total, 0);
        if (elapsed >= total) {
            KillTimer(window, kTickTimer);
            RecordInstall(g_install.options.folder);
            DestroyWindow(window);
        }
        return 0;
    }
    case WM_CLOSE:
        return 0;  // an installer runs to its end
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    g_install.options = ReadOptions();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BrivaneDemoInstaller";
    RegisterClassW(&windowClass);
    const int width = 340, height = 100;
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, DEMO_PRODUCT L" Setup",
                                  WS_CAPTION | WS_VISIBLE, GetSystemMetrics(SM_CXSCREEN) - width - 20, 20, width,
                                  height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return g_install.options.exitCode;
}
