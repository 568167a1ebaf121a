/*
 * Carries one installer run from the command line to the final message. Run checks the system,
 * parses the switches, takes the run mutex and loads the device tree; Work then picks a report,
 * the auto-send question, or the install or uninstall. An install first saves the old copy's
 * values in the kept members and runs its uninstaller, then closes survey programs, probes the
 * files and makes the real pass over SETUP.INI. If a later step fails, RestoreKeptValues writes
 * the saved values back. The result gathers in success_, which starts true and is cleared by
 * failures and by a declined uninstall.
 */
#include "installer_app.h"

#include "consent_store.h"
#include "driver_version.h"
#include "installed_devices.h"
#include "installer_cleanup.h"
#include "installer_seams.h"
#include "os_support.h"
#include "process_runner.h"
#include "queue_callbacks.h"
#include "suite_registry.h"
#include "survey_closer.h"
#include "survey_mutexes.h"

namespace {

constexpr wchar_t kCompletedValue[] = L"APPLICATION_COMPLETED";
// Directory id under which OpenControlFile registers the brand text, for SETUP.INI to refer to.
// Ids from DIRID_USER upwards are free for applications.
constexpr DWORD kDirectoryId = 60000;
constexpr DWORD kTargetChars = 1024;

unsigned long ReadAnalysis()
{
    return survey::ReadConsentDword(survey::kConsentAnalysis);
}

std::wstring TargetPath(HINF inf, const wchar_t* section, DWORD chars)
{
    // Zero-filled and one element longer than the API is told, so the text is terminated in any
    // case. A failed lookup gives an empty string, which callers take as nothing to do.
    std::vector<wchar_t> buffer(chars + 1, L'\0');
    if (!SetupGetTargetPathW(inf, nullptr, section, buffer.data(), chars, nullptr))
        return {};
    return buffer.data();
}

}  // namespace

std::wstring InstallerProgramFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring module(path, n < MAX_PATH ? n : 0);
    size_t end = module.find_last_of(L"\\:");
    return end == std::wstring::npos ? std::wstring() : module.substr(0, end + 1);
}

InstallerApp::InstallerApp(std::wstring programFolder, std::vector<std::wstring> args)
    : programFolder_(std::move(programFolder)), args_(std::move(args))
{
}

InstallerApp::~InstallerApp()
{
    if (inf_ != INVALID_HANDLE_VALUE)
        SetupCloseInfFile(inf_);
    // The mutex name stays taken until this handle closes, so the object must live as long as the
    // run should exclude others.
    if (runMutex_)
        CloseHandle(runMutex_);
}

