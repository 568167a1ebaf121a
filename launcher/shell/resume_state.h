// The main window's part in reboot and resume: the source volume taken at start, the check for a
// pending resume, the checker prepared on SAVERERUN and registered once its rerun file is written,
// the clean-up of the saved values, and the rerun registration at exit.
#pragma once
#include <windows.h>
#include <string>

#include "medium_watch.h"
#include "reboot_resume.h"

namespace shell {

// No source volume taken, no resume, no checker prepared.
void ResetResumeState();

// During window creation: the source volume and drive kind, then CheckRebootResume. Its log
// lines wait for WriteStartLines.
void RememberSourceDrive();
// Once the debug log is configured: the lines RememberSourceDrive kept.
void WriteStartLines();
// The source volume as RememberSourceDrive took it.
const SourceVolume& SourceVolumeOfStart();
// A resume start: the rerun file the engine reads and what may be restored from it; an empty path
// and nullptr for any other start.
const wchar_t* ResumeRerunPath();
const resume::SavedRerun* ResumeSavedRerun();
// WM_SCRIPT_SAVERESUME: REBOOT_DRUVEX, the checker's work folder, INIFILE (the rerun file, up to 259
// characters, or the prepared checker's INI).
void SaveRebootResume(const wchar_t* rerunPath);
// WM_SCRIPT_RESUMEREADY: registers the prepared checker to run after the restart.
void RegisterPreparedChecker();
// WM_SCRIPT_DELETECHECKDIR and the ends of the run other than REBOOT_RESUME: the checker's work
// folder and the saved reboot values.
void DeleteCheckDirAndRebootInfo();
// At exit after REBOOT_RERUN: a copy of the launcher in a local folder (RerunFolder) is registered
// to run after the restart with the source folder; false when nothing was registered.
bool SetRunOnceRerun();
// The keys of the pending-resume values and of this launcher's rerun records.
ResumeKeys RebootKeys();

}  // namespace shell
