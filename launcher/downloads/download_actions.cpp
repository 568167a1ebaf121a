// Every builder makes a new list the engine's current one (the list it replaces stays alive for a
// run that still reads it) and ends a failure by releasing its list and posting DL_FINISH_EVENT
// "0", so a script that waits for the event always receives it.
#include "download_actions.h"

#include <cwctype>
#include <vector>

#include "debug_log.h"
#include "download_list.h"
#include "download_results.h"
#include "download_worker.h"
#include "downloaded_code.h"
#include "engine_protocol.h"
#include "file_actions.h"
#include "ini_cache.h"
#include "install_items.h"
#include "item_actions.h"
#include "item_list.h"
#include "keywords.h"
#include "launcher_ini.h"
#include "machine_table.h"
#include "path_helpers.h"
#include "product_info.h"
#include "program_actions.h"
#include "script_engine.h"
#include "unzip_install.h"
#include "variables.h"
#include "window_sender.h"

namespace {

constexpr size_t kBundleChars = 8192;
constexpr DWORD kAppXmlSize = 1000;
constexpr DWORD kLatestXmlSize = 50000;

std::wstring Path(const std::wstring& folder, const std::wstring& name)
{
    return folder + L"\\" + name;
}

std::wstring MessageText(CScriptEngine& engine, const wchar_t* key, bool expand)
{
    const std::wstring text = engine.IniCache().GetString(engine.Variables().GetString(L"MESSAGE"), L"STRING", key);
    return expand ? engine.ExpandMacro(text) : text;
}

void FailurePath(CScriptEngine& engine)
{
    ReplaceCurrentDownloadList(engine, nullptr);
    engine.PostScriptEvent(L"DL_FINISH_EVENT", L"0");
}

// A new list of count slots, made the engine's current one; null when memory ran out.
DownloadList* NewCurrentList(CScriptEngine& engine, DWORD count)
{
    DownloadList* list = CreateDownloadList(count);
    ReplaceCurrentDownloadList(engine, list);
    return list;
}

bool SetWorkFolder(DownloadList& list, const std::wstring& folder)
{
    list.workFolder = CreateCountedString(folder.c_str());
    return list.workFolder != nullptr;
}

// The item of a package whose address, size and exact byte count INITITEM left in <prefix>.*.
DownloadItem* PackageItem(KV4VARMACRO& variables, const std::wstring& prefix, const std::wstring& name,
                          const std::wstring& folder)
{
    DownloadItem* item = CreateDownloadItem(variables.GetString(prefix + L".APP_URL").c_str(), name.c_str(), kItemZip,
                                            variables.GetUInt(prefix + L".DL_SIZE"));
    if (!item)
        return nullptr;
    wcsncpy(item->folder, folder.c_str(), 259);
    item->expectedBytes = _wcstoui64(variables.GetString(prefix + L".DL_BYTES").c_str(), nullptr, 10);
    return item;
}

// The rows that APPDOWNLOADDLG fetches: selected, present, downloadable and not fetched alone.
std::vector<const InstallItemRow*> RowsToFetch(KV4VARMACRO& variables)
{
    std::vector<const InstallItemRow*> rows;
    for (const InstallItemRow& row : InstallItems())
        if (row.present && row.downloadable && !row.ownDownload && variables.GetUInt(ItemVariable(row, L"SELECT")) != 0)
            rows.push_back(&row);
    return rows;
}

// Hides the main window and hands it the bundle and the list; false when no download window came.
bool AskForDownloadWindow(CScriptEngine& engine, const std::wstring& bundle, DownloadList* list)
{
    if (!engine.MainWindow())
        return false;
    SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 0);
    if (SendToWindow(engine, WM_SCRIPT_CREATEDLDLG, reinterpret_cast<WPARAM>(bundle.c_str()),
                     reinterpret_cast<LPARAM>(list)) != 0)
        return true;
    SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 1);  // no download window to look at instead
    return false;
}

// A script closes the download window with a false condition once DL_FINISH_EVENT came.
bool ClosesTheWindow(CScriptEngine& engine, const ActionCall& call)
{
    if (!engine.MainWindow() || call.condition)
        return false;
    SendToWindow(engine, WM_SCRIPT_DESTROYDLDLG);
    return true;
}

