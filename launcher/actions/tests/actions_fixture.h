// Test ground of the file and program actions: a script file in a scratch folder run through the
// dispatcher, the stand-ins beside the test program, and the machine table's sleep made instant.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "machine_table.h"
#include "script_engine.h"
#include "variables.h"

namespace actionstest {

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the script and runs one of its sections through the dispatcher.
    std::wstring Run(const std::wstring& sections, const std::wstring& section = L"MAIN");
    std::wstring Var(const std::wstring& name);
    bool Defined(const std::wstring& name) { return engine_.Variables().IsDefined(name); }
    void Set(const std::wstring& name, const std::wstring& value) { engine_.Variables().SetString(name, value); }

    // The pauses the actions asked for, in milliseconds (none are really waited).
    std::vector<DWORD> Sleeps() const;

    MachineSeam::Override machine_;  // restored after the test
    testsupport::TempDir dir_;
    std::wstring script_;
    CScriptEngine engine_;
};

std::wstring TestProgram();   // the program stand-in beside the test program
std::wstring StandIn(const wchar_t* name);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Waits (bounded) until the file exists and can be read whole; its text, or "" on time-out.
std::wstring WaitForRecord(const std::wstring& path, DWORD milliseconds = 10000);
void WriteText(const std::wstring& path, const std::string& text);

}  // namespace actionstest
