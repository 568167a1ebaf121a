// The medium watch: which volume the source folder lives on, whether that medium is back after it
// was removed, and the modal wait for it that blocks the launcher's windows meanwhile.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include "engine_protocol.h"

namespace shell {

struct SourceVolume {
    std::wstring root;                       // "X:\" or "\\server\share\"; empty when unknown
    DWORD unitMask = 0;                      // the drive's bit; 0 for UNC paths and unknown volumes
    std::wstring label = L"VOL_UNKNOWN";
    std::wstring serialText;                 // "%x"; empty when unknown
    int driveKind = 0;                       // 1 network drive with a connection, 2 removable, 0 other
};

// Fills the volume state of a source folder; true when the volume information could be read.
// Otherwise the label is "VOL_UNKNOWN" and the unit mask 0, so that no removal is taken for the
// source's own.
bool GetSourceVolumeInfo(const std::wstring& sourceFolder, SourceVolume& volume);
// The drive kind of a drive-letter root of the given drive type.
int SourceDriveKind(const std::wstring& root, UINT driveType);

// True when the source medium is back: the launcher INI exists and the volume has the serial
// number it had at start (a network drive must also still be connected).
bool IsSourceMediumPresent(const SourceVolume& volume, const std::wstring& iniPath, UINT driveType,
                           const std::function<void(const std::wstring&)>& log);

// What the wait needs from the main window.
struct MediumWaitHost {
    std::wstring text, caption;                  // the eject texts
    std::function<bool()> present;               // IsSourceMediumPresent of the source volume
    std::function<void(bool run)> animation;     // pauses (false) and resumes the screen's animation
    std::function<void()> flushInput;            // drops pending key and mouse input afterwards
};

// The modal wait (interface thread): other dialogs of the main window are disabled, the screen's
// animation paused; the medium is polled after 500 ms and then every 5 seconds; once it is back
// the dialog tells the main window (WM_VIEW_MEDIAPRESENT), which calls EndSourceMediumWait, and
// the dialog ends 2 seconds later. Returns 0; at once when a wait already runs.
int WaitForSourceMedium(const MediumWaitHost& host);
bool SourceMediumWaitRunning();
// Ends a running wait after its 2-second pause; nothing when none runs.
void EndSourceMediumWait();

}  // namespace shell
