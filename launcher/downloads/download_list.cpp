// The records live on the process global heap, zero-filled when made, as the download code and
// the unzip step share them; the holds of the runs and windows are counted under one lock.
#include "download_list.h"

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "download_results.h"
#include "lock.h"
#include "script_engine.h"
#include "variables.h"

namespace {

// The variables never describe more items than this; a larger count is damaged data.
constexpr DWORD kMaxRestoredItems = 4096;

DownloadList* g_currentList = nullptr;

// The item owns its four texts, so they go before the record that points to them; folder is an
// array inside the record and goes with it. Empty slots arrive here as null and are passed over.
void FreeItem(DownloadItem* item)
{
    if (!item)
        return;
    FreeCountedString(item->url);
    FreeCountedString(item->localPath);
    FreeCountedString(item->extractedFolder);
    FreeCountedString(item->name);
    GlobalFree(item);
}

// Never returns null: a missing text or a missing buffer reads as empty. The pointer belongs to
// the text and is valid only as long as it lives.
const wchar_t* Text(const CountedString* text)
{
    return text && text->buffer ? text->buffer : L"";
}

// "C:\work\a.zip" gives "C:\work" without the closing backslash; a name with no backslash gives an
// empty folder.
std::wstring FolderOf(const std::wstring& file)
{
    const size_t slash = file.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}

// An empty value gives no text.
CountedString* TextOfVariable(CScriptEngine& engine, const std::wstring& name)
{
    const std::wstring value = engine.Variables().GetString(name);
    return value.empty() ? nullptr : CreateCountedString(value.c_str());
}

// Holds by list; a list in this table with a pending release is freed when its holds end.
struct Holds {
    // LetGoDownloadList erases the entry when this reaches zero, so an entry in the table means at
    // least one hold.
    int count = 0;
    // Set by ReleaseDownloadList while holds remain; it hands the freeing over to the last
    // LetGoDownloadList.
    bool releasePending = false;
};

// Guards the table and its counts, not the contents of the lists.
lock::CriticalSection& HoldLock()
{
    static lock::CriticalSection section;
    return section;
}

// Keyed by the list's address. Entries must go when the holds end, since the heap may give the
// same address to a later list, which would then look held.
std::map<const DownloadList*, Holds>& HoldTable()
{
    static std::map<const DownloadList*, Holds> table;
    return table;
}

wchar_t* GlobalCopy(const wchar_t* text)
{
    const size_t length = wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(GlobalAlloc(GPTR, length * sizeof(wchar_t)));
    if (copy)
        wmemcpy(copy, text, length);
    return copy;
}

// The length is taken from the terminating NUL, so the text must still be intact here.
// SecureZeroMemory is used because a plain fill just before freeing may be optimized away.
void FreeWiped(wchar_t* text)
{
    if (!text)
        return;
    SecureZeroMemory(text, wcslen(text) * sizeof(wchar_t));
    GlobalFree(text);
}

}  // namespace

DownloadList* CreateDownloadList(DWORD count)
{
    // The zero fill leaves every pointer null. With count 0 no slot array is made, which is why
    // the loops over a list also test items.
    auto* list = static_cast<DownloadList*>(GlobalAlloc(GPTR, sizeof(DownloadList)));
    if (!list)
        return nullptr;
    if (count > 0) {
        list->items = static_cast<DownloadItem**>(GlobalAlloc(GPTR, sizeof(DownloadItem*) * count));
        // Callers get a complete list or null, never a list whose count promises slots that are
        // not there.
        if (!list->items) {
            GlobalFree(list);
            return nullptr;
        }
    }
    list->count = count;
    return list;
}

DownloadItem* CreateEmptyDownloadItem()
{
    return static_cast<DownloadItem*>(GlobalAlloc(GPTR, sizeof(DownloadItem)));
}

// Frees at once without looking at the hold table, so it is called directly only for a list that
// nobody holds.
void FreeDownloadList(DownloadList* list)
{
    if (!list)
        return;
    for (DWORD i = 0; list->items && i < list->count; ++i)
        FreeItem(list->items[i]);
    if (list->items)
        GlobalFree(list->items);
    FreeCountedString(list->workFolder);
    FreeProxyCredentials(list->credentials);
    GlobalFree(list);
}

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
    // A new item asks for both steps. The results are set explicitly because the zero fill would
    // leave 0, which the progress sum counts as completed.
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
    // Either copy may have failed alone; FreeWiped skips a null text, so the normal release also
    // cleans up a half-built login.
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

// The list takes ownership, and FreeDownloadList releases the login later. The old login is freed
// first, so the new one must be a different record; null just removes the login.
void SetListCredentials(DownloadList& list, ProxyCredentials* credentials)
{
    FreeProxyCredentials(list.credentials);
    list.credentials = credentials;
}

