// The warning shown on OK when the service box is unchecked.
#pragma once
#include "agree_common.h"

namespace consent {

class WarningDialog : public ClosableSubDialog {
public:
    WarningDialog(HWND parent, bool rightToLeft);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code) override;
    std::optional<INT_PTR> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace consent
