// The three expansion passes of value expansion.
#include "macro_expand.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <stdexcept>

#include "debug_log.h"
#include "ini_cache.h"
#include "ini_tokenizer.h"
#include "registry_helpers.h"
#include "variables.h"

namespace {

// Finds the closing mark after position open; npos when there is none.
size_t FindClose(const std::wstring& text, size_t open, wchar_t mark)
{
    // Starts one past the opening mark, which would otherwise be found as its own closing mark.
    return text.find(mark, open + 1);
}

}  // namespace

// Replaces each backslash and the character after it by one character. The text C:\\new becomes
// C:\new, while C:\new becomes "C:", a line feed and "ew", so paths in such values need doubled
// backslashes.
std::wstring ExpandEscapes(const std::wstring& value)
{
    std::wstring out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != L'\\') {
            out += value[i];
            continue;
        }
        // A single backslash at the very end has nothing to escape and is dropped.
        if (++i == value.size())
            break;
        out += (value[i] == L'n' || value[i] == L'N') ? L'\n' : value[i];
    }
    return out;
}

namespace {

// Thrown by the passes when the text would grow past kMaxExpansionChars; caught by Expand.
struct ExpansionTooLong {};

// Every growth of a pass result goes through here, which is what enforces the limit. position must
// not be past the end of text, or the subtraction below wraps.
void Append(std::wstring& out, const std::wstring& text, size_t position = 0, size_t count = std::wstring::npos)
{
    const size_t added = std::min(count, text.size() - position);
    // Compares with the room left instead of adding the sizes, so the sum cannot overflow; out
    // never exceeds the limit, so the difference cannot wrap. A text of exactly kMaxExpansionChars
    // still passes.
    if (added > kMaxExpansionChars - out.size())
        throw ExpansionTooLong{};
    out.append(text, position, added);
}

// Walks the references between pairs of a mark; resolve sets the value of one reference and
// returns true, or returns false and the reference stays in the text as written. An unclosed mark
// and everything after it is kept as it stands.
template <typename Resolve>
std::wstring ExpandReferences(const std::wstring& text, wchar_t mark, Resolve resolve)
{
    std::wstring out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find(mark, pos);
        if (open == std::wstring::npos) {
            Append(out, text, pos);
            break;
        }
        Append(out, text, pos, open - pos);
        const size_t close = FindClose(text, open, mark);
        if (close == std::wstring::npos) {
            Append(out, text, open);
            break;
        }
        std::wstring value;
        if (resolve(text.substr(open + 1, close - open - 1), value))
            Append(out, value);
        else
            Append(out, text, open, close - open + 1);
        // Continues after the closing mark, so this pass does not scan an inserted value again,
        // and the closing mark of an unresolved reference does not open the next one. In "5% or 6%
        // of %X%" the pair around " or 6" stays as written and %X% is still found.
        pos = close + 1;
    }
    return out;
}

}  // namespace

DWORD MacroExpander::Expand(const std::wstring& text, std::wstring& out) const noexcept
{
    // Clearing first leaves out empty on each failure below. It also means that text and out must
    // be different strings.
    out.clear();
    try {
        out = ExpandAll(text);
        return 0;
    } catch (const ExpansionTooLong&) {
        return kExpansionTooLong;
    } catch (const std::length_error&) {
        return kExpansionTooLong;
    } catch (const std::bad_alloc&) {
        return kExpansionNoMemory;
    }
}

std::wstring MacroExpander::ExpandAll(const std::wstring& text) const
{
    // The order lets an INI value contain "@" and "%" references and a registry value contain "%"
    // references, as later passes still see them. The value of a variable is inserted last and not
    // expanded further.
    return ExpandVariableMacros(ExpandRegistryMacros(ExpandIniMacros(text)));
}

ValueList MacroExpander::ExpandedParts(const std::wstring& reference) const
{
    ValueList parts;
    // Splits before expanding, so a ";" inside an expanded value does not add a part.
    SplitValueList(reference, parts, L';');
    for (std::wstring& part : parts)
        part = ExpandAll(part);
    return parts;
}

std::wstring MacroExpander::ExpandIniMacros(const std::wstring& text) const
{
    return ExpandReferences(text, L'`', [this](const std::wstring& reference, std::wstring& value) {
        const ValueList parts = ExpandedParts(reference);
        // The parts are file, section, key and an optional second key, tried only when the first
        // does not exist. A key that exists with an empty value counts as found. With fewer than
        // three parts the loop does not run and the reference stays.
        for (size_t keyIndex = 2; keyIndex <= 3 && keyIndex < parts.size(); ++keyIndex) {
            if (cache_.KeyExists(parts[0], parts[1], parts[keyIndex])) {
                value = ExpandEscapes(cache_.GetString(parts[0], parts[1], parts[keyIndex]));
                return true;
            }
        }
        return false;
    });
}

std::wstring MacroExpander::ExpandRegistryMacros(const std::wstring& text) const
{
    return ExpandReferences(text, L'@', [this](const std::wstring& reference, std::wstring& value) {
        const ValueList parts = ExpandedParts(reference);
        if (parts.size() != 2 && parts.size() != 3)
            return false;
        const RegView view = parts.size() == 3 ? reg::ViewFromPart(parts[2]) : RegView::Default;
        // Tells a missing value, which leaves the reference as written, from an empty one, which
        // replaces it with nothing.
        if (!reg::ValueExists(view, parts[0], parts[1]))
            return false;
        value = reg::ReadValueText(view, parts[0], parts[1]);
        return true;
    });
}

std::wstring MacroExpander::ExpandVariableMacros(const std::wstring& text) const
{
    return ExpandReferences(text, L'%', [this](const std::wstring& name, std::wstring& value) {
        if (!variables_.Lookup(name, value))
            return false;
        // An empty secret is not masked, so a log still shows that it has no value.
        if (maskSecrets_ && !value.empty() && variables_.IsSecret(name))
            value = kSecretMask;
        return true;
    });
}
