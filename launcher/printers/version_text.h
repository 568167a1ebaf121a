// Comparison of dotted version texts ("1.10.0") by their first three numbers.
#pragma once
#include <string>

enum class VersionOrder { NotComparable = 0, Lower = 1, Equal = 2, Higher = 3 };

// How a compares to b; NotComparable when either has fewer than three parts.
VersionOrder CompareVersionText(const std::wstring& a, const std::wstring& b);
