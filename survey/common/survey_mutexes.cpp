#include "survey_mutexes.h"

#include "win_handles.h"

namespace survey {

std::wstring QuestModelMutexName(const std::wstring& model)
{
    return L"Global\\" + model + L"_" + kQuestModelMutexSuffix;
}

bool NamedMutexExists(const wchar_t* name)
{
    win::UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, name));
    if (mutex)
        return true;
    // A mutex created by another user with a stricter descriptor still exists.
    return GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace survey
