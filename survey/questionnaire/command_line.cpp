// Command-line parsing. The model and type texts end up in a file path and a mutex name, so
// besides the grammar both are checked here: a type other than the three names and a model
// that could leave the data folder or change the object name are refused like any bad line.
#include "command_line.h"

#include <cwchar>

namespace quest {

namespace {

enum class Waiting { None, Model, Type };

struct ParseFailure {
    std::wstring text;
};

constexpr const wchar_t* kTypes[] = {L"ENQ_TYPE1", L"ENQ_TYPE2", L"ENQ_TYPE3"};

Waiting OptionFor(const std::wstring& name)
{
    if (name == L"model")
        return Waiting::Model;
    if (name == L"type")
        return Waiting::Type;
    throw ParseFailure{L"Param Error - unknown option '" + name + L"'"};
}

void TakeArgument(const std::wstring& argument, Waiting& waiting, QuestArguments& out)
{
    if (argument.compare(0, 2, L"--") == 0) {
        if (waiting != Waiting::None)
            throw ParseFailure{L"Parse Error - Empty option value.."};
        waiting = OptionFor(argument.substr(2));
        return;
    }
    if (!argument.empty() && argument[0] == L'-')
        throw ParseFailure{L"Syntax Error - Invalid Option.."};
    if (waiting == Waiting::None)
        throw ParseFailure{L"Param Error - Illeagal States. Unknown Error!!"};
    (waiting == Waiting::Model ? out.model : out.type) = argument;
    waiting = Waiting::None;
}

void Parse(int argc, const wchar_t* const* argv, QuestArguments& out)
{
    if (argc != 5 || !argv)
        throw ParseFailure{L"Param Error - Invalid param count.."};
    Waiting waiting = Waiting::None;
    for (int i = 1; i < argc; ++i)
        TakeArgument(argv[i] ? argv[i] : L"", waiting, out);
    if (out.model.empty() || out.type.empty())
        throw ParseFailure{L"Unsatisfied Parameters.."};
    if (!IsKnownQuestionnaireType(out.type))
        throw ParseFailure{L"Param Error - unknown type '" + out.type + L"'"};
    if (!IsSafeModelName(out.model))
        throw ParseFailure{L"Param Error - invalid model name"};
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, const wchar_t* const* argv, QuestArguments& out)
{
    ParseOutcome outcome;
    QuestArguments parsed;
    try {
        Parse(argc, argv, parsed);
    } catch (const ParseFailure& failure) {
        outcome.failure = failure.text;
        return outcome;
    }
    out = parsed;
    outcome.ok = true;
    return outcome;
}

bool IsKnownQuestionnaireType(const std::wstring& type)
{
    for (const wchar_t* known : kTypes) {
        if (type == known)
            return true;
    }
    return false;
}

bool IsSafeModelName(const std::wstring& model)
{
    if (model.empty() || model.size() > kModelNameMax)
        return false;
    if (model.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : model) {
        if (c < 0x20 || c == 0x7F || std::wcschr(L"\\/:*?\"<>|", c))
            return false;
    }
    return model.back() != L'.' && model.back() != L' ';
}

}  // namespace quest
