// The script variables that the disc-information document gives: the medium type in its three
// forms, the window titles, the product and device names and the device flags.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct CdConstInfo;

using VariableList = std::vector<std::pair<std::wstring, std::wstring>>;

constexpr wchar_t kDefaultInstallerTitle[] = L"Brivane Inkjet Software Installer";
constexpr wchar_t kDefaultProductName[] = L"Brivane Inkjet Printer";

// CDTYPE_INCDC, CDTYPE, CDTYPE_FORHINPO and CDTYPE_FORXMLURL of a cd_type text.
void CdTypeVariables(const std::wstring& cdType, VariableList& out);
// WELCOMETITLE ... LANFLAG in the order they are set. False when the device data cannot give them
// all (no device id or type, or a device id of 32 characters or more); out then holds the ones
// before the stop.
bool ProductVariables(const CdConstInfo& info, VariableList& out);
