// The skinned button family: bitmap button, check box and radio button. The three kinds share
// one state model (ControlState) and one input model: pointer hover, press and release, and Enter
// and Space through the screen's key rules. Each reports activation to the main window as
// WM_COMMAND with DCN_STATE. This file: creation, destruction, image paths.
#include <windows.h>
#include <imm.h>
#include <windowsx.h>
#include <cwchar>

#include "button_family.h"
#include "button_family_parts.h"
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "image_table.h"
#include "section_keys.h"

namespace controls {
namespace buttons {

std::wstring BitmapFolder()
{
    std::wstring folder = Host().Expand(L"%BITMAP%");
    // The limit of 260 includes the terminator, so the longest folder accepted has 259 characters.
    return folder.size() < 260 ? folder : std::wstring();
}

std::wstring Format(const wchar_t* format, const std::wstring& folder, const wchar_t* a, const wchar_t* b)
{
    wchar_t path[260];
    int n = _snwprintf(path, _countof(path), format, folder.c_str(), a, b);
    // A path that is too long gives a negative count, and one of exactly 260 characters gives 260
    // with no terminator written; both must be rejected before path is read as a string.
    if (n < 0 || n >= static_cast<int>(_countof(path)))
        return std::wstring();
    return path;
}

// The coordinates are read as signed values, since a captured mouse can report positions left of
// or above the window. The right and bottom edges count as outside.
bool PointInClient(const DispCtrlRecord& r, LPARAM lParam)
{
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&r.client, p) != FALSE;
}

// The back buffer must hold the new picture before the window is invalidated, because WM_PAINT
// merely copies that buffer.
void Redraw(DispCtrlRecord& r)
{
    RedrawDispCtrl(r);
    InvalidateCtrl(r);
}

}  // namespace buttons

namespace {

using namespace buttons;

// These words are part of the image file names. ButtonImages loads one state for each word, so a
// new word needs a state there too.
const wchar_t* ButtonStateWord(int state)
{
    switch (state) {
    case kStateOn: return L"ON";
    case kStateDisabledOff:
    case kStateDisabledOn: return L"DISABLE";
    case kStateOffHover: return L"ONMOUSE";
    default: return L"OFF";
    }
}

struct SkinShape {
    int kind;
    WNDPROC proc;
    const wchar_t* title;
};

// The bitmap button carries its disabled condition in the state, the check box and radio button in
// the enable flag.
bool StartsDisabled(const DispCtrlRecord& r)
{
    if (r.kind == kKindButton)
        return IsDisabledState(r.state);
    return !r.enable;
}

// Creates the window for all three kinds. A radio button that is not visible gets no window and
// still counts as success.
bool CreateSkin(DispCtrlRecord& r, const SkinShape& skin)
{
    if (skin.kind == kKindRadio && !r.visible)
        return true;
    HCURSOR cursor = StartsDisabled(r) ? nullptr : Host().HandCursor();
    if (!RegisterCtrlClass(r, skin.proc, 0, cursor, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))))
        return false;
    DWORD exStyle = skin.kind == kKindButton ? WS_EX_TRANSPARENT : WS_EX_CONTROLPARENT;
    if (r.rtl)
        exStyle |= WS_EX_RTLREADING;
    // The window is one pixel larger each way than the area's difference: left 10 and right 110
    // give a width of 101, while OnCreate sets the client rectangle to 100.
    int w = r.area.right - r.area.left + 1;
    int h = r.area.bottom - r.area.top + 1;
    // WM_CREATE arrives inside CreateWindowExW and OnCreate fetches the record from here, so this
    // must come first.
    SetCreatingRecord(skin.kind, &r);
    HWND window = CreateWindowExW(exStyle, r.className, skin.title,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, r.area.left, r.area.top, w,
                                  h, Host().MainWindow(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(r.id)),
                                  Host().Instance(), nullptr);
    if (!window)
        return false;
    if (Host().ImeControl())
        ImmAssociateContext(window, nullptr);
    SetWindowSizeAgain(window, w, h);
    if (!r.enable)
        EnableWindow(window, FALSE);
    ShowWindow(window, r.visible ? SW_SHOWNA : SW_HIDE);
    // The bitmap button has already drawn itself in WM_CREATE. A check box reports its initial
    // state whether on or off, a radio button only when it is on.
    if (skin.kind == kKindCheckBox) {
        DrawCheck(r);
        SendStateNotification(r);
    } else if (skin.kind == kKindRadio) {
        DrawRadio(r);
        if (r.state == kStateOn)
            SendStateNotification(r);
    }
    return true;
}

