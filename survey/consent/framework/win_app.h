// The application object of a dialog-based program: InitInstance runs the program,
// ExitInstance gives the process exit code; one instance per process.
#pragma once
#include <windows.h>
#include <string>

namespace framework {

class WinApp {
public:
    WinApp();
    virtual ~WinApp();
    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    // Runs InitInstance, then ExitInstance, and returns the latter's result.
    int Run(HINSTANCE instance, const wchar_t* commandLine);

    virtual BOOL InitInstance() = 0;
    virtual int ExitInstance() = 0;

    HINSTANCE instance() const { return instance_; }
    const std::wstring& commandLine() const { return commandLine_; }
    void SetCommandLine(std::wstring text) { commandLine_ = std::move(text); }

    static WinApp* Current();

protected:
    HINSTANCE instance_ = nullptr;
    std::wstring commandLine_;
};

// The program's command line without the program name (what WinMain receives).
std::wstring ArgumentsOf(const wchar_t* fullCommandLine);

}  // namespace framework
