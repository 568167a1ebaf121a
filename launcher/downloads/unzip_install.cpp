// UNZIPINSTALL: the package comes from the engine's current download list, or, after a reboot or
// without a list, from the list rebuilt from the DL_LIST variables.
#include "unzip_install.h"

#include "action_params.h"
#include "debug_log.h"
#include "download_list.h"
#include "download_results.h"
#include "download_worker.h"
#include "downloaded_code.h"
#include "file_actions.h"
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

// Extracts the download of the application and gives its item, the folder it unpacked to and the
// base folder of the extraction (work folder and name).
DownloadItem* ExtractApplication(CScriptEngine& engine, const std::wstring& appId, std::wstring& folder,
                                 std::wstring& base)
{
    if (appId.empty())
        return nullptr;
    DownloadList* list = ListToUnzip(engine);
    if (!list || !list->items)
        return nullptr;
    for (DWORD i = 0; i < list->count; ++i) {
        DownloadItem* item = list->items[i];
        if (!item)
            continue;
        const std::wstring name = TextOf(item->name);
        KVDebugLog(L"stAPID %ls", name.c_str());
        if (name != appId)
            continue;
        base = TextOf(list->workFolder) + L"\\" + name;
        return ExtractItem(*list, i, folder) ? item : nullptr;
    }
    return nullptr;
}

// Downloaded code runs only when the pinned publisher signed it. A refused package goes away
// with its extraction, and its item fails like a broken download.
bool CheckDownloadedProgram(CScriptEngine& engine, DownloadItem& item, const std::wstring& base,
                            const std::wstring& program, HeldFile& held)
{
    if (CheckDownloadedFile(engine, L"UNZIPINSTALL", program, held))
        return true;
    DoDeleteFolder(base);
    item.result = kDownloadJobError;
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
    std::wstring folder, base;
    DownloadItem* item = ExtractApplication(engine, appId, folder, base);
    if (!item) {
        KVDebugLog(L"Failed to Unzip %ls", appId.c_str());
        return;
    }
    if (!pathVariable.empty())
        engine.Variables().SetString(pathVariable, folder);
    RunLetSection(engine, call, keys.Raw(L"PARAMETER"));
    SetExitCode(engine, 1);
    const std::wstring named = folder + L"\\" + file;
    const std::wstring commandLine = QuotedCommandLine(named, options, true);
    // The file the command line names, started by the full path that was checked.
    std::wstring program = LocateStartedFile(named, L"", L".exe");
    if (program.empty())
        program = named;
    HeldFile held;  // open from the check until the program has started
    win::UniqueHandle process;
    if (commandLine.empty() || !CheckDownloadedProgram(engine, *item, base, program, held) ||
        !StartProgram(commandLine, directory, process, program))
        return;
    held.reset();
    TakeWaitResult(engine, process.get(), WaitForProgram(engine, process.get(), nullptr));
}
