#include "printer_engine_fixture.h"

#include <mutex>

#include <gtest/gtest.h>

#include "engine_protocol.h"
#include "fake_device.h"
#include "print_setup.h"
#include "action_registry.h"
#include "printer_actions.h"
#include "variables.h"
#include "wine_prefix.h"

namespace printertest {
namespace {

// The engine thread calls the entries while the test thread changes the answers and reads the
// record, so every access to the other fields is made under the lock.
struct MachineState {
    std::mutex lock;
    MachineRecord record;
    bool pending = false;
    PrintUiCall printUiAnswer = PrintUiCall::Called;
    std::vector<std::wstring> meanwhileQueues;
    std::vector<std::wstring> extraQueues;
    DWORD waitDivisor = 50;
};

MachineState& State()
{
    static MachineState state;
    return state;
}

// Queues that appear "meanwhile" are added whatever the answer, as another program would add
// them while the set-up interface runs; the requested queue only when the entry is called.
PrintUiCall TestPrintUiEntry(HWND, HINSTANCE, const wchar_t* arguments, int)
{
    MachineState& state = State();
    std::vector<std::wstring> extra, meanwhile;
    PrintUiCall answer = PrintUiCall::Called;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.record.printUiArguments.push_back(arguments);
        answer = state.printUiAnswer;
        // Swapping empties the stored list, so these queues are added by one call only. The extra
        // queues stay stored until a call that is really answered as Called. The lock is released
        // before the installs start.
        meanwhile.swap(state.meanwhileQueues);
        if (answer == PrintUiCall::Called)
            extra.swap(state.extraQueues);
    }
    printsetup::PrinterSetupRequest request;
    // Arguments that cannot be read add no queue, but the call is already recorded and still gets
    // the prepared answer.
    if (!printsetup::ParsePrinterSetupArguments(arguments, request))
        return answer;
    for (const std::wstring& name : meanwhile) {
        // The other program's queue keeps the model, port and INF of the request and differs only
        // in its name.
        printsetup::PrinterSetupRequest other = request;
        other.name = name;
        printsetup::InstallPrinterQueue(other);
    }
    if (answer != PrintUiCall::Called)
        return answer;
    if (extra.empty()) {
        printsetup::InstallPrinterQueue(request);
        return answer;
    }
    // The named queues replace the one requested; they are not added to it.
    for (const std::wstring& name : extra) {
        request.name = name;
        printsetup::InstallPrinterQueue(request);
    }
    return answer;
}

BOOL TestUpdateDriver(HWND, const wchar_t* hardwareId, const wchar_t* infPath, DWORD, BOOL*)
{
    {
        // Noted before the update is tried, so failed attempts are in the record as well.
        std::lock_guard<std::mutex> guard(State().lock);
        State().record.driverUpdates.emplace_back(hardwareId, infPath);
    }
    return printsetup::UpdateDeviceDriver(hardwareId, infPath) == ERROR_SUCCESS;
}

// Answers at once, whatever timeout is given: WAIT_TIMEOUT means that installations are still
// pending.
DWORD TestWaitNoPendingInstallEvents(DWORD)
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().pending ? WAIT_TIMEOUT : WAIT_OBJECT_0;
}

DWORD TestWaitLength(DWORD requested)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().record.waits.push_back(requested);
    // Whole-number division: 3000 / 50 gives 60, and a request shorter than the divisor gives no
    // wait at all.
    return requested / State().waitDivisor;
}

// The state outlives each machine, so answers and records of an earlier test would otherwise carry
// over. The lock is not recursive, so the caller must not hold it.
void ResetState()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().record = MachineRecord();
    State().pending = false;
    State().printUiAnswer = PrintUiCall::Called;
    State().meanwhileQueues.clear();
    State().extraQueues.clear();
    State().waitDivisor = 50;
}

}  // namespace

TestPrinterMachine::TestPrinterMachine()
{
    // Reset first: once the entries are in place, a call could be recorded and then wiped.
    ResetState();
    scope_->printUIEntry = TestPrintUiEntry;
    scope_->updateDriverForPlugAndPlayDevices = TestUpdateDriver;
    scope_->cmpWaitNoPendingInstallEvents = TestWaitNoPendingInstallEvents;
    scope_->waitLength = TestWaitLength;
}

TestPrinterMachine::~TestPrinterMachine() = default;

MachineRecord TestPrinterMachine::Record() const
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().record;
}

void TestPrinterMachine::SetInstallationsPending(bool pending)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().pending = pending;
}

void TestPrinterMachine::SetPrintUi(PrintUiCall answer, std::vector<std::wstring> meanwhile)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().printUiAnswer = answer;
    State().meanwhileQueues = std::move(meanwhile);
}

void TestPrinterMachine::SetExtraQueues(std::vector<std::wstring> names)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().extraQueues = std::move(names);
}

void TestPrinterMachine::SetWaitDivisor(DWORD divisor)
{
    std::lock_guard<std::mutex> guard(State().lock);
    // A divisor of 0 becomes 1, which keeps the division possible and leaves waits at full length.
    State().waitDivisor = divisor ? divisor : 1;
}

bool InCopyOnWindowsXp()
{
    if (testsupport::IsWindowsVersionCopy())
        return true;
    // There is a current test only while one is running, so this must be called from inside a test
    // case. The copy is told which case to run as "Suite.Name".
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const testsupport::VersionCopyRun run = testsupport::RunCaseUnderWindowsVersion(name, L"winxp");
    EXPECT_TRUE(run.passed) << "under Windows XP: " << run.report;
    return false;
}

ScriptRun::ScriptRun() : ini_(dir_.file(L"Kelvor4.ini"))
{
    RegisterActions();
    RegisterPrinterActions();
}

ScriptRun::~ScriptRun()
{
    // Stops the engine while the window, the host and the folder it was given still exist.
    engine_.Stop();
}

void ScriptRun::Start(const std::wstring& script, std::function<void(CScriptEngine&)> before)
{
    testsupport::WriteUtf16Ini(ini_, script);
    engine_.NotifyInterfaceIdle();
    // The hook is copied because host_ outlives this call's parameter. DIR is set first, so the
    // hook can use or replace it.
    host_.initVariables = [this, before](CScriptEngine& engine) {
        engine.Variables().SetString(L"DIR", dir_.path());
        if (before)
            before(engine);
    };
    engine_.Start(ini_, window_.hwnd(), GetModuleHandleW(nullptr), L"");
}

bool ScriptRun::WaitForEnd(DWORD milliseconds)
{
    return window_.WaitFor(WM_SCRIPT_END, milliseconds);
}

std::wstring ScriptRun::Var(const std::wstring& name)
{
    std::wstring value;
    engine_.Variables().Lookup(name, value);
    return value;
}

}  // namespace printertest
