// Takes a usage-record text apart with plain string searches (no XML library, nothing of the
// library's own code) and checks it with the independent MD5 and RC4.
#pragma once
#include <string>

namespace recordcheck {

struct ParsedRecord {
    bool wellFormed = false;
    std::string error;
    std::string root;
    std::string sum;
    std::string inner;
    std::string date;
    std::string payloadMethod;  // "R" or "X"
    std::string payloadHex;
};

ParsedRecord Parse(const std::string& record, const std::string& root, const std::string& payloadElement);
// Content of the first <name>...</name> in the text; "(missing)" when absent.
std::string Element(const std::string& text, const std::string& name);
// The payload deciphered with a key (RC4) or pad (XOR) from the MD5 of the Date text.
std::string DecipherPayload(const ParsedRecord& record, bool& ok);

}  // namespace recordcheck
