// Download records on the process global heap, zero-filled when made, as the download code and
// the unzip step share them.
#include "download_records.h"

#include <string>
#include <vector>

#include "download_list.h"
#include "script_engine.h"
#include "variables.h"

namespace {

// The variables never describe more items than this; a larger count is damaged data.
constexpr DWORD kMaxRestoredItems = 4096;

// Owned here: ReplaceCurrentDownloadList releases the list it displaces, so callers of
// GetCurrentDownloadList must not free what they get.
DownloadList* g_currentList = nullptr;

// Accepts null because a list may have empty slots. The texts are freed first, while the record
// still holds their pointers.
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

// Lets callers build strings without null checks; the result points into the text and must not
// outlive it.
const wchar_t* Text(const CountedString* text)
{
    return text && text->buffer ? text->buffer : L"";
}

// Cuts at the last backslash, so "C:\a.zip" gives "C:", and a bare file name gives an empty text.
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

}  // namespace

DownloadList* CreateDownloadList(DWORD count)
{
    auto* list = static_cast<DownloadList*>(GlobalAlloc(GPTR, sizeof(DownloadList)));
    if (!list)
        return nullptr;
    // A count of 0 leaves items null, so readers test items before indexing.
    if (count > 0) {
        list->items = static_cast<DownloadItem**>(GlobalAlloc(GPTR, sizeof(DownloadItem*) * count));
        // The list record is given back here, so a failed slot array leaves nothing allocated.
        if (!list->items) {
            GlobalFree(list);
            return nullptr;
        }
    }
    list->count = count;
    return list;
}

// The zero fill means no texts, no download or unzip asked for, and both results 0.
DownloadItem* CreateEmptyDownloadItem()
{
    return static_cast<DownloadItem*>(GlobalAlloc(GPTR, sizeof(DownloadItem)));
}

// Works from the inside out: items, slot array, work folder, login, and the list record last,
// since it holds the pointers to the others.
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

DownloadList* GetCurrentDownloadList(CScriptEngine&)
{
    return g_currentList;
}

void ReplaceCurrentDownloadList(CScriptEngine&, DownloadList* list)
{
    // The comparison keeps a list that is set again from being released while it stays current.
    if (g_currentList != list)
        ReleaseDownloadList(g_currentList);
    g_currentList = list;
}

std::vector<std::wstring> CurrentListFolders(CScriptEngine& engine)
{
    std::vector<std::wstring> folders;
    const DownloadList* list = GetCurrentDownloadList(engine);
    if (!list)
        return folders;
    // The work folder comes first, even when it is empty; each filled slot then adds three entries
    // in a fixed order, and empty slots add none.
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
    // A count of 4096 is still accepted; 4097 becomes 0 and gives a list without items.
    if (count > kMaxRestoredItems)
        count = 0;
    DownloadList* list = CreateDownloadList(count);
    // Done before the null check, so after a failed allocation the old list is not left as the
    // current one.
    ReplaceCurrentDownloadList(engine, list);
    engine.appDownloadFolder = variables.GetString(L"WORK_DLAPPFOLDER");
    engine.appXmlDownloadFolder = variables.GetString(L"WORK_DLAPPXML_FOLDER");
    engine.xmlDownloadFolder = variables.GetString(L"WORK_DLXMLFOLDER");
    if (!list)
        return nullptr;
    list->workFolder = TextOfVariable(engine, L"DL_LIST.WORKPATH");
    for (DWORD i = 0; i < count; ++i) {
        // Writes the index to a variable and reads it back as text to form the item's prefix;
        // PLIST_NUM keeps the last index after the loop.
        variables.SetInt(L"DL_LIST.PLIST_NUM", static_cast<int>(i));
        const std::wstring prefix = L"DL_LIST.PLIST" + variables.GetString(L"DL_LIST.PLIST_NUM");
        DownloadItem* item = CreateEmptyDownloadItem();
        // Stops at the first failed item; the items restored so far are kept, while count still
        // covers the empty slots after them.
        if (!item)
            break;
        // Only name, path and URL are restored; the other fields keep their zero fill.
        item->name = TextOfVariable(engine, prefix + L".APID");
        item->localPath = TextOfVariable(engine, prefix + L".DLPATH");
        item->url = TextOfVariable(engine, prefix + L".URL");
        list->items[i] = item;
    }
    return list;
}
