/*
 * Shows two kinds of dialog with texts expanded through the host: a modal message with two buttons
 * and a single modeless notice that expires. Each procedure first offers the message to
 * CommonDialogMessage, then works on a record whose address WM_INITDIALOG stored in DWLP_USER. The
 * modal record lives on the stack of ShowMessageDialog, while g_notice owns that of the notice
 * until CloseTimedNotice. An expired notice does not close itself but tells the main window.
 */
#include "message_dialog.h"
#include <memory>
#include "dialog_common.h"
#include "dialog_host.h"
#include "dialog_ids.h"

namespace shell {
namespace {

std::wstring ExpandedAt(const std::vector<std::wstring>& texts, size_t index)
{
    return index < texts.size() ? Dialogs().Expand(texts[index]) : std::wstring();
}

struct MessageRecord {
    DialogFont font;
    std::wstring message, title, button1, button2;
    bool ended = false;
};

// Lets only the first result count. A button ends the dialog with IDOK or IDCANCEL, and the
// WM_DESTROY that follows calls this again with 0; the ended flag stops that call from replacing
// the button's answer.
void EndMessageDialog(HWND dialog, INT_PTR result)
{
    auto* record = reinterpret_cast<MessageRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (record && record->ended)
        return;
    if (record)
        record->ended = true;
    EndDialog(dialog, result);
}

// Shared by the message dialog and the timed notice.
bool CommonDialogMessage(HWND dialog, UINT message, WPARAM wParam, INT_PTR& result)
{
    bool swallowed = false;
    if (FilterAltKeys(message, wParam, swallowed)) {
        // Even with FALSE the caller stops here; the message then goes on to the dialog manager's
        // own handling.
        result = swallowed ? TRUE : FALSE;
        return true;
    }
    if (RefuseAutoPlay(dialog, message)) {
        result = TRUE;
        return true;
    }
    return false;
}

INT_PTR CALLBACK MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = FALSE;
    if (CommonDialogMessage(dialog, message, wParam, result))
        return result;
    switch (message) {
    case WM_INITDIALOG: {
        auto* record = reinterpret_cast<MessageRecord*>(lParam);
        // Later messages do not carry the record, so its address is kept with the window; until
        // this line runs, DWLP_USER holds null.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        record->font = DialogFont(10, 96);
        SetWindowTextW(dialog, record->title.c_str());
        const std::pair<int, const std::wstring*> texts[] = {{IDC_MESSAGE_BUTTON1, &record->button1},
                                                             {IDC_MESSAGE_BUTTON2, &record->button2},
                                                             {IDC_MESSAGE_TEXT, &record->message}};
        for (const auto& [control, text] : texts) {
            SetDlgItemTextW(dialog, control, text->c_str());
            record->font.ApplyTo(dialog, control);
        }
        SetFocus(GetDlgItem(dialog, IDC_MESSAGE_BUTTON1));
        // FALSE keeps the focus set just above; TRUE would let the dialog manager choose the
        // control.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_MESSAGE_BUTTON1)
            EndMessageDialog(dialog, IDOK);
        else if (LOWORD(wParam) == IDC_MESSAGE_BUTTON2)
            EndMessageDialog(dialog, IDCANCEL);
        // Commands from other ids are answered without closing the dialog.
        return TRUE;
    case WM_DESTROY:
        // Destroyed from outside (its owner went away): the dialog ends with 0.
        EndMessageDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

struct NoticeRecord {
    DialogFont font;
    std::wstring text, caption;
    UINT_PTR timer = 0;
    DWORD milliseconds = 0;
};

struct OpenNotice {
    HWND window = nullptr;
    std::unique_ptr<NoticeRecord> record;
};

OpenNotice g_notice;  // interface thread only

INT_PTR CALLBACK NoticeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = FALSE;
    if (CommonDialogMessage(dialog, message, wParam, result))
        return result;
    switch (message) {
    case WM_INITDIALOG: {
        auto* record = reinterpret_cast<NoticeRecord*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        record->font = DialogFont(10, 96);
        SetWindowTextW(dialog, record->caption.c_str());
        SetDlgItemTextW(dialog, IDC_NOTICE_TEXT, record->text.c_str());
        record->font.ApplyTo(dialog, IDC_NOTICE_TEXT);
        // With no timer procedure, the ticks reach this dialog as WM_TIMER and are told apart by
        // this id.
        record->timer = Dialogs().NextTimerId();
        SetTimer(dialog, record->timer, record->milliseconds, nullptr);
        return FALSE;
    }
    case WM_TIMER: {
        auto* record = reinterpret_cast<NoticeRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
        if (!record || wParam != record->timer)
            return FALSE;
        // Windows timers repeat, so this one is stopped after its first tick. It must happen
        // before the send, since record is no longer valid afterwards.
        KillTimer(dialog, record->timer);
        // The main window destroys the notice and frees its record inside this call.
        SendMessageW(Dialogs().MainWindow(), WM_VIEW_NOTICEEXPIRED, 0, 0);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

int ShowMessageDialog(const std::vector<std::wstring>& texts)
{
    MessageRecord record;
    record.message = ExpandedAt(texts, 0);
    record.title = ExpandedAt(texts, 1);
    record.button1 = ExpandedAt(texts, 2);
    record.button2 = ExpandedAt(texts, 3);
    // The call returns only after the dialog has ended, so a record on this stack frame outlives
    // every use of it.
    const INT_PTR result =
        DialogBoxParamW(Dialogs().Instance(), MAKEINTRESOURCEW(DialogTemplate(IDD_MESSAGE, IDD_MESSAGE_RTL)),
                        Dialogs().MainWindow(), MessageDialogProc, reinterpret_cast<LPARAM>(&record));
    // DialogBoxParamW gives -1 when the dialog cannot be created; that also becomes 0.
    return result == IDOK || result == IDCANCEL ? static_cast<int>(result) : 0;
}

int ShowTimedNotice(const std::vector<std::wstring>& texts, DWORD milliseconds)
{
    if (g_notice.window)
        return 0;
    auto record = std::make_unique<NoticeRecord>();
    record->text = ExpandedAt(texts, 0);
    record->caption = ExpandedAt(texts, 1);
    record->milliseconds = milliseconds;
    HWND window = CreateDialogParamW(Dialogs().Instance(),
                                     MAKEINTRESOURCEW(DialogTemplate(IDD_TIMED_NOTICE, IDD_TIMED_NOTICE_RTL)),
                                     Dialogs().MainWindow(), NoticeDialogProc, reinterpret_cast<LPARAM>(record.get()));
    // On failure the local pointer frees the record and g_notice stays empty, so a later call can
    // try again.
    if (!window)
        return 0;
    g_notice.window = window;
    // Only the pointer moves, not the record itself, so the address stored in DWLP_USER stays
    // valid.
    g_notice.record = std::move(record);
    ShowWindow(window, SW_SHOW);
    return 1;
}

HWND TimedNoticeWindow()
{
    return g_notice.window;
}

// The window goes before the record because its procedure may use the record until it is
// destroyed. DestroyWindow works only on the thread that created the window. With no notice open
// this changes nothing.
void CloseTimedNotice()
{
    if (g_notice.window)
        DestroyWindow(g_notice.window);
    g_notice.window = nullptr;
    g_notice.record.reset();
}

}  // namespace shell
