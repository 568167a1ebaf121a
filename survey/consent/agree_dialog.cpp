// The consent dialog. OK may warn about an unchecked service box, confirm and write the consent
// into the probed printer, and stores the answers; Cancel records only a missing analysis answer;
// the close message ends it without storing anything.
#include "agree_dialog.h"

#include "agreement_sender.h"
#include "before_send_dialog.h"
#include "framework/heading_font.h"
#include "policy_info.h"
#include "resource.h"
#include "warning_dialog.h"

namespace consent {

namespace {

// Posted by the dialog to itself; WM_APP and above do not collide with system messages.
constexpr UINT kMinimiseAfterShow = WM_APP + 1;
// Index 0 is the privacy policy, 1 the service and 2 the analysis. These arrays, CountryTexts,
// textKeys_, urls_ and links_ must keep the same order.
constexpr int kLinkIds[3] = {IDC_POLICY_LINK, IDC_SERVICE_LINK, IDC_ANALYSIS_LINK};
constexpr int kTextIds[3] = {IDC_POLICY_TEXT, IDC_SERVICE_TEXT, IDC_ANALYSIS_TEXT};

struct CountryTexts {
    const wchar_t* keys[3];
    int elements[3];
};
constexpr CountryTexts kChinaTexts = {{L"PSVM417", L"PSVM415", L"PSVM416"},
                                      {kPrivacyPolicyCn, kServiceDetailCn, kAnalysisDetailCn}};
constexpr CountryTexts kWorldTexts = {{L"PSVM402", L"PSVM403", L"PSVM404"},
                                      {kPrivacyPolicyWw, kServiceDetailWw, kAnalysisDetailWw}};

struct FixedText {
    const wchar_t* key;
    int id;
};
// Texts that do not depend on the country; the service and analysis controls share their link and
// check box captions.
constexpr FixedText kFixedTexts[] = {
    {L"PSVM401", IDC_HEADING},      {L"PSVM406", IDC_POLICY_LINK},   {L"PSVM409", IDC_SELECT_ALL},
    {L"PSVM408", IDC_SERVICE_LINK}, {L"PSVM410", IDC_SERVICE_CHECK}, {L"PSVM408", IDC_ANALYSIS_LINK},
    {L"PSVM410", IDC_ANALYSIS_CHECK}, {L"PSVM29", IDC_OK_BUTTON},    {L"PSVM28", IDCANCEL},
};

// Built on first use and kept until the program ends, so the pointer stored in options_ stays
// valid.
const survey::ConsentStore& DefaultStore()
{
    static const survey::ConsentStore store;
    return store;
}

}  // namespace

AgreeDialog::AgreeDialog(AgreeOptions options) : AgreeDialog(IDD_AGREE, std::move(options)) {}

// The base class is initialised before options_, so rightToLeft is read before the options are
// moved away.
AgreeDialog::AgreeDialog(UINT templateId, AgreeOptions options)
    : CAgreeCommon(templateId, nullptr, options.rightToLeft), options_(std::move(options))
{
    if (!options_.store)
        options_.store = &DefaultStore();
}

// Clears the select-all box alone; the service and analysis answers stay as they are.
void AgreeDialog::UncheckAll()
{
    SetCheck(IDC_SELECT_ALL, false);
}

BOOL AgreeDialog::OnInitDialog()
{
    SetProgramIcon();
    // Must come before the loops and SetUpLinks: until then textKeys_ holds null pointers and
    // urls_ is empty.
    ChooseTextsAndLinks();
    for (const FixedText& text : kFixedTexts)
        SetItemText(text.key, text.id);
    for (int i = 0; i < 3; ++i)
        SetItemText(textKeys_[i], kTextIds[i]);
    SetUpLinks();
    SetHeadingFont();
    SetCheck(IDC_ANALYSIS_CHECK, options_.store->Read(survey::kConsentAnalysis) != 0);
    SetCheck(IDC_SERVICE_CHECK, options_.store->Read(survey::kConsentService) != 0);
    // Starts clear even when both stored answers are yes, since it works as a command and does not
    // sum up the other boxes.
    SetCheck(IDC_SELECT_ALL, false);
    return TRUE;
}

void AgreeDialog::ChooseTextsAndLinks()
{
    // Only the exact value CN picks the Chinese set; an empty country gets the worldwide one.
    // Without a policy object all three targets stay empty.
    const CountryTexts& texts = options_.country == L"CN" ? kChinaTexts : kWorldTexts;
    for (int i = 0; i < 3; ++i) {
        textKeys_[i] = texts.keys[i];
        urls_[i] = options_.policy ? options_.policy->GetValue(texts.elements[i]) : std::wstring();
    }
}

void AgreeDialog::SetUpLinks()
{
    for (int i = 0; i < 3; ++i) {
        links_[i].Attach(hwnd(), kLinkIds[i]);
        links_[i].SetUrl(urls_[i]);
        links_[i].SizeToContent();
    }
}

void AgreeDialog::SetHeadingFont()
{
    headingFont_ = framework::CreateHeadingFont(Item(IDC_HEADING));
    if (headingFont_)
        SendMessageW(Item(IDC_HEADING), WM_SETFONT, reinterpret_cast<WPARAM>(headingFont_.get()), TRUE);
}

void AgreeDialog::OnDestroy()
{
    // A control does not own its font, so the heading lets go of it before the font is deleted.
    if (Item(IDC_HEADING))
        SendMessageW(Item(IDC_HEADING), WM_SETFONT, 0, FALSE);
    headingFont_.reset();
}

framework::LinkControl* AgreeDialog::LinkOf(HWND control)
{
    for (auto& link : links_) {
        // The null check keeps a missing control from matching a link that has no window yet.
        if (control && link.hwnd() == control)
            return &link;
    }
    return nullptr;
}

bool AgreeDialog::OnCommand(WORD id, WORD code)
{
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case IDC_OK_BUTTON:
    // Dialog keyboard handling can send IDOK for Enter, so it takes the same path as the button.
    case IDOK:
        OnOK();
        return true;
    case IDC_SELECT_ALL: {
        const bool all = IsChecked(IDC_SELECT_ALL);
        // Setting a check from code sends no BN_CLICKED, so this does not trigger the case below
        // and clear the select-all box again.
        SetCheck(IDC_SERVICE_CHECK, all);
        SetCheck(IDC_ANALYSIS_CHECK, all);
        return true;
    }
    case IDC_SERVICE_CHECK:
    case IDC_ANALYSIS_CHECK:
        // Any click on a single box clears select-all, even if both boxes end up checked.
        UncheckAll();
        return true;
    default:
        break;
    }
    if (framework::LinkControl* link = LinkOf(Item(id))) {
        link->OnClicked();
        return true;
    }
    return ModalDialog::OnCommand(id, code);
}

