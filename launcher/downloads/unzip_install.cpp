// UNZIPINSTALL: the package comes from the engine's current download list, or, after a reboot or
// without a list, from the list rebuilt from the DL_LIST variables.
#include "unzip_install.h"

#include "action_params.h"
#include "code_trust.h"
#include "debug_log.h"
#include "download_records.h"
#include "download_results.h"
#include "download_worker.h"
#include "file_actions.h"
#include "ini_cache.h"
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

// The launcher INI: the file of the variable INI, else the one the engine was started with.
std::wstring LauncherIni(CScriptEngine& engine)
{
    const std::wstring ini = engine.Variables().GetString(L"INI");
    return ini.empty() ? engine.IniPath() : ini;
}

std::vector<PublisherPin> PinnedPublishers(CScriptEngine& engine)
{
    ValueList values;
    engine.IniCache().GetValues(LauncherIni(engine), L"KELVOR", L"PUBLISHER_SHA256", values);
    return ParsePublisherPins(values);
}

// Downloaded code runs only when the pinned publisher signed it. A refused package goes away
// with its extraction, and its item fails like a broken download.
bool CheckDownloadedProgram(CScriptEngine& engine, DownloadItem& item, const std::wstring& base,
                            const std::wstring& program, win::UniqueFile& held)
{
    const TrustVerdict verdict = OpenVerifiedProgram(program, PinnedPublishers(engine), held);
    if (verdict == TrustVerdict::Trusted)
        return true;
    KVDebugLog(L"UNZIPINSTALL: %ls is not started: %ls", program.c_str(), TrustVerdictText(verdict));
    DoDeleteFolder(base);
    item.result = kDownloadJobError;
    SetDownloadFailed();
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
    const std::wstring program = folder + L"\\" + file;
    const std::wstring commandLine = QuotedCommandLine(program, options, true);
    win::UniqueFile held;  // open from the check until the program has started
    win::UniqueHandle process;
    if (commandLine.empty() || !CheckDownloadedProgram(engine, *item, base, program, held) ||
        !StartProgram(commandLine, directory, process))
        return;
    held.reset();
    TakeWaitResult(engine, process.get(), WaitForProgram(engine, process.get(), nullptr));
}
