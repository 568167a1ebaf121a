/*
 * Loads the record library at run time, binds its exports by name, and builds sample contexts and
 * expected file paths for the tests. Api loads on first use and hands the same table to later
 * callers; its complete flag must be true before they call through the pointers. The library stays
 * loaded because nothing here frees the module.
 */
#include "record_api.h"

#include <cstdio>
#include <cstring>

#include "test_support.h"

namespace recordtest {
namespace {

// A missing export leaves fn null, which Load then sees when it works out the complete flag.
template <typename Fn>
void Bind(HMODULE module, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

RecordApi Load()
{
    RecordApi api;
    api.module = LoadLibraryW(testsupport::JoinPath(testsupport::ProgramDir(), L"ZorvikRecord.dll").c_str());
    // Leaves complete false, with the bindings still null.
    if (!api.module)
        return api;
    Bind(api.module, "GetNEWROMW", api.getNewRomW);
    Bind(api.module, "GetNEWROMA", api.getNewRomA);
    Bind(api.module, "MakePLIdataW", api.makePliW);
    Bind(api.module, "MakePLIdataA", api.makePliA);
    Bind(api.module, "MakeNPLIdataW", api.makeNpliW);
    Bind(api.module, "MakeNPLIdataA", api.makeNpliA);
    Bind(api.module, "SavePLIdataW", api.saveW);
    Bind(api.module, "SavePLIdataA", api.saveA);
    Bind(api.module, "GetPLIdataW", api.getPliW);
    Bind(api.module, "GetPLIdataA", api.getPliA);
    api.complete = api.getNewRomW && api.getNewRomA && api.makePliW && api.makePliA && api.makeNpliW &&
                   api.makeNpliA && api.saveW && api.saveA && api.getPliW && api.getPliA;
    return api;
}

}  // namespace

const RecordApi& Api()
{
    static const RecordApi api = Load();
    return api;
}

PLIdataContextW WideContext(const std::wstring& folder)
{
    PLIdataContextW context = {};
    wcsncpy(context.outputFolder, folder.c_str(), 260);
    wcscpy(context.callerText, L"caller");
    // Distinct numbers make a swapped field visible: the tests expect "W.10.0.19045.1.2.3", ending
    // in the service pack pair and osNumber.
    context.osVersion.dwOSVersionInfoSize = sizeof context.osVersion;
    context.osVersion.dwMajorVersion = 10;
    context.osVersion.dwMinorVersion = 0;
    context.osVersion.dwBuildNumber = 19045;
    context.osVersion.wServicePackMajor = 1;
    context.osVersion.wServicePackMinor = 2;
    context.osNumber = 3;
    context.callerNumber = 99;
    return context;
}

PLIdataContextA AnsiContext(const std::string& folder)
{
    PLIdataContextA context = {};
    strncpy(context.outputFolder, folder.c_str(), 260);
    strcpy(context.callerText, "caller");
    // These differ from WideContext's values and give "W.6.1.7601.1.0.48".
    context.osVersion.dwOSVersionInfoSize = sizeof context.osVersion;
    context.osVersion.dwMajorVersion = 6;
    context.osVersion.dwMinorVersion = 1;
    context.osVersion.dwBuildNumber = 7601;
    context.osVersion.wServicePackMajor = 1;
    context.osVersion.wServicePackMinor = 0;
    strcpy(context.osVersion.szCSDVersion, "Service Pack 1");
    context.osNumber = 48;
    return context;
}

// Repeats the naming in SaveRecordFile and must change with it; the date is read at this call, so
// the save must fall on the same local day.
std::wstring TodaysRecordFile(const std::wstring& folder, const std::wstring& name)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t suffix[32];
    swprintf(suffix, 32, L"_%02d%02d%02d.zrk", now.wYear % 100, now.wMonth, now.wDay);
    return testsupport::JoinPath(folder, name + suffix);
}

}  // namespace recordtest
