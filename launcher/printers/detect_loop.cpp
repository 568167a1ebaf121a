/*
 * Waits on the engine's thread for present devices to match every driver INF the script lists,
 * then installs the missing printer and fax queues and posts script events. DetectPrinterLoop
 * makes one DetectionRun, whose Start must come before Run: it binds SetupApi, reads the INFs into
 * device lists and starts a timer. Run pumps messages until a stop request or an event section
 * ends it; arrivals and ticks call FindDetectedPrinter, which marks entries in the lists and fills
 * the queue texts InstallQueues uses. Timer procedures get no context argument, so they reach the
 * engine through g_timerEngine.
 */
#include "detect_loop.h"

#include <windows.h>

#include <atomic>

#include "action_dispatch.h"
#include "action_params.h"
#include "debug_log.h"
#include "detection_timer.h"
#include "engine_protocol.h"
#include "ini_cache.h"
#include "language_variables.h"
#include "inf_models.h"
#include "path_helpers.h"
#include "machine_table.h"
#include "procedures.h"
#include "printer_snapshot.h"
#include "queue_install.h"
#include "script_engine.h"
#include "script_events.h"
#include "setup_api.h"
#include "variables.h"
#include "window_sender.h"

namespace {

constexpr DWORD kLoopTick = 5000;
constexpr WPARAM kDeviceArrival = 0x8000;
constexpr size_t kMaxPortName = 260;

// Where a plugged-in printer, scanner, card reader or control panel of the maker's devices shows up.
constexpr GUID kPrinterClass = {0x4D36E979, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kImageClass = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};
constexpr GUID kDiskDriveClass = {0x4D36E967, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kHidClass = {0x745A17A0, 0x74D3, 0x11D0, {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};
// The buses a printer is plugged into, re-enumerated at the start.
constexpr GUID kUsbClass = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID kIeee1394Class = {0x6BDD1FC1, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};

// Searched in this order on each look; if several devices match entries of one type, the last one
// with a model and a port sets the queue texts.
const GUID* const kSearchedClasses[] = {&kPrinterClass, &kImageClass, &kDiskDriveClass, &kHidClass};
const GUID* const kReenumeratedClasses[] = {&kUsbClass, &kIeee1394Class};

// The engine whose thread the timer procedure posts to (the timer has no window to carry it).
std::atomic<CScriptEngine*> g_timerEngine{nullptr};

// Only posts: WM_ENGINE_TIMER comes back as a thread message without a window, and Run hands it to
// OnTick.
void CALLBACK DetectTimerProc(HWND, UINT, UINT_PTR id, DWORD time)
{
    CScriptEngine* engine = g_timerEngine.load();
    if (engine && engine->ThreadRunning())
        PostThreadMessageW(engine->ThreadId(), WM_ENGINE_TIMER, id, time);
}

// Only dialog windows, whose class is #32770, are answered; IDOK is the one button of an MB_OK
// box. TRUE keeps the enumeration going to the thread's other windows.
BOOL CALLBACK AnswerMessageBox(HWND window, LPARAM)
{
    wchar_t kind[16] = {};
    if (GetClassNameW(window, kind, 16) && wcscmp(kind, L"#32770") == 0)
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// The modal loop of a message box drops the engine's quit message: while the box is open, a timer
// watches the stop request and answers the box, so a stop never waits for the user.
void CALLBACK CloseBoxOnStop(HWND, UINT, UINT_PTR, DWORD)
{
    CScriptEngine* engine = g_timerEngine.load();
    if (engine && engine->QuitRequested())
        EnumThreadWindows(GetCurrentThreadId(), AnswerMessageBox, 0);
}

constexpr DWORD kStopWatchInterval = 100;

// Owns a device information set and destroys it at the end of the scope. It keeps a reference to
// the function table, which must outlive it; copying is deleted because two owners would destroy
// the same set twice.
class DeviceSet {
public:
    DeviceSet(const SetupApi& api, HDEVINFO set) : api_(api), set_(set) {}
    ~DeviceSet()
    {
        if (valid())
            api_.destroyDeviceInfoList(set_);
    }
    DeviceSet(const DeviceSet&) = delete;
    DeviceSet& operator=(const DeviceSet&) = delete;
    bool valid() const { return set_ != INVALID_HANDLE_VALUE && set_ != nullptr; }
    HDEVINFO get() const { return set_; }

private:
    const SetupApi& api_;
    HDEVINFO set_;
};

void ReenumerateDeviceSet(const SetupApi& api, HDEVINFO handle)
{
    DeviceSet set(api, handle);
    // The size must be filled in before the first call, or the enumeration fails.
    SP_DEVINFO_DATA device = {sizeof device};
    for (DWORD i = 0; api.enumDeviceInfo(set.get(), i, &device); ++i)
        if (api.reenumerateDevNode)
            api.reenumerateDevNode(device.DevInst, 0);
}

std::vector<std::wstring> HardwareIdsOf(const SetupApi& api, HDEVINFO set, SP_DEVINFO_DATA& device)
{
    // The first call has no buffer and only reports the size in bytes; the second reads the data.
    // For 50 bytes the buffer gets 25 + 2 characters, and the two spare zeros end the list even if
    // the stored value lacks its terminators. A value that is not REG_MULTI_SZ becomes a list of
    // one id.
    DWORD type = 0, size = 0;
    api.getDeviceRegistryProperty(set, &device, SPDRP_HARDWAREID, &type, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    if (!api.getDeviceRegistryProperty(set, &device, SPDRP_HARDWAREID, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                       size, nullptr))
        return {};
    if (type != REG_MULTI_SZ)
        return {buffer.data()};
    std::vector<std::wstring> ids;
    for (const wchar_t* id = buffer.data(); *id; id += wcslen(id) + 1)
        ids.emplace_back(id);
    return ids;
}

std::wstring PortNameOf(const SetupApi& api, HDEVINFO set, SP_DEVINFO_DATA& device)
{
    HKEY key = api.openDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE || key == nullptr)
        return L"";
    wchar_t port[kMaxPortName] = {};
    // One character is held back: 518 of the 520 bytes are offered, so the text stays terminated
    // even if the registry value was stored without a NUL. A longer value makes the query fail and
    // gives an empty name.
    DWORD size = sizeof port - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::wstring(port) : std::wstring();
}

// Fills the printer or the fax texts, by the entry's type. An existing queue for this driver and
// port gives its name; only without one is the model kept, because InstallQueues then has to
// create the queue. An entry without a model or a device without a port changes nothing.
void NoteDetectedEntry(const DeviceEntry& entry, const std::wstring& port, DetectedQueues& queues)
{
    const bool printer = entry.deviceType == L"PRINTER";
    if (!printer && entry.deviceType != L"FAX")
        return;
    if (entry.modelName.empty() || port.empty())
        return;
    std::wstring& name = printer ? queues.printerName : queues.faxName;
    name = FindPrinterByDriverPort(port, entry.modelName);
    if (name.empty())
        (printer ? queues.printerModel : queues.faxModel) = entry.modelName;
    (printer ? queues.printerPort : queues.faxPort) = port;
}

void LookAtClass(const SetupApi& api, const GUID& deviceClass, std::vector<DeviceList>& lists, DetectedQueues& queues)
{
    DeviceSet set(api, api.getClassDevs(&deviceClass, nullptr, nullptr, DIGCF_PRESENT));
    if (!set.valid())
        return;
    SP_DEVINFO_DATA device = {sizeof device};
    for (DWORD i = 0; api.enumDeviceInfo(set.get(), i, &device); ++i) {
        // The match itself sets the entry's found flag, so the device counts as detected whatever
        // NoteDetectedEntry then keeps of it.
        const DeviceEntry* entry = MatchDetectedDevice(HardwareIdsOf(api, set.get(), device), lists);
        if (entry)
            NoteDetectedEntry(*entry, PortNameOf(api, set.get(), device), queues);
    }
}

bool InstallationsIdle()
{
    // The zero timeout asks for the state at this moment; a longer one would block the message
    // loop.
    return Machine().cmpWaitNoPendingInstallEvents(0) == WAIT_OBJECT_0;
}

// One run of the loop: its device lists, texts and timers.
class DetectionRun {
public:
    DetectionRun(CScriptEngine& engine, const std::wstring& iniPath, const std::wstring& procedure)
        : engine_(engine), iniPath_(iniPath), procedure_(procedure)
    {
    }
    ~DetectionRun();
    void Start();
    std::wstring Run();

private:
    void WarnWhenInstallationsPending();
    void ReadDeviceLists();
    void Reenumerate();
    void OnDeviceArrival();
    void OnTick();
    void InstallQueues();
    void LogFirstDetection();
    void CheckScriptTimer();
    void Post(const std::wstring& event) { engine_.PostScriptEvent(event.c_str(), L""); }
    // Moves only the start: a timer that has already fired stays fired.
    void RestartScriptTimer() { engine_.timerStartTick = GetTickCount(); }

    CScriptEngine& engine_;
    std::wstring iniPath_;
    std::wstring procedure_;
    std::vector<DeviceList> lists_;
    // The first INF path of each type, used when a queue has to be created; later devices of the
    // same type still add their lists.
    std::wstring printerInf_, faxInf_;
    DetectedQueues queues_;
    DetectionProgress progress_;
    bool idleAtStart_ = true;
    UINT_PTR timer_ = 0;
};

// KillTimer does not remove timer messages that are already queued, so the engine pointer is
// cleared as well and a late DetectTimerProc finds null and does nothing.
DetectionRun::~DetectionRun()
{
    if (timer_)
        KillTimer(nullptr, timer_);
    g_timerEngine = nullptr;
    ReleaseSetupApi();
}

// The order matters. ReadDeviceLists and Reenumerate use the table that BindSetupApi binds, and
// CloseBoxOnStop reads g_timerEngine while the warning is open. The loop timer starts last, so the
// warning's modal loop has no ticks to swallow.
void DetectionRun::Start()
{
    BindSetupApi();
    g_timerEngine = &engine_;
    idleAtStart_ = InstallationsIdle();
    WarnWhenInstallationsPending();
    ReadDeviceLists();
    Reenumerate();
    timer_ = SetTimer(nullptr, 0, Machine().waitLength(kLoopTick), DetectTimerProc);
}

void DetectionRun::WarnWhenInstallationsPending()
{
    const std::wstring messageFile = engine_.ExpandMacro(L"%MESSAGE%");
    const std::wstring text = engine_.ExpandMacro(engine_.IniCache().GetString(messageFile, L"STRING", L"KVM2021"));
    const std::wstring caption = engine_.Variables().GetString(L"TASKBARTITLE");
    const auto version = RunningNtVersion();
    // Only NT 5.1, which is Windows XP, gets the warning, and only if installations were pending
    // when the run started.
    if (idleAtStart_ || !version || version->major != 5 || version->minor != 1)
        return;
    // Like every message box of the launcher, it reads right to left when the script asks for it.
    UINT style = MB_OK | MB_ICONEXCLAMATION;
    if (engine_.Variables().GetInt(L"RTLREADING") == 1)
        style |= MB_RTLREADING | MB_RIGHT;
    const UINT_PTR stopWatch = SetTimer(nullptr, 0, kStopWatchInterval, CloseBoxOnStop);
    MessageBoxW(engine_.MainWindow(), text.c_str(), caption.c_str(), style);
    KillTimer(nullptr, stopWatch);
}

// Each DEVICE value of the printer section names another section that holds INF, REGION and
// DEVICETYPE. Each INF with readable ids adds one list, and detection needs a hit in every list:
// with one PRINTER and one FAX device, both must be found. An INF that cannot be read adds no
// list, so the others are not held up by it.
void DetectionRun::ReadDeviceLists()
{
    CIniCache& cache = engine_.IniCache();
    const std::wstring printerSection = engine_.ExpandMacro(L"%PRINTERSECTION%");
    std::vector<std::wstring> devices;
    cache.GetValues(iniPath_, printerSection, L"DEVICE", devices);
    for (const std::wstring& device : devices) {
        std::vector<std::wstring> regions;
        cache.GetValues(iniPath_, device, L"REGION", regions);
        std::wstring inf = ResolveRegionFile(engine_, iniPath_, cache.GetString(iniPath_, device, L"INF"), regions);
        const std::wstring type = cache.GetString(iniPath_, device, L"DEVICETYPE");
        if (inf.empty())
            continue;
        inf = FindFirstMatchPath(inf);
        if (printerInf_.empty() && type == L"PRINTER")
            printerInf_ = inf;
        else if (faxInf_.empty() && type == L"FAX")
            faxInf_ = inf;
        DeviceList list;
        if (ReadInfVersion(type, inf, list, TargetPlatform(engine_)))
            lists_.push_back(std::move(list));
    }
}

void DetectionRun::Reenumerate()
{
    const SetupApi* api = BoundSetupApi();
    if (!api)
        return;
    for (const GUID* deviceClass : kReenumeratedClasses) {
        // Without DIGCF_PRESENT the set also holds devices that are not plugged in.
        // ReenumerateDeviceSet takes ownership of a valid set and destroys it.
        HDEVINFO set = api->getClassDevs(deviceClass, nullptr, nullptr, 0);
        if (set != INVALID_HANDLE_VALUE && set != nullptr)
            ReenumerateDeviceSet(*api, set);
    }
}

std::wstring DetectionRun::Run()
{
    std::wstring result;
    MSG msg;
    // The stop request is checked before each wait because a modal loop may have dropped the quit
    // message. GetMessageW gives 0 for WM_QUIT and -1 on failure, and both end the loop.
    while (!engine_.QuitRequested() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);  // runs the timer procedure
        // A window's message is finished once dispatched; the checks below are for messages posted
        // to the thread itself.
        if (msg.hwnd)
            continue;
        if (msg.message == WM_ENGINE_QUIT)
            break;
        if (msg.message == WM_ENGINE_EVENT && RunEventSection(engine_, iniPath_, procedure_, msg, result))
            break;
        if (msg.message == WM_ENGINE_DEVICECHANGE && msg.wParam == kDeviceArrival)
            OnDeviceArrival();
        if (msg.message == WM_ENGINE_TIMER)
            OnTick();
    }
    return result;
}

// Creates a queue only where the search found no existing name. The default printer and the two
// script variables are set last, from the names as they stand after the installs.
void DetectionRun::InstallQueues()
{
    if (queues_.printerName.empty())
        InstallPrinterDriver(engine_, queues_.printerModel, queues_.printerPort, printerInf_, QueueType::Printer, false,
                             queues_.printerName);
    if (queues_.faxName.empty())
        InstallPrinterDriver(engine_, queues_.faxModel, queues_.faxPort, faxInf_, QueueType::Fax, false,
                             queues_.faxName);
    SetDefaultPrinterByName(queues_.printerName);
    engine_.Variables().SetString(L"FRENDLYNAME", queues_.printerName);
    engine_.Variables().SetString(L"FAXFRIENDLYNAME", queues_.faxName);
}

void DetectionRun::OnDeviceArrival()
{
    Post(L"DETECTDEVICE_EVENT");
    // While installations are pending the devices are not searched at all; the next tick does
    // that. Until everything is found, each arrival restarts the script's timer, so the new device
    // gets the full interval.
    if (!InstallationsIdle() || !FindDetectedPrinter(lists_, queues_)) {
        RestartScriptTimer();
        return;
    }
    InstallQueues();
    Post(L"DETECTPRINTER_EVENT");
}

void DetectionRun::LogFirstDetection()
{
    if (progress_.deviceSeen)
        return;
    for (const DeviceList& list : lists_)
        for (const DeviceEntry& entry : list)
            if (entry.found) {
                KVDebugLog(L"Found a device.");
                progress_.deviceSeen = true;
            }
}

void DetectionRun::OnTick()
{
    const bool idle = InstallationsIdle();
    // The search stands before the idle test so that the found flags are updated even while
    // installations are pending; LogFirstDetection, and through it the timer's extension, depends
    // on them.
    const bool installed = FindDetectedPrinter(lists_, queues_) && idle;
    if (installed)
        InstallQueues();
    LogFirstDetection();
    if (installed) {
        UpdatePnpDriver(engine_);
        Post(L"DETECTPRINTER_EVENT");
        // Leaves before CheckScriptTimer, so a tick that completed the detection cannot also
        // report a timeout.
        return;
    }
    CheckScriptTimer();
}

void DetectionRun::CheckScriptTimer()
{
    // The timer is a copy, so each outcome is written back to the engine below. With an interval
    // of 60000 and DETECTTIMEOUT_LONG at 180, the first timeout after a device was seen raises the
    // interval to 180000; as the start tick stays, that is about 120 more seconds.
    ScriptTimer timer{engine_.timerStartTick, Machine().waitLength(engine_.timerInterval),
                      engine_.timerFired != 0};
    const DWORD longSeconds = engine_.Variables().GetUInt(L"DETECTTIMEOUT_LONG");
    const TimerOutcome outcome = AdvanceScriptTimer(timer, progress_, GetTickCount(), longSeconds);
    if (outcome == TimerOutcome::WaitMore) {
        engine_.timerInterval = longSeconds * 1000;
        Post(L"WAITMORE_EVENT");
    } else if (outcome == TimerOutcome::TimerEvent) {
        engine_.timerFired = 1;
        Post(engine_.timerSection);
    }
}

}  // namespace

// Found flags are set here and never cleared, so devices plugged in one after the other add up
// over several looks at the same lists.
bool FindDetectedPrinter(std::vector<DeviceList>& lists, DetectedQueues& queues)
{
    const SetupApi* api = BindSetupApi();
    if (!api)
        return false;
    for (const GUID* deviceClass : kSearchedClasses)
        LookAtClass(*api, *deviceClass, lists, queues);
    return AllDevicesDetected(lists);
}

std::wstring DetectPrinterLoop(CScriptEngine& engine, const std::wstring& iniPath, const std::wstring& procedure)
{
    DetectionRun loop(engine, iniPath, procedure);
    loop.Start();
    return loop.Run();
}

std::wstring RunDetectPrinterProc(const std::wstring& iniPath, const std::wstring& procedure, CScriptEngine& engine,
                                  const std::wstring& screenPath, const std::wstring& beginSection)
{
    if (engine.MainWindow() && !screenPath.empty()) {
        SendTextsToWindow(engine, WM_SCRIPT_SCREEN, {screenPath});
        SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 1);
    }
    if (!beginSection.empty()) {
        // A begin section whose result does not keep the screen ends the procedure with that
        // result, before any detection starts.
        const std::wstring result = ExecuteAction(engine, iniPath, beginSection);
        if (!KeepsScreen(result))
            return result;
    }
    const std::wstring printerSection = engine.ExpandMacro(L"%PRINTERSECTION%");
    if (engine.IniCache().GetString(iniPath, printerSection, L"DETECT") != L"MESSAGE")
        return L"";
    return DetectPrinterLoop(engine, iniPath, procedure);
}
