// Start-up variables. No step stops the start: a missing key gives an empty value or 0, a failing
// query leaves its default, and a missing disc-information document only makes the launcher
// work offline from the medium (NO_WEBCONECTED = 1, ONLINEFLAG = 1).
#include "startup_variables.h"

#include <cwchar>
#include <vector>

#include "debug_log.h"
#include "folder_variables.h"
#include "ini_cache.h"
#include "language_variables.h"
#include "machine_table.h"
#include "newer_api.h"
#include "os_sections.h"
#include "product_info.h"
#include "script_engine.h"
#include "system_library.h"
#include "system_actions.h"
#include "ui_language.h"
#include "variables.h"
#include "win_handles.h"

namespace {

constexpr wchar_t kAdminProbeKey[] = L"SYSTEM\\KelvorInstCheck";
constexpr wchar_t kDriverSetup[] = L"\\Driver\\DRVSETUP\\SETUP.EXE";
const wchar_t* const kDotNetKeys[] = {
    L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full",
    L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client",
};
constexpr size_t kPreferredChars = 1024;

using GetThreadPreferredUILanguagesFn = BOOL(WINAPI*)(DWORD, PULONG, PZZWSTR, PULONG);
// Its flags MUI_LANGUAGE_ID and MUI_MERGE_USER_FALLBACK (Vista, like the function).
constexpr DWORD kMuiLanguageId = 0x4;
constexpr DWORD kMuiMergeUserFallback = 0x20;

// Pads to four digits, so 0x409 becomes "0409"; upper matters only for the digits a to f, as in
// "0C0A" against "0c0a".
std::wstring Hex4(DWORD value, bool upper)
{
    wchar_t text[16];
    swprintf(text, 16, upper ? L"%04X" : L"%04x", value);
    return text;
}

// The result has no trailing backslash, so callers append "\\..." to it; a file directly on a
// drive, "D:\\x.ini", gives "D:".
std::wstring FolderOfFile(const std::wstring& path)
{
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Judges by the OS variable, not by the version number: SetOsVariables must have run, and the NAME
// of a fitting INI section must begin with WinVista, as WinVista7 does. With any other name the
// system counts as older.
bool VistaOrLater(CScriptEngine& engine)
{
    return engine.Variables().GetString(L"OS").compare(0, 8, L"WinVista") == 0;
}

// Keeps the order of the OS key, which matters because MatchOsSections takes the first section
// that fits.
std::vector<OsSection> ReadOsSections(CScriptEngine& engine)
{
    CIniCache& cache = engine.IniCache();
    const std::wstring& ini = engine.IniPath();
    std::vector<std::wstring> names;
    cache.GetValues(ini, L"KELVOR", L"OS", names);
    std::vector<OsSection> sections;
    for (const std::wstring& name : names) {
        OsSection section;
        section.type = cache.GetString(ini, name, L"TYPE");
        cache.GetValues(ini, name, L"FROM", section.from);
        cache.GetValues(ini, name, L"TO", section.to);
        section.name = cache.GetString(ini, name, L"NAME");
        sections.push_back(section);
    }
    return sections;
}

// Works from engine.languageList, so SelectUiLanguage has to fill that list before it calls
// MatchUiLanguage.
std::vector<ListedLanguage> ReadListedLanguages(CScriptEngine& engine)
{
    CIniCache& cache = engine.IniCache();
    std::vector<ListedLanguage> languages;
    for (const std::wstring& name : engine.languageList) {
        ListedLanguage language;
        language.name = name;
        language.langId = ToUInt(cache.GetString(engine.IniPath(), name, L"LANGID"));
        language.subId = ToUInt(cache.GetString(engine.IniPath(), name, L"LANGSUBID"));
        languages.push_back(language);
    }
    return languages;
}

struct UiLanguageCandidates {
    std::vector<std::wstring> ids;
    bool preferred = false;  // the thread's preferred UI languages, whose walk is logged
};

// From Vista on the thread's preferred UI languages, in order; before, the system's UI language.
UiLanguageCandidates ReadUiLanguageCandidates(CScriptEngine& engine)
{
    // Looked up at run time, since systems before Vista don't export the function and a direct
    // import would keep the program from loading there.
    const auto preferred = ProcAddress<GetThreadPreferredUILanguagesFn>(GetModuleHandleW(L"kernel32.dll"),
                                                                         "GetThreadPreferredUILanguages");
    UiLanguageCandidates candidates;
    if (VistaOrLater(engine) && preferred != nullptr) {
        candidates.preferred = true;
        // The buffer is two zeros longer than the size told to the call, so the list is still
        // terminated if all 1024 characters get used.
        std::vector<wchar_t> list(kPreferredChars + 2, L'\0');
        ULONG count = 0;
        ULONG chars = kPreferredChars;
        // On failure ids stays empty; there is no step back to the system's UI language, which is
        // read only on the older path.
        if (preferred(kMuiLanguageId | kMuiMergeUserFallback, &count, list.data(), &chars))
            candidates.ids = SplitMultiSz(list.data(), kPreferredChars);
        else
            KVDebugLog(L"GetThreadPreferredUILanguages failed:%lu", GetLastError());
        return candidates;
    }
    candidates.ids = {Hex4(GetSystemDefaultUILanguage(), false)};
    return candidates;
}

void LogPreferredLanguage(const std::wstring& text, int position, LANGID id)
{
    KVDebugLog(L"LANG:%ls:%d", text.c_str(), position);
    KVDebugLog(L"CHANGED:%04x", id);
}

// Publishes the chosen language in both letter cases and the system's own ids beside it.
// USERLANGID is lower case while UILANGID, DEFAULTUILANGID and SYSTEMLOCAL are upper case, which a
// script comparing them as text will notice: 0x0c0a is "0c0a" in the first and "0C0A" in the
// others.
void SetLanguageIds(CScriptEngine& engine, LANGID chosen)
{
    KV4VARMACRO& vars = engine.Variables();
    const LANGID user = GetUserDefaultLangID();
    vars.SetString(L"USERLANGID", Hex4(user, false));
    KVDebugLog(L"  GetUserDefaultLangID:%04x", user);
    SetResidenceVariable(engine, user);
    vars.SetString(L"KELVORLANGID_LARGE", Hex4(chosen, true));
    vars.SetString(L"KELVORLANGID_SMALL", Hex4(chosen, false));
    const std::wstring ui = Hex4(GetUserDefaultUILanguage(), true);
    vars.SetString(L"UILANGID", ui);
    KVDebugLog(L"  GetUserDefaultUILanguage:%ls", ui.c_str());
    const std::wstring systemUi = Hex4(GetSystemDefaultUILanguage(), true);
    vars.SetString(L"DEFAULTUILANGID", systemUi);
    KVDebugLog(L"  GetSystemDefaultUILanguage:%ls", systemUi.c_str());
    const std::wstring systemLanguage = Hex4(GetSystemDefaultLangID(), true);
    vars.SetString(L"SYSTEMLOCAL", systemLanguage);
    KVDebugLog(L"  GetSystemDefaultLangID:%ls", systemLanguage.c_str());
}

// Both flags are 1 for the lacking side: no internet connection, or no driver setup program on the
// medium. InitEngineVariables may still raise them to 1 afterwards.
void SetConnectionVariables(CScriptEngine& engine, const std::wstring& source)
{
    KV4VARMACRO& vars = engine.Variables();
    vars.SetString(L"PROXY_XML", L"1");
    DWORD flags = 0;
    vars.SetInt(L"NO_WEBCONECTED", Machine().internetGetConnectedState(&flags) ? 0 : 1);
    const DWORD attributes = GetFileAttributesW((source + kDriverSetup).c_str());
    vars.SetInt(L"ONLINEFLAG", attributes != INVALID_FILE_ATTRIBUTES ? 0 : 1);
}

// The type filter makes a value that isn't a REG_DWORD fail like a missing one, so both give
// false.
bool DwordIsOne(const wchar_t* keyPath, const wchar_t* valueName)
{
    DWORD value = 0;
    DWORD bytes = sizeof value;
    return newer::RegGetValueW(HKEY_LOCAL_MACHINE, keyPath, valueName, RRF_RT_REG_DWORD, nullptr, &value, &bytes) ==
               ERROR_SUCCESS &&
           value == 1;
}

// Finds out by trying: creating a key under HKEY_LOCAL_MACHINE takes the very rights that an
// installation needs there.
bool CanCreateMachineKey()
{
    win::UniqueKey key;
    // A volatile key isn't kept on disk, so even if the deletion below fails it is gone after the
    // next restart.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kAdminProbeKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
        return false;
    // A deleted key disappears only once its last handle is closed, so this one is closed first.
    key.reset();
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kAdminProbeKey);
    return true;
}

void SetRunVariables(CScriptEngine& engine)
{
    KV4VARMACRO& vars = engine.Variables();
    vars.SetInt(L"REBOOT", 0);
    vars.SetInt(L"REBOOTDRV", 0);
    // The text is expanded here and stored as a result, so NAME must be set by now and a later
    // change to it doesn't reach INSTPRN.
    vars.SetString(L"INSTPRN", engine.ExpandMacro(L"Brivane %NAME% Installer"));
    vars.SetInt(L"REBOOT_RUN", 0);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Joins the two halves into the count of 100-nanosecond steps since 1601 (UTC). The high half
    // is widened before the shift, because shifting a 32-bit value by 32 is undefined; the count
    // is stored as text since it doesn't fit an int.
    const unsigned long long count = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    vars.SetString(L"KV_INSTDATE", std::to_wstring(count));
}

}  // namespace

