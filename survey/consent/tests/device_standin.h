// Drives the QalvoDevice stand-in of one test: the INI file it answers from and records into.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "test_support.h"

// Links a test with the library through a private INI file named in an environment variable. The
// variable belongs to the whole process, so the object created last is the one in effect, and
// child processes started afterwards inherit it.
class DeviceStandIn {
public:
    DeviceStandIn() : ini_(dir_.file(L"qalvo.ini"))
    {
        SetEnvironmentVariableW(L"QALVODEVICE_STANDIN", ini_.c_str());
    }
    ~DeviceStandIn() { SetEnvironmentVariableW(L"QALVODEVICE_STANDIN", nullptr); }
    DeviceStandIn(const DeviceStandIn&) = delete;
    DeviceStandIn& operator=(const DeviceStandIn&) = delete;

    // Entries are numbered from 1 in call order: a first Accept(4, L"agree,disagree") writes
    // Entry1=4|agree,disagree.
    void Accept(unsigned mask, const std::wstring& text)
    {
        Set(L"Capabilities", L"Entry" + std::to_wstring(++entries_), std::to_wstring(mask) + L"|" + text);
    }
    void SetResult(const wchar_t* call, int result) { Set(L"Results", call, std::to_wstring(result)); }

    // A section that was never written reads as 0, which is how tests see that no call was made.
    int Count(const wchar_t* section) const { return static_cast<int>(GetPrivateProfileIntW(section, L"Count", 0, ini_.c_str())); }
    // "type|printer|retry|link|count" of write n (1-based).
    std::wstring Write(int n) const { return Get(L"Writes", L"Write" + std::to_wstring(n)); }
    // "mask|text" of every item of write n.
    std::vector<std::wstring> WrittenItems(int n) const
    {
        std::vector<std::wstring> items;
        // Reads Write1.1, Write1.2 and so on until a key is missing, so an item with empty text
        // would end the list.
        for (int i = 1;; ++i) {
            std::wstring item = Get(L"Writes", L"Write" + std::to_wstring(n) + L"." + std::to_wstring(i));
            if (item.empty())
                return items;
            items.push_back(item);
        }
    }
    const std::wstring& ini() const { return ini_; }

private:
    void Set(const wchar_t* section, const std::wstring& key, const std::wstring& value)
    {
        WritePrivateProfileStringW(section, key.c_str(), value.c_str(), ini_.c_str());
    }
    std::wstring Get(const wchar_t* section, const std::wstring& key) const
    {
        // Room for 1023 characters; longer text is cut. A missing key gives an empty string.
        wchar_t value[1024] = {};
        GetPrivateProfileStringW(section, key.c_str(), L"", value, 1024, ini_.c_str());
        return value;
    }

    testsupport::TempDir dir_{L"qalvo"};
    std::wstring ini_;
    int entries_ = 0;
};
