// The consent dialog (AgreeDialog) and its Korean variant with the age confirmation.
#pragma once
#include <windows.h>
#include <string>

#include "agree_common.h"
#include "consent_answers.h"
#include "consent_store.h"
#include "framework/gdi_object.h"
#include "framework/link_control.h"

namespace consent {

class AgreementSender;
class PolicyInfo;
class WarningDialog;
class DialogBeforeSendAgree;

inline constexpr DWORD kProbeWaitMs = 2000;

struct AgreeOptions {
    bool rightToLeft = false;
    bool warn = false;
    bool minimised = false;
    std::wstring country;
    PolicyInfo* policy = nullptr;
    AgreementSender* sender = nullptr;
    const survey::ConsentStore* store = nullptr;
};

class AgreeDialog : public CAgreeCommon {
public:
    explicit AgreeDialog(AgreeOptions options);

    virtual void UncheckAll();

    // The sub-dialog running now, if any (tests and the close message look at them).
    WarningDialog* openWarning() const { return warning_; }
    DialogBeforeSendAgree* openConfirmation() const { return confirmation_; }
    // The target of link 0, 1 or 2 (privacy policy, service, analysis); empty without one.
    const std::wstring& linkUrl(int index) const { return links_[index].url(); }

protected:
    AgreeDialog(UINT templateId, AgreeOptions options);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WORD id, WORD code) override;
    std::optional<INT_PTR> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    DWORD age_ = kAgeNotAsked;

private:
    void ChooseTextsAndLinks();
    void SetUpLinks();
    void SetHeadingFont();
    void OnFirstShow();
    void OnCloseMessage();
    bool RunWarning();  // false: the consent dialog has ended or goes back to the user
    void ConfirmAndWritePrinter();
    framework::LinkControl* LinkOf(HWND control);

    AgreeOptions options_;
    const wchar_t* textKeys_[3] = {};
    std::wstring urls_[3];
    framework::LinkControl links_[3];
    framework::UniqueFont headingFont_;
    bool firstShow_ = true;
    WarningDialog* warning_ = nullptr;
    DialogBeforeSendAgree* confirmation_ = nullptr;
};

class AgreeDialogKorea : public AgreeDialog {
public:
    explicit AgreeDialogKorea(AgreeOptions options);

    virtual void SyncAllBoxes();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code) override;

private:
    void EnableConsentBoxes(bool enable);
};

}  // namespace consent
