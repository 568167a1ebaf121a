// The protocol between the engine thread and the main window: message ids, control notification
// codes and the string list that carries the texts of an engine-to-window request in wParam.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// Engine to window: SendMessageW from the engine thread (and the download worker) to the main window.
enum : UINT {
    WM_SCRIPT_SHOWWINDOW = 0x464,         // wParam 1 show, 0 hide
    WM_SCRIPT_STARTPROGRESS = 0x465,      // sent by APPL and CREATEPROGRESSDLG; the window ignores it
    WM_SCRIPT_MESSAGEBOX = 0x466,         // wParam texts: text, caption; lParam MessageBox style
    WM_SCRIPT_TIMEDNOTICE = 0x467,        // wParam texts: text, caption; lParam display time
    WM_SCRIPT_SCREEN = 0x468,             // wParam texts: screen INI path
    WM_SCRIPT_ENGINESTARTED = 0x469,      // sent once at the start of the run; the window ignores it
    WM_SCRIPT_END = 0x46A,                // wParam: ScriptEndCode
    WM_SCRIPT_REDRAW = 0x46B,
    WM_SCRIPT_REDRAWPAIN = 0x46C,         // wParam texts: pane name
    WM_SCRIPT_CREATEPROGRESSDLG = 0x46D,  // wParam five texts; lParam cancel event or 0
    WM_SCRIPT_DESTROYPROGRESSDLG = 0x46E,
    WM_SCRIPT_SELECTFOLDER = 0x46F,       // wParam texts: folder; lParam texts: variable name
    WM_SCRIPT_REBOOTMODE = 0x470,         // wParam texts: text, caption; lParam 0 or 1
    WM_SCRIPT_MESSAGEDLG = 0x471,         // wParam texts: message, title, button 1, button 2
    WM_SCRIPT_ANIMATION = 0x472,          // wParam 0 pause, non-zero resume
    WM_SCRIPT_PROGRESSPOS = 0x473,        // wParam 0 cancellable, 1 not
    WM_SCRIPT_EJECTMODE = 0x474,          // wParam two texts; lParam 0 or 1
    WM_SCRIPT_SAVERESUME = 0x475,         // lParam: rerun file path (plain string)
    WM_SCRIPT_LANGUAGE = 0x476,
    WM_SCRIPT_UPDATEPROGRESSDLG = 0x477,  // as WM_SCRIPT_CREATEPROGRESSDLG
    WM_SCRIPT_SETWINDOWZPOS = 0x47A,      // wParam non-zero front, 0 bottom
    WM_SCRIPT_PORTSELECT = 0x47B,
    WM_SCRIPT_SETFOCUS = 0x47C,           // wParam texts: control section name
    WM_SCRIPT_WAITDLG = 0x47D,            // wait dialog mode 0
    WM_SCRIPT_CLOSEWAITDLG = 0x47E,
    WM_SCRIPT_DELETECHECKDIR = 0x480,
    WM_SCRIPT_PROGRESSTEXT = 0x481,       // wParam texts: application name
    WM_SCRIPT_WAITDLG_MODE1 = 0x482,
    WM_SCRIPT_CREATEDLDLG = 0x48C,        // wParam dialog strings; lParam DownloadList*
    WM_SCRIPT_DESTROYDLDLG = 0x48D,
    WM_SCRIPT_WAITDLG_MODE2 = 0x496,
    WM_SCRIPT_WAITDLG_MODE3 = 0x497,
};

// wParam of WM_SCRIPT_END.
enum ScriptEndCode : WPARAM {
    SCRIPT_END_NORMAL = 0,         // END, END_CDEJECT, an empty word or an unknown procedure
    SCRIPT_END_REBOOT = 1,
    SCRIPT_END_REBOOT_RERUN = 2,
    SCRIPT_END_REBOOT_RESUME = 3,
};

// Interface to engine: thread messages posted to the engine thread.
enum : UINT {
    WM_ENGINE_EVENT = 0x7E8,         // wParam event name, lParam value or 0: process-heap strings,
                                     // freed with HeapFree by whoever takes the message off the queue
    WM_ENGINE_QUIT = 0x7E9,          // leave the wait; posted by CScriptEngine::Stop
    WM_ENGINE_DEVICECHANGE = 0x7EA,  // wParam 0x8000, lParam a device-ring slot of the main window
    WM_ENGINE_TIMER = 0x7EB,
};

// Control notifications: HIWORD(wParam) of WM_COMMAND from a skin control to the main window.
enum : WORD {
    DCN_STATE = 5000,
    DCN_SELECT = 5001,
};

namespace script_msg {

// Builds the wParam buffer of a request: each text NUL-terminated, one after the other, and a final
// empty string. An empty text in the middle ends the list for the receiver, as the protocol says.
inline std::wstring BuildStringList(const std::vector<std::wstring>& texts)
{
    std::wstring buffer;
    for (const std::wstring& text : texts) {
        buffer.append(text.c_str());  // a text never carries a NUL of its own
        buffer.push_back(L'\0');
    }
    buffer.push_back(L'\0');
    return buffer;
}

// Reads at most maxCount texts from a request buffer; the first empty string ends the list, and it
// and every later string count as absent. A null buffer gives no texts.
inline std::vector<std::wstring> ParseStringList(const wchar_t* buffer, size_t maxCount = 16)
{
    std::vector<std::wstring> texts;
    if (!buffer)
        return texts;
    while (texts.size() < maxCount && *buffer != L'\0') {
        texts.emplace_back(buffer);
        buffer += texts.back().size() + 1;
    }
    return texts;
}

}  // namespace script_msg
