// The shell's calls into the script engine: expansion, screen-file reads, conditions,
// variables, events, the debug log and the engine's life. One place to follow the engine's API.
#pragma once
#include <windows.h>
#include <string>

#include "resume_record.h"

namespace shell::bridge {

std::wstring Expand(const std::wstring& text);
// Bounded read of a key of an INI file through the engine's cache; missing reads as empty, a
// value longer than size - 1 characters is cut to that length.
std::wstring ReadKey(const wchar_t* file, const wchar_t* section, const wchar_t* key, size_t size);
// A condition section of the screen file, or the literals TRUE and FALSE.
bool ScreenCondition(const std::wstring& value, const std::wstring& screenFile);
bool PostEvent(const wchar_t* name, const wchar_t* value);
// The printer-port dialog of PORTSELECT, its answer left in the engine's variables.
void ShowPortSelect(HWND owner, HINSTANCE resources);
int GetVarInt(const wchar_t* name);
void SetVarInt(const wchar_t* name, int value);
std::wstring GetVarText(const wchar_t* name);
void SetVarText(const wchar_t* name, const std::wstring& value);

void InitLog(const wchar_t* iniPath);
void WriteLog(const wchar_t* text);

// A resume start names its rerun file and what may be restored from it (nullptr: everything).
bool Start(const wchar_t* iniPath, HWND window, HINSTANCE instance, const wchar_t* rerunPath,
           const resume::SavedRerun* saved = nullptr);
bool Running();
DWORD ThreadId();
// Copies the END_CDEJECT flag out, stops the engine thread and deletes the engine.
bool StopAndDelete();

}  // namespace shell::bridge

namespace shell::bridge {
// Tells the engine thread that the interface's message loop is about to run.
void NotifyIdle();
}  // namespace shell::bridge
