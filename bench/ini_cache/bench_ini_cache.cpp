// Generates a UTF-16 script of about 1 MB (thousands of sections with quotes, reference runs and
// comments), reads a few thousand keys through CIniCache and through the system's
// GetPrivateProfileStringW, and prints both times and their ratio.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ini_cache.h"

namespace {

constexpr int kSections = 2500;
// Five keys are written to each section; the sixth that ChooseProbes asks for is MISSING, which no
// section has.
constexpr int kKeysPerSection = 6;
constexpr int kReads = 5000;

struct Probe {
    std::wstring section;
    std::wstring key;
};

std::wstring SectionName(int s) { return L"PROC_" + std::to_wstring(s); }

std::wstring BuildScript()
{
    // The byte order mark makes GetPrivateProfileStringW read the file as UTF-16. The semicolon
    // after it also ends the hex escape, which would swallow a following hex digit.
    std::wstring text = L"\xFEFF; generated script\r\n";
    for (int s = 0; s < kSections; ++s) {
        text += L"[" + SectionName(s) + L"]\r\n";
        if (s % 3 == 0)
            text += L"; section comment " + std::to_wstring(s) + L"\r\n";
        text += L"PLAIN=value" + std::to_wstring(s) + L"\r\n";
        text += L"QUOTED=\"a, quoted; text\",'single, too'\r\n";
        text += L"VARS=%SRC%\\setup.exe,%TEMP%\\x ; trailing comment\r\n";
        text += L"REG=@SOFTWARE\\BRIVANE\\KELVOR4;Path;x64@,`%SRC%\\a.ini;S;K;F`\r\n";
        text += L"  LIST = 1, 0x20, 3, 4, 5, 6, 7, 8\r\n";
        text += L"\r\n";
    }
    return text;
}

std::vector<Probe> ChooseProbes()
{
    // The list must hold kKeysPerSection entries: a shorter one would leave null pointers, from
    // which no std::wstring can be built.
    static const wchar_t* const keys[kKeysPerSection] = {L"PLAIN", L"QUOTED", L"VARS", L"REG", L"LIST", L"MISSING"};
    std::vector<Probe> probes;
    // The fixed seed gives the same probes in every run, so times can be compared between runs.
    unsigned seed = 12345;
    for (int i = 0; i < kReads; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after few steps, so both picks shift them
        // out. The first seed becomes 3554416254: shifted by 8 and taken modulo 2500 it gives
        // section 1938, shifted by 4 and modulo 6 key 1, so the first probe is QUOTED in
        // PROC_1938.
        const int section = static_cast<int>((seed >> 8) % kSections);
        probes.push_back({SectionName(section), keys[(seed >> 4) % kKeysPerSection]});
    }
    return probes;
}

// The counter is scaled by 1000, so differences of two calls are milliseconds.
double Now()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

bool WriteScript(const std::wstring& path, const std::wstring& text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    // A short write counts as a failure too, since both readers would then be timed on a cut
    // script.
    const BOOL ok = WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
    CloseHandle(file);
    return ok;
}

}  // namespace

int main()
{
    wchar_t temp[MAX_PATH];
    if (GetTempPathW(MAX_PATH, temp) == 0)
        return 1;
    const std::wstring path = std::wstring(temp) + L"bench_ini_cache_" + std::to_wstring(GetCurrentProcessId()) + L".ini";
    const std::wstring script = BuildScript();
    if (!WriteScript(path, script)) {
        printf("cannot write %ls\n", path.c_str());
        return 1;
    }
    const std::vector<Probe> probes = ChooseProbes();
    printf("script: %u bytes, %d sections; %d reads\n", static_cast<unsigned>(script.size() * 2), kSections, kReads);

    CIniCache cache;
    size_t cacheChars = 0;
    const double cacheStart = Now();
    cache.KeyExists(path, probes[0].section, probes[0].key);  // the first access parses the file
    const double parsed = Now();
    // The first probe is read again here, so this loop covers all kReads reads, and the parse is
    // timed apart from them.
    for (const Probe& p : probes)
        cacheChars += cache.GetString(path, p.section, p.key).size();
    const double cacheEnd = Now();

    size_t systemChars = 0;
    wchar_t buffer[512];
    const double systemStart = Now();
    // The call returns the number of characters copied, without the terminator, so the sum is
    // comparable with the sizes added up for the cache.
    for (const Probe& p : probes)
        systemChars += GetPrivateProfileStringW(p.section.c_str(), p.key.c_str(), L"", buffer, 512, path.c_str());
    const double systemEnd = Now();

    // Both readers must agree where the formats agree (plain values and missing keys).
    size_t mismatches = 0;
    // This pass lies outside both timings. VARS, for one, is left out because the system call
    // returns the text behind its semicolon as part of the value.
    for (const Probe& p : probes) {
        if (p.key != L"PLAIN" && p.key != L"MISSING")
            continue;
        GetPrivateProfileStringW(p.section.c_str(), p.key.c_str(), L"", buffer, 512, path.c_str());
        if (cache.GetString(path, p.section, p.key) != buffer)
            ++mismatches;
    }
    // The comparison above still reads the file through the system call, so it is deleted only
    // now.
    DeleteFileW(path.c_str());

    const double cacheTotal = cacheEnd - cacheStart;
    const double systemTotal = systemEnd - systemStart;
    printf("CIniCache:                 %9.2f ms (parse %.2f ms, %d reads %.2f ms), %u characters read\n", cacheTotal,
           parsed - cacheStart, kReads, cacheEnd - parsed, static_cast<unsigned>(cacheChars));
    printf("GetPrivateProfileStringW:  %9.2f ms, %u characters read\n", systemTotal, static_cast<unsigned>(systemChars));
    // The cache's time includes its parse; a ratio above 1 means the cache was faster even so.
    printf("ratio (system / cache):    %9.2f\n", cacheTotal > 0 ? systemTotal / cacheTotal : 0.0);
    if (mismatches != 0)
        printf("warning: %u plain values differ between the two readers\n", static_cast<unsigned>(mismatches));
    // Exit code 2 reports differing values, 1 a script that could not be set up.
    return mismatches == 0 ? 0 : 2;
}
