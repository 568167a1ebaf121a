// DLL: loads the library that the script names and calls its DriverFileInstaller with up to eight
// typed arguments, in the convention that TYPE names.
#include "dll_action.h"

#include <array>
#include <utility>

#include "action_params.h"
#include "debug_log.h"
#include "downloaded_code.h"
#include "script_engine.h"
#include "system_library.h"
#include "variables.h"
#include "win_handles.h"

namespace {


struct SlotWord {
    const wchar_t* word;
    SlotType type;
};
const SlotWord kSlotWords[] = {
    {L"DWORD", SlotType::Dword},
    {L"LPDWORD", SlotType::DwordPointer},
    {L"LPSTR", SlotType::Text},
};

// The comparison is exact, so "dword" in lower case is no type word. The result None tells
// FillDllSlots to step over the word.
SlotType SlotTypeOf(const std::wstring& word)
{
    for (const SlotWord& row : kSlotWords)
        if (word == row.word)
            return row.type;
    return SlotType::None;
}

// Keeps the text as written next to its expanded value, because WriteBackSlots later needs the
// variable's name and not what it contained. Both number types are parsed with base 0, so 0x
// prefixes work.
void FillSlot(CScriptEngine& engine, DllSlot& slot, SlotType type, const std::wstring& raw)
{
    slot.type = type;
    slot.raw = raw;
    const std::wstring value = engine.ExpandMacro(raw);
    if (type != SlotType::Text) {
        slot.value = wcstoul(value.c_str(), nullptr, 0);
        return;
    }
    // A text of 260 characters or more is logged and cut to 259, and the call still goes ahead.
    if (value.size() >= _countof(slot.text))
        KVDebugLog(L"DoDLL ERROR.STR_PARM is too long.");
    wcsncpy(slot.text, value.c_str(), _countof(slot.text) - 1);
    // wcsncpy writes no terminator when it fills its whole count, so the last element is set by
    // hand.
    slot.text[_countof(slot.text) - 1] = L'\0';
}

// Ignores its number and names DWORD_PTR each time, so expanding Arg<I>... over three indices
// gives a parameter list of three.
template <size_t>
using Arg = DWORD_PTR;

// An export's address as the function type it is called with.
template <typename Function>
Function AsFunction(FARPROC address)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// Builds a function type with as many parameters as there are indices. A 32-bit stdcall function
// removes its own arguments from the stack, so a wrong number would leave the stack pointer off
// after the call.
template <size_t... I>
DWORD CallStdcall(FARPROC function, const DWORD_PTR* arguments, std::index_sequence<I...>)
{
    using Function = DWORD(__stdcall*)(Arg<I>...);
    return AsFunction<Function>(function)(arguments[I]...);
}

template <size_t... I>
constexpr auto MakeStdcallTable(std::index_sequence<I...>)
{
    using Caller = DWORD (*)(FARPROC, const DWORD_PTR*);
    return std::array<Caller, sizeof...(I)>{
        {[](FARPROC f, const DWORD_PTR* a) { return CallStdcall(f, a, std::make_index_sequence<I + 1>()); }...}};
}

// All eight slots are passed every time. Under cdecl the caller clears the stack, so a function
// that takes fewer arguments ignores the rest.
DWORD CallCdecl(FARPROC function, const DWORD_PTR (&a)[kDllSlots])
{
    using Function = DWORD(__cdecl*)(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR,
                                     DWORD_PTR);
    return AsFunction<Function>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

// The calling convention that TYPE names; the result is 0 when no call is made.
DWORD CallDriverFileInstaller(FARPROC function, const std::wstring& type, const DWORD_PTR (&arguments)[kDllSlots],
                              size_t valueCount)
{
    if (type.empty() || _wcsicmp(type.c_str(), L"CDECL") == 0)
        return CallCdecl(function, arguments);
    if (_wcsicmp(type.c_str(), L"STDCALL") != 0) {
        KVDebugLog(L"Bad calling convension ");
        return 0;
    }
    static const auto table = MakeStdcallTable(std::make_index_sequence<kDllSlots>());
    // The values come as pairs of type word and value: six values make three arguments and use
    // table[2]. With no pair, or more than eight, no stdcall is made.
    const size_t count = valueCount / 2;
    if (count == 0 || count > kDllSlots)
        return 0;
    return table[count - 1](function, arguments);
}

// Copies what the library left behind the two pointer types into the script's variables. For a
// slot written as %SIZE% the name is SIZE; literals and undefined variables are skipped, so no new
// variable appears. An empty text leaves its variable as it was.
void WriteBackSlots(CScriptEngine& engine, const DllSlot (&slots)[kDllSlots])
{
    for (const DllSlot& slot : slots) {
        if (slot.type != SlotType::DwordPointer && slot.type != SlotType::Text)
            continue;
        if (slot.raw.size() < 2 || slot.raw[0] != L'%')
            continue;
        const std::wstring name = slot.raw.substr(1, slot.raw.size() - 2);
        if (!engine.Variables().IsDefined(name))
            continue;
        if (slot.type == SlotType::DwordPointer)
            engine.Variables().SetInt(name, static_cast<int>(slot.value));
        else if (slot.text[0] != L'\0')
            engine.Variables().SetString(name, slot.text);
    }
}

}  // namespace

// Takes two values per filled slot. A word that is no type uses up one value and one slot: FOO,
// DWORD, 5 leaves slot 0 empty and puts 5 into slot 1. Values left after the eighth slot are not
// read.
void FillDllSlots(CScriptEngine& engine, const std::vector<std::wstring>& values, DllSlot (&slots)[kDllSlots])
{
    size_t next = 0;
    for (DllSlot& slot : slots) {
        if (next >= values.size())
            return;
        const SlotType type = SlotTypeOf(values[next]);
        if (type == SlotType::None) {
            ++next;
            continue;
        }
        if (next + 1 >= values.size())
            return;  // a type word without a value ends the walk
        FillSlot(engine, slot, type, values[next + 1]);
        next += 2;
    }
}

// For the pointer types the result points into the slot itself, so the slot must stay in place
// until the call has returned and WriteBackSlots has read it.
DWORD_PTR DllSlotArgument(DllSlot& slot)
{
    switch (slot.type) {
    case SlotType::Dword:
        return slot.value;
    case SlotType::DwordPointer:
        return reinterpret_cast<DWORD_PTR>(&slot.value);
    case SlotType::Text:
        return reinterpret_cast<DWORD_PTR>(slot.text);
    default:
        return 0;
    }
}

void DoDLL(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring named = keys.RegionFile(L"FILE");
    // A downloaded library is held from its check until it is loaded.
    StartPlan plan = PlanStart(engine, L"DLL", named, L"", L".dll");
    if (!plan.allowed)
        return;
    const std::wstring path = plan.path;
    const std::wstring functionName = keys.Raw(L"FUNC");
    const std::vector<std::wstring> values = keys.All(L"PARAMETER");
    win::UniqueModule library(LoadLibraryBeside(path.c_str(), engine.Variables().GetString(L"SRC").c_str()));
    if (!library) {
        KVDebugLog(L"%ls is not found.", path.c_str());
        return;
    }
    plan.held.reset();
    const FARPROC function = GetProcAddress(library.get(), "DriverFileInstaller");
    if (!function) {
        KVDebugLog(L"%ls's address not found.", functionName.c_str());
        return;
    }
    // An odd number of values cannot be split into pairs; the action ends before the call and
    // leaves EXITCODE untouched.
    if (values.size() % 2 != 0)
        return;
    DllSlot slots[kDllSlots];
    FillDllSlots(engine, values, slots);
    DWORD_PTR arguments[kDllSlots];
    for (int i = 0; i < kDllSlots; ++i)
        arguments[i] = DllSlotArgument(slots[i]);
    const DWORD result = CallDriverFileInstaller(function, keys.Raw(L"TYPE"), arguments, values.size());
    SetExitCode(engine, static_cast<int>(result));
    // Has to follow the call, since the library changes the slots through the addresses it was
    // given.
    WriteBackSlots(engine, slots);
}
