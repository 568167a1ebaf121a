// Times Tessline's exports end to end against the simulated printer of QalvoNorrow.dll:
// the capability query (the consent program waits at most 2000 ms for it) and tessGetPLI of a
// large usage record in many blocks. Prints median and worst times in milliseconds.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "qalvo_norrow.h"
#include "tessline.h"

namespace {

// Cuts the program's full path at its last backslash and drops that too: C:\bench\run.exe gives
// C:\bench, so callers add the separator themselves.
std::wstring programFolder()
{
    wchar_t buf[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring path = buf;
    return path.substr(0, path.find_last_of(L'\\'));
}

// For the Tessline exports Fn comes by decltype from the header's own declaration, so a changed
// signature shows at compile time. The cast goes through void* because compilers may warn about a
// direct cast between unrelated function types. A name the module does not export gives null.
template <typename Fn>
Fn bind(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

double nowMs()
{
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty. With an
// even count the median is the upper of the two middle values: index 25 of 50 runs, index 5 of 10.
void report(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    printf("%-58s runs %3u  median %8.2f ms  worst %8.2f ms\n", what, static_cast<unsigned>(times.size()),
           times[times.size() / 2], times.back());
}

}  // namespace

int main()
{
    std::wstring folder = programFolder();
    // Full paths tie the run to the DLLs beside the program, not to whichever the search order
    // finds first.
    HMODULE norrow = LoadLibraryW((folder + L"\\QalvoNorrow.dll").c_str());
    HMODULE tess = LoadLibraryW((folder + L"\\Tessline.dll").c_str());
    if (!norrow || !tess) {
        printf("Tessline.dll or QalvoNorrow.dll missing beside the benchmark\n");
        return 1;
    }
    auto simReset = bind<SimResetFn>(norrow, "simReset");
    auto simSet = bind<SimSetFn>(norrow, "simSet");
    auto getCaps = bind<decltype(&tessPliGetCapabilities)>(tess, "tessPliGetCapabilities");
    auto freeCaps = bind<decltype(&tessPliFreeCapabilities)>(tess, "tessPliFreeCapabilities");
    auto getPli = bind<decltype(&tessGetPLI)>(tess, "tessGetPLI");
    auto unobfuscate = bind<decltype(&tessPLIUnobfuscate)>(tess, "tessPLIUnobfuscate");
    auto freeRecord = bind<decltype(&tessPLIFreeRecord)>(tess, "tessPLIFreeRecord");
    auto freeHint = bind<decltype(&tessPLIFreeHint)>(tess, "tessPLIFreeHint");
    simReset();

    TessComConf conf = {};
    conf.type_and_flags = 4;
    wcscpy(conf.address, L"192.0.2.10");
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        TessPliCapabilities caps;
        double start = nowMs();
        int rc = getCaps(&conf, &caps);
        // The clock is read before the result is freed, so the release is not part of the figure.
        times.push_back(nowMs() - start);
        freeCaps(&caps);
        if (rc != 0) {
            printf("tessPliGetCapabilities failed: %d\n", rc);
            return 1;
        }
    }
    report("tessPliGetCapabilities (network printer)", times);

    TessComConf usb = conf;
    usb.type_and_flags = 5;
    times.clear();
    for (int i = 0; i < 50; ++i) {
        TessPliCapabilities caps;
        double start = nowMs();
        getCaps(&usb, &caps);
        times.push_back(nowMs() - start);
        freeCaps(&caps);
    }
    report("tessPliGetCapabilities (USB printer, with status pre-check)", times);

    // Set once, ahead of both password passes, so that they fetch a record of the same size.
    simSet(L"record_size", L"1048576");
    simSet(L"block_size", L"4096");
    simSet(L"password", L"admin=bench");
    const wchar_t* passwords[] = {L"", L"admin=bench"};
    for (const wchar_t* password : passwords) {
        times.clear();
        std::vector<double> decipher;
        for (int i = 0; i < 10; ++i) {
            TessPLIRecord record = {};
            TessPLIHint* hints = nullptr;
            int count = 0;
            double start = nowMs();
            int rc = getPli(&conf, password, L"xml", &record, &hints, &count);
            times.push_back(nowMs() - start);
            if (rc != 0) {
                printf("tessGetPLI failed: %d\n", rc);
                return 1;
            }
            TessPLIRecord plain = {};
            // Restarting the clock times the deciphering apart from the fetch. The hints from
            // tessGetPLI are an input here, so they are freed only afterwards.
            start = nowMs();
            rc = unobfuscate(&record, &plain, L"record=pli-key-1", hints, static_cast<unsigned>(count));
            decipher.push_back(nowMs() - start);
            freeRecord(&plain);
            freeRecord(&record);
            freeHint(hints);
        }
        report(*password ? "tessGetPLI 1 MiB in 257 blocks, with authentication" : "tessGetPLI 1 MiB in 257 blocks",
               times);
        if (!*password)
            report("tessPLIUnobfuscate 1 MiB", decipher);
    }
    // No pointer obtained through bind may be called from here on.
    FreeLibrary(tess);
    FreeLibrary(norrow);
    return 0;
}
