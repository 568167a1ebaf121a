// The control flow of a run on the engine thread: the procedure list, one procedure, and the
// screen's wait for script events.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "ini_tokenizer.h"

class CScriptEngine;

std::wstring RunMainScript(CScriptEngine& engine, const std::wstring& mainSection, const std::wstring& iniPath,
                           const std::wstring& startProcedure);
std::wstring RunProcedureList(const std::vector<IniLine>& procedures, const std::wstring& startProcedure,
                              CScriptEngine& engine, const std::wstring& iniPath);
std::wstring RunProcedure(const std::wstring& procedure, CScriptEngine& engine, const std::wstring& iniPath);
std::wstring RunScreenEvents(const std::wstring& iniPath, const std::wstring& procedure, CScriptEngine& engine,
                             const std::wstring& screenPath, const std::wstring& beginSection);

// The printer-detection loop that runs INSTALL_DETECTPRINTER_PROC instead of the screen wait.
using DetectionLoop = std::wstring (*)(const std::wstring& iniPath, const std::wstring& procedure,
                                       CScriptEngine& engine, const std::wstring& screenPath,
                                       const std::wstring& beginSection);
DetectionLoop RegisterDetectionLoop(DetectionLoop loop);

// True for the words that end the run: END, END_CDEJECT, REBOOT, REBOOT_RERUN, REBOOT_RESUME.
bool IsEndWord(const std::wstring& word);
// True for the results that keep the procedure's screen: empty and THIS.
bool KeepsScreen(const std::wstring& result);

// WM_ENGINE_EVENT taken off the queue by a procedure's wait (the screen's or the printer
// detection's): frees the event's strings, sets LPARAM to its value when it has one and runs the
// section the procedure names for the event. True when the result leaves the procedure.
bool RunEventSection(CScriptEngine& engine, const std::wstring& iniPath, const std::wstring& procedure,
                     const MSG& msg, std::wstring& result);
