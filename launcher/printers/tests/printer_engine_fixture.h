// What the engine-level printer tests share: a test printer machine whose set-up interface and
// driver update do the real work on the prefix (through the stand-in library) while recording
// what they were asked, and an engine that runs a script against a recorder window.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "inf_decoration.h"
#include "machine_table.h"
#include "script_engine.h"

namespace printertest {

struct MachineRecord {
    std::vector<std::wstring> printUiArguments;
    std::vector<std::pair<std::wstring, std::wstring>> driverUpdates;  // hardware id, INF
    std::vector<DWORD> waits;                                        // requested milliseconds
};

// Replaces the printer entries of the machine table for the scope. Waits are shortened fifty
// times.
class TestPrinterMachine {
public:
    TestPrinterMachine();
    ~TestPrinterMachine();
    TestPrinterMachine(const TestPrinterMachine&) = delete;
    TestPrinterMachine& operator=(const TestPrinterMachine&) = delete;

    MachineRecord Record() const;
    void SetInstallationsPending(bool pending);
    // What the set-up interface answers on its next calls (the library or the entry missing), and
    // the queues that another program adds while it runs.
    void SetPrintUi(PrintUiCall answer, std::vector<std::wstring> meanwhile = {});
    // Queues the set-up interface adds on its next call instead of the one it is asked for.
    void SetExtraQueues(std::vector<std::wstring> names);
    // Waits last requested / divisor milliseconds (50 at first).
    void SetWaitDivisor(DWORD divisor);

private:
    MachineSeam::Override scope_;
};

// Wine shows a program the Windows version it was started under. True in a copy of this test
// program started under Windows XP, where the case goes on; here the case is run in such a copy,
// its result is reported as this case's, and the answer is false.
bool InCopyOnWindowsXp();

// A script run on the engine thread with a recorder window as the main window.
class ScriptRun {
public:
    ScriptRun();
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // Writes the script (the launcher INI) and starts the engine; before its thread starts, the
    // hook may set variables and the engine's state.
    void Start(const std::wstring& script, std::function<void(CScriptEngine&)> before = {});
    bool WaitForEnd(DWORD milliseconds);
    std::wstring Var(const std::wstring& name);
    CScriptEngine& engine() { return engine_; }
    enginetest::RecorderWindow& window() { return window_; }
    const testsupport::TempDir& dir() const { return dir_; }
    const std::wstring& ini() const { return ini_; }

private:
    testsupport::TempDir dir_{L"kvrun"};
    std::wstring ini_;
    enginetest::RecorderWindow window_;
    enginetest::TestEngineHost host_;
    CScriptEngine engine_;
};

// How long an engine-level step may take under Wine.
constexpr DWORD kStepWait = 20000;

}  // namespace printertest
