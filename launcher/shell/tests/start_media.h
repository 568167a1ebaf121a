// The launcher INI parts that the start tests share: OS sections, two languages and their
// message files, a disc-information document.
#pragma once
#include <string>
#include <vector>

#include "recording_medium.h"

namespace shelltest {

// OS, LANGUAGE and CDTYPE of [KELVOR].
std::wstring StartKelvorKeys(const std::wstring& cdType);
// The OS sections (WinXP, WinVista, WinVista7) and the language sections.
std::wstring StartSections();
// The launcher INI of those parts alone.
std::wstring StartLauncherIni(const std::wstring& cdType);

// The launcher INI with the medium type, the two message files, and the script recording `names`
// after the action lines.
void WriteStartMedium(RecordingMedium& medium, const std::wstring& cdType, const std::wstring& actions,
                      const std::vector<std::wstring>& names, const std::wstring& sections = L"");
// CDC\medium.xml for the device "XY-100 series".
void WriteDiscDocument(RecordingMedium& medium);

}  // namespace shelltest
