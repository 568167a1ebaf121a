// A script run on the engine thread with a recorder window as the main window: for the actions
// whose work is a request to the window.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "script_engine.h"
#include "variables.h"
#include "test_support.h"

namespace actionstest {

class ScriptWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the lines as the BEGIN section of the only procedure P (after [KELVOR] with the keys
    // given) and waits for the end of the run.
    void RunLines(const std::wstring& lines, const std::wstring& sections = L"", const std::wstring& kelvor = L"");
    // Runs a whole launcher INI.
    void RunScript(const std::wstring& ini, const std::wstring& rerunPath = L"");
    std::vector<enginetest::RecordedMessage> Sent(UINT message) const;
    std::wstring Var(const wchar_t* name) { return engine_.Variables().GetString(name); }

    testsupport::TempDir dir_;
    enginetest::RecorderWindow window_;
    enginetest::TestEngineHost host_;
    CScriptEngine engine_;
};

}  // namespace actionstest