void InstallerApp::Run()
{
    using SetDpiAwareFn = BOOL(WINAPI*)();
    // Looked up at run time because older systems lack the export, and called before the first
    // message box since DPI awareness has to be set before windows exist.
    if (auto setDpiAware = reinterpret_cast<SetDpiAwareFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDPIAware"))))
        setDpiAware();
    osKnown_ = Seams().readOsVersion(os_);
    // True from NT 5.0 on. Otherwise the switches are not even parsed, so hasKeyPath stays false
    // and the completion flag below is not written.
    bool ntFiveOrLater = osKnown_ && os_.dwPlatformId == VER_PLATFORM_WIN32_NT && os_.dwMajorVersion > 4;
    if (ntFiveOrLater) {
        switches_ = ParseSwitches(args_, ReadAnalysis);
        uninstall_ = switches_.uninstall;
        // The mutex is tried first, then the run needs -R, -C or a caller's key; with none of them
        // nothing is done.
        if (TakeRunMutex() && (switches_.uninstall || switches_.confirmAutoSend || switches_.hasKeyPath)) {
            if (switches_.hasKeyPath)
                ReadCallerKey();
            // Must precede Work, where the old copy's uninstaller may remove the tree from the
            // registry.
            suite::LoadInstalledDevices();
            if (IsAbsoluteFolder(programFolder_))
                Work();
            else
                ReportUnknownProgramFolder();
        }
    }
    // Tells the caller that the run has ended, not that it succeeded: 1 is also written after a
    // failure or when another run held the mutex.
    if (switches_.hasKeyPath)
        suite::WriteMachineDword(switches_.keyPath.c_str(), kCompletedValue, 1);
}

void InstallerApp::Work()
{
    LoadMessages();
    // Missing rights are reported before any other choice, and -C wins over an install or
    // uninstall.
    if (!Seams().hasAdminRights())
        ReportMissingRights();
    else if (switches_.confirmAutoSend)
        ConfirmAutoSend();
    else if (DecideUninstallAndAsk())
        InstallOrUninstall();
    FinalMessage();
}

// Without its own folder the installer would take SETUP.INI and the catalogue from wherever
// the current folder is: it refuses instead. There is no catalogue to take the text from.
void InstallerApp::ReportUnknownProgramFolder()
{
    MessageBoxW(nullptr, L"The setup program cannot find its own folder and stops without changes.", L"Setup",
                MB_OK | MB_ICONERROR);
    success_ = false;
}

bool InstallerApp::TakeRunMutex()
{
    std::wstring name = survey::kInstallerMutexName;
    if (switches_.uninstall)
        name = survey::kInstallerUninstallMutexName;
    // GetLastError must be read straight after this call: an existing mutex still yields a valid
    // handle, and only the error code tells that another run owns the name.
    runMutex_ = CreateMutexW(nullptr, TRUE, name.c_str());
    return runMutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

void InstallerApp::ReadCallerKey()
{
    // Cleared before the work starts; Run sets it to 1 at the end.
    suite::WriteMachineDword(switches_.keyPath.c_str(), kCompletedValue, 0);
    suite::ReadMachineDword(switches_.keyPath.c_str(), L"PRIMARY_LANGID", callerPrimary_);
    suite::ReadMachineDword(switches_.keyPath.c_str(), L"SUB_LANGID", callerSub_);
}

void InstallerApp::LoadMessages()
{
    LANGID id = GetSystemDefaultLangID();
    // A LANGID holds the sub-language above bit 10: primary 9 and sub 1 give 1024 + 9 = 1033. A
    // primary of 0 counts as not given, and the system default is used.
    if (switches_.hasKeyPath && callerPrimary_ != 0)
        id = static_cast<LANGID>((callerSub_ << 10) | callerPrimary_);
    messages_.Load(programFolder_, id);
}

void InstallerApp::ReportMissingRights()
{
    const wchar_t* key = switches_.confirmAutoSend ? L"PSVI14" : (switches_.uninstall ? L"PSVI09" : L"PSVI06");
    messages_.ShowError(key);
    success_ = false;
}

void InstallerApp::ConfirmAutoSend()
{
    std::wstring caption = L"Brivane " + messages_.appName();
    int answer = messages_.Show(messages_.Text(L"PSVI13"), caption, MB_YESNO | MB_ICONINFORMATION);
    // Anything but Yes is stored as 1. The value 0 is not used here, since RestoreKeptValues takes
    // it as no answer.
    suite::WriteAutoSendChoice(answer == IDYES ? 2 : 1);
}

// Mode 3 without -R and -S is a silent uninstall, mode 4 a silent install; an uninstall asked
// for with -R is confirmed unless -S or -K. False when the user declined.
bool InstallerApp::DecideUninstallAndAsk()
{
    // For example, -D alone becomes a silent uninstall, while -D with -S skips this block and
    // stays an install.
    if (!switches_.uninstall && !switches_.silent) {
        if (switches_.mode == 3) {
            uninstall_ = true;
            switches_.silent = true;
        } else if (switches_.mode == 4) {
            switches_.silent = true;
        }
    }
    if (!switches_.uninstall || switches_.silent || switches_.noQuestion)
        return true;
    int answer = messages_.Show(messages_.TextWithAppName(L"PSVI01"), messages_.Text(L"PSVI02"),
                                MB_YESNO | MB_ICONWARNING);
    if (answer == IDYES)
        return true;
    success_ = false;
    return false;
}

void InstallerApp::InstallOrUninstall()
{
    if (!uninstall_ && IsOsUnsupported(osKnown_ ? &os_ : nullptr))
        return;
    if (!OpenControlFile()) {
        success_ = false;
        return;
    }
    // The installed version matters for an install only. When it is newer than this installer, the
    // old copy is neither uninstalled nor overwritten and only the install date is written.
    newerInstalled_ = IsNewerThanInstaller(ParseCopyVersion(InstalledCopyVersionText(inf_)));
    bool replacing = uninstall_ || !newerInstalled_;
    if (!uninstall_ && !newerInstalled_)
        KeepOldCopyValues();
    // By now the old copy may already be gone, so an install that stops here has to restore the
    // kept values.
    if (replacing && !CloseSurveyProgramsAndProbe()) {
        if (!switches_.silent)
            messages_.ShowError(L"PSVI08");
        success_ = false;
        if (!uninstall_)
            RestoreKeptValues();
        return;
    }
    if (!replacing) {
        suite::WriteInstallDate();
        return;
    }
    RealPass();
}

bool InstallerApp::OpenControlFile()
{
    std::wstring path = programFolder_ + L"SETUP.INI";
    inf_ = SetupOpenInfFileW(path.c_str(), nullptr, INF_STYLE_WIN4, nullptr);
    if (inf_ == INVALID_HANDLE_VALUE)
        return false;
    std::wstring brand = L"Brivane " + messages_.appName();
    // Must come before target paths are resolved or a pass is made, as both may depend on this
    // directory id.
    Seams().setDirectoryId(inf_, kDirectoryId, brand.c_str());
    section_ = uninstall_ ? L"UNINSTALL" : L"INSTALL";
    exec_ = ExecCommand();
    return true;
}

std::wstring InstallerApp::ExecCommand() const
{
    // The first EXEC line names a section that gives the target folder, then a file. If that
    // section resolves to C:\Tools and the file is run.exe, the result is C:\Tools\run.exe,
    // unquoted; callers quote it.
    INFCONTEXT line;
    wchar_t folderSection[256] = {}, file[MAX_PATH] = {};
    if (!SetupFindFirstLineW(inf_, section_.c_str(), L"EXEC", &line) ||
        !SetupGetStringFieldW(&line, 1, folderSection, 256, nullptr) ||
        !SetupGetStringFieldW(&line, 2, file, MAX_PATH, nullptr))
        return {};
    std::wstring folder = TargetPath(inf_, folderSection, kTargetChars);
    if (folder.empty() || file[0] == L'\0')
        return {};
    return folder + L"\\" + file;
}

// What the uninstall of the old copy would take with it.
void InstallerApp::KeepOldCopyValues()
{
    keptGuid_ = suite::LoadValidGuid();
    keptAutoSend_ = suite::ReadDwordValue(HKEY_LOCAL_MACHINE, suite::kStoreKey, L"AutoSend");
    keptAutoSendDate_ = suite::ReadAutoSendDate();
    // An answer without a date is dated now.
    if (keptAutoSendDate_ == 0)
        keptAutoSendDate_ = suite::CurrentUtcFileTime();
    std::wstring uninstaller = TargetPath(inf_, L"UNINSTALLER", MAX_PATH);
    // Runs only after the values above are read, because it removes them. -R -S -O asks for a
    // silent uninstall that keeps the data folder. Without an UNINSTALLER path oldCopyRemoved_
    // stays false and there is nothing to restore.
    if (!uninstaller.empty())
        oldCopyRemoved_ = RunAndWait(QuotedProgram(uninstaller + L"\\SETUP.EXE") + L" -R -S -O", Seams().settleDelayMs);
}

// The old copy's uninstall took the store with it: an install that then fails puts back what
// was kept, so a failed update does not lose the identifier, the answer or the device tree.
void InstallerApp::RestoreKeptValues()
{
    if (!oldCopyRemoved_)
        return;
    if (!keptGuid_.empty())
        suite::WriteSuiteGuid(keptGuid_);
    if (keptAutoSend_ != 0) {
        suite::WriteInstallDate();  // creates the store key when the uninstall removed it
        suite::WriteDwordValue(HKEY_LOCAL_MACHINE, suite::kStoreKey, L"AutoSend", keptAutoSend_);
        suite::WriteAutoSendDate(keptAutoSendDate_);
    }
    if (!suite::Snapshot().empty())
        suite::SaveInstalledDevices();
}

bool InstallerApp::CloseSurveyProgramsAndProbe()
{
    if (!CloseRunningSurveyPrograms(Seams().closeWaitMs))
        return false;
    // Files only: without SPINST_REGISTRY this pass leaves the registry alone.
    return RunPass(SPINST_FILES, ProbeFileCallback, nullptr);
}

bool InstallerApp::RunPass(UINT flags, PSP_FILE_CALLBACK_W callback, void* context)
{
    // Source files are looked up from the program folder, and files in use may be replaced at the
    // next restart.
    return SetupInstallFromInfSectionW(GetDesktopWindow(), inf_, section_.c_str(), flags, HKEY_LOCAL_MACHINE,
                                       programFolder_.c_str(), SP_COPY_NOOVERWRITE | SP_COPY_IN_USE_NEEDS_REBOOT,
                                       callback, context, nullptr, nullptr) != FALSE;
}

void InstallerApp::RealPass()
{
    // An uninstall runs the EXEC program before the pass, while the installed files are still
    // there; an install runs it after the pass.
    if (uninstall_ && !exec_.empty())
        RunAndWait(QuotedProgram(exec_), Seams().settleDelayMs);
    InstallPassState state;
    // Both results count: the pass can return success although the callback recorded an access
    // failure in state.
    bool passed = RunPass(SPINST_FILES | SPINST_REGISTRY, InstallFileCallback, &state) && !state.accessFailed;
    if (!passed)
        success_ = false;
    if (!passed && !uninstall_)
        RestoreKeptValues();
    if (passed && uninstall_)
        AfterUninstall();
    // A system found unsupported after the pass ends the run here: no writes, no EXEC program.
    if (passed && !uninstall_ && !AfterInstall())
        return;
    if (!uninstall_ && !exec_.empty())
        RunAndWait(QuotedProgram(exec_), Seams().settleDelayMs);
}

bool InstallerApp::AfterInstall()
{
    if (IsOsUnsupported(osKnown_ ? &os_ : nullptr))
        return false;
    // Comes first because it creates the store key that the later writes need.
    suite::WriteInstallDate();
    suite::SaveInstalledDevices();
    suite::WriteNewDeviceDefaults(switches_.mode);
    suite::WriteSuiteGuid(keptGuid_);
    DWORD major = 0, minor = 0;
    if (suite::IsRunningOnWow64() && suite::ReadUnsupportVersion(major, minor))
        suite::MirrorUnsupportVersion(major, minor);
    suite::WriteDwordValue(HKEY_LOCAL_MACHINE, suite::kStoreKey, L"AutoSend", keptAutoSend_);
    suite::WriteAutoSendDate(keptAutoSendDate_);
    suite::WriteDwordValue(HKEY_LOCAL_MACHINE, suite::kStoreKey, L"PRIMARY_LANGID", callerPrimary_);
    suite::WriteDwordValue(HKEY_LOCAL_MACHINE, suite::kStoreKey, L"SUB_LANGID", callerSub_);
    CreateDataFolder(InstallerDataFolder());
    return true;
}

void InstallerApp::AfterUninstall()
{
    if (!switches_.keepDataFolder)
        DeleteFolderTree(InstallerDataFolder());
    // Resolved through the still open SETUP.INI. The message texts needed after this were read in
    // advance by InstallerMessages::Load.
    std::wstring res = TargetPath(inf_, L"RES", kTargetChars);
    if (!res.empty())
        DeleteFolderTree(res);
    DeleteSuiteKeys();
}

void InstallerApp::FinalMessage()
{
    // Only an uninstall that is not silent ends with a message. A declined one arrives with
    // success_ false and shows PSVI04.
    if (!uninstall_ || switches_.silent)
        return;
    std::wstring text = success_ ? messages_.Text(L"PSVI03") : messages_.TextWithAppName(L"PSVI04");
    std::wstring caption = messages_.Text(L"PSVI05");
    if (!text.empty() && !caption.empty())
        messages_.Show(text, caption, MB_OK | MB_ICONINFORMATION);
}
