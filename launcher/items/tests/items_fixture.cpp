#include "items_fixture.h"

namespace itemstest {

std::wstring FixturePath(const wchar_t* name)
{
    return testsupport::JoinPath(testsupport::JoinPath(testsupport::ProgramDir(), L"items_fixtures"), name);
}

std::wstring WriteDocument(const testsupport::TempDir& dir, const wchar_t* name, const std::string& xml)
{
    const std::wstring path = dir.file(name);
    EXPECT_TRUE(testsupport::WriteBytes(path, xml.data(), xml.size()));
    return path;
}

std::wstring Text(const CountedString* text)
{
    if (text == nullptr || text->buffer == nullptr)
        return L"<none>";
    return text->buffer;
}

}  // namespace itemstest
