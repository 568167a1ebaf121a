/*
 * Prepares the surroundings in which the tests run the real program, and cleans them up through
 * destructors. A private folder receives the executable and a message catalogue, and the process
 * is started and watched from there. One registry value steers where the program downloads its
 * policy document, and the user's consent key and the cached document are cleared around a run.
 * The scopes act on machine-wide or per-user state, so they must be set up before Start and
 * outlive the process.
 */
#include "consent_process.h"

#include "consent_store.h"
#include "data_folder.h"
#include "language_table.h"
#include "policy_info.h"
#include "scratch_key.h"
#include "suite_store.h"

using testsupport::JoinPath;
using testsupport::ProgramDir;

ConsentProcess::ConsentProcess()
{
    CopyFileW(JoinPath(ProgramDir(), L"ZorvikConsent.exe").c_str(), dir_.file(L"ZorvikConsent.exe").c_str(), FALSE);
    const std::wstring language = survey::GetLanguageFolder(survey::LanguageIdRule::Consent);
    std::wstring folder = dir_.path();
    // CreateDirectoryW makes only the last part of a path, so the tree is built one level at a
    // time: RES, then RES\MESSAGE, then the language folder. After the loop, folder names the
    // deepest level.
    for (const std::wstring part : {L"RES", L"MESSAGE", language.c_str()}) {
        folder = JoinPath(folder, part);
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    // The English texts are filed under the language folder found for this machine, so tests can
    // compare English wording whatever that folder is.
    CopyFileW(JoinPath(ProgramDir(), L"consent_testdata\\English\\MESSAGE.INI").c_str(),
              JoinPath(folder, L"MESSAGE.INI").c_str(), FALSE);
}

bool ConsentProcess::Start(const std::wstring& arguments)
{
    return process_.Start(dir_.file(L"ZorvikConsent.exe"), arguments, dir_.path());
}

HWND ConsentProcess::WaitForDialog(int controlId, DWORD timeoutMs) const
{
    return process_.WaitForDialog(controlId, timeoutMs);
}

DWORD ConsentProcess::WaitExit(DWORD timeoutMs)
{
    // STILL_ACTIVE is 259, so a timeout cannot be mistaken for the expected exit code of -1.
    if (!process_.WaitForExit(timeoutMs))
        return STILL_ACTIVE;
    return process_.ExitCode();
}

DownloadHostSetting::DownloadHostSetting(const std::wstring& host)
{
    HKEY key = nullptr;
    // Opens the key or creates it, in the 32-bit registry view whatever the bitness of the test.
    // Writing below HKEY_LOCAL_MACHINE needs elevated rights.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, survey::kSuiteStoreKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    wchar_t value[256] = {};
    // Holds back one character, 510 of 512 bytes, because registry strings may be stored without a
    // terminator; the zeroed last element then ends the text.
    DWORD size = sizeof value - sizeof(wchar_t);
    hadValue_ = RegQueryValueExW(key, consent::kDownloadHostValue, nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                                 &size) == ERROR_SUCCESS;
    previous_ = value;
    // The size is in bytes with the terminator: localhost:443 has 13 characters and gives 28.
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
    // A value that was not there before is deleted, not left empty, as a missing and an empty
    // setting are different states.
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
    // Removes the key with all its values; a missing key only gives an error code. Left-over
    // values would spoil what ValueCount reports.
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
    return testsupport::CountRegistryValues(HKEY_CURRENT_USER, survey::kConsentStoreKey);
}
