// Posting, dropping and freeing script events.
#include "script_events.h"

#include <cwchar>

#include "engine_protocol.h"
#include "script_engine.h"

namespace {

// Carries script events to the engine thread as messages whose name and value are process-heap
// copies. PostScriptEvent makes the copies with HeapCopy, whose zeroed block supplies the
// terminator, and a successful post hands them to the receiver. Whoever takes the message off the
// queue must release them with FreeEventStrings, as PurgeScriptEvents does for the events it
// drops.
wchar_t* HeapCopy(const wchar_t* text)
{
    const size_t length = wcslen(text);
    auto* block = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (length + 1) * sizeof(wchar_t)));
    if (block)
        wmemcpy(block, text, length);
    return block;
}

}  // namespace

void FreeEventStrings(WPARAM name, LPARAM value)
{
    if (name)
        HeapFree(GetProcessHeap(), 0, reinterpret_cast<void*>(name));
    if (value)
        HeapFree(GetProcessHeap(), 0, reinterpret_cast<void*>(value));
}

int PurgeScriptEvents()
{
    int dropped = 0;
    MSG msg;
    // Only thread messages of this one kind are taken, so a pending WM_ENGINE_QUIT survives the
    // purge.
    while (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_ENGINE_EVENT, WM_ENGINE_EVENT, PM_REMOVE)) {
        FreeEventStrings(msg.wParam, msg.lParam);
        ++dropped;
    }
    return dropped;
}

void DoRemoveAllMessage(CScriptEngine&, const ActionCall&)
{
    PurgeScriptEvents();
}

bool CScriptEngine::PostScriptEvent(const wchar_t* name, const wchar_t* value)
{
    // Read once, so the test and the post use the same thread id.
    const DWORD target = postTarget_.load();
    if (target == 0 || !name)
        return false;
    wchar_t* nameCopy = HeapCopy(name);
    if (!nameCopy)
        return false;
    wchar_t* valueCopy = value ? HeapCopy(value) : nullptr;  // without memory the event goes without a value
    if (PostThreadMessageW(target, WM_ENGINE_EVENT, reinterpret_cast<WPARAM>(nameCopy),
                           reinterpret_cast<LPARAM>(valueCopy)))
        return true;
    // A failed post leaves ownership here, so both copies are freed.
    FreeEventStrings(reinterpret_cast<WPARAM>(nameCopy), reinterpret_cast<LPARAM>(valueCopy));
    return false;
}

bool CScriptEngine::PostScriptEvent(const std::wstring& name, const std::wstring& value)
{
    // An empty value arrives as an empty string, not as null.
    return PostScriptEvent(name.c_str(), value.c_str());
}

bool PostScriptEvent(CScriptEngine* engine, const wchar_t* name, const wchar_t* value)
{
    return engine ? engine->PostScriptEvent(name, value) : false;
}

bool PostScriptEvent(CScriptEngine* engine, const std::wstring& name, const std::wstring& value)
{
    return engine ? engine->PostScriptEvent(name, value) : false;
}
