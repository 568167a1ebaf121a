/*
 * Runs launcher scripts whose actions talk to the main window. RunLines wraps its lines into a
 * script with one procedure and hands it to RunScript, which writes the INI, starts the engine and
 * returns once the end message has reached the recording window. Sent then picks messages out of
 * that recording, in order of arrival.
 */
#include "script_window_fixture.h"

#include "action_registry.h"
#include "engine_protocol.h"
#include "variables.h"

namespace actionstest {

void ScriptWindowTest::SetUp()
{
    RegisterActions();
}

void ScriptWindowTest::TearDown()
{
    engine_.Stop();
}

// The lines must end with a line break, because END=END is appended directly to them.
void ScriptWindowTest::RunLines(const std::wstring& lines, const std::wstring& sections, const std::wstring& kelvor)
{
    RunScript(L"[KELVOR]\nSCRIPT=MAIN\n" + kelvor + L"[MAIN]\nP\n[P]\nBEGIN=B\n[B]\n" + lines + L"END=END\n" + sections);
}

void ScriptWindowTest::RunScript(const std::wstring& text, const std::wstring& rerunPath)
{
    const std::wstring ini = dir_.file(L"Kelvor4.ini");
    testsupport::WriteUtf16Ini(ini, text);
    engine_.NotifyInterfaceIdle();
    ASSERT_TRUE(engine_.Start(ini, window_.hwnd(), GetModuleHandleW(nullptr), rerunPath));
    ASSERT_TRUE(window_.WaitFor(WM_SCRIPT_END, 20000));
}

std::vector<enginetest::RecordedMessage> ScriptWindowTest::Sent(UINT message) const
{
    std::vector<enginetest::RecordedMessage> found;
    for (const enginetest::RecordedMessage& m : window_.Messages())
        if (m.message == message)
            found.push_back(m);
    return found;
}

}  // namespace actionstest
