// Test ground of the start-up and language code: a medium folder with a launcher INI and message
// files, and an engine that knows the INI without running a script.
#pragma once
#include <windows.h>

#include <string>

#include "engine_fixture.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"

namespace svtest {

// The language sections of a medium in English (United States) and German (any), with their EULA
// and ZKSLANG keys.
extern const wchar_t kEnglishAndGermanSections[];

class MediumEngine {
public:
    MediumEngine();
    ~MediumEngine();

    // Writes the launcher INI "Kelvor4.ini" of the medium.
    void WriteLauncherIni(const std::wstring& text);
    // Writes res\message\<language>\message.ini.
    void WriteMessageFile(const std::wstring& language, const std::wstring& text);
    // Starts the engine and lets it run its script to the end, so that it holds the INI path and
    // the main window (and has run the host's start-up) while the test runs actions itself.
    void Start(HWND mainWindow = nullptr);
    // Runs one action section of the launcher INI through the dispatcher.
    std::wstring Run(const std::wstring& section);

    std::wstring Var(const std::wstring& name) { return engine.Variables().GetString(name); }
    bool Defined(const std::wstring& name) { return engine.Variables().IsDefined(name); }
    void Set(const std::wstring& name, const std::wstring& value) { engine.Variables().SetString(name, value); }

    testsupport::TempDir medium;
    std::wstring ini;
    enginetest::TestEngineHost host;
    CScriptEngine engine;
};

}  // namespace svtest
