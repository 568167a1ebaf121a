/*
 * Runs two modal message dialogs through one dialog procedure, with a constant layout table
 * holding what differs between them. RunChoiceDialog keeps a record with layout, fonts and icon on
 * its stack and hands it over as the creation parameter; WM_INITDIALOG stores it in DWLP_USER,
 * where later messages find it. A listed button or the close button ends the dialog with the
 * layout's result. The web button opens a page and leaves the dialog up.
 */
#include "choice_dialogs.h"
#include <string>
#include "dialog_common.h"
#include "dialog_host.h"
#include "dialog_ids.h"
#include "web_address.h"

namespace shell {
namespace {

// What differs between the two dialogs; the rest is one procedure.
struct ChoiceLayout {
    int templateLtr, templateRtl;
    const wchar_t* variablePrefix;  // TRIBTNDLG_ or TWINBTNDLG_
    // `web` is also one of buttonControls, which gives it its caption; the match with `web`
    // selects the larger font and the page opening.
    int text, web, focus;
    // Button variable number -> control, in the order of the variables.
    int buttonControls[3];
    // Entries from this index on are fillers and are not read; endCount does the same for the two
    // end arrays.
    int buttonCount;
    // Commands that end the dialog and their results; WM_CLOSE gives closeResult.
    int endControls[2];
    INT_PTR endResults[2];
    int endCount;
    INT_PTR closeResult;
};

const ChoiceLayout kTriLayout = {IDD_TRI_BUTTON, IDD_TRI_BUTTON_RTL, L"TRIBTNDLG_", IDC_TRI_TEXT, IDC_TRI_WEB,
                                 IDC_TRI_BUTTON1, {IDC_TRI_BUTTON1, IDC_TRI_BUTTON2, IDC_TRI_WEB}, 3,
                                 {IDC_TRI_BUTTON1, IDC_TRI_BUTTON2}, {1, 2}, 2, 1};
// BTN1 is the caption of the web button here, BTN2 that of the cancel button. Closing the window
// gives IDOK and the cancel button IDCANCEL, so callers can tell them apart.
const ChoiceLayout kTwinLayout = {IDD_TWIN_BUTTON, IDD_TWIN_BUTTON_RTL, L"TWINBTNDLG_", IDC_TWIN_TEXT, IDC_TWIN_WEB,
                                  IDC_TWIN_CANCEL, {IDC_TWIN_WEB, IDC_TWIN_CANCEL, 0}, 2,
                                  {IDC_TWIN_CANCEL, 0}, {IDCANCEL, 0}, 1, IDOK};

struct ChoiceRecord {
    const ChoiceLayout* layout = nullptr;
    DialogFont font;
    DialogFont webFont;
    SmallIcon icon;
};

// The prefix TRIBTNDLG_ with the suffix BTN2 expands %TRIBTNDLG_BTN2%.
std::wstring Variable(const ChoiceLayout& layout, const wchar_t* suffix)
{
    return ExpandOrEmpty(std::wstring(L"%") + layout.variablePrefix + suffix + L"%");
}

bool SetUp(HWND dialog, ChoiceRecord& record)
{
    const ChoiceLayout& layout = *record.layout;
    const int pixels = LogPixelsY(dialog);
    record.font = DialogFont(10, pixels);
    record.webFont = DialogFont(14, pixels, 0);
    // Only the text font is required. Without the web font ApplyTo does nothing and the button
    // keeps the dialog's font.
    if (!record.font.get())
        return false;
    SetWindowTextW(dialog, Variable(layout, L"TITLE").c_str());
    SetDlgItemTextW(dialog, layout.text, Variable(layout, L"MSG").c_str());
    record.font.ApplyTo(dialog, layout.text);
    const wchar_t* const buttons[] = {L"BTN1", L"BTN2", L"BTN3"};
    for (int i = 0; i < layout.buttonCount; ++i) {
        const int control = layout.buttonControls[i];
        SetDlgItemTextW(dialog, control, Variable(layout, buttons[i]).c_str());
        (control == layout.web ? record.webFont : record.font).ApplyTo(dialog, control);
    }
    SendDlgItemMessageW(dialog, IDC_WARNING_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
    record.icon.SetOn(dialog);
    SetFocus(GetDlgItem(dialog, layout.focus));
    return true;
}

INT_PTR CALLBACK ChoiceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<ChoiceRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (!SetUp(dialog, *reinterpret_cast<ChoiceRecord*>(lParam)))
            EndDialog(dialog, 0);
        // FALSE keeps the focus that SetUp has set; TRUE would let the dialog manager move it to
        // its default control.
        return FALSE;
    case WM_COMMAND: {
        // Messages can arrive before WM_INITDIALOG has stored the record.
        if (!record)
            return FALSE;
        const int control = LOWORD(wParam);
        if (control == record->layout->web) {
            OpenWebBtn(dialog);
            return TRUE;
        }
        // In the three-button dialog the second button matches index 1 and ends with 2. A command
        // that is not listed leaves the dialog open.
        for (int i = 0; i < record->layout->endCount; ++i)
            if (control == record->layout->endControls[i])
                EndDialog(dialog, record->layout->endResults[i]);
        return TRUE;
    }
    case WM_CLOSE:
        if (record)
            EndDialog(dialog, record->layout->closeResult);
        return TRUE;
    default:
        return RefuseAutoPlay(dialog, message) ? TRUE : FALSE;
    }
}

int RunChoiceDialog(const ChoiceLayout& layout)
{
    // The controls use the record's fonts and icon without owning them, so it has to live until
    // DialogBoxParamW returns.
    ChoiceRecord record;
    record.layout = &layout;
    const INT_PTR result = DialogBoxParamW(
        Dialogs().Instance(), MAKEINTRESOURCEW(DialogTemplate(layout.templateLtr, layout.templateRtl)),
        Dialogs().MainWindow(), ChoiceDialogProc, reinterpret_cast<LPARAM>(&record));
    // DialogBoxParamW gives -1 on failure, which becomes the same 0 as a failed SetUp.
    return result < 0 ? 0 : static_cast<int>(result);
}

}  // namespace

int OpenTriBtnDialog()
{
    return RunChoiceDialog(kTriLayout);
}

int OpenTwinBtnDialog()
{
    return RunChoiceDialog(kTwinLayout);
}

int OpenWebBtn(HWND dialog)
{
    const std::wstring url = Dialogs().Expand(L"%OSERRORURL%");
    Dialogs().Log(L"OpenWebBtn URL=" + url);
    if (!IsWebAddress(url)) {
        Dialogs().Log(L"OpenWebBtn: not an http or https address; nothing is opened.");
        return 0;
    }
    DWORD answer = 0;
    // Once the pipe has taken the request its answer is final: 32 or less gives 0 without a try
    // through the shell. Values above 32 mean success, as with ShellExecute.
    if (Dialogs().ExecPipeOpen(dialog, url, answer))
        return answer > 32 ? 1 : 0;
    return Dialogs().ShellOpen(dialog, url) > 32 ? 1 : 0;
}

}  // namespace shell