bool MakeFolder(const std::wstring& folder)
{
    return CreateDirectoryRetry(folder) != kFileActionFailed;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

const wchar_t* Text(const CountedString* text)
{
    return text && text->buffer ? text->buffer : L"";
}

// The cancel event of the install-progress window: the window keeps the handle it was given, so
// it stays open until the window goes or the next one comes.
class ProgressCancelEvent {
public:
    HANDLE Renew()
    {
        Close();
        handle_ = CreateEventW(nullptr, FALSE, FALSE, kCancelEventName);
        return handle_;
    }
    void Close()
    {
        if (handle_)
            CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

ProgressCancelEvent g_progressCancel;

}  // namespace

std::wstring BuildTextBundle(CScriptEngine& engine)
{
    KV4VARMACRO& variables = engine.Variables();
    const std::wstring texts[] = {
        MessageText(engine, L"KVM1703", true),
        variables.GetString(L"TASKBARTITLE"),
        MessageText(engine, L"KVM0002", false),
        variables.GetString(L"PROGRESS"),
        variables.GetInt(L"RESTTIME") > 0 ? MessageText(engine, L"KVM1702", true) : std::wstring(),
    };
    std::vector<wchar_t> buffer(kBundleChars, L'\0');
    wchar_t* position = buffer.data();
    size_t roomLeft = kBundleChars - 1;  // the list's own end
    for (const std::wstring& text : texts)
        AppendMultiSzEntry(position, roomLeft, text.c_str());
    return std::wstring(buffer.data(), static_cast<size_t>(position - buffer.data()) + 1);
}

void DoAppDownloadDlg(CScriptEngine& engine, const ActionCall& call)
{
    if (ClosesTheWindow(engine, call))
        return;
    KV4VARMACRO& variables = engine.Variables();
    const std::wstring bundle = BuildTextBundle(engine);
    const SelectedItems selected = GetSelectedItems(variables);
    const std::vector<const InstallItemRow*> rows = RowsToFetch(variables);
    // One slot per package that is really fetched: a count taken elsewhere could leave slots empty.
    const DWORD count = static_cast<DWORD>(rows.size()) + (selected.needsSupportList ? 1 : 0);
    DownloadList* list = selected.count == 0 || count == 0 ? nullptr : NewCurrentList(engine, count);
    const std::wstring work = variables.GetString(L"SRC") + L"\\DL_FOLDER";
    if (list) {
        engine.appDownloadFolder = work;
        variables.SetString(L"WORK_DLAPPFOLDER", work);
        DoDeleteFolder(work);
    }
    if (!list || !MakeFolder(work)) {
        FailurePath(engine);
        return;
    }
    variables.SetString(L"NO_WEBCONECTED", L"0");
    variables.SetString(L"DL_CANCEL_EVENT", L"0");
    DWORD filled = 0;
    bool made = SetWorkFolder(*list, work);
    for (const InstallItemRow* row : rows) {
        const std::wstring name = std::wstring(row->name) + L"_DL";
        const std::wstring folder = Path(work, name);
        list->items[filled] = PackageItem(variables, row->name, name, folder);
        made = made && list->items[filled++] != nullptr;
        variables.SetString(ItemVariable(*row, L"DLPATH"), folder);
    }
    if (selected.needsSupportList) {
        const std::wstring folder = Path(work, L"WSptList");
        list->items[filled] = PackageItem(variables, L"WsptList", L"WsptList", folder);
        made = made && list->items[filled++] != nullptr;
        variables.SetString(L"WsptList.DLPATH", folder);
    }
    if (!made || !AskForDownloadWindow(engine, bundle, list)) {
        SetDownloadFailed();
        FailurePath(engine);
    }
}

void DoVessariDownload(CScriptEngine& engine, const ActionCall& call)
{
    if (ClosesTheWindow(engine, call))
        return;
    KV4VARMACRO& variables = engine.Variables();
    variables.SetInt(L"PROGRESS", 0);
    const std::wstring bundle = BuildTextBundle(engine);
    DownloadList* list = NewCurrentList(engine, 1);
    const std::wstring work = variables.GetString(L"SRC") + L"\\DL_FOLDER";
    if (!list || !MakeFolder(work) || !SetWorkFolder(*list, work)) {
        FailurePath(engine);
        return;
    }
    // A cancel of an earlier download must not end this one before it starts.
    variables.SetString(L"DL_CANCEL_EVENT", L"0");
    const std::wstring folder = Path(work, L"VESSARI_DL");
    list->items[0] = PackageItem(variables, L"VESSARI", L"VESSARI_DL", folder);
    variables.SetString(L"VESSARI.DELPATH", folder);
    if (!list->items[0] || !AskForDownloadWindow(engine, bundle, list)) {
        SetDownloadFailed();
        FailurePath(engine);
    }
}

bool DownloadAppXml(CScriptEngine& engine, const wchar_t* appId, const wchar_t* url)
{
    KV4VARMACRO& variables = engine.Variables();
    DownloadList* list = NewCurrentList(engine, 1);
    const std::wstring folder = variables.GetString(L"SRC") + L"\\DL_APPXML";
    engine.appXmlDownloadFolder = folder;
    variables.SetString(L"WORK_DLAPPXML_FOLDER", folder);
    if (!list || !MakeFolder(folder) || !SetWorkFolder(*list, folder) ||
        !(list->items[0] = CreateDownloadItem(url ? url : L"", appId, kItemXml, kAppXmlSize))) {
        FailurePath(engine);
        return false;
    }
    DownloadItem& item = *list->items[0];
    wcsncpy(item.folder, Path(folder, appId).c_str(), 259);
    DownloadAppXmlQuiet(list);
    // Only this run's download counts: a file of an earlier run was removed before the transfer.
    if (item.result != kDownloadOk || !item.localPath || !FileExists(Text(item.localPath)))
        return false;
    variables.SetString(L"PROXY_XML", L"0");
    variables.SetString(std::wstring(appId) + L".XMLURL", Text(item.localPath));
    return true;
}

bool DownloadLatestXml(CScriptEngine& engine, const std::wstring& url)
{
    KV4VARMACRO& variables = engine.Variables();
    const std::wstring source = variables.GetString(L"SRC");
    DownloadList* list = NewCurrentList(engine, 1);
    if (!list || !SetWorkFolder(*list, source) ||
        !(list->items[0] = CreateDownloadItem(url.c_str(), L"LATEST_XML", kItemXml, kLatestXmlSize))) {
        FailurePath(engine);
        return false;
    }
    DownloadItem& item = *list->items[0];
    const std::wstring folder = Path(source, L"LATEST_XML");
    wcsncpy(item.folder, folder.c_str(), 259);
    const bool arrived = DownloadLatestXmlQuiet(list) && item.localPath && FileExists(Text(item.localPath));
    engine.xmlDownloadFolder = folder;
    variables.SetString(L"WORK_DLXMLFOLDER", folder);
    // A failed download leaves the path of an earlier document that did arrive.
    if (arrived)
        variables.SetString(L"LATEST_XML.PATH", Text(item.localPath));
    return arrived;
}

std::wstring LatestXmlAddress(const std::wstring& address)
{
    std::wstring result = address;
    for (wchar_t& c : result)
        c = static_cast<wchar_t>(towlower(c));
    return result;
}

void DoStartLatestDl(CScriptEngine& engine, const ActionCall&)
{
    KV4VARMACRO& variables = engine.Variables();
    DWORD flags = 0;
    if (!Machine().internetGetConnectedState(&flags)) {
        variables.SetInt(L"NO_WEBCONECTED", 1);
        return;
    }
    variables.SetInt(L"NO_WEBCONECTED", 0);
    const std::wstring raw = engine.IniCache().GetString(variables.GetString(L"INI"), L"KELVOR", L"XML_URL");
    const std::wstring url = LatestXmlAddress(engine.ExpandMacro(raw));
    if (url.empty()) {
        variables.SetInt(L"NO_WEBCONECTED", 1);
        return;
    }
    // The product record is read again only from a document that arrived; a failed download
    // keeps the record and variables of the earlier one.
    if (!DownloadLatestXml(engine, url) || !InitProductInfo(engine))
        variables.SetInt(L"NO_WEBCONECTED", 1);
    ReplaceCurrentDownloadList(engine, nullptr);
}

void DoCreateProgressDlg(CScriptEngine& engine, const ActionCall& call)
{
    HANDLE cancel = g_progressCancel.Renew();
    const std::wstring bundle = BuildTextBundle(engine);
    const std::wstring item = engine.Variables().GetString(L"ITEM");
    if (engine.MainWindow()) {
        SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 0);
        if (call.condition) {
            SendToWindow(engine, WM_SCRIPT_CREATEPROGRESSDLG, reinterpret_cast<WPARAM>(bundle.c_str()),
                         reinterpret_cast<LPARAM>(cancel));
            SendTextsToWindow(engine, WM_SCRIPT_PROGRESSTEXT, {item}, reinterpret_cast<LPARAM>(cancel));
        } else {
            SendToWindow(engine, WM_SCRIPT_DESTROYPROGRESSDLG, 0, 0);
        }
    }
    if (!call.condition)
        g_progressCancel.Close();
}

void DoUpdateProgressDlg(CScriptEngine& engine, const ActionCall&)
{
    const std::wstring bundle = BuildTextBundle(engine);
    const std::wstring item = engine.Variables().GetString(L"ITEM");
    if (!engine.MainWindow())
        return;
    SendToWindow(engine, WM_SCRIPT_UPDATEPROGRESSDLG, reinterpret_cast<WPARAM>(bundle.c_str()), 0);
    SendTextsToWindow(engine, WM_SCRIPT_PROGRESSTEXT, {item}, 0);
}

void RegisterDownloadActions()
{
    RegisterItemActions();
    const std::pair<int, ActionHandler> handlers[] = {
        {ACT_UNZIPINSTALL, DoUnzipInstall},
        {ACT_INITITEM, DoInitItem},
        {ACT_ERASEITEM, DoEraseItem},
        {ACT_APPDOWNLOADDLG, DoAppDownloadDlg},
        {ACT_VESSARIDOWNLOAD, DoVessariDownload},
        {ACT_CREATEPROGRESSDLG, DoCreateProgressDlg},
        {ACT_UPDATEPROGRESSDLG, DoUpdateProgressDlg},
        {ACT_STARTLATESTDL, DoStartLatestDl},
    };
    for (const auto& row : handlers)
        RegisterActionHandler(row.first, row.second);
}
