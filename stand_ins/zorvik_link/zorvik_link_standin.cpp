// Stand-in of ZorvikLink. ZORVIKLINK_STANDIN holds "fail" (result 0) or a list of
// "key=value" pairs in hexadecimal separated by ";", returned in order with a 0 key after them.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int __cdecl OpenInfoServer(DWORD, DWORD, DWORD, DWORD* keys, DWORD* values)
{
    char list[1024] = {};
    DWORD n = GetEnvironmentVariableA("ZORVIKLINK_STANDIN", list, sizeof list);
    if (n == 0 || n >= sizeof list || std::strcmp(list, "fail") == 0 || !keys || !values)
        return 0;
    int count = 0;
    for (char* item = std::strtok(list, ";"); item && count < 255; item = std::strtok(nullptr, ";")) {
        char* end = nullptr;
        keys[count] = std::strtoul(item, &end, 16);
        values[count] = end && *end == '=' ? std::strtoul(end + 1, nullptr, 16) : 0;
        ++count;
    }
    keys[count] = 0;
    return 1;
}
