// Names of the survey programs' named mutexes (global namespace).
#pragma once
#include <windows.h>
#include <string>

namespace survey {

inline constexpr wchar_t kConsentMutexName[] = L"Global\\BRIVANE_ZORVIKCONSENT";
inline constexpr wchar_t kQuestAppMutexName[] = L"Global\\APP_78D84DC5-5F4F-4B57-8540-D4D89617ADA8";
inline constexpr wchar_t kQuestModelMutexSuffix[] = L"MDL_E9624365-E188-497D-A83E-9FEE5F248714";
inline constexpr wchar_t kPanelMutexName[] = L"Global\\BRIVANE_ZORVIKPANEL";
inline constexpr wchar_t kInstallerMutexName[] = L"Global\\ZORVIKINSTALLER";
inline constexpr wchar_t kInstallerUninstallMutexName[] = L"Global\\ZORVIKINSTALLER_UNINSTALL";

// "Global\" + model + "_" + kQuestModelMutexSuffix.
std::wstring QuestModelMutexName(const std::wstring& model);

// True when a mutex of that name exists (opened for SYNCHRONIZE, or present but not accessible).
bool NamedMutexExists(const wchar_t* name);

}  // namespace survey
