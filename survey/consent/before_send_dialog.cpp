// The catalogue text names the printer with a %s; the name is substituted, the text is never
// used as a format.
#include "before_send_dialog.h"

#include "message_catalog.h"
#include "resource.h"

namespace consent {

DialogBeforeSendAgree::DialogBeforeSendAgree(HWND parent, bool rightToLeft, std::wstring printerName)
    : ClosableSubDialog(IDD_BEFORE_SEND, parent, rightToLeft), printerName_(std::move(printerName))
{
}

BOOL DialogBeforeSendAgree::OnInitDialog()
{
    SetWindowTextW(hwnd(), GetTitle().c_str());
    const std::wstring text = GetString(L"PSVM453", true);
    if (!printerName_.empty() && !text.empty())
        SetDlgItemTextW(hwnd(), IDC_BEFORE_SEND_TEXT, survey::SubstituteValue(text, printerName_).c_str());
    SetItemText(L"PSVM29", IDC_SUB_OK);
    return TRUE;
}

bool DialogBeforeSendAgree::OnCommand(WORD id, WORD code)
{
    if (code == BN_CLICKED && id == IDC_SUB_OK) {
        EndDialog(IDOK);
        return true;
    }
    return ModalDialog::OnCommand(id, code);
}

std::optional<INT_PTR> DialogBeforeSendAgree::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        EndDialog(closeRequested_ ? -1 : IDOK);
        return TRUE;
    }
    return CAgreeCommon::OnMessage(message, wParam, lParam);
}

}  // namespace consent
