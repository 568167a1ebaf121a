#include "consent_process.h"

#include "consent_store.h"
#include "data_folder.h"
#include "language_table.h"
#include "policy_info.h"
#include "suite_store.h"

using testsupport::JoinPath;
using testsupport::ProgramDir;

namespace {

struct Search {
    DWORD processId;
    int controlId;
    HWND found;
};

BOOL CALLBACK FindProcessDialog(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window) && GetDlgItem(window, search->controlId)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

ConsentProcess::ConsentProcess()
{
    CopyFileW(JoinPath(ProgramDir(), L"ZorvikConsent.exe").c_str(), dir_.file(L"ZorvikConsent.exe").c_str(), FALSE);
    const std::wstring language = survey::GetLanguageFolder(survey::LanguageIdRule::Consent);
    std::wstring folder = dir_.path();
    for (const std::wstring part : {L"RES", L"MESSAGE", language.c_str()}) {
        folder = JoinPath(folder, part);
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    CopyFileW(JoinPath(ProgramDir(), L"consent_testdata\\English\\MESSAGE.INI").c_str(),
              JoinPath(folder, L"MESSAGE.INI").c_str(), FALSE);
}

ConsentProcess::~ConsentProcess()
{
    if (process_) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
        CloseHandle(process_);
    }
}

bool ConsentProcess::Start(const std::wstring& arguments)
{
    std::wstring command = L"\"" + dir_.file(L"ZorvikConsent.exe") + L"\"";
    if (!arguments.empty())
        command += L" " + arguments;
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir_.path().c_str(), &startup,
                        &info))
        return false;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    return true;
}

HWND ConsentProcess::WaitForDialog(int controlId, DWORD timeoutMs) const
{
    const DWORD start = GetTickCount();
    do {
        Search search{processId_, controlId, nullptr};
        EnumWindows(FindProcessDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(20);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

DWORD ConsentProcess::WaitExit(DWORD timeoutMs)
{
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    return code;
}

DownloadHostSetting::DownloadHostSetting(const std::wstring& host)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, survey::kSuiteStoreKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    wchar_t value[256] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    hadValue_ = RegQueryValueExW(key, consent::kDownloadHostValue, nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                                 &size) == ERROR_SUCCESS;
    previous_ = value;
    RegSetValueExW(key, consent::kDownloadHostValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(host.c_str()),
                   static_cast<DWORD>((host.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

DownloadHostSetting::~DownloadHostSetting()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, survey::kSuiteStoreKey, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS)
        return;
    if (hadValue_)
        RegSetValueExW(key, consent::kDownloadHostValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(previous_.c_str()),
                       static_cast<DWORD>((previous_.size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, consent::kDownloadHostValue);
    RegCloseKey(key);
}

namespace {

// The program's cached policy document in the real data folder.
void RemoveCachedDocument()
{
    std::wstring folder;
    if (survey::PrepareDataFolder(folder))
        DeleteFileW(JoinPath(folder, consent::kPolicyCacheFile).c_str());
}

}  // namespace

RealConsentStoreScope::RealConsentStoreScope()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, survey::kConsentStoreKey);
    RemoveCachedDocument();
}

RealConsentStoreScope::~RealConsentStoreScope()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, survey::kConsentStoreKey);
    RemoveCachedDocument();
}

DWORD RealConsentStoreScope::ValueCount() const
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, survey::kConsentStoreKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD count = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return count;
}
