/*
 * Shows a text file in a modal dialog whose edit control fills the client area. OpenReadmeDialog
 * expands the path and passes a record on its stack to ReadmeDialogProc, which loads the file
 * during WM_INITDIALOG through ReadWholeFile and DecodeReadmeText. A file that cannot be read ends
 * the dialog at that point with 0; every way of closing a shown one gives IDOK.
 */
#include "readme_viewer.h"
#include <windows.h>
#include "dialog_common.h"
#include "dialog_host.h"
#include "dialog_ids.h"
#include "readme_text.h"
#include "win_handles.h"

namespace shell {
namespace {

// Bounds the allocation in ReadWholeFile and keeps the size, at most 67,108,864, within the DWORD
// and int lengths used for reading and decoding.
constexpr LONGLONG kMaxReadmeBytes = 64LL * 1024 * 1024;

struct ReadmeRecord {
    DialogFont font;
    std::wstring path;
    SmallIcon icon;
    bool rtl = false;
};

// The id must match the template, so both follow the one rtl value stored in the record before the
// dialog is created.
int EditControl(const ReadmeRecord& record)
{
    return record.rtl ? IDC_README_EDIT_RTL : IDC_README_EDIT;
}

bool LoadInto(HWND edit, const std::wstring& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    // Zero asks for the largest limit the edit control allows instead of its default.
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(edit, DecodeReadmeText(bytes).c_str());
    // Posted, so that it takes effect after the focus handling of the dialog's start.
    PostMessageW(edit, EM_SETSEL, 0, 0);
    return true;
}

INT_PTR CALLBACK ReadmeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* record = reinterpret_cast<ReadmeRecord*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        record->font = DialogFont(10, 96);
        SetWindowTextW(dialog, record->path.c_str());
        const int edit = EditControl(*record);
        record->font.ApplyTo(dialog, edit);
        if (!LoadInto(GetDlgItem(dialog, edit), record->path)) {
            Dialogs().Log(L"OpenReadmeDialog: " + record->path + L" cannot be shown.");
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (HWND ok = GetDlgItem(dialog, IDOK))
            SetFocus(ok);
        record->icon.SetOn(dialog);
        RECT client;
        GetClientRect(dialog, &client);
        MoveWindow(GetDlgItem(dialog, edit), 0, 0, client.right, client.bottom, TRUE);
        return FALSE;
    }
    case WM_SIZE: {
        auto* record = reinterpret_cast<ReadmeRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // WM_SIZE can arrive before WM_INITDIALOG has stored the record; the first layout is done
        // there.
        if (record)
            MoveWindow(GetDlgItem(dialog, EditControl(*record)), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return TRUE;
    }
    case WM_ACTIVATE: {
        // The dialog manager selects the whole text when it gives the edit the focus again;
        // the viewer shows it with the caret at the start and nothing selected.
        auto* record = reinterpret_cast<ReadmeRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
        if (record && LOWORD(wParam) != WA_INACTIVE)
            PostMessageW(GetDlgItem(dialog, EditControl(*record)), EM_SETSEL, 0, 0);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            EndDialog(dialog, IDOK);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return RefuseAutoPlay(dialog, message) ? TRUE : FALSE;
    }
}

}  // namespace

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > kMaxReadmeBytes)
        return false;
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // A successful call therefore yields at least one byte; after a failure the contents of bytes
    // mean nothing.
    if (!ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) || read == 0)
        return false;
    bytes.resize(read);
    return true;
}

int OpenReadmeDialog(const std::wstring& path)
{
    ReadmeRecord record;
    record.path = Dialogs().Expand(path);
    record.rtl = RightToLeft();
    const INT_PTR result = DialogBoxParamW(
        Dialogs().Instance(), MAKEINTRESOURCEW(record.rtl ? IDD_README_RTL : IDD_README), Dialogs().MainWindow(),
        ReadmeDialogProc, reinterpret_cast<LPARAM>(&record));
    // The -1 of a dialog that could not be created becomes 0, like an unreadable file.
    return result == IDOK ? IDOK : 0;
}

}  // namespace shell
