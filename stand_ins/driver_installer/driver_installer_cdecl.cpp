// DriverFileInstaller in the caller-cleans convention with eight arguments. It proves what it was
// given: slot 1 (a DWORD pointer) receives slot 0 times 3, the text of slot 2 gets "-done"
// appended, and the result is slot 0 minus 1, or 0x7FFF0000 when any of slots 3 to 7 is not 0.
#include <windows.h>

#include <cwchar>

extern "C" DWORD __cdecl DriverFileInstaller(DWORD_PTR a0, DWORD_PTR a1, DWORD_PTR a2, DWORD_PTR a3, DWORD_PTR a4,
                                             DWORD_PTR a5, DWORD_PTR a6, DWORD_PTR a7)
{
    if (a1)
        *reinterpret_cast<DWORD*>(a1) = static_cast<DWORD>(a0 * 3);
    if (a2) {
        wchar_t* text = reinterpret_cast<wchar_t*>(a2);
        const size_t length = wcslen(text);
        if (length + 5 < 260)
            wcscat(text, L"-done");
    }
    if (a3 | a4 | a5 | a6 | a7)
        return 0x7FFF0000;
    return static_cast<DWORD>(a0 - 1);
}
