// Command lines of the printer set-up interface and of the medium's auxiliary programs. Every
// value travels inside double quotes, so a value that could leave its quotes is refused.
#pragma once
#include <optional>
#include <string>

// True when the value holds no double quote and no control character and does not end in a backslash.
bool IsQuotableValue(const std::wstring& value);

// "/q /if /f "inf" /r "port" /m "model" /u"; none when a value is refused or the text would not
// fit in 1040 characters with its terminator.
std::optional<std::wstring> PrinterSetupArguments(const std::wstring& inf, const std::wstring& port,
                                                  const std::wstring& model);
// The quoted program followed by the arguments; none beyond 1040 characters.
std::optional<std::wstring> AuxiliaryCommandLine(const std::wstring& quotedProgram, const std::wstring& arguments);
// "program" "hardware id" "inf" within 1024 characters; none when a value is refused or too long.
std::optional<std::wstring> DriverUpdateCommandLine(const std::wstring& program, const std::wstring& hardwareId,
                                                    const std::wstring& inf);
