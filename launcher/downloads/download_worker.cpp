/*
 * Runs a download list to its end and then posts DL_FINISH_EVENT, so that the results are in place
 * when the script gets it. The windowed run goes through StartDownloadWorker to a thread of its
 * own, which repeats an incomplete list after a pause and gives up after five runs or a cancel.
 * The two quiet runs work on the calling thread: one makes a single attempt, the other repeats
 * only after a new proxy login. BeginDownloadRun and EndDownloadRun bracket each of them.
 */
#include "download_worker.h"

#include <string>

#include "debug_log.h"
#include "download_engine.h"
#include "download_list.h"
#include "download_results.h"
#include "machine_table.h"
#include "macro_expand.h"
#include "proxy_login.h"
#include "script_engine.h"
#include "variables.h"
#include "win_handles.h"

namespace {

constexpr int kMaxRuns = 5;
constexpr int kRetryPauses = 10;
constexpr int kMaxPrompts = 3;
constexpr DWORD kRetryPause = 1000;

// The stored login (LOADPROXY_INFO) into PXUID and PXPSD, and from there into the buffers.
void LoadStoredLogin(wchar_t* user, wchar_t* password)
{
    if (CScriptEngine* engine = GetScriptEngine())
        LoadProxyInfo(*engine);
    GetProxyLoginVariables(user, password);
}

// A new prompt for the proxy login after the proxy refused the last one.
bool PromptForLogin(wchar_t* user, wchar_t* password)
{
    CScriptEngine* engine = GetScriptEngine();
    // An answer other than 1 counts as a refusal and leaves the buffers as they were.
    if (!engine || GetProxyInfo(*engine, false) != 1)
        return false;
    ConfirmProxyInfo(*engine);
    GetProxyLoginVariables(user, password);
    return true;
}

void PostFinish()
{
    PostScriptEvent(GetScriptEngine(), L"DL_FINISH_EVENT", L"0");
}

std::wstring TextOf(const CountedString* text)
{
    return text && text->buffer ? text->buffer : L"";
}

// The first item whose result is not 0, a settled failure such as kDownloadJobError included;
// empty places are passed over.
const DownloadItem* FirstUnfinished(const DownloadList& list)
{
    for (DWORD i = 0; list.items && i < list.count; ++i)
        if (list.items[i] && list.items[i]->result != kDownloadOk)
            return list.items[i];
    return nullptr;
}

// Ten pauses of one second before the next run, watching the cancel flag; false when cancelled.
bool PauseBeforeNextRun()
{
    for (int i = 0; i < kRetryPauses; ++i) {
        if (DownloadRunCancelled())
            return false;
        Machine().sleep(kRetryPause);
    }
    return !DownloadRunCancelled();
}

// Buffers of a login that are wiped when they go out of scope.
struct LoginBuffers {
    wchar_t user[kProxyUserChars] = {};
    wchar_t password[kProxyPasswordChars] = {};
    ~LoginBuffers() { SecureZeroMemory(password, sizeof(password)); }
};

void UseLogin(DownloadList& list, const LoginBuffers& login)
{
    SetListCredentials(list, CreateProxyCredentials(login.user, login.password));
}

// An empty list or an empty last place counts as not reported, so it neither brings up a prompt
// nor passes as success.
DWORD LastResult(const DownloadList& list)
{
    return list.count > 0 && list.items && list.items[list.count - 1] ? list.items[list.count - 1]->result
                                                                      : kDownloadNotReported;
}

DWORD WINAPI WorkerEntry(void* list)
{
    RunDownloadWorker(static_cast<DownloadList*>(list));
    LetGoDownloadList(static_cast<DownloadList*>(list));
    return 0;
}

}  // namespace

ProxyLoginRoutines ProxyLoginRoutines::Real()
{
    return {LoadStoredLogin, PromptForLogin};
}

bool IsCaptureMode()
{
    return GetVariableMacroInt(L"CAPTUREMODE") != 0;
}

void GetProxyLoginVariables(wchar_t* user, wchar_t* password)
{
    const std::wstring uid = GetVariableMacroChar(L"PXUID");
    std::wstring psd = GetVariableMacroChar(L"PXPSD");
    wcsncpy(user, uid.c_str(), kProxyUserChars - 1);
    // wcsncpy adds no terminator to a text that fills the room, so the last place is set by hand
    // and at most 513 characters of a user name are kept.
    user[kProxyUserChars - 1] = L'\0';
    wcsncpy(password, psd.c_str(), kProxyPasswordChars - 1);
    password[kProxyPasswordChars - 1] = L'\0';
    // Wipes this function's own copy of the password before its memory is given back.
    if (!psd.empty())
        SecureZeroMemory(&psd[0], psd.size() * sizeof(wchar_t));
}

