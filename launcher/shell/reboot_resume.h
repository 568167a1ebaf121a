// The state a script leaves for the start after a restart: the pending-resume values of the
// source volume, the medium checker's work folder, the RunOnce command lines, and the start-up
// check that decides whether this start resumes.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "resume_record.h"

namespace shell {

using LogFn = std::function<void(const std::wstring&)>;

constexpr wchar_t kRebootInfoKey[] = L"SOFTWARE\\Brivane\\KELVOR4\\UI_REBBTINFO";
constexpr wchar_t kRunOnceKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Runonce";
constexpr wchar_t kRunOnceValue[] = L"RunBrivaneKelvor";

// Where the pending-resume values and the rerun records live. The defaults are an elevated
// launcher's; tests point both at throwaway keys.
struct ResumeKeys {
    HKEY userRoot = HKEY_CURRENT_USER;
    std::wstring rebootInfoKey = kRebootInfoKey;  // the volume keys lie below it
    HKEY recordRoot = HKEY_LOCAL_MACHINE;             // resume::RecordRoot in the product
    std::wstring recordKey = resume::kRecordKeyPath;  // the records of the rerun files lie below it

    std::wstring VolumeKey(const std::wstring& label) const;
};

struct ResumeDecision {
    bool resume = false;
    std::wstring iniPath;        // the rerun file the engine reads
    resume::SavedRerun record;   // what may be restored from it
    // The check runs before the debug log is set up: its lines wait here until it is.
    std::vector<std::wstring> startLines;
};

// At start-up, before the engine starts: a pending resume of this volume whose checker INI names
// the same volume serial, and whose rerun file this launcher saved, puts the launcher into resume
// mode. The pending values are deleted in every case where one was found.
ResumeDecision CheckRebootResume(const ResumeKeys& keys, const std::wstring& label, const std::wstring& serialText,
                                 const LogFn& log);

// Deletes the pending-resume values, the volume key (and the key above it when that is empty)
// and the protected record of the rerun file those values named.
void DeleteRebootInfo(const ResumeKeys& keys, const std::wstring& label);

// Sets one value of the volume key, creating the key; failures are logged.
bool SetRebootValue(const ResumeKeys& keys, const std::wstring& label, const wchar_t* name, DWORD type,
                    const void* data, DWORD size, const LogFn& log);

// The texts written into the checker's INI copy.
struct CheckerIniValues {
    std::wstring launcherPath;  // DRUVEX_PATH
    std::wstring regPath;       // REG_PATH: the volume key
    std::wstring printerName;   // DRUVEX_PNAME
    std::wstring serialText;    // RUN_VOLSERIAL
    std::wstring label;         // RUN_VOLLABEL: empty for VOL_UNKNOWN
};

struct CheckerSources {
    std::wstring program;    // DCDCHK2.EXE on the medium
    std::wstring ini;        // DCDCheck.ini on the medium
    std::wstring resources;  // KvsetRes.Dll of the language on the medium
};

struct PreparedChecker {
    std::wstring program;  // the copy that RunOnce is to start
    std::wstring ini;      // the INI copy, which is also the rerun file of the resume
};

// Copies the checker files into the folder of the rerun file and fills the INI copy, which is made
// UTF-16 so that the rerun file written into it later can be read back. An elevated launcher
// creates the missing folders with administrator-only write access and uses an existing work
// folder only when IsAdministratorOwned holds; any other launcher creates them as the user's own.
// False when the checker is not on the medium or the folder cannot be made or used; a failed copy
// is logged and the preparation goes on.
bool PrepareResumeChecker(const CheckerSources& sources, const std::wstring& rerunPath,
                          const CheckerIniValues& values, bool elevated, PreparedChecker& prepared,
                          const LogFn& log);

// The launcher path the checker starts: the launcher program in the source folder.
std::wstring CheckerLauncherPath(const std::wstring& sourceFolder);

// Creates the folder and the missing folders between it and base (which must exist); the folders
// it creates give write access to administrators and the system only. A folder below base that
// exists already is used only when IsAdministratorOwned holds: anyone else could change what is
// inside. False (and logged) otherwise.
bool CreateProtectedFolder(const std::wstring& base, const std::wstring& folder, const LogFn& log);
// True for a real folder (no link) whose owner is Administrators or the system.
bool IsAdministratorOwned(const std::wstring& folder);

// Rewrites a text file as UTF-16LE with a byte-order mark unless it already is UTF-16LE.
bool MakeUtf16File(const std::wstring& path);

// The folder that holds the launcher copy started by a rerun, and the existing folder it lies
// below. RunOnce runs it as the user who saved it: an elevated launcher keeps it below the common
// application data where only administrators can write, any other launcher below the user's
// local application data, the only place it can write.
struct RerunPlace {
    std::wstring base;
    std::wstring folder;
};
RerunPlace RerunFolder(bool elevated);

}  // namespace shell
