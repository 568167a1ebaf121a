// Making and releasing download lists: items with their address and name, the proxy login of a
// run, and the rule that a list is never freed while a run still reads it.
#pragma once
#include <windows.h>

#include "download_records.h"

enum : DWORD { kItemZip = 1, kItemXml = 2, kItemText = 3 };

// The proxy login handed to every job of a run. Field order and sizes are the download library's.
struct ProxyCredentials {
    DWORD target;     // 2: the proxy server
    DWORD scheme;     // 1: basic
    wchar_t* user;
    wchar_t* password;  // empty text when none was given
};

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
