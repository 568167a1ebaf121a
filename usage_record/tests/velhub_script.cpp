#include "velhub_script.h"

#include <windows.h>

namespace recordtest {

VelhubScript::VelhubScript() : ini_(dir_.file(L"velhub.ini"))
{
    SetEnvironmentVariableW(L"VELHUB_STANDIN_INI", ini_.c_str());
}

VelhubScript::~VelhubScript()
{
    SetEnvironmentVariableW(L"VELHUB_STANDIN_INI", nullptr);
}

void VelhubScript::SetPort(const std::string& port, const PrinterAnswers& answers)
{
    std::string ini(ini_.begin(), ini_.end());
    auto put = [&](const char* key, bool present, const std::string& value) {
        // A null value makes the call delete the key, so a second SetPort for the same port leaves
        // no answer behind from the first.
        WritePrivateProfileStringA(port.c_str(), key, present ? value.c_str() : nullptr, ini.c_str());
    };
    put("Open", answers.opens, "1");
    // Long texts travel through a file: INI lines have limits of their own.
    std::wstring pliFile = dir_.file(std::wstring(port.begin(), port.end()) + L".pli");
    testsupport::WriteBytes(pliFile, answers.pli.data(), answers.pli.size());
    put("PLIFile", answers.hasPli, std::string(pliFile.begin(), pliFile.end()));
    put("MDL", answers.hasModel, answers.model);
    put("MID", answers.hasSerial, answers.serial);
    put("VER", answers.hasRomVersion, answers.romVersion);
}

int VelhubScript::Counter(const char* name) const
{
    std::string ini(ini_.begin(), ini_.end());
    // A counter that is not in the file yet reads as 0.
    return static_cast<int>(GetPrivateProfileIntA("Counters", name, 0, ini.c_str()));
}

namespace {

bool CopyVelhub(bool partial, const std::wstring& folder)
{
    std::wstring source = testsupport::JoinPath(testsupport::ProgramDir(),
                                                partial ? L"velhub_partial\\VELHUB.dll" : L"velhub\\VELHUB.dll");
    // FALSE allows overwriting, so the full and the partial library can replace each other without
    // a removal between.
    return CopyFileW(source.c_str(), testsupport::JoinPath(folder, L"VELHUB.DLL").c_str(), FALSE) != FALSE;
}

bool DeleteVelhub(const std::wstring& folder)
{
    // A file that is already gone counts as removed, so cleanup can be repeated.
    return DeleteFileW(testsupport::JoinPath(folder, L"VELHUB.DLL").c_str()) != FALSE ||
           GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace

bool InstallVelhub(bool partial)
{
    return CopyVelhub(partial, testsupport::SystemDir());
}

bool RemoveVelhub()
{
    return DeleteVelhub(testsupport::SystemDir());
}

bool PlaceVelhubIn(const std::wstring& folder, bool partial)
{
    return CopyVelhub(partial, folder);
}

bool RemoveVelhubFrom(const std::wstring& folder)
{
    return DeleteVelhub(folder);
}

}  // namespace recordtest
