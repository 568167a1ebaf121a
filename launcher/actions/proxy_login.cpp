// The credential functions are bound from the system folder for each action. The binding of a
// successful load or prompt stays until the confirmation: the prompt's pending login lives inside
// the credential library, which must not be unloaded in between. The password travels only in
// buffers that are wiped after use, in PXPSD (masked in the log, left out of the rerun file) and
// in the credential store.
#include "proxy_login.h"

#include <windows.h>
#include <wincred.h>

#include <cwchar>
#include <string>

#include "debug_log.h"
#include "engine_protocol.h"
#include "machine_table.h"
#include "language_variables.h"
#include "lock.h"
#include "script_engine.h"
#include "system_library.h"
#include "variables.h"
#include "win_handles.h"
#include "window_sender.h"

const wchar_t kProxyCredentialTarget[] = L"Brivane Kelvor Web Proxy";

namespace {

constexpr ULONG kUserChars = CREDUI_MAX_USERNAME_LENGTH + 1;
constexpr ULONG kPasswordChars = CREDUI_MAX_PASSWORD_LENGTH + 1;
constexpr DWORD kStoredLoginFlags =
    CREDUI_FLAGS_GENERIC_CREDENTIALS | CREDUI_FLAGS_EXPECT_CONFIRMATION | CREDUI_FLAGS_SHOW_SAVE_CHECK_BOX;
constexpr DWORD kPromptFlags = kStoredLoginFlags | CREDUI_FLAGS_ALWAYS_SHOW_UI;
constexpr DWORD kPromptInfoSize = 20;

using CredFreeFn = VOID(WINAPI*)(PVOID);
using CredDeleteFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD);
using CredEnumerateFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD*, PCREDENTIALW**);
using CredUIPromptFn = DWORD(WINAPI*)(PCREDUI_INFOW, PCWSTR, PCtxtHandle, DWORD, PWSTR, ULONG, PWSTR, ULONG,
                                      BOOL*, DWORD);
using CredUIConfirmFn = DWORD(WINAPI*)(PCWSTR, BOOL);

struct CredentialApi {
    win::UniqueModule credui;
    win::UniqueModule advapi;
    CredFreeFn credFree = nullptr;
    CredDeleteFn credDelete = nullptr;
    CredEnumerateFn credEnumerate = nullptr;
    CredUIPromptFn prompt = nullptr;
    CredUIConfirmFn confirm = nullptr;
};

struct ProxyLoginState {
    lock::CriticalSection section;
    CredentialApi api;
    bool loaded = false;  // LOADPROXY_INFO found a stored login
    BOOL save = FALSE;    // the prompt's save box after the last prompt
};

ProxyLoginState& State()
{
    static ProxyLoginState state;
    return state;
}

void ReleaseCredentialApi()
{
    State().api = CredentialApi();
}

// Binds a fresh copy before the old one goes, so the libraries stay loaded across actions.
bool LoadCredentialApi()
{
    CredentialApi api;
    api.credui.reset(LoadSystemLibrary(L"Credui.dll"));
    api.advapi.reset(LoadSystemLibrary(L"Advapi32.dll"));
    if (api.credui && api.advapi) {
        api.credFree = ProcAddress<CredFreeFn>(api.advapi.get(), "CredFree");
        api.credDelete = ProcAddress<CredDeleteFn>(api.advapi.get(), "CredDeleteW");
        api.credEnumerate = ProcAddress<CredEnumerateFn>(api.advapi.get(), "CredEnumerateW");
        api.prompt = ProcAddress<CredUIPromptFn>(api.credui.get(), "CredUIPromptForCredentialsW");
        api.confirm = ProcAddress<CredUIConfirmFn>(api.credui.get(), "CredUIConfirmCredentialsW");
    }
    const bool complete = api.credFree && api.credDelete && api.credEnumerate && api.prompt && api.confirm;
    State().api = complete ? std::move(api) : CredentialApi();
    if (!complete)
        KVDebugLog(L"Proxy login: the credential functions cannot be bound.");
    return complete;
}

// The type of the first stored login of the target; false when there is none.
bool FindStoredLogin(DWORD& type)
{
    const CredentialApi& api = State().api;
    DWORD count = 0;
    PCREDENTIALW* credentials = nullptr;
    if (!api.credEnumerate(kProxyCredentialTarget, 0, &count, &credentials))
        return false;
    const bool found = count > 0 && credentials != nullptr && credentials[0] != nullptr;
    if (found)
        type = credentials[0]->Type;
    api.credFree(credentials);
    return found;
}

template <size_t N>
struct WipedText {
    wchar_t text[N] = {};
    WipedText() = default;
    ~WipedText() { SecureZeroMemory(text, sizeof text); }
    WipedText(const WipedText&) = delete;
    WipedText& operator=(const WipedText&) = delete;
};

struct LoginBuffers {
    WipedText<kUserChars> user;
    WipedText<kPasswordChars> password;
};

