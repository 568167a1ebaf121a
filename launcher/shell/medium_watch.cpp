// The wait for the medium runs inside the main window's handling of the removal broadcast; engine
// requests sent meanwhile are handled by its loop. It ends only through its own dialog procedure:
// the record it uses lives on WaitForSourceMedium's stack until the dialog is gone.
#include "medium_watch.h"
#include <winnetwk.h>
#include <cwchar>
#include <memory>
#include <vector>
#include "dialog_common.h"
#include "dialog_host.h"
#include "dialog_ids.h"
#include "folder_browser.h"
#include "machine_table.h"

namespace shell {
namespace {

// Finds the volume a source folder lives on and waits, in a modal dialog, until that volume is
// back. WaitForSourceMedium shares its WaitRecord with the dialog through DWLP_USER and with the
// rest of the file through g_wait. A successful poll posts WM_VIEW_MEDIAPRESENT to the main
// window; EndSourceMediumWait then posts WM_MEDIUM_END to the dialog, which starts the settle
// timer, and that timer ends the dialog. Presence is judged by the serial number that
// GetSourceVolumeInfo stored earlier, so that call has to come first.
constexpr UINT kFirstPollMs = 500;
constexpr UINT kPollMs = 5000;
constexpr UINT kSettleMs = 2000;
// Dialogs beyond this number are passed over and stay enabled during the wait.
constexpr size_t kMaxDisabled = 19;
constexpr UINT WM_MEDIUM_END = WM_APP + 0x4B0;

// The host is borrowed and must outlive the wait. A timer field of 0 means that no such timer is
// running, and the disabled list holds just the windows this wait disabled itself.
struct WaitRecord {
    const MediumWaitHost* host = nullptr;
    DialogFont font;
    HWND dialog = nullptr;
    UINT_PTR pollTimer = 0;
    UINT_PTR settleTimer = 0;
    HWND active = nullptr;
    std::vector<HWND> disabled;
    bool browserDisabled = false;
};

WaitRecord* g_wait = nullptr;  // interface thread only

// For "\\srv\share\dir" the separators are found at 5 and 11, and the first 12 characters,
// "\\srv\share\", are the root. "\\srv\share" gets its final backslash added, while "\\srv" and
// "\\srv\" name no share and give an empty root.
std::wstring VolumeRoot(const std::wstring& folder, DWORD& unitMask)
{
    unitMask = 0;
    if (folder.compare(0, 2, L"\\\\") == 0) {
        const size_t server = folder.find(L'\\', 2);
        if (server == std::wstring::npos || server + 1 >= folder.size())
            return std::wstring();
        const size_t share = folder.find(L'\\', server + 1);
        return share == std::wstring::npos ? folder + L"\\" : folder.substr(0, share + 1);
    }
    if (folder.empty())
        return std::wstring();
    const DWORD drives = GetLogicalDrives();
    // Only the first character of the folder counts, and the drive must exist now: "d:\setup"
    // gives bit 3, mask 8 and root "D:\". A letter without a drive ends in an empty root and mask
    // 0.
    for (int bit = 0; bit < 26; ++bit) {
        if (!(drives & (1u << bit)) || towupper(folder[0]) != static_cast<wchar_t>(L'A' + bit))
            continue;
        unitMask = 1u << bit;
        return std::wstring{static_cast<wchar_t>(L'A' + bit), L':', L'\\'};
    }
    return std::wstring();
}

// Lower-case hexadecimal without leading zeros: 0x00A1B2C3 becomes "a1b2c3". The stored and the
// current serial both go through here, so they compare as text.
std::wstring SerialText(DWORD serial)
{
    wchar_t text[16];
    _snwprintf(text, 16, L"%lx", serial);
    text[15] = L'\0';
    return text;
}

bool IsDriveRoot(const std::wstring& root)
{
    return root.size() == 3 && root[1] == L':' && root[2] == L'\\';
}

BOOL CALLBACK DisableChildEnumProc(HWND window, LPARAM lParam)
{
    auto* record = reinterpret_cast<WaitRecord*>(lParam);
    if (record->disabled.size() >= kMaxDisabled || window == record->dialog)
        return TRUE;
    // A window is taken when the main window owns it, it has a dialog procedure and it is enabled.
    // One that was already disabled is left out of the list, so RestoreOwnedDialogs does not
    // enable it by mistake.
    if (GetWindow(window, GW_OWNER) != Dialogs().MainWindow() || !GetWindowLongPtrW(window, DWLP_DLGPROC) ||
        !IsWindowEnabled(window))
        return TRUE;
    EnableWindow(window, FALSE);
    record->disabled.push_back(window);
    return TRUE;
}

void DisableOwnedDialogs(WaitRecord& record)
{
    // Remembered before anything is disabled, because disabling windows can change which one is
    // active.
    record.active = GetActiveWindow();
    if (HWND browser = FolderBrowserWindow()) {
        EnableWindow(browser, FALSE);
        record.browserDisabled = true;
    }
    EnumWindows(DisableChildEnumProc, reinterpret_cast<LPARAM>(&record));
}

void RestoreOwnedDialogs(WaitRecord& record)
{
    if (record.browserDisabled && FolderBrowserWindow())
        EnableWindow(FolderBrowserWindow(), TRUE);
    if (!record.disabled.empty() && record.active && IsWindow(record.active))
        SetForegroundWindow(record.active);
    // The dialog's message loop keeps other code running, so a listed window may have been
    // destroyed during the wait.
    for (HWND window : record.disabled)
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    record.disabled.clear();
}

// Each poll gets a timer of its own that OnTimer stops when it fires. The next interval therefore
// starts after the check has finished, and a late message from an older timer no longer matches
// pollTimer.
void StartPoll(WaitRecord& record, UINT milliseconds)
{
    record.pollTimer = Dialogs().NextTimerId();
    SetTimer(record.dialog, record.pollTimer, milliseconds, nullptr);
}

void OnInit(HWND dialog, WaitRecord& record)
{
    record.dialog = dialog;
    record.font = DialogFont(10, 96);
    for (int button : {IDC_MESSAGE_BUTTON1, IDC_MESSAGE_BUTTON2}) {
        ShowWindow(GetDlgItem(dialog, button), SW_HIDE);
        EnableWindow(GetDlgItem(dialog, button), FALSE);
    }
    SetDlgItemTextW(dialog, IDC_MESSAGE_TEXT, record.host->text.c_str());
    record.font.ApplyTo(dialog, IDC_MESSAGE_TEXT);
    SetWindowTextW(dialog, record.host->caption.c_str());
    StartPoll(record, kFirstPollMs);
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void OnTimer(HWND dialog, WaitRecord& record, UINT_PTR timer)
{
    if (timer == record.settleTimer) {
        KillTimer(dialog, timer);
        EndDialog(dialog, 0);
        return;
    }
    if (timer != record.pollTimer)
        return;
    KillTimer(dialog, timer);
    record.pollTimer = 0;
    // After a positive check no new poll is started, so the main window is told once.
    if (record.host->present())
        PostMessageW(Dialogs().MainWindow(), WM_VIEW_MEDIAPRESENT, 0, 0);
    else
        StartPoll(record, kPollMs);
}

INT_PTR CALLBACK WaitMediumDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is null for messages that arrive before WM_INITDIALOG stores the record, hence the
    // tests below.
    auto* record = reinterpret_cast<WaitRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
    bool swallowed = false;
    if (FilterAltKeys(message, wParam, swallowed))
        return swallowed ? TRUE : FALSE;
    if (RefuseAutoPlay(dialog, message))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OnInit(dialog, *reinterpret_cast<WaitRecord*>(lParam));
        return FALSE;
    case WM_TIMER:
        if (record)
            OnTimer(dialog, *record, wParam);
        return TRUE;
    case WM_MEDIUM_END:
        // The pause lets the drive settle before the launcher reads from it again; it is a timer,
        // so the interface thread keeps handling messages meanwhile.
        if (record && !record->settleTimer) {
            // A timer number already set means the pause is running; a second WM_MEDIUM_END does
            // not prolong it.
            record->settleTimer = Dialogs().NextTimerId();
            SetTimer(dialog, record->settleTimer, kSettleMs, nullptr);
        }
        return TRUE;
    case WM_COMMAND:
        return TRUE;  // the buttons are hidden; Enter and Escape end nothing
    default:
        return FALSE;
    }
}

}  // namespace

