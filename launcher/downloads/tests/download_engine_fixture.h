// The download engine's tests against the library stand-in and the loopback web fixture: a list
// of items in a throwaway folder, the notifications posted to a window of the test, the item logs
// and the library's trace of calls.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download_engine.h"
#include "download_list.h"
#include "download_results.h"
#include "download_test_waits.h"
#include "machine_table.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"
#include "web_fixture.h"

namespace downloadtest {

struct ItemPlan {
    std::wstring url;
    const wchar_t* name;
    DWORD kind;
};

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::string Pattern(size_t size, int seed)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return data;
}

inline std::wstring TextOf(const CountedString* text)
{
    return text && text->buffer ? text->buffer : L"";
}

inline bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits (bounded) until the library has written the first bytes of the transfer.
inline void WaitForPartialFile(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    for (int i = 0; i < 600; ++i) {
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0)
            return;
        Sleep(50);
    }
}

inline BOOL NeverConnected(DWORD*)
{
    return FALSE;
}

class DownloadEngineTest : public testsupport::WebFixtureSuite<::testing::Test> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(web_->ok());
        machine_->sleep = [](DWORD) {};
        machine_->waitLength = TestWaitLength;
        g_pollPeriod = 2000;
        g_noProgressLimit = 179000;
        engine_.Variables().SetString(L"SRC", testsupport::ProgramDir());
        engine_.Variables().SetString(L"DL_CANCEL_EVENT", L"0");
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetEnvironmentVariableW(L"VELFETCH_TRACE", trace_.c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"VELFETCH_TRACE", nullptr);
        ReleaseDownloadList(list_);
        DestroyWindow(window_);
    }

    DownloadList* Make(const std::vector<ItemPlan>& plans)
    {
        list_ = CreateDownloadList(static_cast<DWORD>(plans.size()));
        list_->workFolder = CreateCountedString(dir_.path().c_str());
        list_->window = window_;
        for (size_t i = 0; i < plans.size(); ++i) {
            if (!plans[i].name)
                continue;  // an empty slot
            DownloadItem* item = CreateDownloadItem(plans[i].url.c_str(), plans[i].name, plans[i].kind, 3);
            wcscpy(item->folder, dir_.file(plans[i].name).c_str());
            list_->items[i] = item;
        }
        return list_;
    }
    DownloadItem& Item(DWORD index) { return *list_->items[index]; }
    std::wstring Var(const wchar_t* name) { return engine_.Variables().GetString(name); }

    // The notifications posted to the list's window so far.
    std::vector<Posted> Drain()
    {
        MSG msg;
        while (PeekMessageW(&msg, window_, 0, 0, PM_REMOVE))
            if (msg.message >= WM_DLSTATUS_START && msg.message <= WM_DLSTATUS_OTHER)
                posted_.push_back({msg.message, msg.wParam, msg.lParam});
        return posted_;
    }
    int CountPosted(UINT message, LPARAM index)
    {
        int count = 0;
        for (const Posted& p : Drain())
            count += p.message == message && p.lParam == index;
        return count;
    }
    std::string Log(const wchar_t* name) { return testsupport::ReadBytes(dir_.file(name) + L"\\" + name + L".log"); }
    std::string Trace() { return testsupport::ReadBytes(trace_); }
    // The library's calls so far, in order: the first word of every line of its trace.
    std::string CallNames()
    {
        std::string names;
        const std::string trace = Trace();
        for (size_t at = 0; at < trace.size();) {
            const size_t end = trace.find('\n', at);
            const std::string line = trace.substr(at, (end == std::string::npos ? trace.size() : end) - at);
            names += (names.empty() ? "" : " ") + line.substr(0, line.find(' '));
            at = end == std::string::npos ? trace.size() : end + 1;
        }
        return names;
    }

    CScriptEngine engine_;
    testsupport::TempDir dir_{L"kvdl"};
    std::wstring trace_ = dir_.file(L"velfetch-trace.txt");
    DownloadList* list_ = nullptr;
    HWND window_ = nullptr;
    MachineSeam::Override machine_;
    std::vector<Posted> posted_;
};

// The same with the library answering its state in the form the test is made for: "inside" (the
// entries follow the record in the buffer) or "apart" (in the library's own memory).
class DownloadTransferTest : public DownloadEngineTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        SetEnvironmentVariableA("VELFETCH_STATE_RECORD", GetParam());
        DownloadEngineTest::SetUp();
    }
    void TearDown() override
    {
        DownloadEngineTest::TearDown();
        SetEnvironmentVariableA("VELFETCH_STATE_RECORD", nullptr);
    }
};

inline std::string FormName(const ::testing::TestParamInfo<const char*>& info)
{
    return info.param;
}

}  // namespace downloadtest
