// The ANSI exports: texts are converted from the ANSI code page into a wide context of their
// own and the wide export does the work.
#include "zorvik_record.h"
#include "text_convert.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Converts a fixed-size field that may lack a terminator: strnlen stops at maxBytes. Fails on
// bytes invalid in the code page or when the result does not fit.
bool ToWide(const char* text, size_t maxBytes, wchar_t* out, size_t outChars)
{
    size_t length = strnlen(text, maxBytes);
    // MultiByteToWideChar rejects a length of 0, so an empty field would otherwise count as a
    // failed conversion.
    if (length == 0) {
        out[0] = L'\0';
        return true;
    }
    // With an explicit length no terminator is written, so one place is held back: of 261
    // characters at most 260 are filled, and index 260 is still free for the zero.
    int written = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, static_cast<int>(length), out,
                                      static_cast<int>(outChars - 1));
    if (written <= 0)
        return false;
    out[written] = L'\0';
    return true;
}

// Catches the allocation failure here so that it does not leave through the extern "C" exports;
// they see it as a failed conversion.
bool ToWide(const char* text, std::wstring& out) try {
    return text && textconv::FromAnsi(text, out, true);
} catch (const std::bad_alloc&) {
    return false;
}

// On failure out may be partly filled, so callers must drop it.
bool ToWideContext(const PLIdataContextA& in, PLIdataContextW& out)
{
    out = PLIdataContextW{};
    // The last arguments count characters, not bytes, and must not exceed the lengths of the wide
    // fields.
    if (!ToWide(in.outputFolder, sizeof in.outputFolder, out.outputFolder, 261) ||
        !ToWide(in.callerText, sizeof in.callerText, out.callerText, 261) ||
        !ToWide(in.osVersion.szCSDVersion, sizeof in.osVersion.szCSDVersion, out.osVersion.szCSDVersion, 128))
        return false;
    out.callerValue1 = in.callerValue1;
    out.callerValue2 = in.callerValue2;
    // Set from the wide structure instead of copied, because its szCSDVersion takes two bytes a
    // character and the two sizes differ.
    out.osVersion.dwOSVersionInfoSize = sizeof out.osVersion;
    out.osVersion.dwMajorVersion = in.osVersion.dwMajorVersion;
    out.osVersion.dwMinorVersion = in.osVersion.dwMinorVersion;
    out.osVersion.dwBuildNumber = in.osVersion.dwBuildNumber;
    out.osVersion.dwPlatformId = in.osVersion.dwPlatformId;
    out.osVersion.wServicePackMajor = in.osVersion.wServicePackMajor;
    out.osVersion.wServicePackMinor = in.osVersion.wServicePackMinor;
    out.osVersion.wSuiteMask = in.osVersion.wSuiteMask;
    out.osVersion.wProductType = in.osVersion.wProductType;
    out.osVersion.wReserved = in.osVersion.wReserved;
    out.osNumber = in.osNumber;
    out.callerNumber = in.callerNumber;
    return true;
}

}  // namespace

// The null checks come first because the conversion dereferences context. The converted texts are
// locals, valid only during the wide call.
extern "C" NewRomBuffer* __cdecl GetNEWROMA(const PLIdataContextA* context, const char* port)
{
    PLIdataContextW wide;
    std::wstring widePort;
    if (context == nullptr || port == nullptr || !ToWideContext(*context, wide) || !ToWide(port, widePort))
        return nullptr;
    return GetNEWROMW(&wide, widePort.c_str());
}

// Only the context holds text to convert; rom goes on unchecked, null included.
extern "C" char* __cdecl MakePLIdataA(const PLIdataContextA* context, const NewRomBuffer* rom)
{
    PLIdataContextW wide;
    if (context == nullptr || !ToWideContext(*context, wide))
        return nullptr;
    return MakePLIdataW(&wide, rom);
}

extern "C" char* __cdecl MakeNPLIdataA(const PLIdataContextA* context, const char* text)
{
    PLIdataContextW wide;
    if (context == nullptr || !ToWideContext(*context, wide))
        return nullptr;
    return MakeNPLIdataW(&wide, text);
}

// Returns 0 when an argument is null or cannot be converted; record stays narrow and is passed on
// as it is.
extern "C" int __cdecl SavePLIdataA(const PLIdataContextA* context, const char* name, const char* record)
{
    PLIdataContextW wide;
    std::wstring wideName;
    if (context == nullptr || name == nullptr || !ToWideContext(*context, wide) || !ToWide(name, wideName))
        return 0;
    return SavePLIdataW(&wide, wideName.c_str(), record);
}

extern "C" int __cdecl GetPLIdataA(const PLIdataContextA* context, const char* port)
{
    PLIdataContextW wide;
    std::wstring widePort;
    if (context == nullptr || port == nullptr || !ToWideContext(*context, wide) || !ToWide(port, widePort))
        return 0;
    return GetPLIdataW(&wide, widePort.c_str());
}
