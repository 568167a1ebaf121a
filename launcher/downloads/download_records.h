// The download list and its items as the unzip step of UNZIPINSTALL reads them, the engine's
// current list, and the rebuild of a list from the DL_LIST variables after a windowed run or a
// reboot. The downloads themselves fill these records elsewhere.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "counted_string.h"

class CScriptEngine;

struct ProxyCredentials;

struct DownloadItem {
    DWORD kind;                      // 1 zip package, 2 XML document, 3 text file
    CountedString* url;
    CountedString* localPath;        // the downloaded file
    CountedString* extractedFolder;  // first sub-folder found after extraction
    CountedString* name;             // also the application id
    DWORD expectedSize;
    DWORD bytesReceived;
    DWORD needsDownload;
    DWORD result;
    DWORD needsUnzip;
    DWORD unzipResult;
    wchar_t folder[260];
    ULONGLONG expectedBytes;  // exact size from the manage document; 0 when none is known
};

struct DownloadList {
    DWORD count;
    DownloadItem** items;  // count slots, some possibly empty
    HANDLE cancelEvent;
    HWND window;
    ProxyCredentials* credentials;
    CountedString* workFolder;
};

// A zero-filled list with count empty slots; NULL when memory runs out.
DownloadList* CreateDownloadList(DWORD count);
// A zero-filled item; NULL when memory runs out.
DownloadItem* CreateEmptyDownloadItem();
// Releases the items with their texts, the slots, the work folder, the proxy login (its password
// wiped) and the list. A list that a run may still read goes through ReleaseDownloadList instead.
void FreeDownloadList(DownloadList* list);

// The engine's current list: one for the process.
DownloadList* GetCurrentDownloadList(CScriptEngine& engine);
// Makes the list the engine's current one, releasing the one it replaces (a run that still reads
// the old one keeps it until it ends).
void ReplaceCurrentDownloadList(CScriptEngine& engine, DownloadList* list);
// The folders of the current list: its work folder, each item's folder, the folder of its file
// and its extraction.
std::vector<std::wstring> CurrentListFolders(CScriptEngine& engine);

// Rebuilds the engine's current list from the DL_LIST variables and the work-folder variables.
DownloadList* RestoreDownloadList(CScriptEngine& engine);
