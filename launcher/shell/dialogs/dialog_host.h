// What the launcher's dialogs need from the rest of the launcher: the program, the main window,
// value expansion and variables of the engine, the debug log, the timer ids of the screen, the
// message box and the ways of opening a web page. The shell installs its host before the first
// dialog opens; the dialogs themselves know nothing else of the launcher.
#pragma once
#include <windows.h>
#include <string>

#include "host_slot.h"

namespace shell {

class DialogHost {
public:
    virtual ~DialogHost() = default;

    virtual HINSTANCE Instance() const = 0;
    virtual HWND MainWindow() const = 0;
    virtual int IconResource() const = 0;
    // Value expansion (INI, registry and variable references) with the engine's store.
    virtual std::wstring Expand(const std::wstring& text) = 0;
    virtual int VariableInt(const wchar_t* name) = 0;
    virtual void Log(const std::wstring& line) = 0;
    // The next id of the timer-id counter.
    virtual UINT_PTR NextTimerId() = 0;
    // A key of the message file's STRING section as written (no expansion of its own references).
    virtual std::wstring MessageRaw(const wchar_t* key) = 0;
    // The character set of the message file (never 0).
    virtual BYTE Charset() = 0;
    // The launcher's message box (right-to-left when the script asks for it).
    virtual int MessageBox(UINT style, HWND owner, const wchar_t* text, const wchar_t* caption) = 0;
    // Asks the exec-pipe server to open a file; false when there is no server. The answer is the
    // server's (above 32 is success; 0 when the server took the request but did not answer).
    virtual bool ExecPipeOpen(HWND owner, const std::wstring& file, DWORD& answer) = 0;
    // Opens a document with the shell; the ShellExecute result.
    virtual INT_PTR ShellOpen(HWND owner, const std::wstring& file) = 0;
};

// A dialog run before the shell has installed its host: this program's resources, no main window,
// no expansion, no variables, no log, the system's message box and the shell's document opening.
class DetachedDialogHost : public DialogHost {
public:
    HINSTANCE Instance() const override { return GetModuleHandleW(nullptr); }
    HWND MainWindow() const override { return nullptr; }
    int IconResource() const override { return 101; }
    std::wstring Expand(const std::wstring& text) override { return text; }
    int VariableInt(const wchar_t*) override { return 0; }
    void Log(const std::wstring&) override {}
    UINT_PTR NextTimerId() override { return nextTimer_++; }
    std::wstring MessageRaw(const wchar_t*) override { return std::wstring(); }
    BYTE Charset() override { return DEFAULT_CHARSET; }
    int MessageBox(UINT style, HWND owner, const wchar_t* text, const wchar_t* caption) override;
    bool ExecPipeOpen(HWND, const std::wstring&, DWORD&) override { return false; }
    INT_PTR ShellOpen(HWND owner, const std::wstring& file) override;

private:
    UINT_PTR nextTimer_ = 1;
};

using DialogHostSlot = HostSlot<DialogHost, DetachedDialogHost>;

inline DialogHost& Dialogs()
{
    return DialogHostSlot::Get();
}

}  // namespace shell
