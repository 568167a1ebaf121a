/*
 * Splits a record text into its parts by plain searches and fixed widths and undoes the payload
 * encipherment, so tests can compare the result with known input. Parse walks from the declaration
 * through the root tag and checksum to the payload element and stops at the first mismatch, naming
 * it in error. DecipherPayload then needs the date, method and hex that Parse filled in.
 */
#include "record_check.h"

#include "reference_crypto.h"

namespace recordcheck {
namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Works on a copy, so the fields parsed before the mismatch stay in the returned record.
ParsedRecord Fail(ParsedRecord record, const std::string& why)
{
    record.wellFormed = false;
    record.error = why;
    return record;
}

}  // namespace

// The search ignores nesting and needs an exact start tag, so an element with attributes isn't
// found.
std::string Element(const std::string& text, const std::string& name)
{
    std::string open = "<" + name + ">", close = "</" + name + ">";
    size_t start = text.find(open);
    if (start == std::string::npos)
        return "(missing)";
    start += open.size();
    size_t end = text.find(close, start);
    return end == std::string::npos ? "(missing)" : text.substr(start, end - start);
}

ParsedRecord Parse(const std::string& record, const std::string& root, const std::string& payloadElement)
{
    ParsedRecord out;
    out.root = root;
    if (!StartsWith(record, kDeclaration))
        return Fail(out, "declaration");
    std::string rest = record.substr(sizeof kDeclaration - 1);
    std::string start = "<" + root + " SUM=\"";
    // 34 is the 32 checksum characters plus the closing quote and bracket; whether the 32 are
    // hexadecimal isn't checked here.
    if (!StartsWith(rest, start) || rest.size() < start.size() + 34 || rest.compare(start.size() + 32, 2, "\">") != 0)
        return Fail(out, "root start tag");
    out.sum = rest.substr(start.size(), 32);
    rest = rest.substr(start.size() + 34);
    std::string end = "</" + root + ">";
    if (!EndsWith(rest, end))
        return Fail(out, "root end tag");
    // Kept byte for byte, since the checksum is computed over exactly this text.
    out.inner = rest.substr(0, rest.size() - end.size());
    if (record.find_first_of("\r\n\t") != std::string::npos)
        return Fail(out, "line break or tab in the record");
    out.date = Element(out.inner, "Date");
    std::string payloadStart = "<" + payloadElement + " C=\"";
    size_t p = out.inner.find(payloadStart);
    if (p == std::string::npos)
        return Fail(out, "payload element");
    p += payloadStart.size();
    out.payloadMethod = out.inner.substr(p, 1);
    if (out.inner.compare(p + 1, 2, "\">") != 0)
        return Fail(out, "payload attribute");
    size_t hexStart = p + 3;
    size_t hexEnd = out.inner.find("</" + payloadElement + ">", hexStart);
    if (hexEnd == std::string::npos)
        return Fail(out, "payload end");
    out.payloadHex = out.inner.substr(hexStart, hexEnd - hexStart);
    out.wellFormed = true;
    return out;
}

std::string DecipherPayload(const ParsedRecord& record, bool& ok)
{
    std::string bytes = reference::FromHex(record.payloadHex, ok);
    if (!ok)
        return {};
    // Both methods start from the same digest: RC4 takes it as the key, XOR as a 16-byte pad.
    auto key = reference::Md5(record.date);
    if (record.payloadMethod == "R")
        return reference::Rc4(key, bytes);
    if (record.payloadMethod == "X") {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ key[i % 16]);
        return bytes;
    }
    ok = false;
    return {};
}

}  // namespace recordcheck
