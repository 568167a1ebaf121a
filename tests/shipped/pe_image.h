// A 32-bit program or library file read as the loader and a debugger read it: its import table
// and its sections.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ImportedFunction {
    std::string library;   // as the file names it, e.g. "KERNEL32.dll"
    std::string function;  // the name, or "#" and the ordinal for an import by number
};

struct ImageSection {
    std::string name;  // long names (".debug_info") resolved through the string table
    std::string data;  // the bytes stored in the file
};

// Every function the file imports at load time; none when the file is not a readable 32-bit image.
std::optional<std::vector<ImportedFunction>> ReadImportTable(const std::wstring& path);

// The sections of the file; none when it is not a readable 32-bit image.
std::optional<std::vector<ImageSection>> ReadSections(const std::wstring& path);

}  // namespace testsupport
