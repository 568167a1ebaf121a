/*
 * Composes usage records in two stages. The inner text is first written into a scratch buffer:
 * common head, then elements and the enciphered payload. ComposeRecord then takes the checksum of
 * that finished text and wraps both in the root element inside a global heap block. The order
 * matters because the checksum stands ahead of the text it covers. Overflow, a failed cipher or
 * checksum and lack of memory all end in a null result, never a shortened record.
 */
#include "usage_record_builder.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bounded_text.h"
#include "payload_cipher.h"
#include "record_date.h"
#include "suite_id.h"
#include "xml_escape.h"

namespace {

constexpr size_t kRecordBytes = 32768;
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

struct RecordKind {
    const char* root;
    const char* payloadElement;
};
constexpr RecordKind kPrinterRecord = {"BrivaneZKPrinter", "PLI"};
constexpr RecordKind kApplicationRecord = {"BrivaneZK2Application", "Encrypted"};

// Length of a text in a fixed field, never reading past the field.
std::string FieldText(const char* field, size_t size)
{
    // A field filled to its last byte has no NUL, and then its whole size is the length: 64
    // characters for a full 64-byte serial, 7 for "SN0042X".
    const void* end = std::memchr(field, '\0', size);
    return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

void AppendElement(BoundedText& out, const char* name, const std::string& escapedContent)
{
    out.Append("<");
    out.Append(name);
    out.Append(">");
    out.Append(escapedContent.c_str(), escapedContent.size());
    out.Append("</");
    out.Append(name);
    out.Append(">");
}

void AppendCommonHead(BoundedText& out, const PLIdataContextW& context, const std::string& date)
{
    // Large enough for the longest line here: OSVersion with three 10-digit and three 5-digit
    // numbers takes 75 characters.
    char text[160];
    std::snprintf(text, sizeof text, "<Version>%d.%d</Version>", 6, 7);
    out.Append(text);
    const OSVERSIONINFOEXW& os = context.osVersion;
    std::snprintf(text, sizeof text, "<OSVersion>W.%lu.%lu.%lu.%u.%u.%u</OSVersion>", os.dwMajorVersion,
                  os.dwMinorVersion, os.dwBuildNumber, static_cast<unsigned>(os.wServicePackMajor),
                  static_cast<unsigned>(os.wServicePackMinor), static_cast<unsigned>(context.osNumber));
    out.Append(text);
    AppendElement(out, "Date", date);
    // The mask keeps the language identifier and drops the sort bits above it; 0x0409 is written
    // as 1033.
    std::snprintf(text, sizeof text, "<Locale>%d</Locale>", static_cast<int>(GetSystemDefaultLCID() & 0xFFFF));
    out.Append(text);
}

bool AppendPayload(BoundedText& out, const RecordKind& kind, const std::string& date, const char* payload,
                   size_t length)
{
    EncipheredPayload enciphered = EncipherPayload(date, payload, length);
    // Method 0 signals that enciphering failed; nothing of the element has been appended at this
    // point.
    if (enciphered.method == 0)
        return false;
    // Finishes the start tag that the next appends open. The method is a single character, and the
    // closing NUL is needed because Append takes this as a C string.
    const char attribute[] = {' ', 'C', '=', '"', enciphered.method, '"', '>', '\0'};
    out.Append("<");
    out.Append(kind.payloadElement);
    out.Append(attribute);
    out.Append(enciphered.hex.c_str(), enciphered.hex.size());
    out.Append("</");
    out.Append(kind.payloadElement);
    out.Append(">");
    return true;
}

// Declaration, root with the checksum of the inner text, inner text, root end.
char* ComposeRecord(const RecordKind& kind, const BoundedText& inner)
{
    // Checked before the checksum, which would otherwise be taken over incomplete text.
    if (inner.overflowed())
        return nullptr;
    std::string checksum = Md5Hex(inner.text(), inner.length());
    if (checksum.empty())
        return nullptr;
    // GPTR gives zeroed, fixed memory, so the handle is itself the pointer that the caller later
    // passes to GlobalFree.
    auto* record = static_cast<char*>(GlobalAlloc(GPTR, kRecordBytes));
    if (record == nullptr)
        return nullptr;
    BoundedText out(record, kRecordBytes);
    out.Append(kDeclaration);
    out.Append("<");
    out.Append(kind.root);
    out.Append(" SUM=\"");
    out.Append(checksum.c_str());
    out.Append("\">");
    out.Append(inner.text(), inner.length());
    out.Append("</");
    out.Append(kind.root);
    out.Append(">");
    // Inner text that fitted its own buffer can still be too long here, since the declaration,
    // root tags and checksum share the same 32768 bytes.
    if (out.overflowed()) {
        GlobalFree(record);
        return nullptr;
    }
    return record;
}

std::vector<char> InnerBuffer()
{
    return std::vector<char>(kRecordBytes, '\0');
}

}  // namespace

char* BuildPrinterRecord(const PLIdataContextW& context, const NewRomBuffer& rom)
{
    try {
        std::vector<char> buffer = InnerBuffer();
        BoundedText inner(buffer.data(), buffer.size());
        // Read once and used for both the Date element and the cipher, so the two agree even if
        // the date changes during the build.
        std::string date = CurrentRecordDate();
        AppendCommonHead(inner, context, date);
        inner.Append("<Printer>");
        AppendElement(inner, "DeviceID", EscapeXml(FieldText(rom.model, sizeof rom.model)));
        AppendElement(inner, "SN", EscapeXml(FieldText(rom.serial, sizeof rom.serial)));
        AppendElement(inner, "ROMVER", EscapeXml(FieldText(rom.romVersion, sizeof rom.romVersion)));
        inner.Append(SuiteIdElement().c_str());
        // The payload is not XML-escaped as the fields above are: it enters the record only as the
        // cipher's hex text.
        std::string pli = FieldText(rom.pli, sizeof rom.pli);
        if (!AppendPayload(inner, kPrinterRecord, date, pli.data(), pli.size()))
            return nullptr;
        inner.Append("</Printer>");
        return ComposeRecord(kPrinterRecord, inner);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The text must be non-null and NUL-terminated, as strlen sets the payload length. Here the suite
// element and the payload sit directly under the root, with no Printer element around them.
char* BuildApplicationRecord(const PLIdataContextW& context, const char* text)
{
    try {
        std::vector<char> buffer = InnerBuffer();
        BoundedText inner(buffer.data(), buffer.size());
        std::string date = CurrentRecordDate();
        AppendCommonHead(inner, context, date);
        inner.Append(SuiteIdElement().c_str());
        if (!AppendPayload(inner, kApplicationRecord, date, text, std::strlen(text)))
            return nullptr;
        return ComposeRecord(kApplicationRecord, inner);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
