// The main window's part in reboot and resume: the source volume taken at start, the check for a
// pending resume, the checker prepared on SAVERERUN and registered once its rerun file is written,
// the clean-up of the saved values, and the rerun registration at exit.
#pragma once
#include <windows.h>
#include <string>

#include "reboot_resume.h"

namespace shell {

// During window creation: the source volume and drive kind, then CheckRebootResume. Its log
// lines wait for WriteStartLines.
void RememberSourceDrive();
// Once the debug log is configured: the lines RememberSourceDrive kept.
void WriteStartLines();
// WM_SCRIPT_SAVERESUME: REBOOT_DRUVEX, the checker's work folder, INIFILE.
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