// The order matters. SetOsVariables comes before SelectUiLanguage and SetAdminVariable, which both
// read OS through VistaOrLater, and SRC is computed first because the language, connection and
// folder steps work from the same folder.
bool InitEngineVariables(CScriptEngine& engine)
{
    KV4VARMACRO& vars = engine.Variables();
    const std::wstring source = FolderOfFile(engine.IniPath());
    vars.SetString(L"SRC", source);
    KVDebugLog(L"SRC:%ls", source.c_str());
    vars.SetString(L"INI", engine.IniPath());
    SetScreenVariables(engine);
    SetOsVariables(engine);
    SelectUiLanguage(engine, source);
    SetConnectionVariables(engine, source);
    // Has to follow SetConnectionVariables, which would otherwise overwrite the two offline flags
    // set here with what it measures.
    if (!InitProductInfo(engine)) {
        vars.SetInt(L"NO_WEBCONECTED", 1);
        vars.SetInt(L"ONLINEFLAG", 1);
        KVDebugLog(L"CDC FALSE");
    }
    SetDotNetVariable(engine);
    SetFolderVariables(engine, source);
    SetAdminVariable(engine);
    SetRunVariables(engine);
    return true;
}

void SetScreenVariables(CScriptEngine& engine)
{
    KV4VARMACRO& vars = engine.Variables();
    const HWND window = engine.MainWindow();
    const HDC dc = GetDC(window);
    // Without a device context the three screen variables are left as they were, and only
    // MAINWINDOW is set.
    if (dc != nullptr) {
        vars.SetInt(L"SCREENWIDTH", GetDeviceCaps(dc, HORZRES));
        vars.SetInt(L"SCREENHEIGHT", GetDeviceCaps(dc, VERTRES));
        vars.SetInt(L"DPI", GetDeviceCaps(dc, LOGPIXELSX));
        ReleaseDC(window, dc);
    }
    // The window handle is passed on as a decimal number in text form, wide enough for a 64-bit
    // handle.
    vars.SetString(L"MAINWINDOW", std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
}

void SetOsVariables(CScriptEngine& engine)
{
    KV4VARMACRO& vars = engine.Variables();
    // Zeroed so that a failing GetVersionExW leaves version 0.0.0 and platform 0. That platform
    // fits neither section type, so OS becomes kUnknownOs and the numbers become 0.
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)))
        KVDebugLog(L"GetVersionExW failed:%lu", GetLastError());
    const RunningVersion running{version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber,
                                 version.dwPlatformId};
    vars.SetString(L"OS", MatchOsSections(ReadOsSections(engine), running));
    vars.SetInt(L"OS_MAJOR", static_cast<int>(version.dwMajorVersion));
    vars.SetInt(L"OS_MINOR", static_cast<int>(version.dwMinorVersion));
    vars.SetInt(L"OS_BUILD", static_cast<int>(version.dwBuildNumber));
    // Below major version 5 the service pack and the server flag are reported as 0, whatever the
    // structure holds.
    const bool extended = version.dwMajorVersion >= 5;
    // A domain controller has its own product type and must be named here too, or it would count
    // as a workstation.
    const bool server = version.wProductType == VER_NT_SERVER || version.wProductType == VER_NT_DOMAIN_CONTROLLER;
    vars.SetInt(L"SP_MAJOR", extended ? version.wServicePackMajor : 0);
    vars.SetInt(L"SP_MINOR", extended ? version.wServicePackMinor : 0);
    vars.SetInt(L"SERVEROS", extended && server ? 1 : 0);
    SetArchitectureVariable(engine);
}

