// Process-wide state of the launcher shell, owned by the interface thread.
#pragma once
#include <windows.h>
#include <dbt.h>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "disp_ctrl_record.h"
#include "gdi_objects.h"
#include "image_table.h"
#include "medium_watch.h"
#include "reboot_resume.h"
#include "win_handles.h"

namespace shell {

constexpr int kMainWidth = 790;
constexpr int kMainClientHeight = 530;
constexpr wchar_t kMainClassName[] = L"Druvex Setup Ver 4";
constexpr wchar_t kMutexName[] = L"XR Raster Driver CD-ROM Druvex Setup";
constexpr int kAcceleratorTable = 9998;
constexpr int kAcceleratorCommand = 9999;
constexpr int kIconResource = 101;

struct DeviceSlot {
    DWORD size;
    DWORD deviceType;
    DWORD reserved;
    DWORD devnode;
};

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
    win::UniqueModule richEdit;  // Riched20.DLL, else RICHED32.DLL, for the whole run
    bool richEdit20 = false;
    DWORD savedAutoRun = 0;
    DWORD shellVersion = 0;
    UINT queryCancelAutoPlay = 0;
    bool imeCtrl = false;
    bool imeStatusOpen = true;
    bool rebootAtExit = false;
    bool rerunAtExit = false;
    bool ejectAtExit = false;
    std::unique_ptr<controls::CImageRCCtrl> images;
    int classCounter = 0;
    std::vector<std::pair<HWND, int>> destroying;

    // Main window.
    controls::OwnedWindowDC windowDC;
    controls::BackBuffer back;  // the window's picture, painted from on WM_PAINT
    bool backReady = false;
    controls::GdiObject<HPALETTE> palette;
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
    SourceVolume sourceVolume;      // taken once while the window is created
    ResumeDecision resume;          // what this start resumes, when anything
    std::wstring preparedChecker;   // the checker copy waiting for its rerun file
    int arming = 0;
    int deviceInterfaceCount = 0;
    std::unique_ptr<std::array<DeviceSlot, 10>> deviceRing;
    int deviceRingNext = 0;
    std::deque<std::wstring> queuedPaneRedraws;  // names of the redraws a device arrival posted
    HDEVNOTIFY deviceNotify = nullptr;
    HCURSOR handCursor = nullptr;
    HRGN region = nullptr;
    BYTE charset = DEFAULT_CHARSET;
    bool standardCtrlPresent = false;

    // Current screen.
    controls::PainRecord* panes = nullptr;
    int paneCount = 0;
    controls::DispCtrlRecord background;
    wchar_t currentScreenFile[260] = {};
    int childIdCounter = 4100;
    int timerIdCounter = 1;
};

ShellState& Shell();
// Sets every item to its empty state (window size, shutdown block 1, counters, buffers).
void InitShellGlobals();

}  // namespace shell
