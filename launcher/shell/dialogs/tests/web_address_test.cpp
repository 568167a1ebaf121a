// The web-page button of the launcher dialogs opens browsers only.
#include <gtest/gtest.h>
#include "web_address.h"

namespace {

// An address as a dialog would pass it on, and whether the button may open it.
struct AddressCase {
    const wchar_t* address;
    bool opens;
};

class WebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, OnlyAbsoluteHttpAndHttps)
{
    // The address is added to the failure message, since the cases carry no name of their own.
    EXPECT_EQ(GetParam().opens, shell::IsWebAddress(GetParam().address)) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddress,
    ::testing::Values(AddressCase{L"http://example.com", true}, AddressCase{L"https://example.com/os?id=7#x", true},
                      AddressCase{L"HTTPS://Example.COM:8443/path", true},
                      AddressCase{L"http://user@host.example/", true}, AddressCase{L"http://[::1]:80/", true},
                      AddressCase{L"", false}, AddressCase{L"example.com", false},
                      AddressCase{L"file:///C:/Windows/System32/calc.exe", false},
                      AddressCase{L"C:\\Windows\\notepad.exe", false}, AddressCase{L"\\\\server\\share\\x.exe", false},
                      AddressCase{L"ftp://example.com/", false}, AddressCase{L"javascript:alert(1)", false},
                      AddressCase{L"http://", false}, AddressCase{L"http:///path", false},
                      AddressCase{L"http://:80/", false}, AddressCase{L"http://exa mple.com", false},
                      AddressCase{L"http://example.com/\"a\"", false}, AddressCase{L"http://ex\x01" L"ample.com", false},
                      AddressCase{L"http://host\\share/", false}, AddressCase{L" http://example.com", false}));

}  // namespace
