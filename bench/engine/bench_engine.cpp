// Figures of the script engine: dispatcher lines per second over a 1000-line section of LET, CALC,
// IF and GOSUB lines (debug log off, then on), and expansions per second of a 1 KB value with
// twenty references against a store of 1000 variables.
#include <windows.h>

#include <cstdio>
#include <string>

#include "action_dispatch.h"
#include "action_registry.h"
#include "debug_log.h"
#include "ini_cache.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"

namespace {

// The process id in the name keeps two runs at the same time from sharing a file.
std::wstring TempFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name + std::to_wstring(GetCurrentProcessId()) + L".ini";
}

// 1000 lines: 250 each of LET, CALC, IF (with its ENDIF counted apart) and GOSUB.
std::wstring BuildScript(int& actionLines)
{
    std::wstring main = L"[MAIN]\n";
    actionLines = 0;
    // 250 passes of five lines bring actionLines to 1250, ENDIF included; the lines of the
    // sections they name are not counted.
    for (int i = 0; i < 250; ++i) {
        main += L"LET=SET\nCALC=ADD\nIF=CHECK\nENDIF\nGOSUB=SUB\n";
        actionLines += 5;
    }
    return main + L"[SET]\n%A%=%B%x\n[ADD]\nN=%N%+1\n[CHECK]\nIFLT=%N%,100000\n[SUB]\nLOG=line %N%\n";
}

double Seconds(LARGE_INTEGER start, LARGE_INTEGER end, LARGE_INTEGER frequency)
{
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void BenchDispatcher(CScriptEngine& engine, const std::wstring& script, int actionLines, const wchar_t* label)
{
    const int rounds = 20;
    // N starts again at 0 for each label. MAIN adds 1 to it 250 times, so the warm-up and 20
    // rounds end at 21 * 250 = 5250, and the test against 100000 in CHECK comes out the same
    // throughout.
    engine.Variables().SetString(L"N", L"0");
    ExecuteAction(engine, script, L"MAIN");  // parse once, outside the timing
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < rounds; ++i)
        ExecuteAction(engine, script, L"MAIN");
    QueryPerformanceCounter(&end);
    const double seconds = Seconds(start, end, frequency);
    wprintf(L"dispatcher, log %ls: %d lines in %.3f s, %.0f lines/s\n", label, actionLines * rounds, seconds,
            actionLines * rounds / seconds);
}

void BenchExpansion(CScriptEngine& engine)
{
    for (int i = 0; i < 1000; ++i)
        engine.Variables().SetString(L"VAR" + std::to_wstring(i), L"value-" + std::to_wstring(i));
    std::wstring text;
    for (int i = 0; i < 20; ++i) {
        // The references run from VAR0 in steps of 50 to VAR950, so they are spread over the
        // store.
        text += L"%VAR" + std::to_wstring(i * 50) + L"%";
        text += std::wstring(44, L'.');
    }
    // The references take 6 + 7 + 18 * 8 = 157 characters and the dots 880, 1037 together. The
    // resize cuts 13 dots off the end, so all twenty references stay whole.
    text.resize(1024, L'.');
    const int rounds = 20000;
    // Summing the sizes puts each result to use; total / rounds in the output is the length of one
    // expanded text.
    size_t total = 0;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < rounds; ++i)
        total += engine.ExpandMacro(text).size();
    QueryPerformanceCounter(&end);
    const double seconds = Seconds(start, end, frequency);
    wprintf(L"expansion of %zu chars with 20 references, 1000 variables: %d in %.3f s, %.0f expansions/s (%zu)\n",
            text.size(), rounds, seconds, rounds / seconds, total / rounds);
}

}  // namespace

int main()
{
    const std::wstring script = TempFile(L"kvbench_script");
    int actionLines = 0;
    RegisterActions();
    testsupport::WriteUtf16Ini(script, BuildScript(actionLines));
    {
        // The scope ends this engine before the log is set up, so the run with the log on starts
        // with a fresh one.
        CScriptEngine engine;
        BenchDispatcher(engine, script, actionLines, L"off");
    }
    const std::wstring logIni = TempFile(L"kvbench_log");
    WritePrivateProfileStringW(L"LOG", L"FORMAT", L"1", logIni.c_str());
    WritePrivateProfileStringW(L"LOG", L"NOT_DELETE", L"1", logIni.c_str());
    // InitDebugLog takes no argument, so the ini is written and its path set before the call.
    SetLauncherIniPath(logIni.c_str());
    InitDebugLog();
    {
        CScriptEngine engine;
        BenchDispatcher(engine, script, actionLines, L"on");
        BenchExpansion(engine);
    }
    DeleteFileW(GetDebugLogPath().c_str());
    DeleteFileW(logIni.c_str());
    DeleteFileW(script.c_str());
    return 0;
}
