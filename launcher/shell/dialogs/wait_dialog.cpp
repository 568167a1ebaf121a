/*
 * Shows one modeless dialog at a time, with a caption and text chosen by mode. Opening creates the
 * window, whose WM_INITDIALOG records the handle and sets font, texts and position before the
 * creating call returns. Closing destroys it, and WM_DESTROY releases the font and empties the
 * shared state, which is what allows the next one to open.
 */
#include "wait_dialog.h"
#include <string>
#include "dialog_common.h"
#include "dialog_host.h"
#include "dialog_ids.h"

namespace shell {
namespace {

constexpr int kRaise = 200;

struct ModeTexts {
    const wchar_t* caption;
    const wchar_t* text;
    bool expandText;  // only the last mode expands variables inside its text
};

// Indexed directly by mode, so the number of rows must agree with the range check in
// OpenWaitDialog.
const ModeTexts kModes[] = {
    {L"KVM1901", L"KVM1902", false},
    {L"KVM2583", L"KVM2584", false},
    {L"KVM1021", L"KVM1022", false},
    {L"KVM2261", L"KVM2262", true},
};

struct WaitState {
    HWND window = nullptr;
    HFONT font = nullptr;
    HFONT previousFont = nullptr;
};

WaitState g_wait;  // interface thread only

HFONT CreateWaitFont(HWND dialog)
{
    LOGFONTW font{};
    // Twelve points in pixels: at 96 dots per inch this is -16. The minus sign asks for character
    // height rather than cell height.
    font.lfHeight = -MulDiv(12, LogPixelsY(dialog), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = Dialogs().Charset();
    font.lfQuality = DEFAULT_QUALITY;
    // Cut to 31 characters, because lfFaceName holds 32 and the zeroed structure supplies the
    // terminator.
    const std::wstring face = Dialogs().MessageRaw(L"FONTNAME").substr(0, 31);
    wcsncpy(font.lfFaceName, face.c_str(), 31);
    return CreateFontIndirectW(&font);
}

void InitWaitDialog(HWND dialog, int mode)
{
    g_wait.font = CreateWaitFont(dialog);
    HWND text = GetDlgItem(dialog, IDC_WAIT_TEXT);
    g_wait.previousFont = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(g_wait.font), TRUE);
    const ModeTexts& texts = kModes[mode];
    SetWindowTextW(dialog, Dialogs().MessageRaw(texts.caption).c_str());
    const std::wstring body = texts.expandText ? MessageString(texts.text) : Dialogs().MessageRaw(texts.text);
    SetWindowTextW(text, body.c_str());
    RECT rect;
    GetWindowRect(dialog, &rect);
    // Moves the dialog up without leaving the top of the screen: a top of 350 becomes 150, while
    // 120 would give -80 and becomes 0.
    const int top = rect.top - kRaise < 0 ? 0 : rect.top - kRaise;
    SetWindowPos(dialog, nullptr, rect.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetActiveWindow(dialog);
}

INT_PTR CALLBACK WaitDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        g_wait.window = dialog;
        InitWaitDialog(dialog, static_cast<int>(lParam));
        // FALSE stops the dialog manager from setting the default focus itself.
        return FALSE;
    case WM_DESTROY:
        // The control gets its earlier font back before ours is deleted, so it never holds a dead
        // handle. The child still exists at this point, as a parent receives WM_DESTROY first.
        SendDlgItemMessageW(dialog, IDC_WAIT_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(g_wait.previousFont), FALSE);
        if (g_wait.font)
            DeleteObject(g_wait.font);
        g_wait = WaitState{};
        return FALSE;
    default:
        if (RefuseAutoPlay(dialog, message))
            return TRUE;
        return FALSE;
    }
}

}  // namespace

bool OpenWaitDialog(int mode)
{
    if (g_wait.window || mode < 0 || mode > 3)
        return false;
    HWND window = CreateDialogParamW(Dialogs().Instance(), MAKEINTRESOURCEW(DialogTemplate(IDD_WAIT, IDD_WAIT_RTL)),
                                     Dialogs().MainWindow(), WaitDialogProc, mode);
    if (!window)
        return false;
    ShowWindow(window, SW_SHOW);
    return true;
}

HWND WaitDialogWindow()
{
    return g_wait.window;
}

void CloseWaitDialog()
{
    // WM_DESTROY is handled inside this call, so g_wait is already empty when it returns.
    if (g_wait.window)
        DestroyWindow(g_wait.window);
}

}  // namespace shell
