/*
 * Builds a throwaway installation medium from built binaries and sample data, and gives tests
 * helpers to run programs and inspect what they leave. The Medium constructor does all the copying
 * and records the outcome in ready_, so a test checks ready() before using the medium.
 * SetupIniText fills one template for both the medium's SETUP.INI and the one FakeInstalledCopy
 * plants in the target.
 */
#include "medium.h"

#include <shlobj.h>

#include "test_process.h"
#include "win_handles.h"

namespace installertest {
namespace {

// Cuts each wchar_t down to one char, so the target path and version must hold only ASCII
// characters.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The search resumes behind the inserted text, so a replacement that contains the placeholder is
// not expanded again. The placeholder must not be empty, since an empty string is found at every
// position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::wstring TestData(const std::wstring& name)
{
    return testsupport::JoinPath(testsupport::ProgramDir(), L"installer_testdata\\" + name);
}

bool CopyBeside(const std::wstring& name, const std::wstring& folder, const std::wstring& as = L"")
{
    return CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), name).c_str(),
                     testsupport::JoinPath(folder, as.empty() ? name : as).c_str(), FALSE) != FALSE;
}

}  // namespace

std::string SetupIniText(const std::wstring& target, const std::wstring& version)
{
    std::string text = testsupport::ReadBytes(TestData(L"SETUP.INI.in"));
    ReplaceAll(text, "@TARGET@", Narrow(target));
    ReplaceAll(text, "@VERSION@", Narrow(version));
    return text;
}

// target_ is declared before targetPath_, so the temp folder exists when the path is taken from
// it.
Medium::Medium(const std::wstring& version, const std::wstring& targetLeaf)
    : targetPath_(targetLeaf.empty() ? target_.path() : target_.file(targetLeaf))
{
    std::string ini = SetupIniText(targetPath_, version);
    std::wstring catalogueFolder = medium_.file(L"RES\\MESSAGE\\English");
    // The chain stops at the first failure, which can leave the medium partly filled. The
    // catalogue folder has to be created before MESSAGE.INI is copied into it.
    ready_ = !ini.empty() && testsupport::WriteBytes(medium_.file(L"SETUP.INI"), ini.data(), ini.size()) &&
             CopyBeside(L"SETUP.exe", medium_.path(), L"SETUP.EXE") && CopyBeside(L"ZorvikStage.dll", medium_.path()) &&
             CopyBeside(L"ZorvikConsent.exe", medium_.path()) && CopyBeside(L"ZorvikQuest.exe", medium_.path()) &&
             CopyBeside(L"exec_marker.exe", medium_.path()) &&
             CopyBeside(L"zorvik_link\\ZORVIKLINK.dll", medium_.path(), L"ZORVIKLINK.DLL") &&
             CopyFileW(TestData(L"version.xml").c_str(), medium_.file(L"version.xml").c_str(), FALSE) &&
             SHCreateDirectoryExW(nullptr, catalogueFolder.c_str(), nullptr) == ERROR_SUCCESS &&
             CopyFileW(TestData(L"MESSAGE.INI").c_str(), (catalogueFolder + L"\\MESSAGE.INI").c_str(), FALSE);
}

bool Medium::FakeInstalledCopy(const std::wstring& version) const
{
    std::wstring folder = installed(L"UNINSTALLER");
    // The result is ignored because the folder may already exist; the write below fails if it is
    // really absent.
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    std::string ini = SetupIniText(targetPath_, version);
    return testsupport::WriteBytes(folder + L"\\SETUP.INI", ini.data(), ini.size());
}

DWORD RunProgram(const std::wstring& commandLine, DWORD timeoutMs)
{
    testsupport::TestProcess process;  // ended when it outlives the time limit
    // A program that could not be started also gives ~0u.
    if (!process.StartCommandLine(commandLine) || !process.WaitForExit(timeoutMs))
        return ~0u;
    return process.ExitCode();
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int MarkerLines(const std::wstring& markerFile)
{
    std::string text = testsupport::ReadBytes(markerFile);
    int lines = 0;
    // Counts newlines, so "a\nb" is one line.
    for (char c : text)
        lines += c == '\n';
    return lines;
}

}  // namespace installertest
