// Shared pieces of the items tests: fixture documents, COM on the test thread, texts.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "com_apartment.h"
#include "com_ptr.h"
#include "counted_string.h"
#include "test_support.h"

namespace itemstest {

// A document shipped in tests/fixtures, copied beside the test program.
std::wstring FixturePath(const wchar_t* name);
// Writes a UTF-8 document into the folder and returns its path.
std::wstring WriteDocument(const testsupport::TempDir& dir, const wchar_t* name, const std::string& xml);
// A complete disc-information document of one device, in UTF-8.
std::string DiscDocument(const std::string& deviceId = "XY-100 series", const std::string& cdType = "XR_UCD(2)");
// The record's text, or "<none>" for a missing record.
std::wstring Text(const CountedString* text);

class ComTest : public ::testing::Test {
protected:
    com::Apartment apartment_;
};

}  // namespace itemstest
