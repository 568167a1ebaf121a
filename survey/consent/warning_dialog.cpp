/*
 * Shows a modal warning with two buttons and reports the choice as the dialog result: IDOK or
 * IDCANCEL for the buttons, and a separate value for a requested close.
 */
#include "warning_dialog.h"

#include "resource.h"

namespace consent {

WarningDialog::WarningDialog(HWND parent, bool rightToLeft) : ClosableSubDialog(IDD_WARNING, parent, rightToLeft) {}

BOOL WarningDialog::OnInitDialog()
{
    SetProgramIcon();
    SetItemText(L"PSVM414", IDC_WARNING_TEXT);
    SetItemText(L"PSVM28", IDC_SUB_CANCEL);
    SetItemText(L"PSVM29", IDC_SUB_OK);
    return TRUE;
}

bool WarningDialog::OnCommand(WORD id, WORD code)
{
    if (code == BN_CLICKED && id == IDC_SUB_OK) {
        EndDialog(IDOK);
        return true;
    }
    if (code == BN_CLICKED && id == IDC_SUB_CANCEL) {
        EndDialog(IDCANCEL);
        return true;
    }
    return ModalDialog::OnCommand(id, code);
}

std::optional<INT_PTR> WarningDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // With closeRequested_ set the result is -1, so the caller can tell that close from a
        // user's cancel.
        EndDialog(closeRequested_ ? -1 : IDCANCEL);
        return TRUE;
    }
    return CAgreeCommon::OnMessage(message, wParam, lParam);
}

}  // namespace consent
