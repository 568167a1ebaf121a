// The box is shown after the message loop, when the main window and the engine are gone: there
// is no message file to take a text from at that point (it may be what could not be read), so
// the text is fixed English.
#include "unreadable_medium.h"

#include <windows.h>

namespace shell {
namespace {

std::wstring g_unreadable;  // interface thread only

}  // namespace

void NoteUnreadableFile(const std::wstring& path)
{
    if (g_unreadable.empty())
        g_unreadable = path.empty() ? L"(no file name)" : path;
}

void ForgetUnreadableFile()
{
    g_unreadable.clear();
}

int ReportUnreadableMedium(int exitCode)
{
    if (g_unreadable.empty())
        return exitCode;
    const std::wstring text =
        L"Setup cannot read this file of the installation medium and stops:\n\n" + g_unreadable;
    g_unreadable.clear();
    MessageBoxW(nullptr, text.c_str(), kUnreadableMediumCaption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return kUnreadableMediumExitCode;
}

}  // namespace shell
