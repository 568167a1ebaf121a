// The text of a read-me file as the viewer shows it, whatever the file's encoding.
#pragma once
#include <string>

namespace shell {

enum class ReadmeEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Byte-order marks first (UTF-16 either way, UTF-8); without one, a carriage return in UTF-16
// form decides between the two byte orders, and otherwise valid UTF-8 with at least one
// multi-byte sequence is taken as UTF-8, anything else as the ANSI code page.
ReadmeEncoding DetectReadmeEncoding(const std::string& bytes);

// Decodes a whole file. The byte-order mark is not part of the text; an odd last byte of UTF-16
// is dropped; the text ends at the first NUL character, as an edit control would show it.
std::wstring DecodeReadmeText(const std::string& bytes);

}  // namespace shell
