// Field lists: commas outside double quotes separate fields; a list ends at its first ";" outside
// double quotes unless it holds a backquote (then it is an INI reference and keeps its ";").
#include "field_list.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

// Reads and rewrites comma-separated lists held in plain character buffers. GetListField,
// GetListFieldCount and NormalizeList share SplitFields, which cuts off a comment, splits at
// commas, trims each field and then removes one enclosing pair of quotes; TrimBlanks uses the
// trimming alone. Results go back through CopyBounded, which shortens them to the buffer and
// terminates them.
bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\0'; }

// Position of the double quote that closes the one at open, or npos (then it is ordinary).
size_t ClosingQuote(const std::wstring& text, size_t open)
{
    return text.find(L'"', open + 1);
}

std::wstring CutAtComment(const std::wstring& text)
{
    if (text.find(L'`') != std::wstring::npos)
        return text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'"') {
            // Jumping to the closing quote keeps a ";" inside the quotes; a quote without a
            // partner is passed over like an ordinary character.
            const size_t close = ClosingQuote(text, i);
            if (close != std::wstring::npos)
                i = close;
            continue;
        }
        if (text[i] == L';')
            return text.substr(0, i);
    }
    return text;
}

std::wstring Trim(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring Unquote(const std::wstring& field)
{
    if (field.size() >= 2 && field.front() == L'"' && field.back() == L'"')
        return field.substr(1, field.size() - 2);
    return field;
}

std::vector<std::wstring> SplitFields(const wchar_t* text)
{
    std::vector<std::wstring> fields;
    const std::wstring list = CutAtComment(text);
    if (list.empty())
        return fields;
    size_t start = 0;
    // The extra pass at i == list.size() stores the last field, which no comma follows. "a,,b"
    // gives three fields with an empty middle one, and "a," gives "a" and an empty field.
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] == L'"') {
            const size_t close = ClosingQuote(list, i);
            if (close != std::wstring::npos)
                i = close;
            continue;
        }
        if (i == list.size() || list[i] == L',') {
            // Trimming comes first because Unquote looks for quotes at the very ends. Blanks
            // inside the quotes survive.
            fields.push_back(Unquote(Trim(list.substr(start, i - start))));
            start = i + 1;
        }
    }
    return fields;
}

// The size must be at least 1, since size - 1 would wrap at 0; the callers check this. With size
// 4, "abcd" is stored as "abc".
void CopyBounded(wchar_t* buffer, size_t size, const std::wstring& text)
{
    const size_t count = text.size() < size ? text.size() : size - 1;
    wmemcpy(buffer, text.data(), count);
    buffer[count] = L'\0';
}

}  // namespace

bool GetListField(const wchar_t* text, int n, wchar_t* buffer, size_t size)
{
    if (text == nullptr || *text == L'\0' || buffer == nullptr || size == 0)
        return false;
    // This happens before the text is read, so text must not point to the start of buffer.
    buffer[0] = L'\0';
    const std::vector<std::wstring> fields = SplitFields(text);
    if (n < 1 || static_cast<size_t>(n) > fields.size())
        return false;
    CopyBounded(buffer, size, fields[n - 1]);
    return true;
}

int GetListFieldCount(const wchar_t* text)
{
    if (text == nullptr || *text == L'\0')
        return 0;
    return static_cast<int>(SplitFields(text).size());
}

void NormalizeList(wchar_t* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    std::wstring text(buffer, wcsnlen(buffer, size));
    // Once the quotes are gone, commas they enclosed separate fields as well: "a,b" , c becomes
    // a,b,c.
    for (wchar_t& c : text) {
        if (c == L'"')
            c = L' ';
    }
    std::wstring joined;
    const std::vector<std::wstring> fields = SplitFields(text.c_str());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            joined += L',';
        joined += fields[i];
    }
    CopyBounded(buffer, size, joined);
}

void TrimBlanks(wchar_t* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    const size_t length = wcsnlen(buffer, size);
    const std::wstring trimmed = Trim(std::wstring(buffer, length));
    CopyBounded(buffer, size, trimmed);
}
