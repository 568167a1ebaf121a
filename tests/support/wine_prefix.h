// Settings of the test prefix that tests change for a scope, the way Wine is configured: the
// Windows version one program sees (and a run of a case of this program under another version),
// and drives of a given type and volume label.
#pragma once
#include <windows.h>

#include <string>

#include "test_support.h"
#include "win_handles.h"

namespace testsupport {

// Wine reports this Windows version ("winxp", "vista", "win2008", ...) to every program of the
// given file name while the object lives (HKCU\Software\Wine\AppDefaults\<name>\Version).
class WindowsVersionFor {
public:
    WindowsVersionFor(const std::wstring& programName, const wchar_t* version);
    ~WindowsVersionFor();
    WindowsVersionFor(const WindowsVersionFor&) = delete;
    WindowsVersionFor& operator=(const WindowsVersionFor&) = delete;

private:
    std::wstring key_;
};

// A run of one case of this test program in a copy of it, beside it, to which Wine reports the
// given Windows version: Wine reads the version once, when a program starts, so a version other
// than the prefix's is only seen by a program started after it was set.
struct VersionCopyRun {
    bool passed = false;  // the copy ran the case, and the case passed
    std::string report;   // the copy's failure messages, or why it did not run
};
VersionCopyRun RunCaseUnderWindowsVersion(const std::string& caseName, const wchar_t* version);
// Whether this program is such a copy.
bool IsWindowsVersionCopy();

// A drive of a free letter with the given type (DRIVE_FIXED, DRIVE_CDROM, ...) and volume label,
// backed by a fresh folder, defined through Wine's mount manager as its configuration tool does:
// every process sees it at once. The drive and the folder are removed at scope exit.
class TestDrive {
public:
    TestDrive(UINT type, const std::wstring& label);
    ~TestDrive();
    TestDrive(const TestDrive&) = delete;
    TestDrive& operator=(const TestDrive&) = delete;

    bool ready() const { return ready_; }
    std::wstring root() const { return std::wstring(1, letter_) + L":\\"; }

private:
    TempDir folder_{L"kvdrive"};
    win::UniqueHandle claim_;
    wchar_t letter_ = 0;
    bool ready_ = false;
};

}  // namespace testsupport