void SelectUiLanguage(CScriptEngine& engine, const std::wstring& source)
{
    KV4VARMACRO& vars = engine.Variables();
    // Emptied first, so that a repeated call doesn't start from the languages of the one before.
    engine.languageList.clear();
    engine.IniCache().GetValues(engine.IniPath(), L"KELVOR", L"LANGUAGE", engine.languageList);
    vars.SetInt(L"NUM_OF_LANG", static_cast<int>(engine.languageList.size()));
    std::wstring name;
    const LANGID chosen = MatchUiLanguage(engine, name);
    KVDebugLog(L"  MUI is:%04x", chosen);
    // The english fallback serves this list only; the message file below still receives the empty
    // name when no language was chosen.
    vars.SetString(L"LANGUAGE_LIST", BuildLanguageList(engine, source, name.empty() ? L"english" : name));
    SetMessageFileVariables(engine, name);
    KVDebugLog(L"  FixedLang:%ls", name.c_str());
    // Compares the exact spelling of the listed name, and sets nothing for other languages.
    if (name == L"Arabic")
        vars.SetInt(L"RTLREADING", 1);
    SetLanguageIds(engine, chosen);
}

// Collects what the medium offers and what the system prefers, and leaves the choice to
// ChooseUiLanguage together with CDTYPE. The name goes out through the parameter and the language
// id through the return value.
LANGID MatchUiLanguage(CScriptEngine& engine, std::wstring& name)
{
    const std::wstring cdType = engine.IniCache().GetString(engine.IniPath(), L"KELVOR", L"CDTYPE");
    const UiLanguageCandidates candidates = ReadUiLanguageCandidates(engine);
    // Only the preferred languages of Vista and later get a logging callback; the single older
    // candidate is passed with an empty one.
    const UiLanguageChoice choice =
        ChooseUiLanguage(ReadListedLanguages(engine), candidates.ids, cdType,
                         candidates.preferred ? LogPreferredLanguage : UiLanguageWalk());
    engine.Variables().SetInt(L"SELECTED_LANG", choice.index);
    name = choice.name;
    return choice.id;
}

void SetDotNetVariable(CScriptEngine& engine)
{
    bool installed = false;
    // One of the two keys is enough: after a hit the || skips the remaining registry reads.
    for (const wchar_t* key : kDotNetKeys)
        installed = installed || DwordIsOne(key, L"Install");
    engine.Variables().SetInt(L"DOTNET_PREINSTALLED", installed ? 1 : 0);
}

void SetAdminVariable(CScriptEngine& engine)
{
    bool admin = CanCreateMachineKey();
    // A process started with another account's rights can create the key although the session's
    // user is no administrator, and then ADMIN is "0". The user is checked only after the key test
    // has succeeded.
    if (admin && VistaOrLater(engine) && !IsSessionUserAdmin())
        admin = false;
    engine.Variables().SetString(L"ADMIN", admin ? L"1" : L"0");
}
