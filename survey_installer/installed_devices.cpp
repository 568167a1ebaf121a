/*
 * Holds the device tree of the registry store in memory so that it outlives an uninstall that
 * deletes that store. LoadInstalledDevices replaces the shared list returned by Snapshot() with
 * one entry per sub-key, each with its serials; SaveInstalledDevices writes the same list back and
 * creates keys as needed. Loading must therefore come before anything that removes the store. Root
 * keys are opened with Explicit32View(), so reading and writing meet in the same registry view.
 * WriteNewDeviceDefaults does not use the list and writes two values on the root key itself.
 */
#include "installed_devices.h"

#include <windows.h>
#include <cwchar>

#include "suite_registry.h"
#include "win_handles.h"

namespace suite {
namespace {

constexpr DWORD kTextChars = 64;

std::wstring ReadText(HKEY key, const wchar_t* name)
{
    // Registry texts may lack a terminator, so the buffer has one element more than the query may
    // fill. "ABC" stored without one returns 6 bytes and is ended at index 3; a full 64 characters
    // return 128 bytes and are ended at index 64. A longer text fails the query and reads as
    // empty.
    wchar_t buffer[kTextChars + 1] = {};
    DWORD size = kTextChars * sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    buffer[size / sizeof(wchar_t)] = L'\0';
    return buffer;
}

int ReadInt(HKEY key, const wchar_t* name)
{
    // A missing value and one of another type both read as 0.
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return static_cast<int>(value);
}

// Texts go back without a terminator, as the store has always held them.
void WriteText(HKEY key, const wchar_t* name, const std::wstring& text)
{
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() * sizeof(wchar_t)));
}

void WriteDword(HKEY key, const wchar_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Sub-key names by index until the enumeration ends.
std::vector<std::wstring> SubKeyNames(HKEY key)
{
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        // The call overwrites length with the name's size, so it must be set again for each index.
        // Key names have at most 255 characters, which leaves room for the terminator.
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

win::UniqueKey OpenSub(HKEY parent, const std::wstring& name, REGSAM access)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(parent, name.c_str(), 0, access, key.put()) != ERROR_SUCCESS)
        key.reset();
    return key;
}

win::UniqueKey CreateSub(HKEY parent, const std::wstring& name, REGSAM view = 0)
{
    win::UniqueKey key;
    if (RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
        key.reset();
    return key;
}

std::shared_ptr<InstalledDevice> LoadDevice(HKEY parent, const std::wstring& name)
{
    auto device = std::make_shared<InstalledDevice>();
    device->keyName = name.substr(0, kTextChars - 1);
    auto key = OpenSub(parent, name, KEY_READ);
    // A device whose key cannot be opened stays in the list with its name only.
    if (!key)
        return device;
    device->enqType = ReadText(key.get(), L"ENQTYPE");
    device->deviceName = ReadText(key.get(), L"DEVICENAME");
    device->dispWarning = ReadText(key.get(), L"DISP_WARNING");
    for (const auto& serialName : SubKeyNames(key.get())) {
        auto serial = std::make_shared<InstalledDeviceSerial>();
        serial->keyName = serialName.substr(0, kTextChars - 1);
        if (auto serialKey = OpenSub(key.get(), serialName, KEY_READ)) {
            serial->date = ReadText(serialKey.get(), L"DATE");
            serial->sendInfoAgree = ReadInt(serialKey.get(), L"SEND_INFO_AGREE");
        }
        device->serials.push_back(serial);
    }
    return device;
}

}  // namespace

InstalledDeviceSnapshot& Snapshot()
{
    static InstalledDeviceSnapshot snapshot;
    return snapshot;
}

void LoadInstalledDevices()
{
    win::UniqueKey root;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalledDeviceKey, 0, KEY_READ | Explicit32View(), root.put());
    // Cleared before the result is checked, so a store that cannot be opened leaves an empty list
    // and not the entries of an earlier load.
    Snapshot().clear();
    if (rc != ERROR_SUCCESS)
        return;
    for (const auto& name : SubKeyNames(root.get()))
        Snapshot().push_back(LoadDevice(root.get(), name));
}

void SaveInstalledDevices()
{
    auto root = CreateSub(HKEY_LOCAL_MACHINE, kInstalledDeviceKey, Explicit32View());
    if (!root)
        return;
    for (const auto& device : Snapshot()) {
        // A device or serial whose key cannot be created is skipped and the rest are still
        // written.
        auto key = CreateSub(root.get(), device->keyName);
        if (!key)
            continue;
        WriteText(key.get(), L"ENQTYPE", device->enqType);
        WriteText(key.get(), L"DEVICENAME", device->deviceName);
        // DISP_WARNING is written back only for a device with at least one serial.
        if (!device->serials.empty())
            WriteText(key.get(), L"DISP_WARNING", device->dispWarning);
        for (const auto& serial : device->serials) {
            if (auto serialKey = CreateSub(key.get(), serial->keyName)) {
                WriteDword(serialKey.get(), L"SEND_INFO_AGREE", static_cast<DWORD>(serial->sendInfoAgree));
                WriteText(serialKey.get(), L"DATE", serial->date);
            }
        }
    }
}

std::wstring FormatLocalTimestamp()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t text[kTextChars];
    // Zero-padded fields give 19 characters for a four-digit year, well inside the buffer and
    // inside what ReadText can read back.
    swprintf(text, kTextChars, L"%04d-%02d-%02d_%02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    return text;
}

void WriteNewDeviceDefaults(int mode)
{
    struct Row {
        int mode;
        DWORD agree;
        bool stamped;
    };
    static const Row rows[] = {{1, 0, false}, {2, 1, true}, {4, 0, true}};
    // Modes without a row keep agree 0 and an empty date. Mode 2 writes 1 with the current time,
    // mode 4 writes 0 with the current time, and mode 1 writes 0 with an empty date.
    Row chosen = {mode, 0, false};
    for (const Row& row : rows) {
        if (row.mode == mode)
            chosen = row;
    }
    auto root = CreateSub(HKEY_LOCAL_MACHINE, kInstalledDeviceKey, Explicit32View());
    if (!root)
        return;
    WriteDword(root.get(), L"NEW_SEND_INFO_AGREE", chosen.agree);
    WriteText(root.get(), L"NEW_DATE", chosen.stamped ? FormatLocalTimestamp() : std::wstring());
}

}  // namespace suite
