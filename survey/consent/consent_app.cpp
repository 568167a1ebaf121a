// Start-up of the consent program: single instance, the probe of a run without arguments,
// language and catalogue, the policy document, then the consent dialog. The exit code is -1
// whatever happens.
#include "consent_app.h"

#include <commctrl.h>
#include <objbase.h>
#include <memory>
#include <sstream>

#include "agree_dialog.h"
#include "agreement_sender.h"
#include "close_message.h"
#include "com_apartment.h"
#include "language_table.h"
#include "message_catalog.h"
#include "policy_info.h"
#include "survey_mutexes.h"
#include "win_handles.h"

namespace consent {

namespace {

std::wstring UserLocaleName()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    // An empty name gives an empty country, so the Korean dialog is not chosen.
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0)
        return {};
    return name;
}

}  // namespace

CommandLineFlags ParseCommandLine(const std::wstring& arguments)
{
    CommandLineFlags flags;
    std::wistringstream tokens(arguments);
    std::wstring token;
    while (tokens >> token) {
        // Even a token that matches no flag counts as an argument, so it turns off the probe of an
        // empty command line. The comparison is case sensitive.
        flags.empty = false;
        if (token == L"-D")
            flags.minimised = true;
        else if (token == L"-W")
            flags.warn = true;
    }
    return flags;
}

std::wstring CountryFromLocaleName(const std::wstring& localeName)
{
    // Searching from the end skips a script part: "zh-Hans-CN" gives "CN". A name without a hyphen
    // gives an empty country.
    const size_t hyphen = localeName.rfind(L'-');
    return hyphen == std::wstring::npos ? std::wstring() : localeName.substr(hyphen + 1);
}

bool NeedsAgeConfirmation(const std::wstring& country, const survey::ConsentStore& store)
{
    return country == L"KR" && store.Read(survey::kConsentVerifyAgeOver14) != 1;
}

ZORVIKCONSENT::ZORVIKCONSENT(DWORD probeJoinMs) : probeJoinMs_(probeJoinMs) {}

ZORVIKCONSENT* ZORVIKCONSENT::Current()
{
    return dynamic_cast<ZORVIKCONSENT*>(framework::WinApp::Current());
}

void ZORVIKCONSENT::LoadMessageFile()
{
    languageFolder_ = survey::GetLanguageFolder(survey::LanguageIdRule::Consent);
    UseMessageFile(survey::MessageFilePath(survey::ProgramFolder(), languageFolder_));
}

void ZORVIKCONSENT::UseMessageFile(const std::wstring& path)
{
    messagePath_ = path;
    // The path has to be stored first, because GetString below reads the catalogue through
    // messagePath_.
    rightToLeft_ = survey::ReadRightToLeftInteger(messagePath_);
    appName_ = GetString(L"APPNAME", false);
}

std::wstring ZORVIKCONSENT::GetString(const wchar_t* key, bool editBox) const
{
    return survey::ReadMessageString(messagePath_, key,
                                     editBox ? survey::MessageForm::EditBox : survey::MessageForm::Plain);
}

const std::wstring& ZORVIKCONSENT::CountryCode()
{
    // A separate flag, not a test for an empty country, keeps a failed lookup from being repeated
    // on each call.
    if (!countryKnown_) {
        country_ = CountryFromLocaleName(UserLocaleName());
        countryKnown_ = true;
    }
    return country_;
}

BOOL ZORVIKCONSENT::InitInstance()
{
    const com::Apartment com(COINIT_MULTITHREADED);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);

    win::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, survey::kConsentMutexName));
    // A second instance also gets a valid handle to the existing mutex. Only the last error tells
    // the two apart, so it is read before later calls can overwrite it.
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS)
        return FALSE;

    const CommandLineFlags flags = ParseCommandLine(commandLine());
    std::unique_ptr<AgreementSender> sender;
    if (flags.empty) {
        sender = std::make_unique<AgreementSender>(probeHolder_);
        sender->Start();
    }
    closeMessage_ = survey::RegisterCloseMessage();
    // This must come before the options are filled, since it sets rightToLeft_.
    LoadMessageFile();

    PolicyInfo policy(store_);
    policy.Refresh();

    AgreeOptions options;
    options.rightToLeft = rightToLeft_;
    options.warn = flags.empty || flags.warn;
    options.minimised = flags.minimised;
    options.country = CountryCode();
    // The options hold plain pointers to locals and members of this run. DoModal returns before
    // any of them goes away.
    options.policy = &policy;
    options.sender = sender.get();
    options.store = &store_;
    if (NeedsAgeConfirmation(options.country, store_))
        AgreeDialogKorea(options).DoModal();
    else
        AgreeDialog(options).DoModal();

    // The mutex is given up before the wait for the probe, so a new instance can start while this
    // one waits up to probeJoinMs_.
    ReleaseMutex(mutex.get());
    mutex.reset();
    // A probe still running keeps the sender and its share of the holder: both are left to
    // the end of the process, and Tessline is never unloaded under it.
    if (!sender || sender->Join(probeJoinMs_)) {
        sender.reset();
        probeHolder_->Release();
    } else {
        // release() drops the pointer without running the destructor, which is what keeps the
        // object alive for the running probe.
        sender.release();
    }
    return TRUE;
}

}  // namespace consent
