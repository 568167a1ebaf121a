// The questionnaire program's command line: --model <name> --type <ENQ_TYPE1|2|3>, in either order.
#pragma once
#include <string>

namespace quest {

struct QuestArguments {
    std::wstring model;
    std::wstring type;
};

struct ParseOutcome {
    bool ok = false;
    std::wstring failure;  // why the line was refused; never shown to the user
};

// The model becomes part of a file name and of a mutex name: at most this many characters.
inline constexpr size_t kModelNameMax = 128;

// argc and argv as the C runtime hands them over (argv[0] is the program).
ParseOutcome ParseCommandLine(int argc, const wchar_t* const* argv, QuestArguments& out);

bool IsKnownQuestionnaireType(const std::wstring& type);
// No path separators, "..", characters reserved in file names, control characters, trailing dot
// or blank, and at most kModelNameMax characters.
bool IsSafeModelName(const std::wstring& model);

}  // namespace quest