std::optional<INT_PTR> AgreeDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // CloseMessage gives 0 without an application object, and 0 is also WM_NULL, which must not
    // close the dialog.
    if (message != 0 && message == CloseMessage()) {
        OnCloseMessage();
        return TRUE;
    }
    switch (message) {
    case WM_SHOWWINDOW:
        if (wParam && firstShow_)
            OnFirstShow();
        return std::nullopt;
    case kMinimiseAfterShow: {
        ShowWindow(hwnd(), SW_MINIMIZE);
        // The taskbar button flashes until the window comes to the foreground; the timeout of 0
        // means the cursor blink rate.
        FLASHWINFO flash = {sizeof flash, hwnd(), FLASHW_TRAY | FLASHW_TIMERNOFG, 1000, 0};
        FlashWindowEx(&flash);
        return TRUE;
    }
    case WM_SETFOCUS:
        // A minimised start skips the focus step in OnFirstShow, so it is made up for when the
        // window gets the focus.
        if (options_.minimised)
            SetFocus(Item(IDC_HEADING));
        return std::nullopt;
    case WM_CLOSE:
        OnCancel();
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (framework::LinkControl* link = LinkOf(item->hwndItem)) {
            link->Draw(*item);
            return TRUE;
        }
        return std::nullopt;
    }
    case WM_SETCURSOR: {
        framework::LinkControl* link = LinkOf(reinterpret_cast<HWND>(wParam));
        if (!link || link->url().empty())
            return std::nullopt;
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // A dialog procedure hands back the message result through DWLP_MSGRESULT. TRUE stops
        // further cursor handling, which would replace the hand.
        SetWindowLongPtrW(hwnd(), DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    default:
        return CAgreeCommon::OnMessage(message, wParam, lParam);
    }
}

