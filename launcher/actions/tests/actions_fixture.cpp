#include "actions_fixture.h"

#include <mutex>

#include "action_dispatch.h"
#include "action_registry.h"
#include "ini_cache.h"
#include "variables.h"

namespace actionstest {

namespace {

std::mutex g_sleepLock;
std::vector<DWORD> g_sleeps;

void RecordSleep(DWORD milliseconds)
{
    {
        // The lock ends before the short sleep, so other threads are not held up by it.
        std::lock_guard<std::mutex> lock(g_sleepLock);
        g_sleeps.push_back(milliseconds);
    }
    Sleep(5);  // polling loops still give the other process a moment
}

}  // namespace

void ActionsTest::SetUp()
{
    RegisterActions();
    machine_->sleep = RecordSleep;
    {
        // The list outlives the single test, so pauses left by an earlier one are dropped here.
        std::lock_guard<std::mutex> lock(g_sleepLock);
        g_sleeps.clear();
    }
    script_ = dir_.file(L"Kelvor4.ini");
    Set(L"DIR", dir_.path());
    Set(L"BIN", testsupport::ProgramDir());
}

void ActionsTest::TearDown()
{
}

std::wstring ActionsTest::Run(const std::wstring& sections, const std::wstring& section)
{
    testsupport::WriteUtf16Ini(script_, sections);
    // Each run rewrites the same path, so cached content of the previous script has to go.
    engine_.IniCache().Clear();
    return ExecuteAction(engine_, script_, section);
}

std::wstring ActionsTest::Var(const std::wstring& name)
{
    // Lookup's result is dropped; a test that must tell an undefined variable from an empty one
    // uses Defined.
    std::wstring value;
    engine_.Variables().Lookup(name, value);
    return value;
}

std::vector<DWORD> ActionsTest::Sleeps() const
{
    std::lock_guard<std::mutex> lock(g_sleepLock);
    return g_sleeps;
}

std::wstring TestProgram()
{
    return StandIn(L"kv_test_program.exe");
}

std::wstring StandIn(const wchar_t* name)
{
    return testsupport::JoinPath(testsupport::ProgramDir(), name);
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring WaitForRecord(const std::wstring& path, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps to zero.
    while (GetTickCount() - start < milliseconds) {
        // Share mode 0 makes the open fail while the writer still has the file open. The handle is
        // closed before reading, as it would shut out the second open too.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            const std::wstring text = testsupport::ReadUtf16(path);
            if (!text.empty())
                return text;
        }
        Sleep(20);
    }
    return std::wstring();
}

void WriteText(const std::wstring& path, const std::string& text)
{
    testsupport::WriteBytes(path, text.data(), text.size());
}

}  // namespace actionstest
