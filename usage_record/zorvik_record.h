// Public interface of ZorvikRecord: usage records of a printer read through Velhub, built as
// XML with an MD5 checksum and an enciphered payload, and saved as zrk files.
// Every export uses the C calling convention; buffers handed out come from the global heap
// and are released by the caller with GlobalFree.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>

struct PLIdataContextW {
    wchar_t outputFolder[261];
    wchar_t callerText[261];
    uint32_t callerValue1;
    uint32_t callerValue2;
    OSVERSIONINFOEXW osVersion;
    uint16_t osNumber;  // sixth number of the OSVersion element
    uint16_t callerNumber;
};
static_assert(offsetof(PLIdataContextW, callerText) == 522, "wide context layout");
static_assert(offsetof(PLIdataContextW, callerValue1) == 1044, "wide context layout");
static_assert(offsetof(PLIdataContextW, osVersion) == 1052, "wide context layout");
static_assert(offsetof(PLIdataContextW, osNumber) == 1336, "wide context layout");
static_assert(sizeof(PLIdataContextW) == 1340, "wide context layout");

struct PLIdataContextA {
    char outputFolder[261];
    char callerText[261];
    uint32_t callerValue1;
    uint32_t callerValue2;
    OSVERSIONINFOEXA osVersion;
    uint16_t osNumber;
    uint16_t callerNumber;
};
static_assert(offsetof(PLIdataContextA, callerValue1) == 524, "ANSI context layout");
static_assert(offsetof(PLIdataContextA, osVersion) == 532, "ANSI context layout");
static_assert(offsetof(PLIdataContextA, osNumber) == 688, "ANSI context layout");
static_assert(sizeof(PLIdataContextA) == 692, "ANSI context layout");

struct NewRomBuffer {
    char pli[16384];
    char model[1024];
    char serial[64];
    char romVersion[128];
};
static_assert(offsetof(NewRomBuffer, model) == 16384, "printer data layout");
static_assert(offsetof(NewRomBuffer, serial) == 17408, "printer data layout");
static_assert(offsetof(NewRomBuffer, romVersion) == 17472, "printer data layout");
static_assert(sizeof(NewRomBuffer) == 17600, "printer data layout");

// Returned by GetNEWROM when the port was opened but the buffer or a required query failed.
#define NEWROM_FAILED (reinterpret_cast<NewRomBuffer*>(~static_cast<uintptr_t>(0)))

extern "C" {
NewRomBuffer* __cdecl GetNEWROMW(const PLIdataContextW* context, const wchar_t* port);
NewRomBuffer* __cdecl GetNEWROMA(const PLIdataContextA* context, const char* port);
char* __cdecl MakePLIdataW(const PLIdataContextW* context, const NewRomBuffer* rom);
char* __cdecl MakePLIdataA(const PLIdataContextA* context, const NewRomBuffer* rom);
char* __cdecl MakeNPLIdataW(const PLIdataContextW* context, const char* text);
char* __cdecl MakeNPLIdataA(const PLIdataContextA* context, const char* text);
int __cdecl SavePLIdataW(const PLIdataContextW* context, const wchar_t* name, const char* record);
int __cdecl SavePLIdataA(const PLIdataContextA* context, const char* name, const char* record);
int __cdecl GetPLIdataW(const PLIdataContextW* context, const wchar_t* port);
int __cdecl GetPLIdataA(const PLIdataContextA* context, const char* port);
}
