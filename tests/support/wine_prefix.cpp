// Wine keeps its drives in the mount manager, which also reads a drive's label from the file
// ".windows-label" at its root; a drive defined there (with the host path of its folder) is seen
// by every process of the prefix at once.
#include "wine_prefix.h"

#include <winioctl.h>

#include <cstring>
#include <vector>

#include "system_library.h"
#include "win_handles.h"

namespace testsupport {

namespace {

constexpr wchar_t kAppDefaults[] = L"Software\\Wine\\AppDefaults\\";
constexpr DWORD kDefineUnixDrive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// The request of Wine's mount manager that defines (with a mount point) or removes a drive.
struct UnixDriveRequest {
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;  // a host path (UTF-8) after the record; 0 removes the drive
    USHORT deviceOffset;
    USHORT labelOffset;
};

// The host path of a Windows path (a Wine extension of kernel32); empty outside Wine.
std::string HostPath(const std::wstring& path)
{
    using GetUnixFileName = char*(CDECL*)(LPCWSTR);
    const auto get = ProcAddress<GetUnixFileName>(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    char* name = get != nullptr ? get(path.c_str()) : nullptr;
    if (name == nullptr)
        return std::string();
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool DefineDrive(wchar_t letter, UINT type, const std::string& mountPoint)
{
    std::vector<char> request(sizeof(UnixDriveRequest) + mountPoint.size() + 1, '\0');
    auto* drive = reinterpret_cast<UnixDriveRequest*>(request.data());
    drive->size = static_cast<ULONG>(request.size());
    drive->type = type;
    drive->letter = letter;
    drive->mountPointOffset = mountPoint.empty() ? 0 : sizeof(UnixDriveRequest);
    memcpy(request.data() + sizeof(UnixDriveRequest), mountPoint.c_str(), mountPoint.size());
    win::UniqueFile manager(CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD returned = 0;
    return manager && DeviceIoControl(manager.get(), kDefineUnixDrive, request.data(),
                                      static_cast<DWORD>(request.size()), nullptr, 0, &returned, nullptr);
}

// A letter that no drive uses, claimed by a named mutex that test processes running at the same
// time respect.
wchar_t ClaimDriveLetter(win::UniqueHandle& claim)
{
    const DWORD used = GetLogicalDrives();
    for (wchar_t letter = L'M'; letter <= L'Y'; ++letter) {
        if ((used & (1u << (letter - L'A'))) != 0)
            continue;
        const std::wstring name = std::wstring(L"KelvorTestDrive_") + letter;
        win::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
        if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) {
            claim = std::move(mutex);
            return letter;
        }
    }
    return 0;
}

}  // namespace

WindowsVersionFor::WindowsVersionFor(const std::wstring& programName, const wchar_t* version)
    : key_(std::wstring(kAppDefaults) + programName)
{
    win::UniqueKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                        nullptr) == ERROR_SUCCESS)
        RegSetValueExW(key.get(), L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
}

WindowsVersionFor::~WindowsVersionFor()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
}

TestDrive::TestDrive(UINT type, const std::wstring& label)
{
    const std::string text = std::string(label.begin(), label.end()) + "\n";
    const std::string folder = HostPath(folder_.path());
    letter_ = ClaimDriveLetter(claim_);
    ready_ = letter_ != 0 && !folder.empty() &&
             WriteBytes(folder_.file(L".windows-label"), text.data(), text.size()) &&
             DefineDrive(letter_, type, folder);
}

TestDrive::~TestDrive()
{
    if (ready_)
        DefineDrive(letter_, DRIVE_NO_ROOT_DIR, std::string());
}

}  // namespace testsupport
