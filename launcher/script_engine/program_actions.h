// The actions that start outside code and report its outcome in EXITCODE: OPEN (shell, preferably
// through the exec pipe), APPL (an installer, waited for), DLL (DriverFileInstaller of a library
// that the script names) and UNZIPINSTALL (a program from an extracted download).
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "action_dispatch.h"

class CScriptEngine;

void DoOpen(CScriptEngine& engine, const ActionCall& call);
void DoAppl(CScriptEngine& engine, const ActionCall& call);
void DoDLL(CScriptEngine& engine, const ActionCall& call);
void DoUnzipInstall(CScriptEngine& engine, const ActionCall& call);

// Registers MKDIR, RMDIR, FILECOPY, WRITEPPSTRING, DELETE_FOLDER, OPEN, APPL, DLL and UNZIPINSTALL
// with the dispatcher.
void RegisterFileAndProgramActions();

constexpr wchar_t kCancelEventName[] = L"KELVOR4_CANCEL_EVENT";
constexpr DWORD kCancelledExitCode = 128;
// Command lines are bounded to 1023 characters; a longer one is refused, never cut.
constexpr size_t kMaxCommandLineChars = 1023;

// "path" in double quotes, then a blank and the options when there are any; empty when the path
// holds a double quote or the line does not fit.
std::wstring QuotedCommandLine(const std::wstring& path, const std::wstring& options, bool blankAlways);

// DLL's argument slots, filled from the PARAMETER values (type word, value).
enum class SlotType { None, Dword, DwordPointer, Text };
struct DllSlot {
    SlotType type = SlotType::None;
    DWORD value = 0;
    std::wstring raw;         // the value text as written, for the write-back
    wchar_t text[260] = {};
};
constexpr int kDllSlots = 8;
// Walks the values (as written) into the slots, expanding each value taken.
void FillDllSlots(CScriptEngine& engine, const std::vector<std::wstring>& values, DllSlot (&slots)[kDllSlots]);
// What the call passes for the slot: the number, the address of its number or text, or 0.
DWORD_PTR DllSlotArgument(DllSlot& slot);
