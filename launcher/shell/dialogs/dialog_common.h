// Pieces every launcher dialog shares: its template by reading direction, its font, the texts
// of the message file, the Alt-key rules and the AutoPlay refusal.
#pragma once
#include <windows.h>
#include <string>

namespace shell {

// True when the script asks for right-to-left reading (variable RTLREADING is 1).
bool RightToLeft();
int DialogTemplate(int leftToRight, int rightToLeft);

// The expanded text, or an empty one when the reference could not be resolved (a missing
// variable or message key gives an empty text, not the reference itself).
std::wstring ExpandOrEmpty(const std::wstring& reference, size_t limit = 0);
// "`%MESSAGE%;STRING;key`" expanded: a text of the message file.
std::wstring MessageString(const wchar_t* key, size_t limit = 256);

// A font of the message file's face (FONTNAME, at most 31 characters) and character set.
// logPixels 0 sizes it for 96 dots per inch; quality follows the system's font smoothing.
class DialogFont {
public:
    DialogFont() = default;
    DialogFont(int points, int logPixels, int weight = FW_NORMAL, BYTE quality = 0);
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;
    DialogFont(DialogFont&& other) noexcept;
    DialogFont& operator=(DialogFont&& other) noexcept;
    HFONT get() const { return font_; }
    void ApplyTo(HWND dialog, int control) const;

private:
    HFONT font_ = nullptr;
};

// The vertical resolution of the dialog's display.
int LogPixelsY(HWND window);

// The launcher dialogs' Alt rules: Alt+Space and Alt+F4 (WM_SYSKEYDOWN) and SC_KEYMENU and
// SC_MINIMIZE (WM_SYSCOMMAND) get the default handling, every other Alt key and system command
// is swallowed. True when the message was one of the two; swallowed then says which it was.
bool FilterAltKeys(UINT message, WPARAM wParam, bool& swallowed);

// Answers the registered "QueryCancelAutoPlay" message with 1 (AutoPlay refused); true when the
// message was that one.
bool RefuseAutoPlay(HWND dialog, UINT message);

// The program's icon as the dialog's small icon; destroyed with the holder.
class SmallIcon {
public:
    SmallIcon() = default;
    ~SmallIcon();
    SmallIcon(const SmallIcon&) = delete;
    SmallIcon& operator=(const SmallIcon&) = delete;
    void SetOn(HWND dialog);

private:
    HICON icon_ = nullptr;
};

// Text of a control, for tests and for the dialogs themselves.
std::wstring WindowText(HWND window);

}  // namespace shell
