/*
 * Answers three script questions about the drive behind a path and leaves each answer in a
 * variable. The handlers at the end pass their argument to GetPathRoot, directly or through a
 * helper that asks Windows about that root. Failures travel as ordinary values: -1 for free space
 * and DRIVE_NO_ROOT_DIR for the drive type.
 */
#include "drive_actions.h"

#include "path_helpers.h"
#include "script_engine.h"
#include "variables.h"

namespace {

// The default covers fixed disks and RAM disks.
bool HoldsFreeSpace(UINT type)
{
    switch (type) {
    case DRIVE_UNKNOWN:
    case DRIVE_NO_ROOT_DIR:
    case DRIVE_REMOVABLE:
    case DRIVE_REMOTE:
    case DRIVE_CDROM:
        return false;
    default:
        return true;
    }
}

}  // namespace

int DiskSpaceMegabytes(const std::wstring& path)
{
    std::wstring root = GetPathRoot(path);
    if (root.empty() || root.back() == L'\\')
        return -1;
    root += L'\\';
    if (!HoldsFreeSpace(GetDriveTypeW(root.c_str())))
        return -1;
    ULARGE_INTEGER freeToCaller{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &freeToCaller, nullptr, nullptr))
        return -1;
    // Shifting by 20 divides by 1048576 and rounds down: 5368709120 bytes give 5120.
    return static_cast<int>(static_cast<DWORD>(freeToCaller.QuadPart >> 20));
}

UINT DriveTypeOfPath(const std::wstring& path)
{
    std::wstring root = GetPathRoot(path);
    // The path must go on with a backslash after its root: if the root is C:, then C:\x passes and
    // C: alone does not.
    if (root.empty() || path.size() <= root.size() || path[root.size()] != L'\\')
        return DRIVE_NO_ROOT_DIR;
    if (root.back() != L'\\')
        root += L'\\';
    return GetDriveTypeW(root.c_str());
}

void DoDriveLetter(CScriptEngine& engine, const ActionCall& call)
{
    engine.Variables().SetString(L"DRIVELETTER", GetPathRoot(call.argument));
}

void DoDiskSpace(CScriptEngine& engine, const ActionCall& call)
{
    engine.Variables().SetInt(L"DISKSPACE", DiskSpaceMegabytes(call.argument));
}

void DoDriveInfo(CScriptEngine& engine, const ActionCall& call)
{
    engine.Variables().SetInt(L"DRIVEINFO", static_cast<int>(DriveTypeOfPath(engine.ExpandMacro(call.argument))));
}
