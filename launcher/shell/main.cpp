// Kelvor.exe: the setup launcher.
#include <windows.h>
#include "launcher_entry.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    return shell::KelvorMain(instance, showCommand);
}
