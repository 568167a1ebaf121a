/*
 * Asks running survey programs to close by broadcasting a registered message, and judges by their
 * named mutexes whether they have gone. The first mutex found in use is the one watched through
 * both rounds, so the call can block for about twice waitMs.
 */
#include "survey_closer.h"

#include "close_message.h"
#include "survey_mutexes.h"
#include "win_handles.h"

namespace {

constexpr size_t kNameChars = 1024;
constexpr DWORD kPollMs = 50;

// Created new: nobody holds it (it is closed again at once).
bool IsFree(const wchar_t* name)
{
    win::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, name));
    // The error is read right after the creation, before another call can replace it. A mutex that
    // cannot be created counts as held.
    return mutex && GetLastError() != ERROR_ALREADY_EXISTS;
}

// Waits up to waitMs, ending early once the program has let its mutex go.
void WaitForRelease(const std::wstring& name, DWORD waitMs)
{
    // The time is used in whole steps: 120 ms means up to three sleeps, 150 ms, and 0 means no
    // wait.
    for (DWORD waited = 0; waited < waitMs; waited += kPollMs) {
        if (!survey::NamedMutexExists(name.c_str()))
            return;
        Sleep(kPollMs);
    }
}

}  // namespace

bool FindRunningSurveyProgram(std::wstring& name)
{
    const wchar_t* names[] = {survey::kPanelMutexName, survey::kQuestAppMutexName, survey::kConsentMutexName};
    for (const wchar_t* candidate : names) {
        if (IsFree(candidate))
            continue;
        if (wcslen(candidate) < kNameChars)
            name = candidate;
        return true;
    }
    return false;
}

bool CloseRunningSurveyPrograms(DWORD waitMs)
{
    UINT closeMessage = survey::RegisterCloseMessage();
    std::wstring name;
    if (!FindRunningSurveyProgram(name))
        return true;
    for (int round = 0; round < 2; ++round) {
        if (IsFree(name.c_str()))
            return true;
        PostMessageW(HWND_BROADCAST, closeMessage, 0, 0);
        WaitForRelease(name, waitMs);
    }
    return IsFree(name.c_str());
}
