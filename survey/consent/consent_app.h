// The consent program's application object: start-up, catalogue, language and the probe's
// library holder.
#pragma once
#include <windows.h>
#include <memory>
#include <string>

#include "agreement_sender.h"
#include "consent_store.h"
#include "framework/win_app.h"
#include "library_holder.h"

namespace consent {

struct CommandLineFlags {
    bool empty = true;       // no tokens at all: warn and probe
    bool minimised = false;  // -D
    bool warn = false;       // -W
};
CommandLineFlags ParseCommandLine(const std::wstring& arguments);

// The user default locale's name after its last hyphen ("ko-KR" gives "KR").
std::wstring CountryFromLocaleName(const std::wstring& localeName);

// Korean users who have not confirmed their age get the dialog with the age confirmation.
bool NeedsAgeConfirmation(const std::wstring& country, const survey::ConsentStore& store);

class ZORVIKCONSENT : public framework::WinApp {
public:
    // probeJoinMs: how long the end of the program waits for a probe still running.
    explicit ZORVIKCONSENT(DWORD probeJoinMs = kJoinLimitMs);

    BOOL InitInstance() override;
    int ExitInstance() override { return exitCode_; }

    // Language folder from the suite registry store, then RES\MESSAGE\<folder>\MESSAGE.INI
    // beside the program, RTLREADING and APPNAME.
    void LoadMessageFile();
    void UseMessageFile(const std::wstring& path);

    std::wstring GetString(const wchar_t* key, bool editBox) const;
    const std::wstring& appName() const { return appName_; }
    bool rightToLeft() const { return rightToLeft_; }
    UINT closeMessage() const { return closeMessage_; }
    void SetCloseMessage(UINT message) { closeMessage_ = message; }
    const std::wstring& CountryCode();

    LibraryHolder& probeHolder() { return *probeHolder_; }

    static ZORVIKCONSENT* Current();

private:
    std::wstring messagePath_;
    std::wstring languageFolder_;
    std::wstring appName_;
    std::wstring country_;
    bool countryKnown_ = false;
    bool rightToLeft_ = false;
    UINT closeMessage_ = 0;
    const int exitCode_ = -1;
    const DWORD probeJoinMs_;
    // Shared with the probe, which keeps it while it runs.
    std::shared_ptr<LibraryHolder> probeHolder_ = std::make_shared<LibraryHolder>();
    survey::ConsentStore store_;
};

}  // namespace consent
