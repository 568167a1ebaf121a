// MESSAGE.INI readers. The consent program and the installer apply the catalogue escapes; the
// questionnaire program reads texts as they stand and joins two keys where it needs two lines.
#include "message_catalog.h"

#include <shlwapi.h>

#include <vector>

namespace survey {

namespace {

constexpr DWORD kPlainReadSize = 1024;
constexpr DWORD kEditBoxReadSize = 4192;
constexpr DWORD kCatalogFirstReadSize = 32;
constexpr DWORD kCatalogMaxReadSize = 1 << 20;  // a text that still fills this is cut, not read forever

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool AppendPathElement(wchar_t (&buffer)[MAX_PATH + 1], const wchar_t* element)
{
    // The append puts in the separator itself, so elements are passed without a leading backslash.
    return PathAppendW(buffer, element) != FALSE && wcslen(buffer) <= kMessagePathMax;
}

// Appends one escaped character; false when the output limit stops the copy.
bool AppendEscaped(std::wstring& out, wchar_t c, MessageForm form, size_t limit)
{
    // Tests the limit before each character, so out never grows past it; a limit of 0 turns the
    // test off.
    auto push = [&](wchar_t ch) {
        if (limit != kNoOutputLimit && out.size() >= limit)
            return false;
        out.push_back(ch);
        return true;
    };
    switch (c) {
    case L'n':
    case L'N':
        // One escape becomes two characters here, and each counts against the limit.
        if (form == MessageForm::EditBox && !push(L'\r'))
            return false;
        return push(L'\n');
    case L'r':
    case L'R':
        return push(L'\r');
    default:
        return push(c);
    }
}

}  // namespace

std::wstring ProgramFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::wstring();
        // A cut name fills the buffer, so only a length below size - 1 proves that the whole name
        // arrived. The buffer doubles from 260 and reaches 33280 after seven rounds, where the
        // second test ends the loop whatever the length.
        if (length < buffer.size() - 1 || buffer.size() >= 32768) {
            std::wstring path(buffer.data(), length);
            const size_t slash = path.find_last_of(L"\\/");
            // The separator is cut off as well. A name without one gives the same empty result as
            // a failed call.
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring MessageFilePath(const std::wstring& programFolder, const std::wstring& languageFolder)
{
    if (programFolder.size() > kMessagePathMax)
        return std::wstring();
    wchar_t buffer[MAX_PATH + 1] = {};
    // copy writes no terminator; the zeroed buffer with its one spare element supplies it, and the
    // size check above keeps the folder from being cut.
    programFolder.copy(buffer, kMessagePathMax);
    if (!AppendPathElement(buffer, L"RES\\MESSAGE") || !AppendPathElement(buffer, languageFolder.c_str()) ||
        !AppendPathElement(buffer, L"MESSAGE.INI"))
        return std::wstring();
    return buffer;
}

std::wstring ApplyMessageEscapes(const std::wstring& raw, MessageForm form, size_t outputLimit)
{
    std::wstring out;
    for (size_t i = 0; i < raw.size(); ++i) {
        wchar_t c = raw[i];
        if (c == L'\\') {
            if (i + 1 >= raw.size())
                break;  // a trailing backslash ends the text
            // The ++i takes the escaped character out of the loop's sight. Two backslashes and an
            // n therefore give one backslash and a plain n, not a line break.
            if (!AppendEscaped(out, raw[++i], form, outputLimit))
                break;
            continue;
        }
        // The limit counts characters produced, not read, so an escape that gives one character
        // uses up one place.
        if (outputLimit != kNoOutputLimit && out.size() >= outputLimit)
            break;
        out.push_back(c);
    }
    return out;
}

std::wstring ReadMessageString(const std::wstring& path, const wchar_t* key, MessageForm form, size_t outputLimit)
{
    const DWORD size = form == MessageForm::EditBox ? kEditBoxReadSize : kPlainReadSize;
    std::vector<wchar_t> buffer(size);
    // The returned length leaves out the terminator, so at most 1023 or 4191 raw characters
    // arrive. This cut comes before the escapes are applied and is separate from outputLimit.
    const DWORD length = GetPrivateProfileStringW(kMessageSection, key, L"", buffer.data(), size, path.c_str());
    return ApplyMessageEscapes(std::wstring(buffer.data(), length), form, outputLimit);
}

bool ReadRightToLeftInteger(const std::wstring& path)
{
    return GetPrivateProfileIntW(kMessageSection, L"RTLREADING", 0, path.c_str()) != 0;
}

std::wstring SubstituteValue(const std::wstring& text, const std::wstring& value)
{
    std::wstring out;
    bool substituted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign at the very end has no partner and is copied like any other character.
        if (text[i] != L'%' || i + 1 >= text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const wchar_t next = text[i + 1];
        if (next == L'%') {
            out.push_back(L'%');
            ++i;
        } else if (!substituted && (next == L's' || next == L'S')) {
            // The value goes straight to out, which is not scanned, so percent signs inside it
            // stay as they are.
            out += value;
            substituted = true;
            ++i;
        } else if (!substituted && next == L'l' && i + 2 < text.size() && text[i + 2] == L's') {
            out += value;
            substituted = true;
            // Together with the loop's own step this passes all three characters of %ls.
            i += 2;
        } else {
            // Only the percent sign is copied; the next character takes its normal turn. With the
            // value X, "%s %s 50%%" becomes "X %s 50%".
            out.push_back(L'%');
        }
    }
    return out;
}

void MessageCatalog::SetPath(std::wstring path)
{
    path_ = std::move(path);
    // Cache entries are keyed by section and key without the path, so texts of the old file would
    // otherwise be returned for the new one.
    cache_.clear();
}

std::wstring MessageCatalog::Lookup(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText)
{
    auto id = std::make_pair(std::wstring(section), std::wstring(key));
    auto found = cache_.find(id);
    // The default is not part of the cache key: for a missing entry the default of the first call
    // is kept, so callers should pass the same one each time.
    if (found != cache_.end())
        return found->second;
    std::vector<wchar_t> buffer(kCatalogFirstReadSize);
    DWORD length = 0;
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        length = GetPrivateProfileStringW(section, key, defaultText, buffer.data(), size, path_.c_str());
        // A length of size - 1 means the text was cut or only just fits, so it is read again with
        // twice the room. A text of 40 characters first returns 31 of 32, then 40 of 64, which
        // ends the loop.
        if (length + 1 != size || size >= kCatalogMaxReadSize)
            break;
        buffer.resize(buffer.size() * 2);
    }
    std::wstring text(buffer.data(), length);
    cache_.emplace(std::move(id), text);
    return text;
}

std::wstring ResolveMessageFilePath(const std::wstring& programFolder, const std::wstring& languageFolder)
{
    std::wstring path = MessageFilePath(programFolder, languageFolder);
    if (path.empty() || !IsExistingFile(path))
        return std::wstring();
    return path;
}

std::wstring ResolveMessageFilePath()
{
    return ResolveMessageFilePath(ProgramFolder(), GetLanguageFolder(LanguageIdRule::QuestionnaireAndInstaller));
}

}  // namespace survey