void SetDownloadListVariables(const DownloadList& list)
{
    CScriptEngine* engine = GetScriptEngine();
    if (!engine)
        return;
    KV4VARMACRO& variables = engine->Variables();
    if (list.workFolder)
        variables.SetString(L"DL_LIST.WORKPATH", TextOf(list.workFolder));
    variables.SetInt(L"DL_LIST.LISTNUM", static_cast<int>(list.count));
    for (DWORD i = 0; list.items && i < list.count; ++i) {
        variables.SetInt(L"DL_LIST.PLIST_NUM", static_cast<int>(i));
        const DownloadItem* item = list.items[i];
        if (!item)
            continue;
        const std::wstring prefix = L"DL_LIST.PLIST" + variables.GetString(L"DL_LIST.PLIST_NUM");
        if (item->name)
            variables.SetString(prefix + L".APID", TextOf(item->name));
        if (item->localPath)
            variables.SetString(prefix + L".DLPATH", TextOf(item->localPath));
        if (item->url)
            variables.SetString(prefix + L".URL", TextOf(item->url));
    }
}

void RunDownloadWorker(DownloadList* list)
{
    BeginDownloadRun();
    win::UniqueHandle cancelEvent(CreateEventW(nullptr, FALSE, FALSE, kDownloadCancelEventName));
    if (cancelEvent)
        ResetEvent(cancelEvent.get());  // it may exist already, signalled by an earlier run
    // The list only borrows the handle. It is set back to null before each return, because the
    // handle is closed when this function ends.
    list->cancelEvent = cancelEvent.get();
    RunDownloadList(list);
    if (DownloadRunCancelled() || GetVariableMacroInt(L"DL_CANCEL_EVENT") == 1) {
        SetDownloadFailed();
        list->cancelEvent = nullptr;
        EndDownloadRun();
        PostFinish();
        return;
    }
    // The counter holds the runs made so far. Four repeats can follow the first run, five in all,
    // with ten seconds before each. After the fifth the pause still passes before the failure is
    // set, since the count is checked last.
    for (int runs = 1;; ++runs) {
        const DownloadItem* unfinished = FirstUnfinished(*list);
        if (!unfinished)
            break;
        KVDebugLog(DownloadResultText(unfinished->result).c_str());
        if (DownloadRunCancelled() || !PauseBeforeNextRun() || runs == kMaxRuns) {
            SetDownloadFailed();
            break;
        }
        RunDownloadList(list);
    }
    list->cancelEvent = nullptr;
    EndDownloadRun();
    // Has to come before the finish event, after which the script may read these variables;
    // capture mode leaves them alone.
    if (GetVariableMacroInt(L"CAPTUREMODE") == 0)
        SetDownloadListVariables(*list);
    PostFinish();
}

bool StartDownloadWorker(DownloadList* list)
{
    if (!list)
        return false;
    // The hold is taken before the thread exists, since the thread may finish before CreateThread
    // returns here. WorkerEntry lets go of it, or the failure branch below.
    HoldDownloadList(list);
    win::UniqueHandle thread(CreateThread(nullptr, 0, WorkerEntry, list, 0, nullptr));
    if (!thread) {
        KVDebugLog(L"StartDownloadWorker: CreateThread failed:%lu", GetLastError());
        LetGoDownloadList(list);
        return false;
    }
    return true;
}

DWORD DownloadAppXmlQuiet(DownloadList* list)
{
    BeginDownloadRun();
    LoginBuffers login;
    GetProxyLoginVariables(login.user, login.password);
    UseLogin(*list, login);
    RunDownloadList(list);
    EndDownloadRun();
    PostFinish();
    return 1;
}

bool DownloadLatestXmlQuiet(DownloadList* list)
{
    BeginDownloadRun();
    LoginBuffers login;
    ProxyLoginSeam::Get().load(login.user, login.password);
    UseLogin(*list, login);
    RunDownloadList(list);
    // Only a 407 on the last item asks for a new login. The first run and three prompts make at
    // most four runs; a refused prompt ends them early.
    for (int prompts = 0; LastResult(*list) == kDownloadProxyLogin && prompts < kMaxPrompts; ++prompts) {
        if (!ProxyLoginSeam::Get().prompt(login.user, login.password))
            break;
        UseLogin(*list, login);
        RunDownloadList(list);
    }
    EndDownloadRun();
    PostFinish();
    return LastResult(*list) == kDownloadOk;
}