void HoldDownloadList(DownloadList* list)
{
    if (!list)
        return;
    lock::Guard guard(HoldLock());
    // The first hold creates the entry with count 0 and raises it to 1. Each hold needs one
    // matching LetGoDownloadList.
    ++HoldTable()[list].count;
}

// With two holds and a release in between, the first call lowers the count from 2 to 1 and
// returns; the second reaches 0, erases the entry and frees the list.
void LetGoDownloadList(DownloadList* list)
{
    if (!list)
        return;
    bool free = false;
    {
        lock::Guard guard(HoldLock());
        auto it = HoldTable().find(list);
        if (it == HoldTable().end())
            return;
        if (--it->second.count > 0)
            return;
        free = it->second.releasePending;
        HoldTable().erase(it);
    }
    // The decision is made under the lock, but the freeing happens after it, so other threads do
    // not wait on the heap work.
    if (free)
        FreeDownloadList(list);
}

// For the caller the list is gone after this call, unless it has a hold of its own. An entry in
// the table only marks the release as pending; without one the list is freed here.
void ReleaseDownloadList(DownloadList* list)
{
    if (!list)
        return;
    {
        lock::Guard guard(HoldLock());
        auto it = HoldTable().find(list);
        if (it != HoldTable().end()) {
            it->second.releasePending = true;
            return;
        }
    }
    FreeDownloadList(list);
}

bool IsDownloadListHeld(const DownloadList* list)
{
    return DownloadListHolds(list) > 0;
}

// The count is a snapshot: the lock is already released when the caller sees it, so another thread
// may have changed it.
int DownloadListHolds(const DownloadList* list)
{
    lock::Guard guard(HoldLock());
    const auto it = HoldTable().find(list);
    return it == HoldTable().end() ? 0 : it->second.count;
}

DownloadList* GetCurrentDownloadList(CScriptEngine&)
{
    return g_currentList;
}

void ReplaceCurrentDownloadList(CScriptEngine&, DownloadList* list)
{
    // Setting the same list again must not release it, or the current pointer would refer to freed
    // memory. A null list leaves the process without a current one.
    if (g_currentList != list)
        ReleaseDownloadList(g_currentList);
    g_currentList = list;
}

// The result can contain empty texts and duplicates, for example for an item with no local path or
// several items in one folder.
std::vector<std::wstring> CurrentListFolders(CScriptEngine& engine)
{
    std::vector<std::wstring> folders;
    const DownloadList* list = GetCurrentDownloadList(engine);
    if (!list)
        return folders;
    folders.push_back(Text(list->workFolder));
    for (DWORD i = 0; list->items && i < list->count; ++i) {
        if (const DownloadItem* item = list->items[i]) {
            folders.push_back(item->folder);
            folders.push_back(FolderOf(Text(item->localPath)));
            folders.push_back(Text(item->extractedFolder));
        }
    }
    return folders;
}

DownloadList* RestoreDownloadList(CScriptEngine& engine)
{
    KV4VARMACRO& variables = engine.Variables();
    DWORD count = variables.GetUInt(L"DL_LIST.LISTNUM");
    // A damaged count gives an empty list rather than a failure.
    if (count > kMaxRestoredItems)
        count = 0;
    DownloadList* list = CreateDownloadList(count);
    // The old list is replaced even when the new one could not be made; the current list is then
    // null, and the folder variables are still taken over before the null return.
    ReplaceCurrentDownloadList(engine, list);
    engine.appDownloadFolder = variables.GetString(L"WORK_DLAPPFOLDER");
    engine.appXmlDownloadFolder = variables.GetString(L"WORK_DLAPPXML_FOLDER");
    engine.xmlDownloadFolder = variables.GetString(L"WORK_DLXMLFOLDER");
    if (!list)
        return nullptr;
    list->workFolder = TextOfVariable(engine, L"DL_LIST.WORKPATH");
    for (DWORD i = 0; i < count; ++i) {
        // The index goes through a variable so that the number in the names below has the text
        // form the variable store gives it.
        variables.SetInt(L"DL_LIST.PLIST_NUM", static_cast<int>(i));
        const std::wstring prefix = L"DL_LIST.PLIST" + variables.GetString(L"DL_LIST.PLIST_NUM");
        DownloadItem* item = CreateEmptyDownloadItem();
        // The slots not reached stay null, which the loops over the list skip, so the partial list
        // remains usable and can be freed.
        if (!item)
            break;
        item->name = TextOfVariable(engine, prefix + L".APID");
        item->localPath = TextOfVariable(engine, prefix + L".DLPATH");
        item->url = TextOfVariable(engine, prefix + L".URL");
        list->items[i] = item;
    }
    return list;
}
