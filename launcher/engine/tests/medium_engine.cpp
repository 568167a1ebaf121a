/*
 * Runs a script engine on a temporary folder that stands for the medium, so tests can resolve
 * variables and execute actions against real files. The launcher INI has to be written before
 * Start, which returns once the script has ended; only then does Run execute single sections.
 */
#include "medium_engine.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include "action_dispatch.h"

namespace svtest {

namespace {

constexpr DWORD kScriptEndMs = 10000;

}  // namespace

const wchar_t kEnglishAndGermanSections[] = L"[English]\nLANGID=9\nLANGSUBID=1\nEULA=eula_en.txt\nZKSLANG=EN\n"
                                            L"[German]\nLANGID=7\nLANGSUBID=0\nEULA=eula_de.txt\nZKSLANG=DE\n";

// The INI path is taken from medium, so medium has to be declared before ini.
MediumEngine::MediumEngine() : medium(L"kvsv"), ini(medium.file(L"Kelvor4.ini"))
{
}

MediumEngine::~MediumEngine()
{
    // Stops the engine while the temporary folder still exists, since members are destroyed only
    // after this body.
    engine.Stop();
}

void MediumEngine::WriteLauncherIni(const std::wstring& text)
{
    testsupport::WriteUtf16Ini(ini, text);
}

void MediumEngine::WriteMessageFile(const std::wstring& language, const std::wstring& text)
{
    const std::wstring folder = medium.file(L"res\\message\\" + language);
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    testsupport::WriteUtf16Ini(folder + L"\\message.ini", text);
}

// The engine runs its (empty) script to the end: a stopped engine would refuse every action.
// Messages are pumped meanwhile, since the main window may belong to this thread.
void MediumEngine::Start(HWND mainWindow)
{
    ASSERT_TRUE(engine.Start(ini, mainWindow, nullptr, L""));
    engine.NotifyInterfaceIdle();
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps around.
    while (!engine.WaitForThreadEnd(0) && GetTickCount() - start < kScriptEndMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        // Waits at most 10 ms, or less if a message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    ASSERT_TRUE(engine.WaitForThreadEnd(0)) << "the engine did not end its empty script";
}

std::wstring MediumEngine::Run(const std::wstring& section)
{
    return ExecuteAction(engine, ini, section);
}

}  // namespace svtest
