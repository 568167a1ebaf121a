// Process-wide state of the launcher shell, owned by the interface thread.
#pragma once
#include <windows.h>
#include <dbt.h>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "disp_ctrl_record.h"
#include "image_table.h"

namespace shell {

// Keeps the values shared across the shell in one ShellState object that Shell() hands out by
// reference. It spans the process from entry to shutdown and also carries the data of the main
// window and the current screen. The skinned controls read their parent window, instance, cursor
// and image table from it, so the parent window and instance must be set before such a control is
// created. InitShellGlobals gives the items their starting values.
constexpr int kMainWidth = 790;
constexpr int kMainClientHeight = 530;
constexpr wchar_t kMainClassName[] = L"Druvex Setup Ver 4";
constexpr wchar_t kMutexName[] = L"XR Raster Driver CD-ROM Druvex Setup";
constexpr int kAcceleratorTable = 9998;
constexpr int kAcceleratorCommand = 9999;
constexpr int kIconResource = 101;

// Laid out like DEV_BROADCAST_DEVNODE from dbt.h: three header DWORDs followed by the device node,
// so the order and size of the fields must stay.
struct DeviceSlot {
    DWORD size;
    DWORD deviceType;
    DWORD reserved;
    DWORD devnode;
};

using RegisterDeviceNotificationAFn = HDEVNOTIFY(WINAPI*)(HANDLE, LPVOID, DWORD);
using UnregisterDeviceNotificationFn = BOOL(WINAPI*)(HDEVNOTIFY);

struct ShellState {
    // Entry (launcher entry and shutdown).
    HINSTANCE instance = nullptr;
    wchar_t sourceFolder[260] = {};
    bool sourceGiven = false;
    wchar_t iniPath[260] = {};
    bool iniFound = false;
    HWND mainWindow = nullptr;
    int width = kMainWidth;
    int height = kMainClientHeight;
    HMODULE richEdit = nullptr;
    bool richEdit20 = false;
    DWORD savedAutoRun = 0;
    DWORD shellVersion = 0;
    UINT queryCancelAutoPlay = 0;
    RegisterDeviceNotificationAFn registerDeviceNotification = nullptr;
    UnregisterDeviceNotificationFn unregisterDeviceNotification = nullptr;
    // When set, the skinned controls detach the input method context from their windows right
    // after creation.
    bool imeCtrl = false;
    bool imeStatusOpen = true;
    bool rebootAtExit = false;
    bool rerunAtExit = false;
    bool ejectAtExit = false;
    // May be null. The skinned controls test it before each look-up and then draw without
    // pictures.
    std::unique_ptr<CImageRCCtrl> images;
    int classCounter = 0;
    std::vector<std::pair<HWND, int>> destroying;

    // Main window.
    HDC windowDC = nullptr;
    HDC backDC = nullptr;
    HBITMAP backBitmap = nullptr;
    HGDIOBJ backOldBitmap = nullptr;
    bool backReady = false;
    HPALETTE palette = nullptr;
    bool building = true;
    bool keyDown = false;
    bool repeatSuppress = false;
    DWORD lastKeyUp = 0xFFFFFFFF;
    wchar_t screenPath[260] = {};
    wchar_t nameBuffer[260] = {};
    HWND focusPending = nullptr;
    HWND focusLast = nullptr;
    bool shutdownBlock = true;
    std::wstring refusalText, refusalCaption;
    bool refusalShowing = false;
    bool ejectWatch = false;
    std::wstring ejectTexts[2];
    std::wstring selectFolderText, selectFolderVariable;
    wchar_t sharedFolder[260] = {};
    wchar_t resumeIni[260] = {};
    int arming = 0;
    int deviceInterfaceCount = 0;
    std::unique_ptr<std::array<DeviceSlot, 10>> deviceRing;
    int deviceRingNext = 0;
    HDEVNOTIFY deviceNotify = nullptr;
    // Class cursor of skinned controls that start enabled; those that start disabled are
    // registered with a null cursor.
    HCURSOR handCursor = nullptr;
    HRGN region = nullptr;
    BYTE charset = DEFAULT_CHARSET;
    bool standardCtrlPresent = false;

    // Current screen.
    PainRecord* panes = nullptr;
    int paneCount = 0;
    DispCtrlRecord background;
    wchar_t currentScreenFile[260] = {};
    int childIdCounter = 4100;
    int timerIdCounter = 1;
};

ShellState& Shell();
// Sets every item to its empty state (window size, shutdown block 1, counters, buffers).
void InitShellGlobals();

}  // namespace shell
