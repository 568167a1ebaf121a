// The status window is driven through the default IME window; compositions are cancelled as they
// start, so nothing the user types reaches an input method while the control is on.
#include "input_method.h"

#include <imm.h>

#include <string>

#include "engine_bridge.h"

namespace shell {
namespace {

// Keeps two flags, whether input-method control is on and whether the status window counts as
// open, and steers the main window's WM_IME_* messages by them. Messages are suppressed while
// control is on and the status window is closed; otherwise they go to DefWindowProcW untouched.
// The flags start with control off, ReadImeControl sets them from the INI, and activation changes
// or NoteImeStatus then move the second one.
struct InputMethod {
    bool control = false;
    bool statusOpen = true;
};

InputMethod& Ime()
{
    static InputMethod ime;
    return ime;
}

void SetImeStatusWindow(HWND window, bool open)
{
    SendMessageW(ImmGetDefaultIMEWnd(window), WM_IME_CONTROL, open ? IMC_OPENSTATUSWINDOW : IMC_CLOSESTATUSWINDOW, 0);
}

bool ImeSuppressed()
{
    return Ime().control && !Ime().statusOpen;
}

}  // namespace

void ResetInputMethod()
{
    Ime() = InputMethod();
}

void ClearImeControl()
{
    Ime().control = false;
    Ime().statusOpen = false;
}

void ReadImeControl(const wchar_t* iniPath)
{
    const std::wstring value = bridge::ReadKey(iniPath, L"KELVOR", L"IMECTRL", 32);
    Ime().control = value == L"1";
    // Closed from the start when control is on, so suppression does not wait for the first
    // WM_ACTIVATEAPP.
    Ime().statusOpen = !Ime().control;
}

bool ImeControlled()
{
    return Ime().control;
}

bool ImeStatusOpen()
{
    return Ime().statusOpen;
}

LRESULT OnImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!ImeSuppressed())
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_IME_COMPOSITION:
        if (HIMC imc = ImmGetContext(window)) {
            ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
            ImmReleaseContext(window, imc);
        }
        return 0;
    case WM_IME_SETCONTEXT:
        // Clears the top two and the lowest four bits, the flags that let the system show its
        // composition, guide and candidate windows: 0xC000000F becomes 0.
        return DefWindowProcW(window, message, wParam, lParam & 0x3FFFFFF0);
    case WM_IME_NOTIFY:
        return (wParam >= 1 && wParam <= 5) ? 0 : DefWindowProcW(window, message, wParam, lParam);
    default:
        // Start and end of a composition are swallowed too, so the default composition window does
        // not open.
        return 0;
    }
}

void OnAppActivation(HWND window, bool active)
{
    if (!Ime().control)
        return;
    SetImeStatusWindow(window, !active);
    Ime().statusOpen = !active;
}

void NoteImeStatus(bool open)
{
    if (Ime().control)
        Ime().statusOpen = open;
}

void ReopenImeStatus(HWND window)
{
    if (Ime().control)
        SetImeStatusWindow(window, true);
}

}  // namespace shell
