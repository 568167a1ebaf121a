// A fault inside the library leaves it in a state nobody knows: the locks it held stay held (a
// later call may wait for ever) and the threads it started may still run its code (freeing it
// would pull the code from under them). So the library that faulted is kept loaded and never
// called again in this process; a later load of it is refused like a library that cannot start.
#include "velfetch_library.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "debug_log.h"
#include "download_log.h"
#include "lock.h"
#include "system_library.h"

namespace {

struct EntryPoint {
    const char* name;
    size_t offset;  // of its binding in VelfetchApi
};

const EntryPoint kEntryPoints[] = {
    {"DLAPI_Initialize", offsetof(VelfetchApi, initialize)},
    {"DLAPI_Uninitialize", offsetof(VelfetchApi, uninitialize)},
    {"DLAPI_CreateJob", offsetof(VelfetchApi, createJob)},
    {"DLAPI_RegisterNotifyWnd", offsetof(VelfetchApi, registerNotifyWnd)},
    {"DLAPI_SetNotifyFlags", offsetof(VelfetchApi, setNotifyFlags)},
    {"DLAPI_SetPriority", offsetof(VelfetchApi, setPriority)},
    {"DLAPI_GetPriority", offsetof(VelfetchApi, getPriority)},
    {"DLAPI_SetCredentials", offsetof(VelfetchApi, setCredentials)},
    {"DLAPI_AddFileSet", offsetof(VelfetchApi, addFileSet)},
    {"DLAPI_StartJob", offsetof(VelfetchApi, startJob)},
    {"DLAPI_GetDownloadState", offsetof(VelfetchApi, getDownloadState)},
    {"DLAPI_FinishJob", offsetof(VelfetchApi, finishJob)},
    {"DLAPI_Cancel", offsetof(VelfetchApi, cancel)},
    {"DLAPI_DeleteJob", offsetof(VelfetchApi, deleteJob)},
    {"DLAPI_DeleteAllJobs", offsetof(VelfetchApi, deleteAllJobs)},
};
constexpr size_t kFileEntries = sizeof(VelfetchApi);  // stands for the read of the file entries
constexpr size_t kEntrySize = 24;
constexpr size_t kEntryBytesAt = 8;

const char* NameOf(size_t offset)
{
    for (const EntryPoint& entry : kEntryPoints)
        if (entry.offset == offset)
            return entry.name;
    return "the file entries of the state record";
}

DWORD Read32(const BYTE* at)
{
    DWORD value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// The libraries (module handles) that faulted in this process; each keeps the reference it had.
class FaultedLibraries {
public:
    void Add(HMODULE module)
    {
        lock::Guard hold(lock_);
        modules_.push_back(module);
    }
    bool Contains(HMODULE module)
    {
        lock::Guard hold(lock_);
        for (HMODULE faulted : modules_)
            if (faulted == module)
                return true;
        return false;
    }

private:
    lock::CriticalSection lock_;
    std::vector<HMODULE> modules_;
};

FaultedLibraries& FaultedOnes()
{
    static FaultedLibraries faulted;
    return faulted;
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

bool VelfetchLibrary::Bind()
{
    for (const EntryPoint& entry : kEntryPoints) {
        const FARPROC bound = GetProcAddress(module_, entry.name);
        if (!bound)
            return false;
        std::memcpy(reinterpret_cast<char*>(&api_) + entry.offset, &bound, sizeof(bound));
    }
    return true;
}

DWORD VelfetchLibrary::Load(const wchar_t* path)
{
    Unload();
    faulted_ = false;
    module_ = LoadLibraryBeside(path, nullptr);
    if (!module_)
        return 0x80000000;
    if (FaultedOnes().Contains(module_)) {
        KVDebugLog(L"Velfetch.DLL faulted earlier in this process and is not used again");
        FreeLibrary(module_);  // this load's reference only
        module_ = nullptr;
        return 0x80000000;
    }
    if (!Bind()) {
        FreeLibrary(module_);
        module_ = nullptr;
        api_ = VelfetchApi{};
        return 0x80000000;
    }
    return Call(&VelfetchApi::initialize) >= 0 && !faulted_ ? 0 : 0x80000000;
}

void VelfetchLibrary::Unload()
{
    if (api_.uninitialize && !faulted_) {
        WriteDownloadLog(L"  m_fpUninitialize");
        Call(&VelfetchApi::uninitialize);
    }
    if (module_ && !faulted_)
        FreeLibrary(module_);
    module_ = nullptr;
    api_ = VelfetchApi{};
}

bool VelfetchLibrary::ReadEntryBytes(const BYTE* files, LONG index, ULONGLONG& bytes)
{
    if (faulted_)
        return false;
    const BYTE* at = files + static_cast<size_t>(index) * kEntrySize + kEntryBytesAt;
    const guard::Fault fault = guard::Guarded([&] { std::memcpy(&bytes, at, sizeof(bytes)); });
    if (fault.happened)
        NoteFault(kFileEntries, fault);
    return !fault.happened;
}

void VelfetchLibrary::NoteFault(size_t entryOffset, const guard::Fault& fault)
{
    faulted_ = true;
    FaultedOnes().Add(module_);
    KVDebugLog(L"Velfetch.DLL: exception %08lx at %p in %hs; the library is not called again in this process",
               fault.code, fault.address, NameOf(entryOffset));
}
