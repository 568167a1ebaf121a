// The whole protocol between the engine thread and the interface: every message id with its
// parameters and sender, the control notification codes, and the string list that carries the
// texts of an engine-to-window request in wParam.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// Engine to window: SendMessageW from the engine thread (and the download worker) to the main
// window, always through SendToWindow (window_sender.h). "texts" is a string list (BuildStringList).
enum : UINT {
    WM_SCRIPT_SHOWWINDOW = 0x464,         // wParam 1 show, 0 hide; procedures, APPL (HIDE), GETPROXY_INFO
    WM_SCRIPT_STARTPROGRESS = 0x465,      // wParam 1/0 around a hidden APPL; the window ignores it
    WM_SCRIPT_MESSAGEBOX = 0x466,         // wParam texts: text, caption; lParam MessageBox style; MESSAGE
    WM_SCRIPT_TIMEDNOTICE = 0x467,        // wParam texts: text, caption; lParam display time; MESSAGE
    WM_SCRIPT_SCREEN = 0x468,             // wParam texts: screen INI path; a procedure's screen
    WM_SCRIPT_ENGINESTARTED = 0x469,      // no parameters; once at the start of the run; ignored
    WM_SCRIPT_END = 0x46A,                // wParam ScriptEndCode; the end of the run
    WM_SCRIPT_REDRAW = 0x46B,             // no parameters; REDRAW without a pane
    WM_SCRIPT_REDRAWPAIN = 0x46C,         // wParam texts: pane name; REDRAW with a pane. Posted by the
                                          // window to itself on a device arrival: wParam 0, lParam
                                          // REDRAWPAIN_QUEUED, the name waits in the window's queue
    WM_SCRIPT_CREATEPROGRESSDLG = 0x46D,  // wParam five texts; lParam cancel event or 0; CREATEPROGRESSDLG
    WM_SCRIPT_DESTROYPROGRESSDLG = 0x46E, // no parameters; CREATEPROGRESSDLG when its condition is false
    WM_SCRIPT_SELECTFOLDER = 0x46F,       // wParam texts: folder; lParam texts: variable name; SELECTFOLDER
    WM_SCRIPT_REBOOTMODE = 0x470,         // wParam texts: text, caption; lParam 0 or 1; REBOOTMODE
    WM_SCRIPT_MESSAGEDLG = 0x471,         // wParam texts: message, title, button 1, button 2; MESSAGE
    WM_SCRIPT_ANIMATION = 0x472,          // wParam 0 pause, non-zero resume; ANIMATION
    WM_SCRIPT_PROGRESSPOS = 0x473,        // wParam 0 cancellable, 1 not; APPL after the start
    WM_SCRIPT_EJECTMODE = 0x474,          // wParam texts: two texts; lParam 0 or 1; EJECTMODE
    WM_SCRIPT_SAVERESUME = 0x475,         // lParam: rerun file path (plain string); SAVERERUN
    WM_SCRIPT_LANGUAGE = 0x476,           // no parameters; LANGUAGE
    WM_SCRIPT_UPDATEPROGRESSDLG = 0x477,  // as WM_SCRIPT_CREATEPROGRESSDLG; UPDATEPROGRESSDLG
    WM_SCRIPT_SETWINDOWZPOS = 0x47A,      // wParam non-zero front, 0 bottom; SETWINDOWZPOS
    WM_SCRIPT_PORTSELECT = 0x47B,         // no parameters; PORTSELECT
    WM_SCRIPT_SETFOCUS = 0x47C,           // wParam texts: control section name; SETFOCUS
    WM_SCRIPT_WAITDLG = 0x47D,            // no parameters; STARTWAITDLG 2: wait dialog mode 0
    WM_SCRIPT_CLOSEWAITDLG = 0x47E,       // no parameters; STARTWAITDLG 0
    WM_SCRIPT_DELETECHECKDIR = 0x480,     // no parameters; SAVERERUN first
    WM_SCRIPT_PROGRESSTEXT = 0x481,       // wParam texts: application name; the install-progress text
    WM_SCRIPT_WAITDLG_MODE1 = 0x482,      // no parameters; STARTWAITDLG with another mode
    WM_SCRIPT_CREATEDLDLG = 0x48C,        // wParam dialog strings; lParam DownloadList*; download actions
    WM_SCRIPT_DESTROYDLDLG = 0x48D,       // no parameters; download actions
    WM_SCRIPT_WAITDLG_MODE2 = 0x496,      // no parameters; STARTWAITDLG 3
    WM_SCRIPT_WAITDLG_MODE3 = 0x497,      // no parameters; STARTWAITDLG 4
    WM_SCRIPT_RESUMEREADY = 0x498,        // lParam: rerun file path (plain string); SAVERERUN once the
                                          // file is written: the checker is registered to run after it
};

// lParam of WM_SCRIPT_REDRAWPAIN that the window posted to itself: the pane name is the oldest of
// its queue, never a buffer that a later arrival could overwrite.
constexpr LPARAM REDRAWPAIN_QUEUED = 1;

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
                                     // freed with HeapFree by whoever takes the message off the queue;
                                     // PostScriptEvent from the window, the download worker, the engine
    WM_ENGINE_QUIT = 0x7E9,          // no parameters; CScriptEngine::Stop
    WM_ENGINE_DEVICECHANGE = 0x7EA,  // wParam 0x8000, lParam a device-ring slot; the main window
    WM_ENGINE_TIMER = 0x7EB,         // no parameters; the printer-detection timer
};

// The interface's own messages, window to window.
enum : UINT {
    SCR_TO_VIEW_ANIMETION_CTRL = 0x8BB8,  // lParam 0 pause, non-zero resume; main window to animation
    WM_VIEW_ARMDEVICEARRIVAL = 0x8BB9,    // no parameters; animation control to main window
    WM_VIEW_EDITIME = 0x8BC7,             // wParam 1 open, 0 close the IME status; edit control to wrapper
    WM_VIEW_IMESTATE = 0x8BCC,            // wParam IME status open; edit box to main window
    WM_VIEW_NOTICEEXPIRED = 0x8BEA,       // no parameters; timed notice to main window
    WM_VIEW_MEDIAPRESENT = 0x8BEB,        // no parameters; wait-for-medium dialog to main window
    WM_VIEW_SHUTDOWNREFUSED = 0x8BFE,     // no parameters; main window to itself
    WM_VIEW_SCREENBUILT = 0x8C09,         // no parameters; screen loader to main window
    WM_VIEW_SCREENFAILED = 0x8C0A,        // no parameters; screen loader to main window
    WM_VIEW_PROGRESSPOS = 0x8C80,         // wParam 0 shows the cancel button; main window to progress window
    WM_VIEW_PROGRESSTEXT = 0x8C81,        // no parameters; puts the kept texts into the progress window
};

// Control notifications: HIWORD(wParam) of WM_COMMAND from a control to the main window, LOWORD
// the control id, lParam the control window.
enum : WORD {
    DCN_STATE = 5000,   // the control's state changed (click, key); skin controls
    DCN_SELECT = 5001,  // a list selection changed; list controls
    DCN_LISTVIEW = 5002,  // the list view has filled its rows; the main window does not act on it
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
