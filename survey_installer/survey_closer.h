// Ending running survey programs before their files are replaced.
#pragma once
#include <windows.h>
#include <string>

// The first survey mutex that exists (panel, questionnaire, consent), or false.
bool FindRunningSurveyProgram(std::wstring& name);
// Broadcasts ZORVIKPANEL_CLOSE at most twice while a survey program holds its mutex, each time
// waiting up to waitMs for it to go; true when none runs any more.
bool CloseRunningSurveyPrograms(DWORD waitMs);
