// The message catalogue MESSAGE.INI (section STRING) beside the survey programs: its path,
// the escaped reader of the consent program and the installer, and the caching reader of the
// questionnaire program, which applies no escapes.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <utility>

#include "language_table.h"

namespace survey {

inline constexpr size_t kMessagePathMax = 260;  // characters, without the terminator
inline constexpr wchar_t kMessageSection[] = L"STRING";

// Folder of the running program: its module file name without the last path element.
std::wstring ProgramFolder();

// programFolder\RES\MESSAGE\<languageFolder>\MESSAGE.INI built by path-append; empty when the
// result would exceed kMessagePathMax.
std::wstring MessageFilePath(const std::wstring& programFolder, const std::wstring& languageFolder);

// Plain: backslash-n gives a line feed. EditBox: backslash-n gives carriage return + line feed
// (edit boxes and the printer confirmation text).
enum class MessageForm { Plain, EditBox };

inline constexpr size_t kConsentOutputLimit = 2047;  // output characters the consent reader keeps
inline constexpr size_t kNoOutputLimit = 0;

// Escapes: \n or \N line break, \r or \R carriage return, backslash + any other character gives
// that character; a backslash at the very end ends the text. outputLimit 0 = no limit of its own.
std::wstring ApplyMessageEscapes(const std::wstring& raw, MessageForm form, size_t outputLimit);

// STRING/key of the catalogue at path with escapes applied (read with 1024 characters, the
// edit-box form with 4192). Missing file or key: empty text.
std::wstring ReadMessageString(const std::wstring& path, const wchar_t* key, MessageForm form,
                               size_t outputLimit = kConsentOutputLimit);

// RTLREADING read as an integer (consent program, installer): non-zero = right to left.
bool ReadRightToLeftInteger(const std::wstring& path);

// Catalogue texts are never used as printf formats: the first %s (or %ls, %S) is replaced by
// value, %% becomes %, every other character stays as written.
std::wstring SubstituteValue(const std::wstring& text, const std::wstring& value);

// The questionnaire program's catalogue: texts cached per (section, key), the file read once per
// pair, no escapes.
class MessageCatalog {
public:
    MessageCatalog() = default;
    explicit MessageCatalog(std::wstring path) : path_(std::move(path)) {}

    void SetPath(std::wstring path);
    const std::wstring& path() const { return path_; }

    std::wstring Lookup(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText = L"");

private:
    std::wstring path_;
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> cache_;
};

// Questionnaire rule: program folder + RES\MESSAGE + language folder + MESSAGE.INI; empty when
// that file does not exist or is a folder.
std::wstring ResolveMessageFilePath();
std::wstring ResolveMessageFilePath(const std::wstring& programFolder, const std::wstring& languageFolder);

}  // namespace survey
