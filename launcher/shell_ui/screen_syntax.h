// Value syntax of screen files: coordinates, colours, control kinds and list look-ups.
#pragma once
#include <windows.h>
#include <string>

namespace shell {

enum DispCtrlKind : int {
    kKindNone = 0,
    kKindText = 1,
    kKindButton = 2,
    kKindBitmap = 3,
    kKindRadio = 4,
    kKindCheckBox = 5,
    kKindFrame = 6,
    kKindIcon = 7,
    kKindAnimation = 8,
    kKindProgress = 10,
    kKindBgColor = 13,
    kKindListBox = 128,
    kKindStdButton = 129,
    kKindRichText = 130,
    kKindEditBox = 131,
    kKindListView = 140,
};

int ParseCoordinate(int extent, const wchar_t* text);
COLORREF ParseColorCode(const wchar_t* text, size_t size);
int GetDispCtrlKind(const wchar_t* text);
int GetListIndex(const wchar_t* list, const wchar_t* name);
// Double-NUL-terminated lists; entries that begin with ";" do not count.
void GetMultiSzEntry(const wchar_t* list, int n, wchar_t* out /* 260 */);
int GetMultiSzCount(const wchar_t* list);
std::wstring TrimBlanks(const std::wstring& text);

}  // namespace shell
