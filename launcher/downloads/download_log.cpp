// One log per download thread; only one download thread runs at a time, so one stream serves.
#include "download_log.h"

#include <cstdio>
#include <cwchar>

namespace {

constexpr int kMaxLineBytes = 2047;

FILE* g_log = nullptr;

}  // namespace

void OpenDownloadLog(const std::wstring& path)
{
    CloseDownloadLog();
    g_log = _wfopen(path.c_str(), L"w");
}

void CloseDownloadLog()
{
    if (g_log)
        fclose(g_log);
    g_log = nullptr;
}

void WriteDownloadLog(const wchar_t* text)
{
    if (!g_log || !text)
        return;
    char line[kMaxLineBytes + 1];
    int length = WideCharToMultiByte(CP_ACP, 0, text, -1, line, kMaxLineBytes + 1, nullptr, nullptr);
    if (length == 0) {
        // Too long for the line: keep what fits.
        length = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(wcsnlen(text, kMaxLineBytes)), line,
                                     kMaxLineBytes, nullptr, nullptr);
        line[length] = '\0';
    }
    fputs(line, g_log);
    fputs("\n", g_log);
    fflush(g_log);
}

void WriteDownloadLog(const wchar_t* format, DWORD value)
{
    wchar_t text[512];
    if (_snwprintf(text, _countof(text) - 1, format, value) < 0)
        return;
    text[_countof(text) - 1] = L'\0';
    WriteDownloadLog(text);
}
