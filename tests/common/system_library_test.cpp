#include <gtest/gtest.h>

#include "system_library.h"
#include "test_support.h"

using namespace testsupport;

namespace {
using ProbeFn = const wchar_t* (*)();

std::wstring Origin(HMODULE module)
{
    auto fn = reinterpret_cast<ProbeFn>(reinterpret_cast<void (*)()>(GetProcAddress(module, "ProbeOrigin")));
    return fn ? fn() : L"(no export)";
}

std::wstring Probe(const wchar_t* origin)
{
    return JoinPath(ProgramDir(), std::wstring(L"probe_") + origin + L"\\kvprobe.dll");
}

std::wstring CurrentFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

// An older system: the search flags are refused as an unknown parameter.
HMODULE WINAPI RejectSearchFlags(LPCWSTR, HANDLE, DWORD)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// A search that finds nothing, as for a missing library.
HMODULE WINAPI FindNothing(LPCWSTR, HANDLE, DWORD)
{
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// Copies of the probe under one name in the places a row asks for, removed afterwards.
class PlacedProbe {
public:
    PlacedProbe(const std::wstring& name, bool beside, bool system, const TempDir& current) : name_(name)
    {
        if (beside)
            Place(Probe(L"beside"), JoinPath(ProgramDir(), name));
        if (system)
            Place(Probe(L"system"), JoinPath(SystemDir(), name));
        Place(Probe(L"planted"), current.file(name));
    }
    ~PlacedProbe()
    {
        for (const std::wstring& path : placed_)
            DeleteFileW(path.c_str());
    }
    bool ready() const { return ready_; }

private:
    void Place(const std::wstring& from, const std::wstring& to)
    {
        ready_ = ready_ && CopyFileW(from.c_str(), to.c_str(), FALSE);
        placed_.push_back(to);
    }

    std::wstring name_;
    std::vector<std::wstring> placed_;
    bool ready_ = true;
};

// What LoadSystemLibrary loaded, from where, and the current folder during and after the call.
struct Outcome {
    std::wstring origin;  // empty: nothing loaded
    bool currentFolderKept = false;
};

Outcome LoadFrom(const TempDir& current, const std::wstring& name)
{
    const std::wstring before = CurrentFolder();
    Outcome outcome;
    if (!SetCurrentDirectoryW(current.path().c_str()))
        return outcome;
    HMODULE module = LoadSystemLibrary(name.c_str());
    outcome.currentFolderKept = CurrentFolder() == current.path();
    SetCurrentDirectoryW(before.c_str());
    if (module) {
        outcome.origin = Origin(module);
        FreeLibrary(module);
    }
    return outcome;
}

}  // namespace

TEST(LoadSystemLibrary, TakesTheSystemCopyOverAPlantedOne)
{
    ASSERT_TRUE(InstallIntoSystemFolder(JoinPath(ProgramDir(), L"probe_system\\kvprobe.dll")));
    TempDir dir;
    ASSERT_TRUE(CopyFileW(JoinPath(ProgramDir(), L"probe_planted\\kvprobe.dll").c_str(),
                          dir.file(L"kvprobe.dll").c_str(), FALSE));
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.path().c_str()));

    HMODULE module = LoadSystemLibrary(L"kvprobe.dll");
    wchar_t during[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, during);
    SetCurrentDirectoryW(before);

    ASSERT_NE(nullptr, module);
    EXPECT_EQ(L"system", Origin(module));
    EXPECT_EQ(dir.path(), std::wstring(during)) << "the current folder must not change";
    FreeLibrary(module);
}

// The program's folder first, then the system folder; never the current folder. Both on a
// system that knows the search flags and on one that rejects them.
TEST(LoadSystemLibrary, SearchesTheProgramFolderThenTheSystemFolder)
{
    struct Row {
        const wchar_t* name;
        bool beside;
        bool system;
        const wchar_t* origin;
    } const rows[] = {
        {L"kvorder1.dll", true, true, L"beside"},
        {L"kvorder2.dll", true, false, L"beside"},
        {L"kvorder3.dll", false, true, L"system"},
        {L"kvorder4.dll", false, false, L""},  // only in the current folder: not taken
    };
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "system without the search flags" : "system with the search flags");
        SystemLibrarySeam::Override seam;
        if (older)
            seam->loadLibraryEx = RejectSearchFlags;
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
            TempDir current(L"kvcurrent");
            PlacedProbe probe(row.name, row.beside, row.system, current);
            ASSERT_TRUE(probe.ready());
            Outcome outcome = LoadFrom(current, row.name);
            EXPECT_EQ(row.origin, outcome.origin);
            EXPECT_TRUE(outcome.currentFolderKept) << "the current folder is the caller's again";
        }
    }
}

TEST(LoadSystemLibrary, OtherFailuresDoNotFallBack)
{
    SystemLibrarySeam::Override seam;
    seam->loadLibraryEx = FindNothing;
    // version.dll is in the system folder: only a fall-back would find it.
    EXPECT_EQ(nullptr, LoadSystemLibrary(L"version.dll"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
}

TEST(LoadSystemLibrary, RefusesMissingAndEmptyNames)
{
    EXPECT_EQ(nullptr, LoadSystemLibrary(nullptr));
    EXPECT_EQ(nullptr, LoadSystemLibrary(L""));
    EXPECT_EQ(nullptr, LoadSystemLibrary(L"no-such-library-kv.dll"));
    // A real system library loads.
    HMODULE kernel = LoadSystemLibrary(L"version.dll");
    EXPECT_NE(nullptr, kernel);
    if (kernel)
        FreeLibrary(kernel);
}
