// An installation medium in a temp folder as shipped: SETUP.EXE with the maker's ZorvikLink
// beside it, ZorvikStage.dll, the survey programs, the EXEC program, the sample catalogue and a
// SETUP.INI that installs into a temp target.
#pragma once
#include <windows.h>
#include <string>

#include "test_support.h"

namespace installertest {

class Medium {
public:
    // targetLeaf: a sub-folder of the temp target to install into (for paths with blanks).
    explicit Medium(const std::wstring& version = L"6.7.0", const std::wstring& targetLeaf = L"");
    bool ready() const { return ready_; }
    const std::wstring& folder() const { return medium_.path(); }
    const std::wstring& target() const { return targetPath_; }
    const std::wstring& targetParent() const { return target_.path(); }
    std::wstring setupExe() const { return medium_.file(L"SETUP.EXE"); }
    std::wstring installed(const std::wstring& relative) const { return testsupport::JoinPath(targetPath_, relative); }
    // Pretends an installed copy of that version (its SETUP.INI in the UNINSTALLER folder).
    bool FakeInstalledCopy(const std::wstring& version) const;

private:
    testsupport::TempDir medium_{L"medium"};
    testsupport::TempDir target_{L"target"};
    std::wstring targetPath_;
    bool ready_ = false;
};

// SETUP.INI text of the sample for a target folder and version.
std::string SetupIniText(const std::wstring& target, const std::wstring& version);
// Starts the command line and waits (bounded); the exit code, or ~0u when it did not end.
DWORD RunProgram(const std::wstring& commandLine, DWORD timeoutMs = 120000);
bool Exists(const std::wstring& path);
// Lines in the EXEC marker file.
int MarkerLines(const std::wstring& markerFile);

}  // namespace installertest
