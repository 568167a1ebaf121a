// ZorvikStage: installs section PREINSTALL of the SETUP.INI beside the library and fills the
// suite registry store values that are still missing. Shows nothing, always returns 0.
#include <windows.h>
#include <setupapi.h>
#include <string>

#include "driver_version.h"
#include "text_convert.h"
#include "queue_callbacks.h"
#include "suite_registry.h"

namespace {

HMODULE g_module = nullptr;

std::wstring Widen(const char* text)
{
    return text ? textconv::FromAnsi(text) : std::wstring();
}

// The installer's results per notification, without its access step.
UINT CALLBACK StageFileCallback(PVOID, UINT n, UINT_PTR param1, UINT_PTR)
{
    if (n != SPFILENOTIFY_ENDCOPY)
        return InstallNotificationResult(n);
    auto* paths = reinterpret_cast<const FILEPATHS_A*>(param1);
    if (paths != nullptr && paths->Target != nullptr)
        RemovePendingDelete(Widen(paths->Target));
    return 0;
}

// The launcher hosting this library must not be ended by a failed condition: it is reported
// to the debugger output in the assertion report's form and the call returns.
void ReportFailedCondition(const char* condition, const char* source, int line)
{
    char text[256];
    wsprintfA(text, "Assertion failed: %s, file %s, line %d\n", condition, source, line);
    OutputDebugStringA(text);
}


void FillMissingStoreValues()
{
    if (!suite::ReadInstallDate())
        suite::WriteInstallDate();
    DWORD major = 0, minor = 0;
    if (!suite::ReadUnsupportVersion(major, minor))
        suite::WriteDefaultUnsupportVersion();
    if (suite::LoadValidGuid().empty())
        suite::WriteSuiteGuid(L"");
}

}  // namespace

extern "C" DWORD WINAPI DriverFileInstaller(DWORD, DWORD)
{
    char path[MAX_PATH + 1] = {};
    DWORD nameSize = GetModuleFileNameA(g_module, path, MAX_PATH);
    if (nameSize == 0 || nameSize >= MAX_PATH) {
        ReportFailedCondition("name_size > 0", "ZORVIKPRE", 874);
        return 0;
    }
    std::string folder(path);
    folder.resize(folder.find_last_of("\\/:") + 1);
    std::string control = folder + "SETUP.INI";
    HINF inf = SetupOpenInfFileA(control.c_str(), nullptr, INF_STYLE_WIN4, nullptr);
    if (inf == INVALID_HANDLE_VALUE)
        return 0;
    if (!IsNewerThanPreinstaller(ParseCopyVersion(InstalledCopyVersionText(inf))) &&
        SetupInstallFromInfSectionA(GetDesktopWindow(), inf, "PREINSTALL", SPINST_FILES | SPINST_REGISTRY,
                                    HKEY_LOCAL_MACHINE, folder.c_str(), SP_COPY_NOOVERWRITE | SP_COPY_IN_USE_NEEDS_REBOOT,
                                    StageFileCallback, nullptr, nullptr, nullptr))
        FillMissingStoreValues();
    SetupCloseInfFile(inf);
    return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}
