// One run of the survey installer: switches, run mutex, rights and system checks, keeping the
// old copy's identifier, auto-send answer and device tree, closing survey programs, the passes
// over SETUP.INI, the suite registry store and the caller's completion flag.
#pragma once
#include <windows.h>
#include <setupapi.h>
#include <string>
#include <vector>

#include "installer_messages.h"
#include "installer_switches.h"

class InstallerApp {
public:
    // programFolder ends with a backslash (or colon); args follow the program name.
    InstallerApp(std::wstring programFolder, std::vector<std::wstring> args);
    ~InstallerApp();
    InstallerApp(const InstallerApp&) = delete;
    InstallerApp& operator=(const InstallerApp&) = delete;

    void Run();
    bool succeeded() const { return success_; }

private:
    void Work();
    void ReportUnknownProgramFolder();
    bool TakeRunMutex();
    void ReadCallerKey();
    void LoadMessages();
    void ReportMissingRights();
    void ConfirmAutoSend();
    bool DecideUninstallAndAsk();
    void InstallOrUninstall();
    bool OpenControlFile();
    std::wstring ExecCommand() const;
    void KeepOldCopyValues();
    void RestoreKeptValues();
    bool CloseSurveyProgramsAndProbe();
    bool RunPass(UINT flags, PSP_FILE_CALLBACK_W callback, void* context);
    void RealPass();
    // False when the system turned out unsupported: the run then ends without further writes.
    bool AfterInstall();
    void AfterUninstall();
    void FinalMessage();

    std::wstring programFolder_;
    std::vector<std::wstring> args_;
    InstallerSwitches switches_;
    bool uninstall_ = false;
    OSVERSIONINFOEXW os_ = {};
    bool osKnown_ = false;
    HANDLE runMutex_ = nullptr;
    HINF inf_ = INVALID_HANDLE_VALUE;
    std::wstring section_;
    std::wstring exec_;
    InstallerMessages messages_;
    DWORD callerPrimary_ = 0, callerSub_ = 0;
    std::wstring keptGuid_;
    DWORD keptAutoSend_ = 0;
    ULONGLONG keptAutoSendDate_ = 0;
    bool newerInstalled_ = false;
    bool oldCopyRemoved_ = false;
    bool success_ = true;
};

// Folder of the running program up to and including its last backslash or colon; empty when
// it cannot be read.
std::wstring InstallerProgramFolder();
