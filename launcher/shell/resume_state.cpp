// A registration for the next logon always names a local copy, quoted: never the source medium,
// which may be another disc by then. RunOnce runs it as the user who saved it; an elevated
// launcher keeps the copy in a folder only administrators can write, any other launcher in the
// user's own folders (it can write nowhere else), and its record in the user's registry.
#include "resume_state.h"
#include "text_convert.h"

#include <cwchar>

#include "debug_log.h"
#include "engine_bridge.h"
#include "folder_cleanup.h"
#include "machine_table.h"
#include "path_helpers.h"
#include "resume_record.h"
#include "source_folder.h"

namespace shell {
namespace {

struct ResumeState {
    SourceVolume sourceVolume;     // taken once while the window is created
    ResumeDecision resume;         // what this start resumes, when anything
    wchar_t resumeIni[260] = {};   // the rerun file, then the checker's INI that names it
    std::wstring preparedChecker;  // the checker copy waiting for its rerun file
};

ResumeState& State()
{
    static ResumeState state;
    return state;
}

void KeepResumeIni(const wchar_t* path)
{
    wcsncpy(State().resumeIni, path, 259);
    State().resumeIni[259] = L'\0';
}

void Log(const std::wstring& line)
{
    KVDebugLog(line.c_str());
}

bool OnLocalDrive(const std::wstring& path)
{
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\')
        return false;
    const wchar_t root[4] = {path[0], L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_FIXED;
}

std::wstring OwnProgram()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(path) : std::wstring();
}

std::wstring FileName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

void ResetResumeState()
{
    State() = ResumeState();
}

const SourceVolume& SourceVolumeOfStart()
{
    return State().sourceVolume;
}

const wchar_t* ResumeRerunPath()
{
    return State().resume.resume ? State().resumeIni : L"";
}

const resume::SavedRerun* ResumeSavedRerun()
{
    return State().resume.resume ? &State().resume.record : nullptr;
}

ResumeKeys RebootKeys()
{
    ResumeKeys keys;
    keys.recordRoot = resume::RecordRoot();
    return keys;
}

// Runs while the window is created, before the debug log is configured: the lines are kept and
// written by WriteStartLines.
void RememberSourceDrive()
{
    ResumeState& s = State();
    std::vector<std::wstring> lines;
    const LogFn keep = [&lines](const std::wstring& line) { lines.push_back(line); };
    if (!GetSourceVolumeInfo(SourceFolder(), s.sourceVolume))
        keep(L"Current drive is not Logical Drive  dir:" + std::wstring(SourceFolder()));
    if (s.sourceVolume.root.size() == 3)
        s.sourceVolume.driveKind =
            SourceDriveKind(s.sourceVolume.root, GetDriveTypeW(s.sourceVolume.root.c_str()));
    s.resume = CheckRebootResume(RebootKeys(), s.sourceVolume.label, s.sourceVolume.serialText, keep);
    s.resume.startLines = std::move(lines);
    if (s.resume.resume)
        KeepResumeIni(s.resume.iniPath.c_str());
}

void WriteStartLines()
{
    std::vector<std::wstring> lines = std::move(State().resume.startLines);
    State().resume.startLines.clear();
    for (const std::wstring& line : lines)
        KVDebugLog(line.c_str());
}

void SaveRebootResume(const wchar_t* rerunPath)
{
    ResumeState& s = State();
    KeepResumeIni(rerunPath);
    const ResumeKeys keys = RebootKeys();
    const std::wstring& label = s.sourceVolume.label;
    const DWORD pending = 1;
    SetRebootValue(keys, label, L"REBOOT_DRUVEX", REG_DWORD, &pending, sizeof(pending), Log);
    const CheckerSources sources{bridge::Expand(L"%SRC%\\RES\\Qts_lib\\data\\DCDCHK2.EXE").substr(0, 259),
                                 bridge::Expand(L"%SRC%\\RES\\Qts_lib\\data\\DCDCheck.ini").substr(0, 259),
                                 bridge::Expand(L"%SRC%\\RES\\MESSAGE\\%LANG%\\KvsetRes.Dll").substr(0, 259)};
    const CheckerIniValues values{CheckerLauncherPath(SourceFolder()), keys.VolumeKey(label),
                                  bridge::Expand(L"%LOGOPRINTERNAME%").substr(0, 259), s.sourceVolume.serialText,
                                  label};
    PreparedChecker prepared;
    s.preparedChecker.clear();
    if (PrepareResumeChecker(sources, s.resumeIni, values, Machine().isElevated(), prepared, Log)) {
        KeepResumeIni(prepared.ini.c_str());
        s.preparedChecker = prepared.program;
    }
    SetRebootValue(keys, label, L"INIFILE", REG_SZ, s.resumeIni,
                   static_cast<DWORD>((wcslen(s.resumeIni) + 1) * sizeof(wchar_t)), Log);
}

void RegisterPreparedChecker()
{
    ResumeState& s = State();
    const std::wstring checker = std::move(s.preparedChecker);
    s.preparedChecker.clear();
    if (checker.empty())
        return;
    if (!OnLocalDrive(checker)) {
        KVDebugLog(L"The medium checker %ls is not on a local drive; it is not registered to run.", checker.c_str());
        return;
    }
    if (!Machine().registerRunOnce(textconv::QuoteArgument(checker).c_str()))
        KVDebugLog(L"RunOnce registration of %ls failed.", checker.c_str());
}

void DeleteCheckDirAndRebootInfo()
{
    DeleteFolderFiles(bridge::Expand(L"%DCDCHECK_DIR%"));
    DeleteRebootInfo(RebootKeys(), State().sourceVolume.label);
}

bool SetRunOnceRerun()
{
    const std::wstring program = OwnProgram();
    const bool elevated = Machine().isElevated();
    const RerunPlace place = RerunFolder(elevated);
    const bool ready = !place.folder.empty() && (elevated ? CreateProtectedFolder(place.base, place.folder, Log)
                                                          : CreateDirectoryTree(place.folder));
    if (program.empty() || !ready) {
        KVDebugLog(L"SetRunOnceRerun: the local folder %ls cannot be made.", place.folder.c_str());
        return false;
    }
    const std::wstring copy = place.folder + L"\\" + FileName(program);
    if (_wcsicmp(copy.c_str(), program.c_str()) != 0 && !CopyFileW(program.c_str(), copy.c_str(), FALSE)) {
        KVDebugLog(L"SetRunOnceRerun: CopyFile to %ls failed, error %lu", copy.c_str(), GetLastError());
        return false;
    }
    const std::wstring command =
        textconv::QuoteArgument(copy) + L" " + textconv::QuoteArgument(SourceFolder());
    return Machine().registerRunOnce(command.c_str());
}

}  // namespace shell