// Wine's prompt puts "<target>\" in front of a generic login's user name; the user typed only
// the name, and the proxy expects only the name.
void DropTargetPrefix(wchar_t* user)
{
    const size_t length = wcslen(kProxyCredentialTarget);
    if (_wcsnicmp(user, kProxyCredentialTarget, length) == 0 && user[length] == L'\\')
        wmemmove(user, user + length + 1, wcslen(user + length + 1) + 1);
}

void SetWiped(KV4VARMACRO& vars, const wchar_t* name, const wchar_t* value)
{
    std::wstring copy(value);
    vars.SetString(name, copy);
    SecureZeroMemory(&copy[0], copy.size() * sizeof(wchar_t));
}

void TakeLogin(CScriptEngine& engine, LoginBuffers& login)
{
    DropTargetPrefix(login.user.text);
    KV4VARMACRO& vars = engine.Variables();
    vars.SetString(L"PXUID", login.user.text);
    SetWiped(vars, L"PXPSD", login.password.text);
}

// The prompt itself goes through the machine table, which tests may answer in place of a user.
DWORD Prompt(CREDUI_INFOW* info, LoginBuffers& login, DWORD flags)
{
    ProxyLoginState& state = State();
    state.save = TRUE;
    return Machine().credUIPromptForCredentials(info, kProxyCredentialTarget, 0, login.user.text, kUserChars,
                                                login.password.text, kPasswordChars, &state.save, flags);
}

std::wstring PromptText(CScriptEngine& engine, const wchar_t* key)
{
    return ReadRawText(engine.Variables().GetString(L"MESSAGE"), L"STRING", key);
}

void SetResult(CScriptEngine& engine, int result)
{
    engine.Variables().SetInt(L"GETPXRESULT", result);
}

}  // namespace

void LoadProxyInfo(CScriptEngine& engine)
{
    lock::Guard guard(State().section);
    ProxyLoginState& state = State();
    DWORD type = 0;
    if (LoadCredentialApi() && FindStoredLogin(type)) {
        state.loaded = true;
        LoginBuffers login;
        // Without ALWAYS_SHOW_UI the stored login comes back without a dialog.
        if (Prompt(nullptr, login, kStoredLoginFlags) == NO_ERROR) {
            TakeLogin(engine, login);
            KVDebugLog(L"Load Proxy Succeeded");
            return;
        }
    }
    ReleaseCredentialApi();
    engine.Variables().SetString(L"PXUID", L"");
    engine.Variables().SetString(L"PXPSD", L"");
}

int GetProxyInfo(CScriptEngine& engine, bool hideMainWindow)
{
    lock::Guard guard(State().section);
    ProxyLoginState& state = State();
    if (!LoadCredentialApi()) {
        SetResult(engine, 0);
        return 0;
    }
    if (hideMainWindow)
        SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 0);
    DWORD type = 0;
    if (state.loaded && FindStoredLogin(type))
        state.api.credDelete(kProxyCredentialTarget, type, 0);  // the prompt starts empty
    const bool webList = engine.Variables().GetUInt(L"PROXY_XML") != 0;
    const std::wstring message = PromptText(engine, webList ? L"KVM1021" : L"KVM2474");
    const std::wstring caption = PromptText(engine, L"KVM2585");
    CREDUI_INFOW info{kPromptInfoSize, engine.MainWindow(), message.c_str(), caption.c_str(), nullptr};
    LoginBuffers login;
    const DWORD result = Prompt(&info, login, kPromptFlags);
    if (result == NO_ERROR) {
        TakeLogin(engine, login);
        SetResult(engine, 1);
        KVDebugLog(L"Get Proxy Succeeded");
        return 1;
    }
    ReleaseCredentialApi();
    if (result == ERROR_CANCELLED) {
        SetResult(engine, 2);
        KVDebugLog(L"Get Proxy Canceled");
        return 2;
    }
    SetResult(engine, 0);
    KVDebugLog(L"Get Proxy Failed");
    return 0;
}

void ConfirmProxyInfo(CScriptEngine&)
{
    lock::Guard guard(State().section);
    ProxyLoginState& state = State();
    if (!LoadCredentialApi()) {
        KVDebugLog(L"Confirm Proxy Failed");
        return;
    }
    if (!state.save) {
        KVDebugLog(L"User doesn't select Save");
    } else {
        const DWORD result = state.api.confirm(kProxyCredentialTarget, TRUE);
        if (result == NO_ERROR)
            KVDebugLog(L"Confirm Proxy Succeeded");
        else if (result == ERROR_NOT_FOUND)
            KVDebugLog(L"No Proxy Info for confirm");
        else
            KVDebugLog(L"Confirm Proxy Failed");
    }
    ReleaseCredentialApi();
}

void DoLoadProxyInfo(CScriptEngine& engine, const ActionCall&)
{
    LoadProxyInfo(engine);
}

void DoGetProxyInfo(CScriptEngine& engine, const ActionCall&)
{
    GetProxyInfo(engine, true);
}

void DoConfirmProxyInfo(CScriptEngine& engine, const ActionCall&)
{
    ConfirmProxyInfo(engine);
}
