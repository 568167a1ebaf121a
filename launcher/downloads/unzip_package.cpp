/*
 * Extracts one downloaded zip of a download list through an outside library that is loaded and
 * bound at run time. The caller loads the library into a holder, passes it to UnzipDownloadedItem
 * for an item, and frees it afterwards. An extraction checks the entry names, makes the target
 * folder, calls the library, records the first sub-folder found and deletes the package. Outcomes
 * are kept in the item's unzipResult, but failures found before the entry check are only returned.
 */
#include "unzip_package.h"

#include "action_params.h"
#include "debug_log.h"
#include "download_results.h"
#include "downloaded_code.h"
#include "file_actions.h"
#include "macro_expand.h"
#include "package_entries.h"
#include "path_helpers.h"
#include "system_library.h"
#include "win_handles.h"

namespace {

// Posted to the list's window around the library call, with the item's index in lParam.
constexpr UINT kUnzipStarting = WM_APP + 0x65;
constexpr UINT kUnzipFinished = WM_APP + 0x66;

std::wstring TextOf(const CountedString* text)
{
    return text && text->buffer ? std::wstring(text->buffer) : std::wstring();
}

bool IsDotEntry(const wchar_t* name)
{
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// The launcher's own look at the entry names before the library sees the package: a package with
// an entry that would land outside its folder is a failed download and goes away.
bool EntriesStayInside(DownloadItem& item, const std::wstring& package, const std::wstring& target,
                       win::UniqueFile& held)
{
    const PackageCheck check = CheckPackageEntries(package, target, held);
    if (check.verdict == PackageVerdict::Safe)
        return true;
    KVDebugLog(L"UNZIPINSTALL: %ls is refused: %ls", package.c_str(), PackageCheckText(check).c_str());
    // The handle is closed first, because DeleteFileW fails on a file that is open without delete
    // sharing.
    held.reset();
    if (!DeleteFileW(package.c_str()))
        KVDebugLog(L"UnzipDownloadedItem: DeleteFileW(%ls) failed:%lu", package.c_str(), GetLastError());
    // Both fields are set: result marks the download itself as failed, and unzipResult is what
    // UnzipDownloadedItem returns for a refused package.
    item.result = kDownloadJobError;
    item.unzipResult = kUnzipNoPackage;
    SetDownloadFailed();
    return false;
}

}  // namespace

DWORD LoadUnzipLibrary(UnzipLibrary& holder)
{
    if (MacroExpand(holder.path, L"%SRC%\\UnZip.dll", _countof(holder.path)) != 0) {
        KVDebugLog(L"LoadUnzipLibrary: expanding the library path failed");
        return kUnzipFailed;
    }
    // The owner unloads the module on each early return below; the holder takes it over only once
    // both exports are found.
    win::UniqueModule module(LoadLibraryBeside(holder.path, nullptr));
    if (!module) {
        KVDebugLog(L"LoadUnzipLibrary: LoadLibraryW(%ls) failed:%lu", holder.path, GetLastError());
        return kUnzipFailed;
    }
    // The step through void (*)() keeps compilers from warning about a cast between unrelated
    // function types.
    auto unzip = reinterpret_cast<UnZipFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module.get(), "UnZip")));
    auto removeAll = reinterpret_cast<RemoveAllFilesFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module.get(), "RemoveAllFiles")));
    if (!unzip || !removeAll) {
        KVDebugLog(L"LoadUnzipLibrary: GetProcAddress of UnZip or RemoveAllFiles in %ls failed", holder.path);
        return kUnzipFailed;
    }
    holder.module = module.release();
    holder.unzip = unzip;
    holder.removeAllFiles = removeAll;
    return 0;
}

void FreeUnzipLibrary(UnzipLibrary& holder)
{
    if (holder.module)
        FreeLibrary(holder.module);
    // Clearing the members makes a second call do nothing and makes UnzipDownloadedItem refuse the
    // holder.
    holder.module = nullptr;
    holder.unzip = nullptr;
    holder.removeAllFiles = nullptr;
}

