// Entry of ZorvikQuest.exe.
#include <windows.h>

#include <cstdlib>

#include "quest_app.h"

// Hands the C runtime's parsed arguments to RunQuestionnaire and returns its result.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    return quest::RunQuestionnaire(instance, __argc, __wargv);
}
