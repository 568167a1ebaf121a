// Stand-in for the maker's medium checker. Started at logon (RunOnce) from the launcher's work
// folder, it reads DCDCheck.ini beside itself, waits until no launcher holds the launcher's
// mutex, waits until the medium that holds DRUVEX_PATH is back with the volume serial that was
// saved (RUN_VOLSERIAL), then starts DRUVEX_PATH and ends. It gives up after a minute.
// Exit codes: 0 started, 1 no INI or launcher path, 2 the medium did not come back, 3 the start
// failed, 4 the launcher kept running.
#include <windows.h>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD kPatienceMs = 60000;
constexpr DWORD kPollMs = 250;

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (wchar_t* slash = wcsrchr(path, L'\\'))
        *slash = L'\0';
    return path;
}

std::wstring IniValue(const std::wstring& ini, const wchar_t* key)
{
    wchar_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(L"DRUVEX_ITF", key, L"", value, MAX_PATH, ini.c_str());
    return value;
}

bool LauncherRunning(const std::wstring& mutexName)
{
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str());
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
}

bool MediumPresent(const std::wstring& launcher, const std::wstring& serialText)
{
    if (launcher.size() < 3 || launcher[1] != L':' || GetFileAttributesW(launcher.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    const wchar_t root[4] = {launcher[0], L':', L'\\', L'\0'};
    DWORD serial = 0;
    if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return false;
    wchar_t text[16];
    _snwprintf(text, 16, L"%lx", serial);
    text[15] = L'\0';
    return _wcsicmp(text, serialText.c_str()) == 0;
}

template <typename Ready>
bool WaitFor(Ready ready)
{
    const DWORD start = GetTickCount();
    while (!ready()) {
        if (GetTickCount() - start > kPatienceMs)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    const std::wstring ini = OwnFolder() + L"\\DCDCheck.ini";
    const std::wstring launcher = IniValue(ini, L"DRUVEX_PATH");
    if (launcher.empty())
        return 1;
    const std::wstring mutexName = IniValue(ini, L"DRUVEX_MUTEX");
    if (!mutexName.empty() && !WaitFor([&] { return !LauncherRunning(mutexName); }))
        return 4;
    const std::wstring serial = IniValue(ini, L"RUN_VOLSERIAL");
    if (!WaitFor([&] { return MediumPresent(launcher, serial); }))
        return 2;
    std::wstring command = L"\"" + launcher + L"\"";
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(launcher.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 3;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
