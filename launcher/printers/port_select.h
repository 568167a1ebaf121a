// WM_SCRIPT_PORTSELECT on the interface thread: the port dialog with the message file's texts,
// its answer left in LPARAM (0 Next, 1 Back) and PORTSELECT.
#pragma once
#include <windows.h>

class CScriptEngine;

void ShowPortSelectDialog(CScriptEngine& engine, HWND owner, HINSTANCE resources);
