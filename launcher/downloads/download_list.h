// Download lists: the items with their address and name, the proxy login of a run, the rule that a
// list is never freed while a run still reads it, the engine's current list, and its rebuild from
// the DL_LIST variables after a windowed run or a reboot. The records live on the process global
// heap, zero-filled when made, as the download code and the unzip step of UNZIPINSTALL share them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "counted_string.h"

class CScriptEngine;

enum : DWORD { kItemZip = 1, kItemXml = 2, kItemText = 3 };

// The proxy login handed to every job of a run. Field order and sizes are the download library's.
struct ProxyCredentials {
    DWORD target;     // 2: the proxy server
    DWORD scheme;     // 1: basic
    wchar_t* user;
    wchar_t* password;  // empty text when none was given
};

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

// NULL for a missing URL or when memory runs out. An empty URL or name gives no text.
DownloadItem* CreateDownloadItem(const wchar_t* url, const wchar_t* name, DWORD kind, DWORD expectedSize);
// NULL for a missing user or when memory runs out (nothing stays allocated then).
ProxyCredentials* CreateProxyCredentials(const wchar_t* user, const wchar_t* password);
// Wipes the password before the memory goes back.
void FreeProxyCredentials(ProxyCredentials* credentials);
// Replaces the list's login, releasing the previous one.
void SetListCredentials(DownloadList& list, ProxyCredentials* credentials);

// A run holds its list while it reads it. A list released while held is freed when the last
// hold ends; otherwise at once (its items, texts and login with it).
void HoldDownloadList(DownloadList* list);
void LetGoDownloadList(DownloadList* list);
void ReleaseDownloadList(DownloadList* list);
bool IsDownloadListHeld(const DownloadList* list);
// How many runs and windows hold the list now.
int DownloadListHolds(const DownloadList* list);

// One hold on a list for as long as the object lives.
class DownloadListHold {
public:
    DownloadListHold() = default;
    explicit DownloadListHold(DownloadList* list) : list_(list) { HoldDownloadList(list_); }
    ~DownloadListHold() { LetGoDownloadList(list_); }
    DownloadListHold(const DownloadListHold&) = delete;
    DownloadListHold& operator=(const DownloadListHold&) = delete;
    DownloadList* get() const { return list_; }

private:
    DownloadList* list_ = nullptr;
};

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
