// Figures of the downloads: the throughput of a 50 MB package through the launcher's whole
// download path (the list, the download library stand-in, the download window's updates and the
// worker) beside a plain WinINet loop that reads the same address into a file, in the same run,
// over loopback and from a server behind a 1 Gbit/s line (what limits users' downloads); and the
// time each file of a list of 100 small ones costs on both roads.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "download_engine.h"
#include "download_list.h"
#include "download_window.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"
#include "web_fixture.h"

namespace {

constexpr size_t kPackageBytes = 50u << 20;
constexpr int kSmallFiles = 100;
constexpr int kRounds = 5;
constexpr double kGoal = 0.95;
constexpr unsigned long long kLineRate = 125000000;  // 1 Gbit/s
constexpr double kRunLimit = 300;                    // seconds a launcher run may take

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Reads every address with one session into files of the folder; seconds taken, 0 on a failure.
double PlainWinInet(const std::vector<std::wstring>& urls, const std::wstring& folder)
{
    const double start = Now();
    HINTERNET session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    std::vector<char> buffer(256 * 1024);
    for (size_t i = 0; i < urls.size(); ++i) {
        HINTERNET url = InternetOpenUrlW(session, urls[i].c_str(), nullptr, 0,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
        HANDLE file = CreateFileW((folder + L"\\plain" + std::to_wstring(i)).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        DWORD read = 0, written = 0;
        while (url && InternetReadFile(url, buffer.data(), static_cast<DWORD>(buffer.size()), &read) && read > 0)
            WriteFile(file, buffer.data(), read, &written, nullptr);
        CloseHandle(file);
        if (!url) {
            InternetCloseHandle(session);
            return 0;
        }
        InternetCloseHandle(url);
    }
    InternetCloseHandle(session);
    return Now() - start;
}

DownloadList* MakeList(const std::vector<std::wstring>& urls, const std::wstring& folder)
{
    DownloadList* list = CreateDownloadList(static_cast<DWORD>(urls.size()));
    list->workFolder = CreateCountedString(folder.c_str());
    for (size_t i = 0; i < urls.size(); ++i) {
        const std::wstring name = L"item" + std::to_wstring(i);
        list->items[i] = CreateDownloadItem(urls[i].c_str(), name.c_str(), kItemZip, 150);
        wcscpy(list->items[i]->folder, (folder + L"\\" + name).c_str());
    }
    return list;
}

// The list through the download window and its worker, with this thread as the interface thread.
double LauncherPath(const std::vector<std::wstring>& urls, const std::wstring& folder, bool& allArrived)
{
    DownloadList* list = MakeList(urls, folder);
    const std::wstring bundle = std::wstring(L"Downloading") + L'\0' + L"Benchmark" + L'\0' + L"Cancel" + L'\0' +
                                L"0" + L'\0' + L'\0';
    const double start = Now();
    InitDownloadDialog();
    if (!CreateDownloadDialog(bundle.c_str(), list, nullptr, 0)) {
        ReleaseDownloadList(list);
        return 0;
    }
    // The worker holds the list until it has run it, the window until it closes; the window's
    // updates arrive meanwhile. A run that does not end in kRunLimit seconds counts as failed.
    bool ended = true;
    while (DownloadListHolds(list) > 1) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        if (Now() - start > kRunLimit) {
            ended = false;
            break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    const double seconds = Now() - start;
    DeleteDownloadDialog();
    allArrived = ended;
    for (DWORD i = 0; i < list->count; ++i)
        allArrived = allArrived && list->items[i]->result == 0;
    ReleaseDownloadList(list);
    return seconds;
}

double Best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// Best times of one road (a web fixture) in seconds: the package and a list of one 1 KB file, which
// measures the fixed cost of a list (the window, the worker, the connection check, loading the
// library, the job's window) on the launcher's road.
struct Road {
    std::vector<double> plainPackage, launcherPackage, plainOne, launcherOne;
    bool arrived = true;

    void Round(const std::wstring& package, const std::wstring& small, const std::wstring& folder)
    {
        bool ok = false;
        plainOne.push_back(PlainWinInet({small}, folder));
        launcherOne.push_back(LauncherPath({small}, folder, ok));
        arrived = arrived && ok;
        plainPackage.push_back(PlainWinInet({package}, folder));
        launcherPackage.push_back(LauncherPath({package}, folder, ok));
        arrived = arrived && ok;
    }
};

// The package's throughput on both roads and their ratio; then the same without the fixed cost of
// a list on either road, which shows the transfer itself.
void PrintPackage(const wchar_t* road, const Road& figures)
{
    const double megabytes = kPackageBytes / 1048576.0;
    const double plainSeconds = Best(figures.plainPackage), launcherSeconds = Best(figures.launcherPackage);
    const double plain = megabytes / plainSeconds, launcher = megabytes / launcherSeconds;
    wprintf(L"50 MB package %ls: plain WinINet loop %.1f MB/s, launcher download path %.1f MB/s, ratio %.1f %% "
            L"(goal at least %.0f %%)%ls\n",
            road, plain, launcher, 100.0 * launcher / plain, 100.0 * kGoal, launcher / plain >= kGoal ? L"" : L" - BELOW GOAL");
    const double plainFixed = Best(figures.plainOne), launcherFixed = Best(figures.launcherOne);
    wprintf(L"  list of one 1 KB file: plain WinINet %.1f ms, launcher %.1f ms\n", 1000.0 * plainFixed,
            1000.0 * launcherFixed);
    if (launcherSeconds > launcherFixed && plainSeconds > plainFixed) {
        const double plainTransfer = megabytes / (plainSeconds - plainFixed);
        const double launcherTransfer = megabytes / (launcherSeconds - launcherFixed);
        wprintf(L"  without the fixed cost of a list: plain %.1f MB/s, launcher %.1f MB/s, ratio %.1f %%\n",
                plainTransfer, launcherTransfer, 100.0 * launcherTransfer / plainTransfer);
    }
}

// The package from a server behind the line, on both roads; false when a launcher download failed.
bool MeasureBehindTheLine(const std::string& package)
{
    testsupport::WebFixture line(kLineRate);
    if (!line.ok() || !line.Put(L"bench/package.zip", package) || !line.Put(L"bench/small.zip", std::string(1024, 's'))) {
        wprintf(L"the web fixture behind the line did not start\n");
        return false;
    }
    Road figures;
    for (int round = 0; round < kRounds; ++round) {
        testsupport::TempDir dir(L"kvbench");
        figures.Round(line.Http(L"bench/package.zip"), line.Http(L"bench/small.zip"), dir.path());
    }
    wchar_t road[96];
    _snwprintf(road, 95, L"behind a 1 Gbit/s line (%.1f MB/s)", kLineRate / 1048576.0);
    road[95] = L'\0';
    PrintPackage(road, figures);
    return figures.arrived;
}

}  // namespace

int wmain()
{
    testsupport::WebFixture web;
    if (!web.ok()) {
        wprintf(L"the web fixture did not start\n");
        return 1;
    }
    CScriptEngine engine;
    engine.Variables().SetString(L"SRC", testsupport::ProgramDir());
    engine.Variables().SetString(L"DL_CANCEL_EVENT", L"0");
    std::string package(kPackageBytes, '\0');
    for (size_t i = 0; i < package.size(); ++i)
        package[i] = static_cast<char>((i * 2654435761u) >> 13);
    web.Put(L"bench/package.zip", package);
    for (int i = 0; i < kSmallFiles; ++i)
        web.Put(L"bench/small" + std::to_wstring(i) + L".zip", std::string(1024, 's'));
    std::vector<std::wstring> small;
    for (int i = 0; i < kSmallFiles; ++i)
        small.push_back(web.Http(L"bench/small" + std::to_wstring(i) + L".zip"));

    Road loopback;
    std::vector<double> plainSmall, launcherSmall;
    for (int round = 0; round < kRounds; ++round) {
        testsupport::TempDir dir(L"kvbench");
        bool ok = false;
        loopback.Round(web.Http(L"bench/package.zip"), small[0], dir.path());
        plainSmall.push_back(PlainWinInet(small, dir.path()));
        launcherSmall.push_back(LauncherPath(small, dir.path(), ok));
        loopback.arrived = loopback.arrived && ok;
    }
    // Over loopback the package takes well under a second, so the fixed cost of a list weighs on
    // the ratio; behind the line the transfer takes what the line allows.
    PrintPackage(L"over loopback", loopback);
    const double plainPerFile = Best(plainSmall) / kSmallFiles;
    const double launcherPerFile = Best(launcherSmall) / kSmallFiles;
    wprintf(L"100 files of 1 KB over loopback: plain WinINet %.1f ms a file, launcher %.1f ms a file, overhead %.1f ms "
            L"a file\n",
            1000.0 * plainPerFile, 1000.0 * launcherPerFile, 1000.0 * (launcherPerFile - plainPerFile));
    const bool arrived = MeasureBehindTheLine(package) && loopback.arrived;
    if (!arrived)
        wprintf(L"some downloads of the launcher path failed\n");
    return arrived ? 0 : 1;
}
