// Fixture files of the core tests, written from wide literals as the scripts are stored.
#pragma once
#include <string>

#include "test_support.h"

namespace coretest {

// UTF-16 little-endian, with a byte-order mark unless bom is false.
inline bool WriteUtf16(const std::wstring& path, const std::wstring& text, bool bom = true)
{
    std::wstring content = bom ? L"\xFEFF" + text : text;
    return testsupport::WriteBytes(path, content.data(), content.size() * sizeof(wchar_t));
}

}  // namespace coretest
