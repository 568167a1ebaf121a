/*
 * Shows the port list in a modal dialog and writes the chosen port's name back through a
 * reference. The state lives on the stack of RunPortSelectDialog and reaches the dialog procedure
 * through the WM_INITDIALOG parameter, then through the window's DWLP_USER slot. Initialisation
 * fills the texts, fonts and list; selection changes only update a row index, which Next turns
 * into a port entry and then a name. Both ways out restore the controls' fonts before ending the
 * dialog.
 */
#include "port_dialog.h"

#include <vector>

#include "printers_resource.h"

namespace {

const int kFontControls[] = {IDC_PORTSELECT_LABEL, IDC_PORTSELECT_LIST, IDC_PORTSELECT_BACK, IDC_PORTSELECT_NEXT};
constexpr int kFontPoints = 12;

// Holds references, so the texts, the ports and the result string must outlive the dialog. OnNext
// alone writes selectedPort, which is why Back leaves it unchanged.
struct DialogState {
    const PortDialogTexts& texts;
    const PortList& ports;
    std::wstring& selectedPort;
    HFONT font = nullptr;
    // Runs parallel to kFontControls: element i is the earlier font of control i, so both must
    // keep the same order.
    std::vector<HFONT> previousFonts;
    int selectedIndex = -1;  // list-box index
};

HFONT CreateDialogFont(const PortDialogTexts& texts)
{
    HDC screen = GetDC(nullptr);
    // A negative height asks for the character height without internal leading. At 96 dots per
    // inch, 12 points give -(12 * 96 / 72) = -16.
    const int height = -MulDiv(kFontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    LOGFONTW font = {};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = texts.charset;
    // Copies at most LF_FACESIZE - 1 characters and adds the terminator, so a longer font name is
    // cut and cannot overrun the field.
    lstrcpynW(font.lfFaceName, texts.fontName.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

void ApplyFont(HWND dialog, DialogState& state)
{
    state.font = CreateDialogFont(state.texts);
    for (int id : kFontControls) {
        HWND control = GetDlgItem(dialog, id);
        // The old font has to be read before WM_SETFONT replaces it; afterwards it could no longer
        // be given back.
        state.previousFonts.push_back(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    }
}

// The controls get their own fonts back before the dialog's font is deleted.
void RestoreFonts(HWND dialog, DialogState& state)
{
    for (size_t i = 0; i < state.previousFonts.size(); ++i)
        SendMessageW(GetDlgItem(dialog, kFontControls[i]), WM_SETFONT,
                     reinterpret_cast<WPARAM>(state.previousFonts[i]), FALSE);
    // Clearing the list here and the font handle below makes a second call do nothing, so the exit
    // handlers and RunPortSelectDialog can both call this.
    state.previousFonts.clear();
    if (state.font)
        DeleteObject(state.font);
    state.font = nullptr;
}

// Each list-box item keeps the index of its port entry: entries that cannot be shown are left out.
void FillList(HWND list, const DialogState& state)
{
    const size_t preselected = PreselectedPort(state.ports);
    for (size_t i = 0; i < state.ports.entries.size(); ++i) {
        const std::wstring shown = DisplayTextOf(state.ports.entries[i]);
        if (shown.empty())
            continue;
        // The returned row can differ from i, since skipped entries leave no row behind. A
        // negative value reports that the row was not added.
        const LRESULT item = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        if (item < 0)
            continue;
        SendMessageW(list, LB_SETITEMDATA, item, static_cast<LPARAM>(i));
        if (i == preselected)
            SendMessageW(list, LB_SETCURSEL, item, 0);
    }
}

void OnInitDialog(HWND dialog, DialogState& state)
{
    SetWindowTextW(dialog, state.texts.caption.c_str());
    SetDlgItemTextW(dialog, IDC_PORTSELECT_LABEL, state.texts.label.c_str());
    SetDlgItemTextW(dialog, IDC_PORTSELECT_BACK, state.texts.back.c_str());
    SetDlgItemTextW(dialog, IDC_PORTSELECT_NEXT, state.texts.next.c_str());
    ApplyFont(dialog, state);
    HWND list = GetDlgItem(dialog, IDC_PORTSELECT_LIST);
    FillList(list, state);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the preselected row must be read back here. Without
    // a selection this gives -1, and Next then leaves selectedPort as it was.
    state.selectedIndex = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    EnableWindow(GetDlgItem(dialog, IDC_PORTSELECT_NEXT), !state.ports.entries.empty());
    SetFocus(GetDlgItem(dialog, IDC_PORTSELECT_NEXT));
    SetForegroundWindow(dialog);
}

void OnNext(HWND dialog, DialogState& state)
{
    HWND list = GetDlgItem(dialog, IDC_PORTSELECT_LIST);
    if (state.selectedIndex >= 0) {
        // The row is translated back to an entry index through its item data. LB_ERR is negative,
        // so the range check below also covers a failed query.
        const LRESULT entry = SendMessageW(list, LB_GETITEMDATA, state.selectedIndex, 0);
        if (entry >= 0 && static_cast<size_t>(entry) < state.ports.entries.size())
            state.selectedPort = PortNameOf(state.ports.entries[entry]);
    }
    RestoreFonts(dialog, state);
    EndDialog(dialog, static_cast<INT_PTR>(PortDialogResult::Next));
}

void OnCommand(HWND dialog, DialogState& state, WORD id, WORD code)
{
    if (id == IDC_PORTSELECT_LIST && code == LBN_SELCHANGE && !state.ports.entries.empty()) {
        state.selectedIndex = static_cast<int>(SendDlgItemMessageW(dialog, IDC_PORTSELECT_LIST, LB_GETCURSEL, 0, 0));
    } else if (id == IDC_PORTSELECT_NEXT) {
        OnNext(dialog, state);
    } else if (id == IDC_PORTSELECT_BACK) {
        RestoreFonts(dialog, state);
        EndDialog(dialog, static_cast<INT_PTR>(PortDialogResult::Back));
    }
    // Esc and every other command do nothing: the user leaves only through Back or Next.
}

bool IsQueryCancelAutoPlay(UINT message)
{
    // Registered once, on the first message that gets here. The test against zero keeps a failed
    // registration from matching message 0, WM_NULL.
    static const UINT registered = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    return message == registered && registered != 0;
}

INT_PTR CALLBACK PortSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OnInitDialog(dialog, *reinterpret_cast<DialogState*>(lParam));
        // FALSE tells the dialog manager to keep the focus that OnInitDialog has set; TRUE would
        // let it choose the control itself.
        return FALSE;
    }
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when the slot is still empty.
    if (!state)
        return FALSE;
    if (message == WM_COMMAND)
        OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
    else if (IsQueryCancelAutoPlay(message)) {
        // A dialog procedure hands back a message result through DWLP_MSGRESULT together with
        // TRUE; the 1 cancels AutoPlay while the dialog is open.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

PortDialogResult RunPortSelectDialog(HWND owner, HINSTANCE resources, bool rightToLeft, const PortDialogTexts& texts,
                                     const PortList& ports, std::wstring& selectedPort)
{
    DialogState state{texts, ports, selectedPort};
    const WORD templateId = rightToLeft ? IDD_PORTSELECT_RTL : IDD_PORTSELECT;
    const INT_PTR result = DialogBoxParamW(resources, MAKEINTRESOURCEW(templateId), owner, PortSelectDlgProc,
                                           reinterpret_cast<LPARAM>(&state));
    // Frees the font if the dialog ended without passing through Back or Next; after either of
    // them nothing is left to do. Any result other than Next, a failed creation included, then
    // counts as Back.
    RestoreFonts(nullptr, state);
    return result == static_cast<INT_PTR>(PortDialogResult::Next) ? PortDialogResult::Next : PortDialogResult::Back;
}