// On failure after the root was found, the root stays filled and the serial text empty. The drive
// kind is left at 0 here; SourceDriveKind works it out separately.
bool GetSourceVolumeInfo(const std::wstring& sourceFolder, SourceVolume& volume)
{
    volume = SourceVolume{};
    volume.root = VolumeRoot(sourceFolder, volume.unitMask);
    if (volume.root.empty())
        return false;
    wchar_t label[MAX_PATH] = {}, fileSystem[MAX_PATH] = {};
    DWORD serial = 0;
    if (!Machine().getVolumeInformation(volume.root.c_str(), label, MAX_PATH, &serial, nullptr, nullptr, fileSystem,
                                        MAX_PATH)) {
        // A volume that cannot be read is no volume the watch knows: no removal may start a wait
        // that no serial number could ever end.
        volume.unitMask = 0;
        return false;
    }
    // A readable volume without a label gets the same placeholder as an unknown one, so the label
    // alone does not tell the two apart.
    volume.label = label[0] ? label : L"VOL_UNKNOWN";
    volume.serialText = SerialText(serial);
    return true;
}

// A network letter counts as 1 only while it has a connection. A UNC root, a CD-ROM drive and a
// fixed disk all give 0.
int SourceDriveKind(const std::wstring& root, UINT driveType)
{
    if (!IsDriveRoot(root))
        return 0;
    if (driveType == DRIVE_REMOTE) {
        const wchar_t local[3] = {root[0], L':', L'\0'};
        wchar_t remote[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        return WNetGetConnectionW(local, remote, &size) == NO_ERROR ? 1 : 0;
    }
    return driveType == DRIVE_REMOVABLE ? 2 : 0;
}

bool IsSourceMediumPresent(const SourceVolume& volume, const std::wstring& iniPath, UINT driveType,
                           const std::function<void(const std::wstring&)>& log)
{
    if (volume.root.empty() && volume.serialText.empty())
        return false;
    if (IsDriveRoot(volume.root) && driveType == DRIVE_REMOTE) {
        const wchar_t local[3] = {volume.root[0], L':', L'\0'};
        wchar_t remote[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        const DWORD error = WNetGetConnectionW(local, remote, &size);
        if (error != NO_ERROR) {
            log(L"Network error = " + std::to_wstring(error));
            return false;
        }
    }
    // The INI alone is not enough: another medium may carry a file of the same path, so the serial
    // number below has to match too.
    if (GetFileAttributesW(iniPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD serial = 0;
    if (!Machine().getVolumeInformation(volume.root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return false;
    return _wcsicmp(SerialText(serial).c_str(), volume.serialText.c_str()) == 0;
}

int WaitForSourceMedium(const MediumWaitHost& host)
{
    // The wait's loop handles messages, so a second removal can call this again while the first
    // call is still on the stack.
    if (g_wait)
        return 0;
    WaitRecord record;
    record.host = &host;
    g_wait = &record;
    DisableOwnedDialogs(record);
    if (host.animation)
        host.animation(false);
    // The call returns when OnTimer ends the dialog, or at once if the dialog cannot be created;
    // the restoring steps below run in both cases.
    DialogBoxParamW(Dialogs().Instance(), MAKEINTRESOURCEW(DialogTemplate(IDD_MESSAGE, IDD_MESSAGE_RTL)),
                    Dialogs().MainWindow(), WaitMediumDlgProc, reinterpret_cast<LPARAM>(&record));
    // Cleared before the callbacks run, so that a late EndSourceMediumWait finds no wait instead
    // of a dialog that is gone.
    g_wait = nullptr;
    if (host.animation)
        host.animation(true);
    RestoreOwnedDialogs(record);
    if (host.flushInput)
        host.flushInput();
    return 0;
}

bool SourceMediumWaitRunning()
{
    return g_wait != nullptr;
}

void EndSourceMediumWait()
{
    // The dialog handle is set in OnInit; before that the request does nothing.
    if (g_wait && g_wait->dialog)
        PostMessageW(g_wait->dialog, WM_MEDIUM_END, 0, 0);
}

}  // namespace shell
