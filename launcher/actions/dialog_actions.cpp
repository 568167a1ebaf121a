// Every request here is a SendMessageW to the main window, which handles it on the interface
// thread while the engine thread waits; the texts travel as one string list valid for the call.
#include "dialog_actions.h"

#include <cwchar>
#include <utility>

#include "action_host.h"
#include "action_params.h"
#include "debug_log.h"
#include "engine_protocol.h"
#include "keywords.h"
#include "script_engine.h"
#include "variables.h"
#include "window_sender.h"

namespace {

// Counts characters with terminators included, so the longest TEXT that ModeTexts lets through is
// 8190.
constexpr size_t kModeBufferChars = 8192;

struct Word {
    const wchar_t* text;
    UINT value;
};

const Word kButtons[] = {{L"OK", MB_OK}, {L"OKCANCEL", MB_OKCANCEL}, {L"YESNO", MB_YESNO}};
const Word kIcons[] = {{L"ERROR", MB_ICONERROR},
                       {L"WARNING", MB_ICONWARNING},
                       {L"INFORMATION", MB_ICONINFORMATION},
                       {L"QUESTION", MB_ICONQUESTION}};

// The first row that matches without regard to case wins, and an unknown or empty word gives 0.
// For the button table 0 equals MB_OK, so such a word ends up as a plain OK box; for the icon
// table it means no icon. The array size is deduced, so a new row needs no count to be changed.
template <size_t N>
UINT Lookup(const Word (&table)[N], const std::wstring& word)
{
    for (const Word& row : table)
        if (_wcsicmp(row.text, word.c_str()) == 0)
            return row.value;
    return 0;
}

// A message result is as wide as a pointer, while the variable takes an int, so the value is
// narrowed here.
void SetNumber(CScriptEngine& engine, const wchar_t* variable, LRESULT value)
{
    engine.Variables().SetInt(variable, static_cast<int>(value));
}

// TEXT and CAPTION for REBOOTMODE and EJECTMODE: a text that does not fit the request's buffer is
// left out of it.
std::vector<std::wstring> ModeTexts(const ParameterSection& keys)
{
    std::vector<std::wstring> texts;
    // Starts at 1 for the terminator that closes the whole list; each text then adds its own
    // length and terminator. A TEXT of 8190 characters gives 1 + 8190 + 1 = 8192 and still fits,
    // but leaves no room for any CAPTION.
    size_t used = 1;
    for (const wchar_t* key : {L"TEXT", L"CAPTION"}) {
        std::wstring text = keys.Expanded(key);
        // A text that is too long is emptied rather than skipped, so the result keeps two entries
        // and CAPTION stays the second one.
        if (used + text.size() + 1 > kModeBufferChars)
            text.clear();
        used += text.size() + 1;
        texts.push_back(std::move(text));
    }
    return texts;
}

// Shared by REBOOTMODE and EJECTMODE, which differ in the message and in the key that may say
// REJECT. That word, in any case, becomes lParam 1 and every other value 0. Without a main window
// nothing is read or sent.
void SendMode(CScriptEngine& engine, const ActionCall& call, UINT message, const wchar_t* rejectKey)
{
    if (!engine.MainWindow())
        return;
    const ParameterSection keys(engine, call);
    const LPARAM reject = _wcsicmp(keys.Raw(rejectKey).c_str(), L"REJECT") == 0 ? 1 : 0;
    SendTextsToWindow(engine, message, ModeTexts(keys), reject);
}

// Base 0 lets the script write decimal, hexadecimal or octal: 16, 0x10 and 020 all give 16. Text
// that does not start with a number gives 0, which STARTWAITDLG takes as its close request.
DWORD NumberArgument(CScriptEngine& engine, const ActionCall& call)
{
    return wcstoul(engine.ExpandMacro(call.argument).c_str(), nullptr, 0);
}

}  // namespace

// NONE is not in the button table, so it leaves buttons at MB_OK. That matters when DoMessage
// finds no usable TIME and falls back to an ordinary message box.
MessageStyle ReadMessageStyle(const std::wstring& button, const std::wstring& icon)
{
    MessageStyle style;
    style.timedNotice = _wcsicmp(button.c_str(), L"NONE") == 0;
    style.buttons = Lookup(kButtons, button);
    style.icon = Lookup(kIcons, icon);
    return style;
}

// From 2 up, the script's number is one above the number in the message name: 3 sends MODE2 and 4
// sends MODE3. Mode 1 and every unlisted number share the default, so an unknown mode still opens
// a dialog.
UINT WaitDialogRequest(DWORD mode)
{
    switch (mode) {
    case 0: return WM_SCRIPT_CLOSEWAITDLG;
    case 2: return WM_SCRIPT_WAITDLG;
    case 3: return WM_SCRIPT_WAITDLG_MODE2;
    case 4: return WM_SCRIPT_WAITDLG_MODE3;
    default: return WM_SCRIPT_WAITDLG_MODE1;
    }
}

