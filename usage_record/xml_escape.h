// Escaping of texts from printers and the registry before they go into a usage record.
#pragma once
#include <string>

std::string EscapeXml(const std::string& text);
std::wstring EscapeXml(const std::wstring& text);
