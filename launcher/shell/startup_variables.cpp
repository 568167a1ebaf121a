// Paths follow the medium's layout: SRC\res\bitmap, SRC\res\screen, SRC\res\message\<LANG>.
#include "startup_variables.h"
#include <windows.h>
#include <string>
#include "script_engine.h"
#include "shell_state.h"
#include "variables.h"

namespace shell {

void SetStartupVariables(CScriptEngine& engine)
{
    KV4VARMACRO& vars = engine.Variables();
    std::wstring src = Shell().sourceFolder;
    while (!src.empty() && src.back() == L'\\')
        src.pop_back();
    // A LANG that is already defined is kept, otherwise it is English; the value also picks the
    // message folder below.
    std::wstring lang = vars.IsDefined(L"LANG") ? vars.GetString(L"LANG") : std::wstring(L"English");
    vars.SetString(L"SRC", src);
    vars.SetString(L"LANG", lang);
    vars.SetString(L"BITMAP", src + L"\\res\\bitmap");
    vars.SetString(L"SCREEN", src + L"\\res\\screen");
    vars.SetString(L"MESSAGE", src + L"\\res\\message\\" + lang + L"\\message.ini");
    SetScreenVariables(engine);
}

// Needs nothing from the paths, so it can run again by itself to pick up a changed screen size.
void SetScreenVariables(CScriptEngine& engine)
{
    KV4VARMACRO& vars = engine.Variables();
    vars.SetInt(L"SCREENWIDTH", GetSystemMetrics(SM_CXSCREEN));
    vars.SetInt(L"SCREENHEIGHT", GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace shell
