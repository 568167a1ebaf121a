// DriverFileInstaller in the callee-cleans convention with two arguments (a number and a text),
// as the pre-installer library is called. The text becomes "seen:<text>:<number>"; the result is
// the number plus the length of the text it was given.
#include <windows.h>

#include <cwchar>

extern "C" DWORD __stdcall DriverFileInstaller(DWORD number, wchar_t* text)
{
    const size_t length = text ? wcslen(text) : 0;
    if (text) {
        wchar_t result[260];
        _snwprintf(result, 259, L"seen:%s:%lu", text, number);
        result[259] = L'\0';
        wcscpy(text, result);
    }
    return number + static_cast<DWORD>(length);
}
