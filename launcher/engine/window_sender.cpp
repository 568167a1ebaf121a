/*
 * Forwards engine requests synchronously to the main window and answers 0 itself when there is
 * none, so a caller cannot tell that case from a handler's own 0.
 */
#include "window_sender.h"

#include "engine_protocol.h"
#include "script_engine.h"

LRESULT SendToWindow(const CScriptEngine& engine, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!engine.MainWindow())
        return 0;
    return SendMessageW(engine.MainWindow(), message, wParam, lParam);
}

LRESULT SendTextsToWindow(const CScriptEngine& engine, UINT message, const std::vector<std::wstring>& texts,
                          LPARAM lParam)
{
    if (!engine.MainWindow())
        return 0;
    // The handler must copy what it keeps, as this buffer ends with the function.
    const std::wstring buffer = script_msg::BuildStringList(texts);
    return SendMessageW(engine.MainWindow(), message, reinterpret_cast<WPARAM>(buffer.c_str()), lParam);
}
