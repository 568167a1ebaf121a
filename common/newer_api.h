// Functions that came with Windows Vista, for the programs that also start on Windows XP SP3.
// Such a program must not import them (the loader would refuse the program before it runs), so
// each is looked up in its system library at run time; where the system lacks it, the XP form
// beside it does the work.
#pragma once
#include <windows.h>

#include <atomic>

#include "seam.h"

namespace newer {

// Milliseconds since the system started, without the 49.7-day wrap of GetTickCount.
ULONGLONG TickCount64();

// Code-unit comparison of two texts (a length of -1: up to the NUL); with ignoreCase both are
// upper-cased first by the system's simple case table. CSTR_LESS_THAN, CSTR_EQUAL or
// CSTR_GREATER_THAN; 0 on failure.
int CompareStringOrdinal(const wchar_t* first, int firstLength, const wchar_t* second, int secondLength,
                         BOOL ignoreCase);

// The process id of a pipe's server. A system that cannot tell answers FALSE with
// ERROR_CALL_NOT_IMPLEMENTED: the server cannot be checked.
BOOL WINAPI GetNamedPipeServerProcessId(HANDLE pipe, PULONG processId);

// RegGetValueW. The XP form reads through RegQueryValueExW and keeps its rules: the RRF_RT_* type
// restrictions, RRF_NOEXPAND, RRF_ZEROONFAILURE, the size query without a buffer, and texts that
// always end with their NUL (one is added where the stored text lacks it).
LSTATUS RegGetValueW(HKEY key, const wchar_t* subKey, const wchar_t* value, DWORD flags, DWORD* type, void* data,
                    DWORD* bytes);

// RegDeleteKeyExW. A system without it has one registry view only: RegDeleteKeyW.
LSTATUS RegDeleteKeyExW(HKEY key, const wchar_t* subKey, REGSAM view, DWORD reserved);

// RegDeleteTreeW: the sub-key with all its sub-keys and values; without a sub-key name, all
// sub-keys and values of the key itself, which stays.
LSTATUS RegDeleteTreeW(HKEY key, const wchar_t* subKey);

// One step of the XP form of TickCount64: the 64-bit count kept in state (wraps in the high half,
// the last 32-bit count in the low half) moved on to the 32-bit count now. A count a little
// behind the kept one (read by another thread just before it stored a later one) does not count
// as a wrap: the kept value is returned.
ULONGLONG ExtendTickCount(std::atomic<ULONGLONG>& state, DWORD now);

// The XP form of TickCount64 over GetTickCount; right as long as it is called at least once in
// every 49.7 days.
ULONGLONG XpTickCount64();

// The functions as the system offers them, NULL where it lacks one. Tests clear entries to run
// the XP forms.
struct NewerApiCalls {
    ULONGLONG(WINAPI* getTickCount64)();
    int(WINAPI* compareStringOrdinal)(LPCWCH, int, LPCWCH, int, BOOL);
    BOOL(WINAPI* getNamedPipeServerProcessId)(HANDLE, PULONG);
    LSTATUS(WINAPI* regGetValue)(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD);
    LSTATUS(WINAPI* regDeleteKeyEx)(HKEY, LPCWSTR, REGSAM, DWORD);
    LSTATUS(WINAPI* regDeleteTree)(HKEY, LPCWSTR);

    static NewerApiCalls Real();
};
using NewerApiSeam = Seam<NewerApiCalls>;

}  // namespace newer
