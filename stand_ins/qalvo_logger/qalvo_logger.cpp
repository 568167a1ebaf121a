// Stand-in for QalvoLogger (outside library; C calling convention): alWrite appends one UTF-8
// line "time<TAB>app id<TAB>module<TAB>source:line<TAB>level<TAB>code<TAB>text" to the file
// the LogConfig names. Level text: "e" writes errors (101) only, "i" adds information (100),
// "*" or "d" writes everything. The first item of the logging environment variable, when the
// config's callback supplies one, replaces the level text.
#include <windows.h>
#include <cstdint>
#include <cstdio>
#include <string>

#include "log_config.h"
#include "text_convert.h"

namespace {

std::string utf8(const wchar_t* text)
{
    return text ? textconv::ToUtf8(text) : std::string();
}

bool levelWanted(const wchar_t* levelText, int level)
{
    std::wstring text = levelText ? levelText : L"e";
    if (text == L"*" || text == L"d" || text == L"D")
        return true;
    if (text == L"i" || text == L"I")
        return level == LOG_INFO || level == LOG_ERROR;
    return level == LOG_ERROR;
}

}  // namespace

extern "C" void __cdecl alWrite(const char* sourceFile, int line, const LogConfig* config, const wchar_t* appId,
                                const wchar_t* moduleName, int code, int level, const wchar_t* text)
{
    if (!config || !config->path[0])
        return;
    wchar_t level_text[64];
    lstrcpynW(level_text, config->level, 64);
    if (config->env_callback) {
        wchar_t first[64] = {};
        if (config->env_callback(first, 64) == 1 && first[0])
            lstrcpynW(level_text, first, 64);
    }
    if (!levelWanted(level_text, level))
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, now.wMilliseconds);
    std::string record = std::string(stamp) + "\t" + utf8(appId) + "\t" + utf8(moduleName) + "\t" +
                         (sourceFile ? sourceFile : "") + ":" + std::to_string(line) + "\t" + std::to_string(level) +
                         "\t" + std::to_string(code) + "\t" + utf8(text) + "\r\n";
    HANDLE file = CreateFileW(config->path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
}
