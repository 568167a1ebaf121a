/*
 * Installs printer and fax queues and updates plug-and-play drivers, choosing the road by the
 * script's ARCHITECTURE variable: x64 starts helper programs from the medium and waits for them,
 * the other road calls the system within the launcher. The set-up calls do not say which queue
 * they made, so InstallPrinterDriver compares the printer names before and after. DoAddPrinter
 * feeds it from the script's device sections. UpdatePnpDriver works separately, going through the
 * INF files in INFFILES and their hardware ids.
 */
#include "queue_install.h"

#include <vector>

#include "action_params.h"
#include "debug_log.h"
#include "engine_protocol.h"
#include "inf_models.h"
#include "ini_cache.h"
#include "path_helpers.h"
#include "machine_table.h"
#include "printer_snapshot.h"
#include "script_engine.h"
#include "setup_api.h"
#include "setup_command.h"
#include "split_text.h"
#include "started_program.h"
#include "variables.h"
#include "window_sender.h"

#include <newdev.h>

namespace {

// A fax name equal to this text, trailing blank included, makes DoAddPrinter skip the fax queue.
constexpr wchar_t kNoFaxName[] = L"Brivane ";
constexpr size_t kMaxInfFilesChars = 1023;  // 1024 with the terminator
constexpr size_t kMaxProgramPath = 259;

bool IsX64(CScriptEngine& engine)
{
    return engine.Variables().GetString(L"ARCHITECTURE") == L"x64";
}

// The medium's RUNDLL64.EXE installs the queue; the launcher only waits for it. False when its
// command line does not fit.
bool RunAuxiliarySetup(CScriptEngine& engine, const std::wstring& arguments)
{
    const std::wstring program = L"\"" + engine.ExpandMacro(L"%SRC%\\RES\\QTS_LIB\\DATA\\RUNDLL64.EXE") + L"\"";
    const auto commandLine = AuxiliaryCommandLine(program, arguments);
    if (!commandLine)
        return false;
    KVDebugLog(commandLine->c_str());
    win::UniqueHandle process;
    // A program that does not start still leads to true, so the caller compares the printers all
    // the same.
    if (StartProgram(*commandLine, L"", process))
        WaitForProgram(engine, process.get(), nullptr);
    return true;
}

// False when the installation never got under way (no set-up library, a command line that does
// not fit), so the snapshots are not compared. A library without its entry installs nothing, but
// the printers are still compared: a queue that appeared meanwhile is the one reported.
bool RunPrinterSetup(CScriptEngine& engine, const std::wstring& arguments)
{
    if (IsX64(engine))
        return RunAuxiliarySetup(engine, arguments);
    return Machine().printUIEntry(engine.MainWindow(), nullptr, arguments.c_str(), SW_SHOW) !=
           PrintUiCall::LibraryMissing;
}

// Publishes the queue that the installation produced. When no new name is found, queueName keeps
// the caller's value, and that is what gets checked and reported.
void TakeNewQueue(CScriptEngine& engine, QueueType type, const PrinterSnapshot& before, std::wstring& queueName)
{
    PrinterSnapshot after = TakePrinterSnapshot();
    if (DiffPrinterSnapshot(before, after) > 0)
        queueName = *after.begin();
    // Asks the spooler again, so the variables are set only for a queue that still exists.
    if (!IsPrinterInstalled(queueName))
        return;
    if (type == QueueType::Printer) {
        engine.Variables().SetString(L"FRENDLYNAME", queueName);
        // Only a printer queue becomes the default; a fax queue just has its name published.
        SetDefaultPrinterByName(queueName);
    } else {
        engine.Variables().SetString(L"FAXFRIENDLYNAME", queueName);
    }
}

// Tells UpdatePnpDriver whether to go on after one hardware id. StopAll also skips the remaining
// ids and INF files.
enum class UpdateStep { Next, StopAll };

// The medium's Devrenew.exe updates the driver of one hardware id on the x64 road.
UpdateStep RunDriverRenewal(CScriptEngine& engine, const std::wstring& hardwareId, const std::wstring& inf)
{
    const std::wstring source = engine.ExpandMacro(L"%SRC%");
    const std::wstring program = source + L"\\RES\\QTS_LIB\\DATA\\Devrenew.exe";
    // An overlong path, a missing program or an overlong command line ends the whole update,
    // whereas a value that cannot be quoted costs only the current id.
    if (program.size() > kMaxProgramPath) {
        KVDebugLog(L"UpdateDriver for PnP failed:%ls", source.c_str());
        return UpdateStep::StopAll;
    }
    if (!ExistsFileInPattern(program)) {
        KVDebugLog(L"Devrenew.exe doesn't exist.");
        return UpdateStep::StopAll;
    }
    // The three values are placed on a command line, where a quote inside one of them would end
    // its argument early and shift the rest.
    if (!IsQuotableValue(program) || !IsQuotableValue(hardwareId) || !IsQuotableValue(inf)) {
        KVDebugLog(L"UpdateDriver for PnP refused: a value holds a quote or a control character: %ls",
                   hardwareId.c_str());
        return UpdateStep::Next;
    }
    const auto commandLine = DriverUpdateCommandLine(program, hardwareId, inf);
    if (!commandLine) {
        KVDebugLog(L"UpdateDriver for PnP failed:Copy String Error:%ls", program.c_str());
        return UpdateStep::StopAll;
    }
    win::UniqueHandle process;
    // Each id is finished before the next begins. Whether the program started and how it ended do
    // not influence the step returned.
    if (StartProgram(*commandLine, L"", process))
        WaitForProgram(engine, process.get(), nullptr);
    return UpdateStep::Next;
}

UpdateStep UpdateDriverOfId(CScriptEngine& engine, const std::wstring& hardwareId, const std::wstring& inf)
{
    const std::wstring architecture = engine.Variables().GetString(L"ARCHITECTURE");
    if (architecture == L"x86") {
        BOOL rebootRequired = FALSE;
        // The update's result and the reboot flag are both dropped, so an id without a matching
        // device does not stop the others.
        Machine().updateDriverForPlugAndPlayDevices(nullptr, hardwareId.c_str(), inf.c_str(), INSTALLFLAG_FORCE,
                                                    &rebootRequired);
        return UpdateStep::Next;
    }
    if (architecture == L"x64")
        return RunDriverRenewal(engine, hardwareId, inf);
    // An architecture other than the two exact names updates nothing, although TargetPlatform
    // would still read the INF as x86.
    return UpdateStep::Next;
}

}  // namespace

