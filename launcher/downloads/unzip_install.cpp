// UNZIPINSTALL: the package comes from the engine's current download list, or, after a reboot or
// without a list, from the list rebuilt from the DL_LIST variables.
#include "unzip_install.h"

#include "action_params.h"
#include "debug_log.h"
#include "download_records.h"
#include "keywords.h"
#include "script_engine.h"
#include "started_program.h"
#include "unzip_package.h"
#include "variables.h"
#include "win_handles.h"

namespace {

std::wstring TextOf(const CountedString* text)
{
    return text && text->buffer ? std::wstring(text->buffer) : std::wstring();
}

DownloadList* ListToUnzip(CScriptEngine& engine)
{
    DownloadList* list = GetCurrentDownloadList(engine);
    if (engine.Variables().GetUInt(L"REBOOT_RUN") != 0 || !list || list->count == 0 || !list->items)
        list = RestoreDownloadList(engine);
    return list;
}

bool ExtractItem(DownloadList& list, DWORD index, std::wstring& folder)
{
    UnzipLibrary library;
    if (LoadUnzipLibrary(library) != 0)
        return false;
    const DWORD result = UnzipDownloadedItem(library, list, index);
    FreeUnzipLibrary(library);
    if (result != 0)
        return false;
    folder = TextOf(list.items[index]->extractedFolder);
    return !folder.empty() && FitsPath(folder);
}

// Extracts the download of the application and gives the folder it unpacked to.
bool ExtractApplication(CScriptEngine& engine, const std::wstring& appId, std::wstring& folder)
{
    if (appId.empty())
        return false;
    DownloadList* list = ListToUnzip(engine);
    if (!list || !list->items)
        return false;
    for (DWORD i = 0; i < list->count; ++i) {
        const DownloadItem* item = list->items[i];
        if (!item)
            continue;
        const std::wstring name = TextOf(item->name);
        KVDebugLog(L"stAPID %ls", name.c_str());
        if (name == appId)
            return ExtractItem(*list, i, folder);
    }
    return false;
}

}  // namespace

void DoUnzipInstall(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring appId = keys.Raw(L"APPID");
    const std::wstring file = keys.Raw(L"FILE");
    const std::wstring options = keys.Expanded(L"OPTION");
    const std::wstring directory = keys.Expanded(L"CURRENTDIR");
    const std::wstring pathVariable = keys.Raw(L"PATH");
    std::wstring folder;
    if (!ExtractApplication(engine, appId, folder)) {
        KVDebugLog(L"Failed to Unzip %ls", appId.c_str());
        return;
    }
    if (!pathVariable.empty())
        engine.Variables().SetString(pathVariable, folder);
    RunLetSection(engine, call, keys.Raw(L"PARAMETER"));
    SetExitCode(engine, 1);
    const std::wstring commandLine = QuotedCommandLine(folder + L"\\" + file, options, true);
    win::UniqueHandle process;
    if (commandLine.empty() || !StartProgram(commandLine, directory, process))
        return;
    TakeWaitResult(engine, process.get(), WaitForProgram(engine, process.get(), nullptr));
}

void RegisterDownloadActions()
{
    RegisterActionHandler(ACT_UNZIPINSTALL, DoUnzipInstall);
}
