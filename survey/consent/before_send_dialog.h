// DialogBeforeSendAgree: confirms the printer that is about to receive the consent.
#pragma once
#include <string>

#include "agree_common.h"

namespace consent {

class DialogBeforeSendAgree : public ClosableSubDialog {
public:
    DialogBeforeSendAgree(HWND parent, bool rightToLeft, std::wstring printerName);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code) override;
    std::optional<INT_PTR> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::wstring printerName_;
};

}  // namespace consent
