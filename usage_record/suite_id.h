// The ID element of a usage record: the installation identifier of the suite registry store.
#pragma once
#include <string>

// "<ID>guid</ID>" in UTF-8; "<ID></ID>" when the store, the value or the conversion is missing.
std::string SuiteIdElement();
