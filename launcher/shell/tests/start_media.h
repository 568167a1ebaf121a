// The media of the start tests through Kelvor.exe: the launcher INI parts of the start tests
// (start_ini.h) with the two languages' message files, a disc-information document.
#pragma once
#include <string>
#include <vector>

#include "recording_medium.h"

namespace shelltest {

// The launcher INI with the medium type, the two message files, and the script recording `names`
// after the action lines.
void WriteStartMedium(RecordingMedium& medium, const std::wstring& cdType, const std::wstring& actions,
                      const std::vector<std::wstring>& names, const std::wstring& sections = L"");
// CDC\medium.xml for the device "XY-100 series".
void WriteDiscDocument(RecordingMedium& medium);

}  // namespace shelltest
