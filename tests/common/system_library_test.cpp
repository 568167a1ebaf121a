#include <gtest/gtest.h>

#include "system_library.h"
#include "test_support.h"

using namespace testsupport;

namespace {
using ProbeFn = const wchar_t* (*)();

std::wstring Origin(HMODULE module)
{
    auto fn = reinterpret_cast<ProbeFn>(GetProcAddress(module, "ProbeOrigin"));
    return fn ? fn() : L"(no export)";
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
