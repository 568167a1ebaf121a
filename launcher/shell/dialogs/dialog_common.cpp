/*
 * Supplies the launcher's dialogs with template choice, message texts, fonts, icon and shared
 * message handling. Script variables, character set, instance and log come from the dialog host,
 * so that has to be in place first. Fonts take their face name from the message file through the
 * same expansion as the texts. DialogFont and SmallIcon own their GDI and icon handles and must
 * outlive the dialog that uses them.
 */
#include "dialog_common.h"
#include <cwchar>
#include <utility>
#include "dialog_host.h"

namespace shell {
namespace {

constexpr size_t kFaceChars = 31;

// Two characters at least, so that a single backquote does not count as both ends.
bool IsIniReference(const std::wstring& text)
{
    return text.size() >= 2 && text.front() == L'`' && text.back() == L'`';
}

BYTE SmoothingQuality()
{
    BOOL smoothing = FALSE;
    SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
    return smoothing ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
}

}  // namespace

bool RightToLeft()
{
    return Dialogs().VariableInt(L"RTLREADING") == 1;
}

int DialogTemplate(int leftToRight, int rightToLeft)
{
    return RightToLeft() ? rightToLeft : leftToRight;
}

std::wstring ExpandOrEmpty(const std::wstring& reference, size_t limit)
{
    std::wstring text = Dialogs().Expand(reference);
    // An unresolved reference comes back unchanged, or with only its inner variable replaced:
    // `%MESSAGE%;STRING;KEY` may return with a file name in it but still in backquotes, which is
    // no text either.
    if (text == reference || (IsIniReference(reference) && IsIniReference(text)))
        return std::wstring();
    if (limit && text.size() > limit)
        text.resize(limit);
    return text;
}

std::wstring MessageString(const wchar_t* key, size_t limit)
{
    return ExpandOrEmpty(std::wstring(L"`%MESSAGE%;STRING;") + key + L"`", limit);
}

DialogFont::DialogFont(int points, int logPixels, int weight, BYTE quality)
{
    LOGFONTW font{};
    // A negative height asks for the character height without internal leading: 10 points at 96
    // dots per inch give -13.
    font.lfHeight = -MulDiv(points, logPixels ? logPixels : 96, 72);
    font.lfWeight = weight;
    font.lfCharSet = Dialogs().Charset();
    font.lfQuality = quality ? quality : SmoothingQuality();
    std::wstring face = MessageString(L"FONTNAME");
    if (face.size() > kFaceChars) {
        Dialogs().Log(L"Dialog font name is too long and was cut: " + face);
        face.resize(kFaceChars);
    }
    // Copies at most 31 characters; the 32nd stays zero from the initialisation and ends the name.
    wcsncpy(font.lfFaceName, face.c_str(), kFaceChars);
    font_ = CreateFontIndirectW(&font);
}

DialogFont::~DialogFont()
{
    if (font_)
        DeleteObject(font_);
}

DialogFont::DialogFont(DialogFont&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}

DialogFont& DialogFont::operator=(DialogFont&& other) noexcept
{
    // On a self-move the font would be deleted and its dead handle kept.
    if (this != &other) {
        if (font_)
            DeleteObject(font_);
        font_ = std::exchange(other.font_, nullptr);
    }
    return *this;
}

void DialogFont::ApplyTo(HWND dialog, int control) const
{
    if (font_)
        SendDlgItemMessageW(dialog, control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

int LogPixelsY(HWND window)
{
    HDC dc = GetDC(window);
    const int pixels = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ReleaseDC(window, dc);
    return pixels;
}

bool FilterAltKeys(UINT message, WPARAM wParam, bool& swallowed)
{
    if (message == WM_SYSKEYDOWN) {
        swallowed = wParam != VK_SPACE && wParam != VK_F4;
        return true;
    }
    if (message == WM_SYSCOMMAND) {
        // Windows uses the low four bits itself: 0xF012, sent when a title bar is dragged, has to
        // compare as SC_MOVE (0xF010).
        const WPARAM command = wParam & 0xFFF0;
        swallowed = command != SC_KEYMENU && command != SC_MINIMIZE;
        return true;
    }
    return false;
}

bool RefuseAutoPlay(HWND dialog, UINT message)
{
    static const UINT queryCancelAutoPlay = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    // Registration gives 0 on failure, and WM_NULL is 0 too; the second test keeps it from being
    // answered.
    if (message != queryCancelAutoPlay || message == 0)
        return false;
    // A dialog procedure returns its answer through DWLP_MSGRESULT, which counts only if it then
    // returns TRUE.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    return true;
}

SmallIcon::~SmallIcon()
{
    if (icon_)
        DestroyIcon(icon_);
}

void SmallIcon::SetOn(HWND dialog)
{
    if (!icon_) {
        DialogHost& host = Dialogs();
        // Loaded once and without LR_SHARED, so the destructor has to destroy it.
        icon_ = static_cast<HICON>(LoadImageW(host.Instance(), MAKEINTRESOURCEW(host.IconResource()), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    }
    if (icon_)
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
}

std::wstring WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    // The reported length can exceed the real one, so the text is cut to the number of characters
    // copied, which also drops the terminator.
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}

}  // namespace shell
