// Value syntax of screen files: coordinates, colours, control kinds and list look-ups.
#pragma once
#include <windows.h>
#include <string>

#include "control_kinds.h"

namespace controls {

int ParseCoordinate(int extent, const wchar_t* text);
COLORREF ParseColorCode(const wchar_t* text, size_t size);
int GetDispCtrlKind(const wchar_t* text);
int GetListIndex(const wchar_t* list, const wchar_t* name);
std::wstring TrimBlanks(const std::wstring& text);

}  // namespace controls
