// Plays the user at the system's credential prompt of a process (this one unless told otherwise):
// waits for the prompt with the given caption, reads what it shows, types a user name and a
// password into it, may clear its save box, and clicks OK or Cancel.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace svtest {

struct PromptAnswer {
    std::wstring user;
    std::wstring password;
    bool clearSave = false;
    bool cancel = false;
    std::function<void(HWND)> onFound;  // runs once the prompt is up, before anything is typed
};

// The launcher's proxy login in the prefix's credential store: removed, and counted.
void ForgetProxyLogin();
int StoredProxyLogins();

class CredentialPromptDriver {
public:
    CredentialPromptDriver(std::wstring caption, PromptAnswer answer, DWORD processId = GetCurrentProcessId());
    ~CredentialPromptDriver();
    CredentialPromptDriver(const CredentialPromptDriver&) = delete;
    CredentialPromptDriver& operator=(const CredentialPromptDriver&) = delete;

    // Waits for the driver to finish; true when it found and answered the prompt.
    bool Finish();
    std::vector<std::wstring> Texts() const { return texts_; }  // the prompt's static texts
    std::wstring UserShown() const { return userShown_; }        // the user field as it opened
    HWND Owner() const { return owner_; }

private:
    void Drive();

    std::wstring caption_;
    PromptAnswer answer_;
    DWORD processId_;
    bool answered_ = false;
    std::vector<std::wstring> texts_;
    std::wstring userShown_;
    HWND owner_ = nullptr;
    std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace svtest
