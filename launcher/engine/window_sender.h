// The engine's one way to the main window: every engine-to-window request is a SendMessageW
// through here, so the engine thread waits until the interface thread has handled it.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class CScriptEngine;

// Sends the request to the engine's main window; 0 without a window (tests, start-up).
LRESULT SendToWindow(const CScriptEngine& engine, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The same with the texts packed into wParam as a string list, valid for the call.
LRESULT SendTextsToWindow(const CScriptEngine& engine, UINT message, const std::vector<std::wstring>& texts,
                          LPARAM lParam = 0);