bool CreateButton(DispCtrlRecord& r) { return CreateSkin(r, {kKindButton, ButtonWndProc, L"Druvex Bitmap Button"}); }
bool CreateCheck(DispCtrlRecord& r) { return CreateSkin(r, {kKindCheckBox, CheckWndProc, L"Druvex CheckBox"}); }
bool CreateRadio(DispCtrlRecord& r) { return CreateSkin(r, {kKindRadio, RadioWndProc, L"Druvex RadioBtn"}); }

// The press is forgotten first, since the interaction records hold a raw pointer to r. A record
// without a window just skips DestroyWindow.
void DestroySkin(DispCtrlRecord& r)
{
    ForgetPress(r);
    RemoveImages(r);
    HWND window = r.window;
    ReleaseBackBuffer(r);
    if (window)
        DestroyWindow(window);
    r.window = nullptr;
}

// Kind 2 only: the check box and the radio button take their images by fixed names.
void ReadButtonKeys(DispCtrlRecord& r, const SectionKeys& keys)
{
    // Colour and size are words that end the image file name; the three offsets shift the caption
    // according to the button's state.
    r.button.color = keys.Expanded(L"BUTTONCOLOR");
    r.button.size = keys.Expanded(L"BUTTONSIZE");
    r.button.onOffset = keys.Pair(L"ON_OFFSET");
    r.button.offOffset = keys.Pair(L"OFF_OFFSET");
    r.button.disableOffset = keys.Pair(L"DISABL_OFFSET");
}

}  // namespace

// Piece L in the on state with colour RED and size S gives BTN_L_ON_RED_S.BMP in the bitmap
// folder.
std::wstring ButtonImagePath(const DispCtrlRecord& r, wchar_t piece, int state)
{
    std::wstring folder = BitmapFolder();
    wchar_t path[260];
    int n = _snwprintf(path, _countof(path), L"%ls\\BTN_%lc_%ls_%ls_%ls.BMP", folder.c_str(), piece,
                       ButtonStateWord(state), r.button.color.c_str(), r.button.size.c_str());
    if (n < 0 || n >= static_cast<int>(_countof(path)))
        return std::wstring();
    return path;
}

std::wstring CheckImagePath(const DispCtrlRecord& r, const wchar_t* prefix)
{
    struct Row {
        int state;
        int enable;  // -1: any
        const wchar_t* on;
        const wchar_t* look;
    };
    // Hover and held states have rows for enabled controls only, which is why the mouse handlers
    // set enable along with those states. A check box that is off and disabled gives
    // CHECKBOX_OFF_DISABLE.BMP.
    static const Row rows[] = {
        {kStateOn, 1, L"ON", L"ENABLE"},          {kStateOn, 0, L"ON", L"DISABLE"},
        {kStateDisabledOn, -1, L"ON", L"DISABLE"}, {kStateOnHover, 1, L"ON", L"ONMOUSE"},
        {kStateOnHeld, 1, L"ON", L"PUSH"},        {kStateOff, 1, L"OFF", L"ENABLE"},
        {kStateOff, 0, L"OFF", L"DISABLE"},        {kStateDisabledOff, -1, L"OFF", L"DISABLE"},
        {kStateOffHover, 1, L"OFF", L"ONMOUSE"},   {kStateOffHeld, 1, L"OFF", L"PUSH"},
    };
    for (const Row& row : rows)
        if (row.state == r.state && (row.enable < 0 || row.enable == (r.enable ? 1 : 0))) {
            // The prefix becomes part of a format string, so it must not contain a percent sign.
            std::wstring format = std::wstring(L"%ls\\") + prefix + L"_%ls_%ls.BMP";
            return Format(format.c_str(), BitmapFolder(), row.on, row.look);
        }
    return std::wstring();
}

const KindOps* ButtonKindOps()
{
    static const KindOps ops{kKindButton, CreateButton, DrawButton, DestroySkin, ReadButtonKeys};
    return &ops;
}

const KindOps* CheckBoxKindOps()
{
    // The key reader is left out here, as only the bitmap button has section keys of its own.
    static const KindOps ops{kKindCheckBox, CreateCheck, DrawCheck, DestroySkin};
    return &ops;
}

const KindOps* RadioKindOps()
{
    static const KindOps ops{kKindRadio, CreateRadio, DrawRadio, DestroySkin};
    return &ops;
}

}  // namespace controls
