// A medium whose script writes chosen variables into a throwaway registry key and ends, run through
// Kelvor.exe as its own process: what a start of the launcher gives the scripts, read back.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "scratch_key.h"
#include "test_process.h"
#include "test_support.h"

namespace shelltest {

class RecordingMedium {
public:
    // The medium lives in a fresh folder, or in `folder` when one is given (which must exist).
    explicit RecordingMedium(const std::wstring& folder = L"");

    // Writes the launcher INI: the [KELVOR] keys (after SCRIPT), the script that runs `actions`
    // (action lines) and then records `names`, and further sections.
    void WriteScript(const std::wstring& kelvorKeys, const std::wstring& actions, const std::vector<std::wstring>& names,
                     const std::wstring& sections = L"");
    // Writes a file of the medium (folders are made); UTF-16 with CR LF for ".ini" files.
    void WriteFile(const std::wstring& relative, const std::wstring& text);

    // Starts a copy of Kelvor.exe under the given file name on the medium; false when it could not
    // start or did not end within the time.
    bool Start(const std::wstring& programName = L"Kelvor.exe");
    bool WaitForEnd(DWORD milliseconds = 30000);
    bool Run(const std::wstring& programName = L"Kelvor.exe") { return Start(programName) && WaitForEnd(); }
    const testsupport::TestProcess& process() const { return process_; }

    // A recorded value; "<missing>" when the script did not write it.
    std::wstring Value(const std::wstring& name) const;
    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return testsupport::JoinPath(path_, name); }

private:
    std::unique_ptr<testsupport::TempDir> own_;
    std::wstring path_;
    testsupport::ScratchKey key_{L"StartVars", HKEY_LOCAL_MACHINE};
    testsupport::TestProcess process_;
};

}  // namespace shelltest
