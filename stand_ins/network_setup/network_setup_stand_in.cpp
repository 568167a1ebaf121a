// Stand-in of the maker's network-setup library. What it answers is chosen by the file
// "ZKILSX.results" beside it: lines "search r1 r2 ..." and "cableless r1 r2 ..." give the results
// of successive calls (the last one repeats; no line: 0). Every call is noted in "ZKILSX.log"
// beside it ("SearchPrinter <option> => r", "CablelessSetup => r"), UTF-8, one line per call.
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "call_log.h"

namespace {

HMODULE g_module = nullptr;
int g_searchCalls = 0;
int g_cablelessCalls = 0;

std::wstring BesideMe(const wchar_t* name)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(g_module, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}

std::string ReadText(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buffer[1024];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

// The result of the given call (0-based) of the named function.
int ChosenResult(const char* function, int call)
{
    std::istringstream lines(ReadText(BesideMe(L"ZKILSX.results")));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name) || name != function)
            continue;
        std::vector<int> results;
        for (int value; words >> value;)
            results.push_back(value);
        if (results.empty())
            return 0;
        return results[static_cast<size_t>(call) < results.size() ? call : results.size() - 1];
    }
    return 0;
}

void Note(const std::wstring& line)
{
    printsetup::AppendUtf8Line(BesideMe(L"ZKILSX.log"), line);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}

extern "C" int WINAPI ZKILSX_SearchPrinter(const wchar_t* option)
{
    const int result = ChosenResult("search", g_searchCalls++);
    Note(L"SearchPrinter " + std::wstring(option ? option : L"(null)") + L" => " + std::to_wstring(result));
    return result;
}

extern "C" int WINAPI ZKILSX_CablelessSetup()
{
    const int result = ChosenResult("cableless", g_cablelessCalls++);
    Note(L"CablelessSetup => " + std::to_wstring(result));
    return result;
}
