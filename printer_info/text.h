// Text helpers of the library: name/value pair lists, UTF-8 conversion, case folding, hex.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tess {

using PairList = std::vector<std::pair<std::wstring, std::wstring>>;    // UTF-16 name/value pairs
using KeyValueList = std::vector<std::pair<std::string, std::string>>;  // UTF-8 key/value pairs

// Strict: a text that is not valid UTF-16 fails instead of being replaced.
bool toUtf8(const std::wstring& text, std::string& out);
bool toUtf8(const PairList& pairs, KeyValueList& out);
// The value of key, or NULL (exact comparison).
const std::string* findKey(const KeyValueList& list, const std::string& key);

std::wstring upperCase(std::wstring text);
std::wstring lowerCase(std::wstring text);
bool equalsNoCase(const std::wstring& a, const std::wstring& b);
bool equalsNoCase(const std::string& a, const std::string& b);

std::string toHex(const uint8_t* bytes, size_t count);  // lower case
// Pairs of hex digits; false on an odd length or a non-hex character.
bool fromHex(const std::string& text, std::vector<uint8_t>& out);
bool isLowerHex(const std::string& text);

// Overwrites a buffer so that a password or key does not linger in freed memory.
void wipe(std::string& text);
void wipe(std::wstring& text);
void wipe(std::vector<uint8_t>& bytes);
void wipe(void* data, size_t size);

// Owned copy on the C heap that the free exports release; NULL when memory runs out.
wchar_t* heapCopy(const std::wstring& text);

}  // namespace tess
