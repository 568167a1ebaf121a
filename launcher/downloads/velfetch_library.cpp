#include "velfetch_library.h"

#include <cstring>

#include "download_log.h"
#include "system_library.h"

namespace {

template <typename T>
bool BindEntry(HMODULE module, T& entry, const char* name)
{
    entry = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    return entry != nullptr;
}

DWORD Read32(const BYTE* at)
{
    DWORD value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

}  // namespace

DownloadStateView ViewDownloadState(const BYTE* record)
{
    DownloadStateView view;
    view.state = Read32(record + 4);
    view.error = Read32(record + 8);
    view.fileCount = static_cast<LONG>(Read32(record + 40));
    const BYTE* files;
    std::memcpy(&files, record + 44, sizeof(files));
    view.files = files;
    return view;
}

ULONGLONG FileEntryBytes(const BYTE* files, LONG index)
{
    ULONGLONG bytes;
    std::memcpy(&bytes, files + static_cast<size_t>(index) * 24 + 8, sizeof(bytes));
    return bytes;
}

bool VelfetchLibrary::Bind()
{
    VelfetchApi& a = api_;
    return BindEntry(module_, a.initialize, "DLAPI_Initialize") && BindEntry(module_, a.uninitialize, "DLAPI_Uninitialize") &&
           BindEntry(module_, a.createJob, "DLAPI_CreateJob") &&
           BindEntry(module_, a.registerNotifyWnd, "DLAPI_RegisterNotifyWnd") &&
           BindEntry(module_, a.setNotifyFlags, "DLAPI_SetNotifyFlags") &&
           BindEntry(module_, a.setPriority, "DLAPI_SetPriority") && BindEntry(module_, a.getPriority, "DLAPI_GetPriority") &&
           BindEntry(module_, a.setCredentials, "DLAPI_SetCredentials") &&
           BindEntry(module_, a.addFileSet, "DLAPI_AddFileSet") && BindEntry(module_, a.startJob, "DLAPI_StartJob") &&
           BindEntry(module_, a.getDownloadState, "DLAPI_GetDownloadState") &&
           BindEntry(module_, a.finishJob, "DLAPI_FinishJob") && BindEntry(module_, a.cancel, "DLAPI_Cancel") &&
           BindEntry(module_, a.deleteJob, "DLAPI_DeleteJob") && BindEntry(module_, a.deleteAllJobs, "DLAPI_DeleteAllJobs");
}

DWORD VelfetchLibrary::Load(const wchar_t* path)
{
    Unload();
    module_ = LoadLibraryBeside(path, nullptr);
    if (!module_)
        return 0x80000000;
    if (!Bind()) {
        FreeLibrary(module_);
        module_ = nullptr;
        api_ = VelfetchApi{};
        return 0x80000000;
    }
    return api_.initialize() >= 0 ? 0 : 0x80000000;
}

void VelfetchLibrary::Unload()
{
    if (api_.uninitialize) {
        WriteDownloadLog(L"  m_fpUninitialize");
        api_.uninitialize();
    }
    if (module_)
        FreeLibrary(module_);
    module_ = nullptr;
    api_ = VelfetchApi{};
}