DWORD CreateUnzipFolder(const std::wstring& baseFolder, const DownloadItem& item, std::wstring& target)
{
    if (CreateDirectoryRetry(baseFolder) == kFileActionFailed)
        return kUnzipBaseFolderFailed;
    // For base C:\w\APP and name APP the target is C:\w\APP\APP. The base is created first because
    // CreateDirectoryW makes only the last level of a path.
    const std::wstring folder = baseFolder + L"\\" + TextOf(item.name);
    if (!FitsPath(folder))
        return kUnzipPathTooLong;
    if (CreateDirectoryRetry(folder) == kFileActionFailed)
        return kUnzipTargetFolderFailed;
    // target is written only on success, so a failed call leaves the caller's string as it was.
    target = folder;
    return 0;
}

DWORD FindExtractedFolder(DownloadItem& item, const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find)
        return kUnzipFailed;
    // The first directory in enumeration order wins, and files beside it are passed over. Several
    // top folders therefore give whichever the file system lists first.
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || IsDotEntry(data.cFileName))
            continue;
        const std::wstring path = folder + L"\\" + data.cFileName;
        if (!FitsPath(path))
            return kUnzipFailed;
        CountedString* text = CreateCountedString(path.c_str());
        if (!text)
            return kUnzipFailed;
        // The old text is released only after the new one exists, so a failed allocation keeps the
        // earlier folder.
        FreeCountedString(item.extractedFolder);
        item.extractedFolder = text;
        return 0;
    } while (FindNextFileW(find.get(), &data));
    return kUnzipFailed;
}

DWORD UnzipDownloadedItem(const UnzipLibrary& holder, DownloadList& list, DWORD index)
{
    if (!holder.unzip)
        return kUnzipFailed;
    if (!list.items || index >= list.count || !list.items[index])
        return kUnzipFailed;
    DownloadItem& item = *list.items[index];
    const std::wstring base = TextOf(list.workFolder) + L"\\" + TextOf(item.name);
    if (!FitsPath(base))
        return kUnzipPathTooLong;
    const std::wstring package = TextOf(item.localPath);
    if (package.empty() || !ExistsFileInPattern(package))
        return kUnzipNoPackage;
    win::UniqueFile held;  // the package as checked, until the library has read it
    // The path checked against is the one CreateUnzipFolder builds below, and the check comes
    // first so that a refused package leaves no folders behind.
    if (!EntriesStayInside(item, package, base + L"\\" + TextOf(item.name), held))
        return item.unzipResult;
    std::wstring target;
    const DWORD made = CreateUnzipFolder(base, item, target);
    if (made != 0) {
        // This way out stores the code but does not delete the package.
        item.unzipResult = made;
        return made;
    }
    list.window = GetDesktopWindow();
    PostMessageW(list.window, kUnzipStarting, 0, static_cast<LPARAM>(index));
    const int outcome = holder.unzip(package.c_str(), target.c_str(), kUnzipFlags);
    PostMessageW(list.window, kUnzipFinished, 0, static_cast<LPARAM>(index));
    // The handle is released before the delete below and not before the library returns, so it
    // covers the whole extraction.
    held.reset();
    if (outcome != 0) {
        KVDebugLog(L"UnzipDownloadedItem: UnZip(%ls) failed:%d", package.c_str(), outcome);
        item.unzipResult = kUnzipNoPackage;
    } else {
        // The answer is ignored on purpose of the result: a package without a top folder still
        // counts as extracted, with extractedFolder left as it was.
        FindExtractedFolder(item, target);
        item.unzipResult = 0;
    }
    // Reached after success and failure of the library alike; a failed delete is logged and does
    // not change the result.
    if (!DeleteFileW(package.c_str()))
        KVDebugLog(L"UnzipDownloadedItem: DeleteFileW(%ls) failed:%lu", package.c_str(), GetLastError());
    return item.unzipResult;
}
