// The one shell state of the process.
#include "shell_state.h"
#include <new>

namespace shell {

ShellState& Shell()
{
    static ShellState state;
    return state;
}

void InitShellGlobals()
{
    ShellState& s = Shell();
    HINSTANCE instance = s.instance;
    int classCounter = s.classCounter;  // window classes stay numbered for the whole process
    s.images.reset();
    s.deviceRing.reset();
    s.~ShellState();
    new (&s) ShellState();
    s.instance = instance;
    s.classCounter = classCounter;
    s.height = GetSystemMetrics(SM_CYCAPTION) + kMainClientHeight;
    s.destroying.assign(20, {nullptr, 0});
}

}  // namespace shell
