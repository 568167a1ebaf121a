/*
 * Replaces the five characters reserved in XML by their predefined entities, with one template
 * serving narrow and wide strings through an EntityFor specialization for each character type.
 */
#include "xml_escape.h"

namespace {

template <typename Char>
const Char* EntityFor(Char c);

template <>
const char* EntityFor(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return nullptr;
    }
}

template <>
const wchar_t* EntityFor(wchar_t c)
{
    switch (c) {
    case L'&': return L"&amp;";
    case L'<': return L"&lt;";
    case L'>': return L"&gt;";
    case L'"': return L"&quot;";
    case L'\'': return L"&apos;";
    default: return nullptr;
    }
}

template <typename String>
String Escape(const String& text)
{
    String out;
    out.reserve(text.size());
    // A single pass over the input, so the ampersand of an inserted entity is not escaped again.
    // "A&B" grows from 3 to 7 characters.
    for (auto c : text) {
        if (auto entity = EntityFor(c))
            out += entity;
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string EscapeXml(const std::string& text) { return Escape(text); }
std::wstring EscapeXml(const std::wstring& text) { return Escape(text); }
