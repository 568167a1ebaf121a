// Stand-in of ZorvikLink. ZORVIKLINK_STANDIN holds "fail" (result 0) or a list of
// "key=value" pairs in hexadecimal separated by ";", returned in order with a 0 key after them.
// Answers for successive calls may be separated by "|": the n-th call since the variable last
// changed takes the n-th answer, and the last answer stays once they run out (the real
// library's list may change between two calls).
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

LONG g_calls = 0;
char g_lastList[1024] = {};

// The answer of this call: the text between the n-th and the next "|".
void TakeAnswer(char* list, LONG call)
{
    char* answer = list;
    for (LONG i = 0; i < call; ++i) {
        char* bar = std::strchr(answer, '|');
        if (!bar)
            break;
        answer = bar + 1;
    }
    char* end = std::strchr(answer, '|');
    if (end)
        *end = '\0';
    std::memmove(list, answer, std::strlen(answer) + 1);
}

}  // namespace

extern "C" int __cdecl OpenInfoServer(DWORD, DWORD, DWORD, DWORD* keys, DWORD* values)
{
    char list[1024] = {};
    DWORD n = GetEnvironmentVariableA("ZORVIKLINK_STANDIN", list, sizeof list);
    if (n == 0 || n >= sizeof list)
        return 0;
    if (std::strcmp(list, g_lastList) != 0) {
        std::strcpy(g_lastList, list);
        g_calls = 0;
    }
    LONG call = g_calls++;
    TakeAnswer(list, call);
    if (std::strcmp(list, "fail") == 0 || !keys || !values)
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