// One of three requests is sent, tested in this order: a timed notice when BUTTON is NONE and TIME
// is not 0, a dialog with the script's own labels when both are given, else a standard message
// box. All three get the same four texts in the same order, and each path sets LPARAM.
void DoMessage(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const MessageStyle style = ReadMessageStyle(keys.Raw(L"BUTTON"), keys.Raw(L"ICON"));
    const std::wstring button1 = keys.Expanded(L"BUTTON1");
    const std::wstring button2 = keys.Expanded(L"BUTTON2");
    const std::vector<std::wstring> texts = {keys.Expanded(L"TEXT"), keys.Expanded(L"CAPTION"), button1, button2};
    // TIME is read just for BUTTON NONE; a TIME of 0 or without a number drops through to the
    // other two kinds of message.
    const DWORD time = style.timedNotice ? wcstoul(keys.Raw(L"TIME").c_str(), nullptr, 0) : 0;
    if (time != 0) {
        SendTextsToWindow(engine, WM_SCRIPT_TIMEDNOTICE, texts, static_cast<LPARAM>(time));
        // The result of a timed notice is not used. Setting 0 keeps the script from reading the
        // answer of an earlier message.
        engine.Variables().SetString(L"LPARAM", L"0");
    } else if (!button1.empty() && !button2.empty()) {
        // Both labels are needed; a single one leads to the standard box. The BUTTON and ICON
        // flags are not sent with this request.
        SetNumber(engine, L"LPARAM", SendTextsToWindow(engine, WM_SCRIPT_MESSAGEDLG, texts));
    } else {
        // Button and icon flags use separate bits of the message box type, so they combine without
        // loss: YESNO (0x04) with WARNING (0x30) gives 0x34.
        SetNumber(engine, L"LPARAM",
                  SendTextsToWindow(engine, WM_SCRIPT_MESSAGEBOX, texts, static_cast<LPARAM>(style.icon | style.buttons)));
    }
}

void DoRedrawPane(CScriptEngine& engine, const ActionCall& call)
{
    if (engine.MainWindow())
        SendTextsToWindow(engine, WM_SCRIPT_REDRAWPAIN, {call.argument});
}

void DoSetFocus(CScriptEngine& engine, const ActionCall& call)
{
    if (engine.MainWindow())
        SendTextsToWindow(engine, WM_SCRIPT_SETFOCUS, {call.argument});
}

void DoSelectFolder(CScriptEngine& engine, const ActionCall&)
{
    if (!engine.MainWindow())
        return;
    // The window receives bare pointers, the current folder in wParam and the variable name in
    // lParam. Both lists are named locals so that their buffers live until SendToWindow returns.
    const std::wstring folder = script_msg::BuildStringList({engine.Variables().GetString(L"INSTALL_PATH")});
    const std::wstring variable = script_msg::BuildStringList({L"SELECTFOLDER"});
    SendToWindow(engine, WM_SCRIPT_SELECTFOLDER, reinterpret_cast<WPARAM>(folder.c_str()),
                 reinterpret_cast<LPARAM>(variable.c_str()));
}

void DoRebootMode(CScriptEngine& engine, const ActionCall& call)
{
    SendMode(engine, call, WM_SCRIPT_REBOOTMODE, L"REBOOT");
}

void DoEjectMode(CScriptEngine& engine, const ActionCall& call)
{
    SendMode(engine, call, WM_SCRIPT_EJECTMODE, L"EJECT");
}

void DoSetWindowZPos(CScriptEngine& engine, const ActionCall& call)
{
    SendToWindow(engine, WM_SCRIPT_SETWINDOWZPOS, NumberArgument(engine, call));
}

void DoStartWaitDlg(CScriptEngine& engine, const ActionCall& call)
{
    SendToWindow(engine, WaitDialogRequest(NumberArgument(engine, call)));
}

// The script gets 0 for IDOK and 1 for every other result. The two button dialogs below differ:
// they put the dialog's own result into EXITCODE unchanged.
void DoOpenReadme(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring path = engine.ExpandMacro(keys.RegionFile(L"FILE"));
    const bool shown = ActionHostSlot::Get().OpenReadme(path) == IDOK;
    engine.Variables().SetString(L"EXITCODE", shown ? L"0" : L"1");
}

void DoOpenTriBtnDlg(CScriptEngine& engine, const ActionCall&)
{
    SetNumber(engine, L"EXITCODE", ActionHostSlot::Get().OpenTriButtonDialog());
}

void DoOpenTwinBtnDlg(CScriptEngine& engine, const ActionCall&)
{
    SetNumber(engine, L"EXITCODE", ActionHostSlot::Get().OpenTwinButtonDialog());
}

// Ties each action number to its handler. A handler added to this file has no effect until it has
// a row here.
void RegisterDialogActions()
{
    const std::pair<int, ActionHandler> handlers[] = {
        {ACT_MESSAGE, DoMessage},
        {ACT_REDRAW, DoRedrawPane},
        {ACT_SETFOCUS, DoSetFocus},
        {ACT_SELECTFOLDER, DoSelectFolder},
        {ACT_REBOOTMODE, DoRebootMode},
        {ACT_EJECTMODE, DoEjectMode},
        {ACT_SETWINDOWZPOS, DoSetWindowZPos},
        {ACT_STARTWAITDLG, DoStartWaitDlg},
        {ACT_OPENREADME, DoOpenReadme},
        {ACT_OPENTRIBTNDLG, DoOpenTriBtnDlg},
        {ACT_OPENTWINBTNDLG, DoOpenTwinBtnDlg},
    };
    for (const auto& row : handlers)
        RegisterActionHandler(row.first, row.second);
}