DriverPlatform TargetPlatform(CScriptEngine& engine)
{
    // Everything except the exact text "x64" counts as x86, an unset variable included.
    return IsX64(engine) ? DriverPlatform::amd64 : DriverPlatform::x86;
}

void InstallPrinterDriver(CScriptEngine& engine, const std::wstring& model, const std::wstring& port,
                          const std::wstring& inf, QueueType type, bool waitDialog, std::wstring& queueName)
{
    if (inf.empty())
        return;
    if (!IsQuotableValue(inf) || !IsQuotableValue(port) || !IsQuotableValue(model)) {
        KVDebugLog(L"InstallPrinterDriver refused: a value holds a quote or a control character: model [%ls] port [%ls] inf [%ls]",
                   model.c_str(), port.c_str(), inf.c_str());
        return;
    }
    // Built before the wait dialog is opened, so arguments that do not fit return without leaving
    // the dialog on the screen.
    const auto arguments = PrinterSetupArguments(inf, port, model);
    if (!arguments)
        return;
    if (waitDialog)
        SendToWindow(engine, WM_SCRIPT_WAITDLG);
    // Must be taken before the set-up starts; a queue already present in this snapshot would never
    // be recognised as new.
    const PrinterSnapshot before = TakePrinterSnapshot();
    if (RunPrinterSetup(engine, *arguments))
        TakeNewQueue(engine, type, before, queueName);
    if (waitDialog)
        SendToWindow(engine, WM_SCRIPT_CLOSEWAITDLG);
}

void DoAddPrinter(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring printerName = keys.Expanded(L"PRINTERNAME");
    const std::wstring faxName = keys.Expanded(L"FAXNAME");
    const std::wstring portName = keys.Expanded(L"PORTNAME");
    // Each DEVICE value names a section of the same script file, which holds that device's INF and
    // DEVICETYPE. Devices are installed one after another in the order given.
    for (const std::wstring& device : keys.All(L"DEVICE")) {
        CIniCache& cache = engine.IniCache();
        const std::wstring inf = engine.ExpandMacro(cache.GetString(call.file, device, L"INF"));
        const std::wstring type = cache.GetString(call.file, device, L"DEVICETYPE");
        // Starts empty for every device, so one device's queue cannot be reported for the next.
        // The names reach the script through the variables set in TakeNewQueue.
        std::wstring added;
        if (type == L"PRINTER" && !inf.empty())
            InstallPrinterDriver(engine, printerName, portName, inf, QueueType::Printer, true, added);
        else if (type == L"FAX" && faxName != kNoFaxName && !inf.empty())
            InstallPrinterDriver(engine, faxName, portName, inf, QueueType::Fax, true, added);
    }
}

void UpdatePnpDriver(CScriptEngine& engine)
{
    const std::wstring infFiles = engine.Variables().GetString(L"INFFILES");
    if (infFiles.empty())
        return;
    // The added 1 is the bar appended below: 1022 characters still fit, 1023 do not.
    if (infFiles.size() + 1 > kMaxInfFilesChars) {
        KVDebugLog(L"UpdateDriver for PnP failed:Copy String Error:%ls", infFiles.c_str());
        return;
    }
    // Every part before a bar: the bar appended to the list ends its last part.
    std::vector<std::wstring> parts = SplitAt(infFiles + L"|", L'|');
    // Drops the empty part behind the appended bar: "a.inf|b.inf" becomes "a.inf|b.inf|" and
    // leaves a.inf and b.inf.
    parts.pop_back();
    for (const std::wstring& part : parts) {
        const std::wstring inf = FindFirstMatchPath(part);
        DeviceList list;
        // An INF that gives no hardware ids for the target platform is passed over and the next
        // part is tried. The list is created anew for each part because ReadInfVersion appends to
        // it.
        if (!ReadInfVersion(L"", inf, list, TargetPlatform(engine)))
            continue;
        for (const DeviceEntry& entry : list)
            for (const std::wstring& id : entry.hardwareIds)
                if (UpdateDriverOfId(engine, id, inf) == UpdateStep::StopAll)
                    return;
    }
}
