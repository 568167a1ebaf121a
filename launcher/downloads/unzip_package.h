// Extraction of a downloaded zip package through the outside library "UnZip.dll" (in the source
// folder). Its entry points use the caller-cleans (cdecl) convention:
//   int UnZip(const wchar_t* zipPath, const wchar_t* targetFolder, DWORD flags);  0 = success
//   int RemoveAllFiles(...);  bound but never called
#pragma once
#include <windows.h>
#include <string>

#include "download_list.h"

using UnZipFunction = int(__cdecl*)(const wchar_t* zipPath, const wchar_t* targetFolder, DWORD flags);
using RemoveAllFilesFunction = int(__cdecl*)();

constexpr DWORD kUnzipFlags = 0x80000002;

struct UnzipLibrary {
    wchar_t path[260] = {};
    HMODULE module = nullptr;  // the caller frees it (FreeUnzipLibrary)
    UnZipFunction unzip = nullptr;
    RemoveAllFilesFunction removeAllFiles = nullptr;
};

constexpr DWORD kUnzipFailed = 0x80000000;
constexpr DWORD kUnzipBaseFolderFailed = 0x80000300;
constexpr DWORD kUnzipPathTooLong = 0x80000003;
constexpr DWORD kUnzipTargetFolderFailed = 0x80000005;
constexpr DWORD kUnzipNoPackage = 0x80000006;

// Loads "%SRC%\UnZip.dll" and binds both exports: 0, or 0x80000000 (nothing stays loaded).
DWORD LoadUnzipLibrary(UnzipLibrary& holder);
void FreeUnzipLibrary(UnzipLibrary& holder);

// Makes the base folder and base\name inside it: 0 and target, or one of the codes above.
DWORD CreateUnzipFolder(const std::wstring& baseFolder, const DownloadItem& item, std::wstring& target);
// Stores folder\first-sub-folder into the item's extractedFolder: 0, or 0x80000000 when none.
DWORD FindExtractedFolder(DownloadItem& item, const std::wstring& folder);
// Extracts item index of the list into work folder\name\name; returns (and stores) the unzip result.
DWORD UnzipDownloadedItem(const UnzipLibrary& holder, DownloadList& list, DWORD index);
