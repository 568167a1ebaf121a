/*
 * Answers a credential dialog from a background thread that the constructor starts. The thread
 * polls for the window by caption and process, sorts its child controls, reads the texts, then
 * posts keystrokes and clicks. It stores the results without a lock, so Finish must join it before
 * the getters are read.
 */
#include "credential_prompt_driver.h"

#include <wincred.h>

#include "proxy_login.h"

namespace svtest {

namespace {

constexpr DWORD kFindPromptMs = 20000;

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 63);
    return name;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 511);
    return text;
}

struct PromptParts {
    HWND user = nullptr;  // the edit inside the user-name combo box
    HWND password = nullptr;
    HWND save = nullptr;
    HWND ok = nullptr;
    HWND cancel = nullptr;
    std::vector<std::wstring> texts;
};

// EnumChildWindows also visits grandchildren, which is how the edit inside the combo box is
// reached. The password edit is tested first, so it can't be taken for the user field.
BOOL CALLBACK CollectPart(HWND child, LPARAM parameter)
{
    PromptParts& parts = *reinterpret_cast<PromptParts*>(parameter);
    const std::wstring kind = ClassOf(child);
    // A button's type is a number in the low four style bits, hence the mask with 0xF in the check
    // box test.
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (kind == L"Static")
        parts.texts.push_back(TextOf(child));
    else if (kind == L"Edit" && (style & ES_PASSWORD))
        parts.password = child;
    else if (kind == L"Edit" && parts.user == nullptr)
        parts.user = child;
    else if (kind == L"Button" && (style & 0xF) == BS_AUTOCHECKBOX)
        parts.save = child;
    else if (kind == L"Button" && GetDlgCtrlID(child) == IDOK)
        parts.ok = child;
    else if (kind == L"Button" && GetDlgCtrlID(child) == IDCANCEL)
        parts.cancel = child;
    return TRUE;
}

HWND FindPrompt(const std::wstring& caption, DWORD processId)
{
    const DWORD start = GetTickCount();
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 is 0x200, or
    // 512 ms.
    while (GetTickCount() - start < kFindPromptMs) {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", caption.c_str()); w;
             w = FindWindowExW(nullptr, w, L"#32770", caption.c_str())) {
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            if (process == processId && IsWindowVisible(w))
                return w;
        }
        Sleep(50);
    }
    return nullptr;
}

// Posting doesn't wait for the edit, but the queue keeps the order, so a click posted afterwards
// is handled after the text.
void Type(HWND edit, const std::wstring& text)
{
    for (wchar_t c : text)
        PostMessageW(edit, WM_CHAR, c, 1);
}

void Click(HWND button)
{
    RECT rect;
    GetClientRect(button, &rect);
    const LPARAM centre = MAKELPARAM(rect.right / 2, rect.bottom / 2);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    PostMessageW(button, WM_LBUTTONUP, 0, centre);
}

}  // namespace

void ForgetProxyLogin()
{
    // Ends on the first delete that fails, as it does when no login is stored.
    while (CredDeleteW(kProxyCredentialTarget, CRED_TYPE_GENERIC, 0)) {
    }
}

int StoredProxyLogins()
{
    DWORD count = 0;
    PCREDENTIALW* credentials = nullptr;
    if (!CredEnumerateW(kProxyCredentialTarget, 0, &count, &credentials))
        return 0;
    CredFree(credentials);
    return static_cast<int>(count);
}

CredentialPromptDriver::CredentialPromptDriver(std::wstring caption, PromptAnswer answer, DWORD processId)
    : caption_(std::move(caption)), answer_(std::move(answer)), processId_(processId), thread_([this] { Drive(); })
{
}

CredentialPromptDriver::~CredentialPromptDriver()
{
    Finish();
}

bool CredentialPromptDriver::Finish()
{
    if (thread_.joinable())
        thread_.join();
    return answered_;
}

void CredentialPromptDriver::Drive()
{
    const HWND prompt = FindPrompt(caption_, processId_);
    if (prompt == nullptr)
        return;
    // Runs on the driver's thread, not the one that created the driver.
    if (answer_.onFound)
        answer_.onFound(prompt);
    owner_ = GetWindow(prompt, GW_OWNER);
    PromptParts parts;
    EnumChildWindows(prompt, CollectPart, reinterpret_cast<LPARAM>(&parts));
    texts_ = parts.texts;
    // The save box is optional. The owner and texts are already stored when this gives up,
    // although Finish then returns false.
    if (parts.user == nullptr || parts.password == nullptr || parts.ok == nullptr || parts.cancel == nullptr)
        return;
    userShown_ = TextOf(parts.user);
    if (answer_.cancel) {
        Click(parts.cancel);
    } else {
        Type(parts.user, answer_.user);
        Type(parts.password, answer_.password);
        if (answer_.clearSave && parts.save != nullptr)
            Click(parts.save);
        Click(parts.ok);
    }
    // Means the answer was posted, not that the prompt has closed.
    answered_ = true;
}

}  // namespace svtest
