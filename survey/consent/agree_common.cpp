/*
 * Gives the consent dialogs their texts, title, icon and close message, fetched from the current
 * application object at each call. Without that object the texts are empty and the close message
 * is 0, so a dialog can still run. SetProgramIcon loads the icon that OnMessage later paints for a
 * minimised window, and until then those messages go on to default handling.
 */
#include "agree_common.h"

#include "consent_app.h"
#include "message_catalog.h"
#include "resource.h"

namespace consent {

CAgreeCommon::CAgreeCommon(UINT templateId, HWND parent, bool rightToLeft)
    : ModalDialog(templateId, parent), layoutStyle_(rightToLeft ? WS_EX_LAYOUTRTL : 0)
{
}

std::wstring CAgreeCommon::GetTitle() const
{
    const ZORVIKCONSENT* app = ZORVIKCONSENT::Current();
    if (!app)
        return {};
    return survey::SubstituteValue(L"Brivane %s", app->appName());
}

UINT CAgreeCommon::CloseMessage() const
{
    const ZORVIKCONSENT* app = ZORVIKCONSENT::Current();
    return app ? app->closeMessage() : 0;
}

std::wstring CAgreeCommon::GetString(const wchar_t* key, bool editBox) const
{
    const ZORVIKCONSENT* app = ZORVIKCONSENT::Current();
    return app ? app->GetString(key, editBox) : std::wstring();
}

// Asks for the edit box form, because an edit control breaks a line only at CR LF.
void CAgreeCommon::SetItemText(const wchar_t* key, int id)
{
    SetDlgItemTextW(hwnd(), id, GetString(key, true).c_str());
}

void CAgreeCommon::SetProgramIcon()
{
    // LoadIconW returns a shared icon, which must not be destroyed, so there is no matching
    // release.
    icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_CONSENT));
    if (icon_) {
        SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
    SetWindowTextW(hwnd(), GetTitle().c_str());
}

std::optional<INT_PTR> CAgreeCommon::OnMessage(UINT message, WPARAM, LPARAM)
{
    if (message == WM_QUERYDRAGICON && icon_)
        return reinterpret_cast<INT_PTR>(icon_);
    if (message == WM_PAINT && IsIconic(hwnd()) && icon_) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd(), &paint);
        RECT client;
        GetClientRect(hwnd(), &client);
        // Centres the icon, rounding up: a client width of 37 and an icon width of 32 give (37 -
        // 32 + 1) / 2 = 3.
        const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc, x, y, icon_);
        EndPaint(hwnd(), &paint);
        return TRUE;
    }
    return std::nullopt;
}

void ClosableSubDialog::CloseForCloseMessage()
{
    // Set before the post so that the flag is in place when WM_CLOSE is handled. Posting lets the
    // caller return first; without a window only the flag is set.
    closeRequested_ = true;
    if (hwnd())
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

}  // namespace consent
