// Adapts the shell to the script engine's interface, and answers the engine, the actions and the
// items through their hosts.
#include "engine_bridge.h"
#include <cwchar>
#include <memory>
#include <optional>
#include <vector>
#include "action_host.h"
#include "action_registry.h"
#include "cd_const.h"
#include "choice_dialogs.h"
#include "conditions.h"
#include "debug_log.h"
#include "download_actions.h"
#include "download_list.h"
#include "engine_host.h"
#include "file_actions.h"
#include "item_host.h"
#include "launcher_ini.h"
#include "manage_doc.h"
#include "macro_expand.h"
#include "port_select.h"
#include "printer_actions.h"
#include "readme_viewer.h"
#include "script_engine.h"
#include "startup_variables.h"
#include "unzip_install.h"
#include "variables.h"

namespace shell {

namespace bridge {
namespace {

std::unique_ptr<CScriptEngine> g_engine;

// The start-up variables, the product documents, the work folders and the saved record of a resume.
class ShellEngineHost : public EngineHost {
public:
    void InitVariables(CScriptEngine& engine) override { InitEngineVariables(engine); }
    void SetScreenVariables(CScriptEngine& engine) override { ::SetScreenVariables(engine); }
    void ReleaseProductInfo(CScriptEngine&) override
    {
        FreeProductInfo(GetProductHolder());
        FreeManageHolder();
    }
    void DeleteFolder(const std::wstring& folder) override { DoDeleteFolder(folder); }
    bool AcceptRerunVariable(const std::wstring& name, const std::wstring& value) override
    {
        return !saved_ || saved_->Holds(name, value);
    }
    bool AcceptRerunStart(const std::wstring& procedure) override { return !saved_ || saved_->BeginsWith(procedure); }

    // What a resume start may take from its rerun file; everything when nothing was saved.
    void Resume(const resume::SavedRerun* saved) { saved_ = saved ? std::optional(*saved) : std::nullopt; }

private:
    std::optional<resume::SavedRerun> saved_;
};

// The dialogs the engine thread opens itself, and the folders of the current download list.
class ShellActionHost : public ActionHost {
public:
    int OpenReadme(const std::wstring& path) override { return OpenReadmeDialog(path); }
    int OpenTriButtonDialog() override { return OpenTriBtnDialog(); }
    int OpenTwinButtonDialog() override { return OpenTwinBtnDialog(); }
    std::vector<std::wstring> DownloadListFolders(CScriptEngine& engine) override { return CurrentListFolders(engine); }
};

// The manage documents of INITITEM, downloaded without a window.
class ShellItemHost : public ItemHost {
public:
    bool FetchManageDocument(CScriptEngine& engine, const wchar_t* appId, const wchar_t* url) override
    {
        return DownloadAppXml(engine, appId, url);
    }
};

// The hosts are in place before the engine thread exists, which reads them.
void InstallScriptHosts(const resume::SavedRerun* saved)
{
    static ShellEngineHost engineHost;
    static ShellActionHost actionHost;
    static ShellItemHost itemHost;
    engineHost.Resume(saved);
    EngineHostSlot::Install(&engineHost);
    ActionHostSlot::Install(&actionHost);
    ItemHostSlot::Install(&itemHost);
}

}  // namespace

std::wstring Expand(const std::wstring& text)
{
    CScriptEngine* e = GetScriptEngine();
    return e ? e->ExpandMacro(text) : text;
}

std::wstring ReadKey(const wchar_t* file, const wchar_t* section, const wchar_t* key, size_t size)
{
    std::vector<wchar_t> buffer(size + 1, L'\0');
    // -1: the value did not fit and the buffer holds its first size - 1 characters, which is what
    // the screen takes (a long caption shows its beginning instead of ending the run).
    int n = KV4GetPrivateProfileString(section, key, buffer.data(), static_cast<DWORD>(size), file);
    if (n == 0)
        return std::wstring();
    return std::wstring(buffer.data());
}

bool ScreenCondition(const std::wstring& value, const std::wstring& screenFile)
{
    return EvaluateScreenCondition(value, screenFile);
}

bool PostEvent(const wchar_t* name, const wchar_t* value)
{
    CScriptEngine* e = GetScriptEngine();
    return e && name && PostScriptEvent(e, name, value);
}

int GetVarInt(const wchar_t* name)
{
    return GetScriptEngine() ? static_cast<int>(GetVariableMacroInt(name)) : 0;
}

void SetVarInt(const wchar_t* name, int value)
{
    if (GetScriptEngine())
        SetVariableMacroInt(name, value);
}

void ShowPortSelect(HWND owner, HINSTANCE resources)
{
    if (CScriptEngine* e = GetScriptEngine())
        ShowPortSelectDialog(*e, owner, resources);
}

std::wstring GetVarText(const wchar_t* name)
{
    return GetScriptEngine() ? GetVariableMacroChar(std::wstring(name)) : std::wstring();
}

void SetVarText(const wchar_t* name, const std::wstring& value)
{
    if (CScriptEngine* e = GetScriptEngine())
        e->Variables().SetString(name, value);
}

void InitLog(const wchar_t* iniPath)
{
    SetLauncherIniPath(iniPath);
    InitDebugLog();
}

void WriteLog(const wchar_t* text)
{
    KVDebugLog(text);
}

bool Start(const wchar_t* iniPath, HWND window, HINSTANCE instance, const wchar_t* rerunPath,
           const resume::SavedRerun* saved)
{
    g_engine = std::make_unique<CScriptEngine>();
    InstallScriptHosts(saved);
    RegisterActions();
    RegisterDownloadActions();
    RegisterPrinterActions();
    return g_engine->Start(iniPath, window, instance, rerunPath ? rerunPath : L"");
}

bool Running()
{
    return g_engine && g_engine->ThreadId() != 0;
}

DWORD ThreadId()
{
    return g_engine ? g_engine->ThreadId() : 0;
}

void NotifyIdle()
{
    if (g_engine)
        g_engine->NotifyInterfaceIdle();
}

bool StopAndDelete()
{
    if (!g_engine)
        return false;
    bool eject = g_engine->EjectAtEnd();
    g_engine->Stop();
    eject = eject || g_engine->EjectAtEnd();
    SetScriptEngine(nullptr);
    g_engine.reset();
    return eject;
}

}  // namespace bridge
}  // namespace shell
