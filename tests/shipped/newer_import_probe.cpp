// A program built for Windows 7 that imports two functions Windows XP lacks: the shipped-files
// test must find exactly these in it.
#include <windows.h>

int main()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, L"Software", L"none", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return static_cast<int>(GetTickCount64() & 1);
}
