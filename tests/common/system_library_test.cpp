#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

// Runs the checks on a system that knows the search flags and on one that rejects them.
void OnBothSystems(const std::function<void()>& checks)
{
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "system without the search flags" : "system with the search flags");
        SystemLibrarySeam::Override seam;
        if (older)
            seam->loadLibraryEx = RejectSearchFlags;
        checks();
    }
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
    OnBothSystems([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
            TempDir current(L"kvcurrent");
            PlacedProbe probe(row.name, row.beside, row.system, current);
            ASSERT_TRUE(probe.ready());
            Outcome outcome = LoadFrom(current, row.name);
            EXPECT_EQ(row.origin, outcome.origin);
            EXPECT_TRUE(outcome.currentFolderKept) << "the current folder is the caller's again";
        }
    });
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

namespace {

std::wstring DependencyProbe(const wchar_t* name)
{
    return JoinPath(ProgramDir(), std::wstring(L"probe_dependency\\") + name);
}

// Where a row puts the dependency of kvdependent.dll.
enum class Place { LibraryFolder, SystemFolder, ProgramFolder, CurrentFolder };

// kvdependent.dll in a folder of its own and its dependency kvdepend.dll in the given places;
// everything placed outside the temporary folders is removed afterwards.
class PlacedDependency {
public:
    PlacedDependency(const std::vector<Place>& places, const TempDir& current)
    {
        ready_ = CopyFileW(DependencyProbe(L"kvdependent.dll").c_str(), library().c_str(), FALSE);
        for (Place place : places) {
            const std::wstring folder = place == Place::LibraryFolder   ? libraryFolder_.path()
                                        : place == Place::SystemFolder  ? SystemDir()
                                        : place == Place::ProgramFolder ? ProgramDir()
                                                                        : current.path();
            const std::wstring to = JoinPath(folder, L"kvdepend.dll");
            ready_ = ready_ && CopyFileW(DependencyProbe(L"kvdepend.dll").c_str(), to.c_str(), FALSE);
            if (place == Place::SystemFolder || place == Place::ProgramFolder)
                shared_.push_back(to);
        }
    }
    ~PlacedDependency()
    {
        for (const std::wstring& path : shared_)
            DeleteFileW(path.c_str());
    }
    bool ready() const { return ready_; }
    std::wstring library() const { return libraryFolder_.file(L"kvdependent.dll"); }

private:
    TempDir libraryFolder_{L"kvlibrary"};
    std::vector<std::wstring> shared_;
    bool ready_ = false;
};

using AnswerFn = int (*)();

}  // namespace

// A library loaded by path takes what it imports from its own folder or the system folder, never
// from the current folder or the program's folder; on a system with the search flags and on one
// that rejects them.
TEST(LoadLibraryBeside, DependenciesComeFromTheLibrarysFolderAndTheSystemFolderOnly)
{
    struct Row {
        const char* what;
        std::vector<Place> places;
        bool loads;
    } const rows[] = {
        {"beside the library", {Place::LibraryFolder}, true},
        {"in the system folder", {Place::SystemFolder}, true},
        {"planted in the current folder", {Place::CurrentFolder}, false},
        {"beside the program", {Place::ProgramFolder}, false},
    };
    OnBothSystems([&] {
        for (const Row& row : rows) {
            ASSERT_EQ(nullptr, GetModuleHandleW(L"kvdepend.dll")) << "left loaded by an earlier row";
            TempDir current(L"kvcurrent");
            PlacedDependency placed(row.places, current);
            ASSERT_TRUE(placed.ready()) << row.what;
            const std::wstring before = CurrentFolder();
            ASSERT_TRUE(SetCurrentDirectoryW(current.path().c_str()));
            HMODULE module = LoadLibraryBeside(placed.library().c_str(), nullptr);
            const std::wstring during = CurrentFolder();
            SetCurrentDirectoryW(before.c_str());
            EXPECT_EQ(current.path(), during) << "the caller's current folder is kept: " << row.what;
            EXPECT_EQ(row.loads, module != nullptr) << "dependency " << row.what;
            if (module) {
                const auto answer = reinterpret_cast<AnswerFn>(
                    reinterpret_cast<void (*)()>(GetProcAddress(module, "DependentAnswer")));
                EXPECT_TRUE(answer && answer() == 43) << row.what;
                FreeLibrary(module);
            }
        }
    });
}

// A relative path is taken against the folder given (the source folder), not searched for; with
// no folder it counts from the current folder.
TEST(LoadLibraryBeside, RelativePathsAreTakenAgainstTheFolder)
{
    TempDir folder(L"kvsource"), current(L"kvcurrent");
    ASSERT_TRUE(CopyFileW(Probe(L"beside").c_str(), folder.file(L"kvprobe.dll").c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryW(folder.file(L"sub").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Probe(L"system").c_str(), folder.file(L"sub\\kvprobe.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Probe(L"planted").c_str(), current.file(L"kvprobe.dll").c_str(), FALSE));
    const std::wstring folderWithSlash = folder.path() + L"\\";
    struct Row {
        std::wstring path;
        const wchar_t* folder;
        const wchar_t* origin;  // empty: nothing loaded
    } const rows[] = {
        {L"kvprobe.dll", folder.path().c_str(), L"beside"},
        {L"kvprobe.dll", folderWithSlash.c_str(), L"beside"},
        {L"sub\\kvprobe.dll", folder.path().c_str(), L"system"},
        {L"sub\\..\\kvprobe.dll", folder.path().c_str(), L"beside"},
        {folder.file(L"sub\\kvprobe.dll"), current.path().c_str(), L"system"},
        {L"kvprobe.dll", nullptr, L"planted"},
        {L"missing.dll", folder.path().c_str(), L""},
        {L"", folder.path().c_str(), L""},
    };
    const std::wstring before = CurrentFolder();
    ASSERT_TRUE(SetCurrentDirectoryW(current.path().c_str()));
    for (const Row& row : rows) {
        HMODULE module = LoadLibraryBeside(row.path.c_str(), row.folder);
        const std::wstring in = row.folder ? row.folder : L"(no folder)";
        EXPECT_EQ(row.origin, module ? Origin(module) : L"")
            << testing::PrintToString(row.path) << " in " << testing::PrintToString(in);
        if (module)
            FreeLibrary(module);
    }
    SetCurrentDirectoryW(before.c_str());
}
