// Code that came from the web. Downloads land in the folders the download actions make below the
// source folder (and in the folders their lists name); whatever lies there is started or loaded
// only after the publisher check, on every road: UNZIPINSTALL, APPL, OPEN and DLL. Files of the
// medium are started as before.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "code_trust.h"

class CScriptEngine;

// DL_FAILED = 1 unless [KELVOR] CAPTUREMODE of the launcher INI is set.
void SetDownloadFailed();

// The folders that hold downloaded files: the engine's three work folders and the variables that
// name them (WORK_DLAPPFOLDER, WORK_DLAPPXML_FOLDER, WORK_DLXMLFOLDER, DL_LIST.WORKPATH), the
// folders the download actions use below SRC (DL_FOLDER, DL_APPXML, LATEST_XML), the folders of
// the files the DL_LIST variables name, and the folders of the current list. A folder that is the
// source folder or holds it is never one of them: the medium is not a download. The folders of
// the current list come from the action host (the downloads name them).
std::vector<std::wstring> DownloadFolders(CScriptEngine& engine);
// True when the path is one of those folders or lies below one.
bool IsInDownloadFolder(CScriptEngine& engine, const std::wstring& path);

// The pins of [KELVOR] PUBLISHER_SHA256 of the launcher INI (the file of the variable INI, else
// the one the engine was started with), each value expanded.
std::vector<PublisherPin> PinnedPublishers(CScriptEngine& engine);

// The publisher check of a downloaded file (a full path) before road starts or loads it. A refusal
// is logged ("<road>: <file> is refused: <reason>"), sets DL_FAILED and gives false.
bool CheckDownloadedFile(CScriptEngine& engine, const wchar_t* road, const std::wstring& file, HeldFile& held);

// The file a road would start for a name: a full path, found as the system finds it (relative to
// the directory when one is given, a bare name through the search path, the extension added when
// the name has none); empty for an address or a name that finds nothing.
std::wstring LocateStartedFile(const std::wstring& named, const std::wstring& directory, const wchar_t* extension);

// What APPL, OPEN and DLL start. A file in a download folder is checked and then started by the
// full path that was checked, held until it has started; a refused one is deleted and nothing
// starts. Anything else starts as named.
struct StartPlan {
    bool allowed = true;
    bool checked = false;  // the file came from a download folder and passed the check
    std::wstring path;     // what to start or load
    HeldFile held;         // release once the program has started or the library is loaded
};
StartPlan PlanStart(CScriptEngine& engine, const wchar_t* road, const std::wstring& named,
                    const std::wstring& directory, const wchar_t* extension);
