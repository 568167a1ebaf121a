// DLL: calls DriverFileInstaller of the library that the script names with up to eight typed
// arguments and puts the result into EXITCODE.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "action_dispatch.h"

class CScriptEngine;

void DoDLL(CScriptEngine& engine, const ActionCall& call);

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
