// Download records on the process global heap, zero-filled when made, as the download code and
// the unzip step share them.
#include "download_records.h"

#include <string>

#include "download_list.h"
#include "script_engine.h"
#include "variables.h"

namespace {

// The variables never describe more items than this; a larger count is damaged data.
constexpr DWORD kMaxRestoredItems = 4096;

DownloadList* g_currentList = nullptr;

DownloadList* DefaultCurrent(CScriptEngine&)
{
    return g_currentList;
}

void DefaultReplace(CScriptEngine&, DownloadList* list)
{
    if (g_currentList != list)
        ReleaseDownloadList(g_currentList);
    g_currentList = list;
}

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
    if (count > 0) {
        list->items = static_cast<DownloadItem**>(GlobalAlloc(GPTR, sizeof(DownloadItem*) * count));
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

DownloadListAccess& CurrentDownloadListAccess()
{
    static DownloadListAccess access{DefaultCurrent, DefaultReplace};
    return access;
}

DownloadList* GetCurrentDownloadList(CScriptEngine& engine)
{
    return CurrentDownloadListAccess().current(engine);
}

void ReplaceCurrentDownloadList(CScriptEngine& engine, DownloadList* list)
{
    CurrentDownloadListAccess().replace(engine, list);
}

DownloadList* RestoreDownloadList(CScriptEngine& engine)
{
    KV4VARMACRO& variables = engine.Variables();
    DWORD count = variables.GetUInt(L"DL_LIST.LISTNUM");
    if (count > kMaxRestoredItems)
        count = 0;
    DownloadList* list = CreateDownloadList(count);
    ReplaceCurrentDownloadList(engine, list);
    engine.appDownloadFolder = variables.GetString(L"WORK_DLAPPFOLDER");
    engine.appXmlDownloadFolder = variables.GetString(L"WORK_DLAPPXML_FOLDER");
    engine.xmlDownloadFolder = variables.GetString(L"WORK_DLXMLFOLDER");
    if (!list)
        return nullptr;
    list->workFolder = TextOfVariable(engine, L"DL_LIST.WORKPATH");
    for (DWORD i = 0; i < count; ++i) {
        variables.SetInt(L"DL_LIST.PLIST_NUM", static_cast<int>(i));
        const std::wstring prefix = L"DL_LIST.PLIST" + variables.GetString(L"DL_LIST.PLIST_NUM");
        DownloadItem* item = CreateEmptyDownloadItem();
        if (!item)
            break;
        item->name = TextOfVariable(engine, prefix + L".APID");
        item->localPath = TextOfVariable(engine, prefix + L".DLPATH");
        item->url = TextOfVariable(engine, prefix + L".URL");
        list->items[i] = item;
    }
    return list;
}
