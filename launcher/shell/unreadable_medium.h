// A medium the launcher cannot read ends the run with one message box that names the file and an
// exit code that is not 0, instead of a window that closes in silence.
#pragma once
#include <string>

namespace shell {

// The exit code of such a run: the launcher's general failure.
constexpr int kUnreadableMediumExitCode = static_cast<int>(0x80000000u);
// The caption of the message box.
constexpr wchar_t kUnreadableMediumCaption[] = L"Druvex Setup";

// The file that could not be read; the first one of a run is the one reported.
void NoteUnreadableFile(const std::wstring& path);
void ForgetUnreadableFile();
// exitCode as it is, or, when a file was noted, kUnreadableMediumExitCode after the message box
// naming it has been answered.
int ReportUnreadableMedium(int exitCode);

}  // namespace shell
