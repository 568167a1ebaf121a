/*
 * Builds command lines as text and gives none rather than a shortened or ambiguous one. The two
 * functions that take raw values check all of them, quote them and then measure the finished line.
 * AuxiliaryCommandLine only joins and measures, so its caller must bring a program that is already
 * quoted and arguments that are already checked.
 */
#include "setup_command.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr size_t kMaxSetupChars = 1040;   // with the terminator
constexpr size_t kMaxUpdateChars = 1024;  // with the terminator

bool AllQuotable(std::initializer_list<const std::wstring*> values)
{
    return std::all_of(values.begin(), values.end(), [](const std::wstring* v) { return IsQuotableValue(*v); });
}

std::optional<std::wstring> Bounded(std::wstring text, size_t maxWithTerminator)
{
    // The limit includes the terminator: with 1040, a text of 1039 characters passes and one of
    // 1040 is refused.
    if (text.size() + 1 > maxWithTerminator)
        return std::nullopt;
    return text;
}

std::wstring Quoted(const std::wstring& value)
{
    return L"\"" + value + L"\"";
}

}  // namespace

// A trailing backslash is refused too: command-line parsers read it with the closing quote as an
// escaped quote, and the value would swallow the rest of the line.
bool IsQuotableValue(const std::wstring& value)
{
    const bool hasBreakingCharacter = std::any_of(value.begin(), value.end(), [](wchar_t c) {
        return c == L'"' || c < 0x20 || (c >= 0x7F && c <= 0x9F);
    });
    // An empty value is accepted and travels as a pair of quotes, which keeps its place on the
    // line. It is tested first because back() needs at least one character.
    return !hasBreakingCharacter && (value.empty() || value.back() != L'\\');
}

std::optional<std::wstring> PrinterSetupArguments(const std::wstring& inf, const std::wstring& port,
                                                  const std::wstring& model)
{
    if (!AllQuotable({&inf, &port, &model}))
        return std::nullopt;
    return Bounded(L"/q /if /f " + Quoted(inf) + L" /r " + Quoted(port) + L" /m " + Quoted(model) + L" /u",
                   kMaxSetupChars);
}

std::optional<std::wstring> AuxiliaryCommandLine(const std::wstring& quotedProgram, const std::wstring& arguments)
{
    return Bounded(quotedProgram + L" " + arguments, kMaxSetupChars);
}

std::optional<std::wstring> DriverUpdateCommandLine(const std::wstring& program, const std::wstring& hardwareId,
                                                    const std::wstring& inf)
{
    if (!AllQuotable({&program, &hardwareId, &inf}))
        return std::nullopt;
    return Bounded(Quoted(program) + L" " + Quoted(hardwareId) + L" " + Quoted(inf), kMaxUpdateChars);
}
