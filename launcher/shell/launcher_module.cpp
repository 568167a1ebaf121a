// The instance is the one WinMain was given; the RichEdit library is loaded from the system folder.
#include "launcher_module.h"

#include "system_library.h"
#include "win_handles.h"

namespace shell {
namespace {

struct LauncherModule {
    HINSTANCE instance = nullptr;
    win::UniqueModule richEdit;
    bool richEdit20 = false;
};

LauncherModule& Module()
{
    static LauncherModule module;
    return module;
}

}  // namespace

HINSTANCE LauncherInstance()
{
    return Module().instance;
}

void SetLauncherInstance(HINSTANCE instance)
{
    Module().instance = instance;
}

void LoadRichEdit()
{
    LauncherModule& m = Module();
    m.richEdit.reset(LoadSystemLibrary(L"Riched20.DLL"));
    m.richEdit20 = static_cast<bool>(m.richEdit);
    if (!m.richEdit)
        m.richEdit.reset(LoadSystemLibrary(L"RICHED32.DLL"));
}

void FreeRichEdit()
{
    Module().richEdit.reset();
    Module().richEdit20 = false;
}

bool RichEdit20()
{
    return Module().richEdit20;
}

}  // namespace shell
