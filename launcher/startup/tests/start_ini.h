// The launcher INI parts that the start tests share: OS sections and two languages.
#pragma once
#include <string>

namespace startuptest {

// OS, LANGUAGE and CDTYPE of [KELVOR].
std::wstring StartKelvorKeys(const std::wstring& cdType);
// The OS sections (WinXP, WinVista, WinVista7) and the language sections.
std::wstring StartSections();
// The launcher INI of those parts alone.
std::wstring StartLauncherIni(const std::wstring& cdType);

}  // namespace startuptest
