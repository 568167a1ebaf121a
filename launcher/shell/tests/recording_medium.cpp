/*
 * Builds a folder with a launcher script, runs a copy of Kelvor.exe there and reads back from the
 * registry what the script stored. WriteScript turns each requested name into a line that writes
 * the variable below a scratch key, and Value reads that same key. The order is therefore
 * WriteScript, Start, WaitForEnd, then Value; read too early, a value may still be missing. The
 * folder is a temporary one owned by the object unless the caller names its own.
 */
#include "recording_medium.h"

#include <shlobj.h>

#include "win_handles.h"

namespace shelltest {

RecordingMedium::RecordingMedium(const std::wstring& folder)
{
    if (folder.empty()) {
        own_ = std::make_unique<testsupport::TempDir>(L"kvmedium");
        path_ = own_->path();
    } else {
        path_ = folder;
    }
}

void RecordingMedium::WriteScript(const std::wstring& kelvorKeys, const std::wstring& actions,
                                  const std::vector<std::wstring>& names, const std::wstring& sections)
{
    std::wstring record;
    // For the key K and the name X the line reads @K;X@=%X%.
    for (const std::wstring& name : names)
        record += L"@" + key_.path() + L";" + name + L"@=%" + name + L"%\n";
    WriteFile(L"Kelvor4.ini", L"[KELVOR]\nSCRIPT=MAIN\n" + kelvorKeys + L"\n[MAIN]\nRECORD_PROC=\n"
                              L"[RECORD_PROC]\nINITIALIZE=RECORD\n[RECORD]\n" + actions +
                              L"LET=RECORDED\nEND=END\n[RECORDED]\n" + record + sections);
}

void RecordingMedium::WriteFile(const std::wstring& relative, const std::wstring& text)
{
    const std::wstring full = file(relative);
    SHCreateDirectoryExW(nullptr, full.substr(0, full.rfind(L'\\')).c_str(), nullptr);
    if (full.size() > 4 && _wcsicmp(full.c_str() + full.size() - 4, L".ini") == 0) {
        testsupport::WriteUtf16Ini(full, text);
        return;
    }
    // Each character is cut to one byte, so text for files other than INI files should be ASCII.
    const std::string bytes(text.begin(), text.end());
    testsupport::WriteBytes(full, bytes.data(), bytes.size());
}

bool RecordingMedium::Start(const std::wstring& programName)
{
    const std::wstring program = file(programName);
    const std::wstring built = testsupport::JoinPath(testsupport::ProgramDir(), L"Kelvor.exe");
    return CopyFileW(built.c_str(), program.c_str(), FALSE) && process_.Start(program, L"\"" + path_ + L"\"");
}

bool RecordingMedium::WaitForEnd(DWORD milliseconds)
{
    return process_.WaitForExit(milliseconds);
}

std::wstring RecordingMedium::Value(const std::wstring& name) const
{
    wchar_t value[1024] = {};
    // One character is held back, so the zeroed buffer stays terminated.
    DWORD bytes = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key_.path().c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value, &bytes) !=
        ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

}  // namespace shelltest
