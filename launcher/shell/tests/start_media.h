// The launcher INI parts that the start tests share: OS sections, two languages and their
// message files, a disc-information document.
#pragma once
#include <string>

#include "recording_medium.h"

namespace shelltest {

extern const wchar_t kStartKelvorKeys[];  // OS, LANGUAGE and CDTYPE=%CD_TYPE% of [KELVOR]
extern const wchar_t kStartSections[];    // the OS and language sections

// The launcher INI with CDTYPE set, the two message files, and the script recording `names` after
// the action lines.
void WriteStartMedium(RecordingMedium& medium, const std::wstring& cdType, const std::wstring& actions,
                      const std::vector<std::wstring>& names, const std::wstring& sections = L"");
// CDC\medium.xml for the device "XY-100 series".
void WriteDiscDocument(RecordingMedium& medium);

}  // namespace shelltest
