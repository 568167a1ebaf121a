// Loading a text file of the medium into a read-only rich-edit control: RTF when the file says so
// by its extension, plain text otherwise, UTF-16 when the bytes show it.
#pragma once
#include <windows.h>
#include <string>

namespace controls {

// SF_RTF for the extension "rtf" exactly (lower case), SF_TEXT for any other; 0 when the name has
// no extension (nothing is loaded then).
UINT RichTextFormatOf(const std::wstring& file);

// Streams the file into the control with the face and character set as its default format and
// clears the modified flag. False (and the control left as it was) when the file has no extension
// or cannot be opened.
bool StreamInRichText(HWND control, const std::wstring& file, const std::wstring& face, BYTE charset);

}  // namespace controls
