// What the consent program's four dialogs share: layout direction, title, catalogue texts and
// the program icon, painted while minimised.
#pragma once
#include <windows.h>
#include <optional>
#include <string>

#include "framework/modal_dialog.h"

namespace consent {

class CAgreeCommon : public framework::ModalDialog {
public:
    CAgreeCommon(UINT templateId, HWND parent, bool rightToLeft);

    DWORD GetLayoutStyle() const override { return layoutStyle_; }
    virtual std::wstring GetTitle() const;
    virtual std::wstring GetString(const wchar_t* key, bool editBox) const;
    virtual void SetItemText(const wchar_t* key, int id);

    bool rightToLeft() const { return layoutStyle_ != 0; }
    // ZORVIKPANEL_CLOSE as the application registered it; 0 without an application object.
    UINT CloseMessage() const;

protected:
    void SetProgramIcon();
    std::optional<INT_PTR> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    HICON icon_ = nullptr;

private:
    DWORD layoutStyle_;
};

// Sub-dialogs of the consent dialog end with -1 when the close message asked them to close.
class ClosableSubDialog : public CAgreeCommon {
public:
    using CAgreeCommon::CAgreeCommon;
    void CloseForCloseMessage();

protected:
    bool closeRequested_ = false;
};

}  // namespace consent
