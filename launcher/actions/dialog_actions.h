// The dialog, message and window-request actions: MESSAGE, REDRAW with a pane, SETFOCUS,
// SELECTFOLDER, REBOOTMODE, EJECTMODE, SETWINDOWZPOS, STARTWAITDLG, and the modal dialogs that
// the engine thread opens itself (OPENREADME, OPENTRIBTNDLG, OPENTWINBTNDLG) through the action host.
#pragma once
#include <windows.h>
#include <string>

#include "action_dispatch.h"

// MESSAGE's choices, from BUTTON and ICON (compared without regard to case).
struct MessageStyle {
    UINT buttons = MB_OK;
    UINT icon = 0;
    bool timedNotice = false;  // BUTTON NONE
};
MessageStyle ReadMessageStyle(const std::wstring& button, const std::wstring& icon);

// The request STARTWAITDLG sends for a mode number.
UINT WaitDialogRequest(DWORD mode);

void DoMessage(CScriptEngine& engine, const ActionCall& call);
void DoRedrawPane(CScriptEngine& engine, const ActionCall& call);
void DoSetFocus(CScriptEngine& engine, const ActionCall& call);
void DoSelectFolder(CScriptEngine& engine, const ActionCall& call);
void DoRebootMode(CScriptEngine& engine, const ActionCall& call);
void DoEjectMode(CScriptEngine& engine, const ActionCall& call);
void DoSetWindowZPos(CScriptEngine& engine, const ActionCall& call);
void DoStartWaitDlg(CScriptEngine& engine, const ActionCall& call);
void DoOpenReadme(CScriptEngine& engine, const ActionCall& call);
void DoOpenTriBtnDlg(CScriptEngine& engine, const ActionCall& call);
void DoOpenTwinBtnDlg(CScriptEngine& engine, const ActionCall& call);

void RegisterDialogActions();
