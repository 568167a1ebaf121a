/*
 * Connects script actions to the printer code: each handler reads its input from the action's
 * parameter section or from script variables and leaves its answer in a variable or in the exit
 * code. The copy check and the icon search answer with words in WSPT_COPY and DRVFOUND, while the
 * two network actions pass on the library's number. RegisterPrinterActions must run before the
 * script can reach these handlers through the action table.
 */
#include "printer_actions.h"

#include "action_params.h"
#include "debug_log.h"
#include "detect_loop.h"
#include "keywords.h"
#include "network_setup.h"
#include "path_helpers.h"
#include "machine_table.h"
#include "procedures.h"
#include "queue_install.h"
#include "script_engine.h"
#include "spooler.h"
#include "variables.h"
#include "version_text.h"
#include "xml_dom.h"

namespace {

// The text of the document's first "version" element; false when it cannot be read.
bool ReadDocumentVersion(const std::wstring& path, std::wstring& version)
{
    // A path that would not fit with its terminator is treated like an unreadable document.
    if (path.size() >= kXmlPathChars)
        return false;
    CXmlDom document;
    com::Bstr text;
    if (document.Load(path.c_str()) != kXmlOk ||
        document.GetElementText(nullptr, L"version", nullptr, nullptr, text) != kXmlOk)
        return false;
    // An element without text still counts as read and gives an empty version, which then goes
    // into the comparison.
    version = text.get() ? text.get() : L"";
    return true;
}

// The order of the tests sets the outcome when something is missing. No source means NO, even if
// the target is missing too; a readable source with an unreadable target means YES.
const wchar_t* CopyDecision(const std::wstring& from, const std::wstring& to)
{
    if (!ExistsFileInPattern(from))
        return L"NO";
    if (!ExistsFileInPattern(to))
        return L"YES";
    std::wstring fromVersion, toVersion;
    if (!ReadDocumentVersion(from, fromVersion))
        return L"NO";
    if (!ReadDocumentVersion(to, toVersion))
        return L"YES";
    const VersionOrder order = CompareVersionText(toVersion, fromVersion);
    // Equal versions are copied again: target 1.0 and source 1.0 give YES, target 2.0 and source
    // 1.0 give NO. An order that is neither Lower nor Equal also gives NO.
    return order == VersionOrder::Lower || order == VersionOrder::Equal ? L"YES" : L"NO";
}

bool WaitRetryDelay(CScriptEngine& engine, DWORD milliseconds)
{
    // WAIT_ABANDONED is the one result that ends the retries; the false returned for it makes
    // CallCablelessSetup stop and hand back its latest code.
    return engine.WaitQuittable(nullptr, Machine().waitLength(milliseconds)) != WAIT_ABANDONED;
}

}  // namespace

void DoCheckIfCopyWspt(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring to = keys.Expanded(L"FILE_TO");
    const std::wstring from = keys.Expanded(L"FILE_FROM");
    engine.Variables().SetString(L"WSPT_COPY", CopyDecision(from, to));
}

void DoSearchPrnIcon(CScriptEngine& engine, const ActionCall&)
{
    KV4VARMACRO& variables = engine.Variables();
    // Set before the search, so a failed or empty enumeration leaves FALSE and no value from an
    // earlier run survives.
    variables.SetString(L"DRVFOUND", L"FALSE");
    const std::wstring wanted = variables.GetString(L"PRINTERNAME");
    DWORD count = 0;
    // Level 2 is needed for the driver names and must match the PRINTER_INFO_2W cast below. The
    // comparison is exact, case included, and is made with the driver's name, not the queue's.
    const std::vector<BYTE> buffer = SpoolerLibrary().LocalPrinters(2, count);
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pDriverName && wanted == printers[i].pDriverName)
            variables.SetString(L"DRVFOUND", L"TRUE");
}

void DoSearchPrinter(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const auto result = CallSearchPrinter(keys.Expanded(L"FILE"), keys.Expanded(L"OPTION"));
    if (!result) {
        KVDebugLog(L"DoSearchPrinter failed.");
        // Exit code 99 stands for a library or export that could not be used; otherwise the script
        // gets the library's own code unchanged.
        SetExitCode(engine, 99);
        return;
    }
    SetExitCode(engine, *result);
}

void DoCablelessSetup(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const auto result = CallCablelessSetup(keys.Expanded(L"FILE"),
                                           [&](DWORD milliseconds) { return WaitRetryDelay(engine, milliseconds); });
    if (!result) {
        KVDebugLog(L"DoCablelessSetup failed.");
        SetExitCode(engine, 99);
        return;
    }
    SetExitCode(engine, *result);
    KVDebugLog(L"ZKILSX_CablelessSetup result = %d", *result);
}

void RegisterPrinterActions()
{
    const std::pair<int, ActionHandler> handlers[] = {
        {ACT_CHECKIFCOPYWSPT, DoCheckIfCopyWspt}, {ACT_SEARCH_PRNICON, DoSearchPrnIcon},
        {ACT_SEARCHPRINTER, DoSearchPrinter},     {ACT_CABLELESSSETUP, DoCablelessSetup},
        {ACT_ADDPRINTER, DoAddPrinter},
    };
    for (const auto& row : handlers)
        RegisterActionHandler(row.first, row.second);
    // The detection loop is registered apart from the table because it goes through a different
    // registration call than the handlers.
    RegisterDetectionLoop(RunDetectPrinterProc);
}