void AgreeDialog::OnFirstShow()
{
    firstShow_ = false;
    if (options_.minimised) {
        // Minimising inside the show itself does not stick: the window is restored as it appears.
        PostMessageW(hwnd(), kMinimiseAfterShow, 0, 0);
        return;
    }
    SetFocus(Item(IDC_HEADING));
}

void AgreeDialog::OnCloseMessage()
{
    // An open sub-dialog runs its own modal loop inside this one, so it has to end first. For the
    // warning, RunWarning then sees -1 and ends this dialog.
    if (warning_) {
        warning_->CloseForCloseMessage();
        return;
    }
    if (confirmation_) {
        confirmation_->CloseForCloseMessage();
        return;
    }
    EndDialog(-1);
}

bool AgreeDialog::RunWarning()
{
    WarningDialog warning(hwnd(), rightToLeft());
    // Points to a local object, so it is set only while DoModal runs and cleared before the result
    // is used.
    warning_ = &warning;
    const INT_PTR result = warning.DoModal();
    warning_ = nullptr;
    if (result == -1) {
        EndDialog(-1);
        return false;
    }
    return result == IDOK;
}

void AgreeDialog::ConfirmAndWritePrinter()
{
    AgreementSender* sender = options_.sender;
    // No sender, no event, a probe not finished within kProbeWaitMs (2000 ms) or a printer without
    // an agreement type all skip the confirmation and the write. OnOK then still stores the
    // answers.
    if (!sender || !sender->event())
        return;
    // The order of the two tests matters: the worker's results may be read only after the wait has
    // succeeded.
    if (WaitForSingleObject(sender->event(), kProbeWaitMs) != WAIT_OBJECT_0 ||
        sender->agreementType() == kAgreementNone)
        return;
    DialogBeforeSendAgree confirmation(hwnd(), rightToLeft(), sender->defaultPrinterName());
    confirmation_ = &confirmation;
    const INT_PTR result = confirmation.DoModal();
    confirmation_ = nullptr;
    if (result != IDOK)
        return;
    // A holder for this write alone, released as soon as the write is over and separate from the
    // one the probe shares.
    LibraryHolder holder;
    const DWORD version = options_.policy ? options_.policy->Version() : 0;
    sender->SendConsent(holder, IsChecked(IDC_SERVICE_CHECK), IsChecked(IDC_ANALYSIS_CHECK), version);
    holder.Release();
}

void AgreeDialog::OnOK()
{
    // Comes before anything is written. With warn set and the service box clear, any result but
    // IDOK returns here with nothing stored; the analysis box plays no part.
    if (options_.warn && !IsChecked(IDC_SERVICE_CHECK) && !RunWarning())
        return;
    ConfirmAndWritePrinter();
    ConsentAnswers answers;
    answers.documentVersion = options_.policy ? options_.policy->Version() : 0;
    answers.service = IsChecked(IDC_SERVICE_CHECK);
    answers.analysis = IsChecked(IDC_ANALYSIS_CHECK);
    // Stays kAgeNotAsked here unless a derived dialog has set it.
    answers.age = age_;
    StoreAnswers(*options_.store, answers);
    EndDialog(IDOK);
}

void AgreeDialog::OnCancel()
{
    StoreCancel(*options_.store);
    EndDialog(IDCANCEL);
}

}  // namespace consent
