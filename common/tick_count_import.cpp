// The import slot of GetTickCount64 for the programs that start on Windows XP. The static thread
// library calls GetTickCount64 through its import slot; defining that slot here (this object is
// linked into the program itself, ahead of the system's import libraries) keeps the function out
// of the program's import table, where XP's loader would refuse it. The slot leads to the
// system's function where there is one, else to the count built on GetTickCount.
#include <windows.h>

#include <atomic>

#include "newer_api.h"

namespace {

using TickCountFn = ULONGLONG(WINAPI*)();

ULONGLONG WINAPI XpTickCount64Call()
{
    return newer::XpTickCount64();
}

// Looked up at the first call; no static guard, as the thread library may call this while it sets
// itself up.
ULONGLONG WINAPI ImportedTickCount64()
{
    static std::atomic<TickCountFn> resolved{nullptr};
    TickCountFn call = resolved.load(std::memory_order_acquire);
    if (!call) {
        call = reinterpret_cast<TickCountFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
        if (!call)
            call = XpTickCount64Call;
        resolved.store(call, std::memory_order_release);
    }
    return call();
}

}  // namespace

// The slot's name as the 32-bit import library spells it.
extern "C" TickCountFn tickCount64ImportSlot __asm__("__imp__GetTickCount64@0");
TickCountFn tickCount64ImportSlot = ImportedTickCount64;
