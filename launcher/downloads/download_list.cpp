#include "download_list.h"

#include <cwchar>
#include <map>

#include "download_results.h"

namespace {

// Holds by list; a list in this table with a pending release is freed when its holds end.
struct Holds {
    int count = 0;
    bool releasePending = false;
};

CRITICAL_SECTION& HoldLock()
{
    static CRITICAL_SECTION section = [] {
        CRITICAL_SECTION s;
        InitializeCriticalSection(&s);
        return s;
    }();
    return section;
}

std::map<const DownloadList*, Holds>& HoldTable()
{
    static std::map<const DownloadList*, Holds> table;
    return table;
}

class Locked {
public:
    Locked() { EnterCriticalSection(&HoldLock()); }
    ~Locked() { LeaveCriticalSection(&HoldLock()); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

wchar_t* GlobalCopy(const wchar_t* text)
{
    const size_t length = wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(GlobalAlloc(GPTR, length * sizeof(wchar_t)));
    if (copy)
        wmemcpy(copy, text, length);
    return copy;
}

void FreeWiped(wchar_t* text)
{
    if (!text)
        return;
    SecureZeroMemory(text, wcslen(text) * sizeof(wchar_t));
    GlobalFree(text);
}

void FreeNow(DownloadList* list)
{
    FreeDownloadList(list);
}

}  // namespace

DownloadItem* CreateDownloadItem(const wchar_t* url, const wchar_t* name, DWORD kind, DWORD expectedSize)
{
    if (!url)
        return nullptr;
    DownloadItem* item = CreateEmptyDownloadItem();
    if (!item)
        return nullptr;
    item->kind = kind;
    item->url = CreateCountedString(url);
    item->name = name ? CreateCountedString(name) : nullptr;
    item->expectedSize = expectedSize;
    item->needsDownload = 1;
    item->result = kDownloadNotReported;
    item->needsUnzip = 1;
    item->unzipResult = kDownloadNotReported;
    return item;
}

ProxyCredentials* CreateProxyCredentials(const wchar_t* user, const wchar_t* password)
{
    if (!user)
        return nullptr;
    auto* credentials = static_cast<ProxyCredentials*>(GlobalAlloc(GPTR, sizeof(ProxyCredentials)));
    if (!credentials)
        return nullptr;
    credentials->target = 2;
    credentials->scheme = 1;
    credentials->user = GlobalCopy(user);
    credentials->password = GlobalCopy(password ? password : L"");
    if (!credentials->user || !credentials->password) {
        FreeProxyCredentials(credentials);
        return nullptr;
    }
    return credentials;
}

void FreeProxyCredentials(ProxyCredentials* credentials)
{
    if (!credentials)
        return;
    FreeWiped(credentials->user);
    FreeWiped(credentials->password);
    SecureZeroMemory(credentials, sizeof(*credentials));
    GlobalFree(credentials);
}

void SetListCredentials(DownloadList& list, ProxyCredentials* credentials)
{
    FreeProxyCredentials(list.credentials);
    list.credentials = credentials;
}

void HoldDownloadList(DownloadList* list)
{
    if (!list)
        return;
    Locked locked;
    ++HoldTable()[list].count;
}

void LetGoDownloadList(DownloadList* list)
{
    if (!list)
        return;
    bool free = false;
    {
        Locked locked;
        auto it = HoldTable().find(list);
        if (it == HoldTable().end())
            return;
        if (--it->second.count > 0)
            return;
        free = it->second.releasePending;
        HoldTable().erase(it);
    }
    if (free)
        FreeNow(list);
}

void ReleaseDownloadList(DownloadList* list)
{
    if (!list)
        return;
    {
        Locked locked;
        auto it = HoldTable().find(list);
        if (it != HoldTable().end()) {
            it->second.releasePending = true;
            return;
        }
    }
    FreeNow(list);
}

bool IsDownloadListHeld(const DownloadList* list)
{
    return DownloadListHolds(list) > 0;
}

int DownloadListHolds(const DownloadList* list)
{
    Locked locked;
    const auto it = HoldTable().find(list);
    return it == HoldTable().end() ? 0 : it->second.count;
}
