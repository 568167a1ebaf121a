// SETUP.EXE: installs, updates and removes the survey programs; always exits with 0.
#include <windows.h>
#include <shellapi.h>
#include <memory>

#include "installer_app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    std::vector<std::wstring> args;
    const wchar_t* commandLine = GetCommandLineW();
    int argc = 0;
    LPWSTR* argv = commandLine && *commandLine ? CommandLineToArgvW(commandLine, &argc) : nullptr;
    // Starts at 1 to skip the program name. If the command line cannot be split, argv is null and
    // the installer runs with no arguments.
    for (int i = 1; argv && i < argc; ++i)
        args.emplace_back(argv[i]);
    // The array and its strings are one block, released only after they have been copied.
    if (argv)
        LocalFree(argv);
    auto app = std::make_unique<InstallerApp>(InstallerProgramFolder(), std::move(args));
    app->Run();
    return 0;
}
