/*
 * Feeds whole argument lists to quest::ParseCommandLine and single names to
 * quest::IsSafeModelName, one table row per test run. The two test bodies hold no cases of their
 * own: a row carries the input and the expected outcome, so a new rule is covered by adding a row.
 * Success is judged by the parsed model and type, failure by the exact message text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

// With ok true, modelOrFailure is the expected model and type the expected type. With ok false,
// modelOrFailure is the message and type is not read, which is why those rows pass nullptr.
struct LineCase {
    std::vector<const wchar_t*> arguments;  // after the program name
    bool ok;
    const wchar_t* modelOrFailure;
    const wchar_t* type;
};

class ParseCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseCommandLineTest, Row)
{
    const LineCase& row = GetParam();
    // The program name takes argv[0] and is counted, so a complete line of two options and two
    // values gives an argument count of 5.
    std::vector<const wchar_t*> argv{L"ZorvikQuest.exe"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    quest::QuestArguments parsed;
    const quest::ParseOutcome outcome = quest::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), parsed);
    EXPECT_EQ(row.ok, outcome.ok);
    if (row.ok) {
        EXPECT_EQ(row.modelOrFailure, parsed.model);
        EXPECT_EQ(row.type, parsed.type);
    } else {
        EXPECT_EQ(row.modelOrFailure, outcome.failure);
        // A refused line must leave the model empty even if it was well formed itself, as "X" is
        // in the row with ENQ_TYPE4.
        EXPECT_TRUE(parsed.model.empty());
    }
}

// Several rows fix which failure wins. "--model --type X ENQ_TYPE1" has the right count but
// reports the empty value, while "X --model --type ENQ_TYPE1" reports the stray leading value
// instead. A repeated --model leaves the type unset and so ends as unsatisfied, not as a
// duplicate.
INSTANTIATE_TEST_SUITE_P(Rows, ParseCommandLineTest, ::testing::Values(
    LineCase{{L"--model", L"PX-100", L"--type", L"ENQ_TYPE1"}, true, L"PX-100", L"ENQ_TYPE1"},
    LineCase{{L"--type", L"ENQ_TYPE3", L"--model", L"X"}, true, L"X", L"ENQ_TYPE3"},
    LineCase{{L"--model", L"A B_c(2)", L"--type", L"ENQ_TYPE2"}, true, L"A B_c(2)", L"ENQ_TYPE2"},
    LineCase{{L"--model", L"X", L"--type"}, false, L"Param Error - Invalid param count..", nullptr},
    LineCase{{L"--model", L"X", L"--type", L"ENQ_TYPE1", L"extra"}, false, L"Param Error - Invalid param count..", nullptr},
    LineCase{{L"--model", L"-X", L"--type", L"ENQ_TYPE1"}, false, L"Syntax Error - Invalid Option..", nullptr},
    LineCase{{L"-model", L"X", L"--type", L"ENQ_TYPE1"}, false, L"Syntax Error - Invalid Option..", nullptr},
    LineCase{{L"--model", L"--type", L"X", L"ENQ_TYPE1"}, false, L"Parse Error - Empty option value..", nullptr},
    LineCase{{L"--Model", L"X", L"--type", L"ENQ_TYPE1"}, false, L"Param Error - unknown option 'Model'", nullptr},
    LineCase{{L"X", L"--model", L"--type", L"ENQ_TYPE1"}, false, L"Param Error - Illeagal States. Unknown Error!!", nullptr},
    LineCase{{L"--model", L"X", L"--model", L"Y"}, false, L"Unsatisfied Parameters..", nullptr},
    LineCase{{L"--model", L"", L"--type", L"ENQ_TYPE1"}, false, L"Unsatisfied Parameters..", nullptr},
    // Only the three type names; the model must stay a plain name.
    LineCase{{L"--model", L"X", L"--type", L"ENQ_TYPE4"}, false, L"Param Error - unknown type 'ENQ_TYPE4'", nullptr},
    LineCase{{L"--model", L"X", L"--type", L"enq_type1"}, false, L"Param Error - unknown type 'enq_type1'", nullptr},
    LineCase{{L"--model", L"..\\..\\Windows\\x", L"--type", L"ENQ_TYPE1"}, false, L"Param Error - invalid model name", nullptr},
    LineCase{{L"--model", L"a/b", L"--type", L"ENQ_TYPE1"}, false, L"Param Error - invalid model name", nullptr}));

struct NameCase {
    std::wstring model;
    bool safe;
};

class ModelNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ModelNameTest, Row)
{
    EXPECT_EQ(GetParam().safe, quest::IsSafeModelName(GetParam().model));
}

// The 128 and 129 character names mark the length limit from both sides. Dots and spaces are
// refused only in some places: "a.b" passes, "a..b" and "ab." do not. The name with a null
// character needs its explicit length 3, since a plain literal would end at the null and test just
// "a".
INSTANTIATE_TEST_SUITE_P(Rows, ModelNameTest, ::testing::Values(
    NameCase{L"PX-M5080", true}, NameCase{L"L 3250 Series", true}, NameCase{L"a.b", true},
    NameCase{std::wstring(128, L'm'), true}, NameCase{std::wstring(129, L'm'), false},
    NameCase{L"", false}, NameCase{L"..", false}, NameCase{L"a..b", false}, NameCase{L"a\\b", false},
    NameCase{L"a/b", false}, NameCase{L"C:x", false}, NameCase{L"a*b", false}, NameCase{L"a?b", false},
    NameCase{L"a\"b", false}, NameCase{L"a<b", false}, NameCase{L"a>b", false}, NameCase{L"a|b", false},
    NameCase{L"a\tb", false}, NameCase{std::wstring(L"a\0b", 3), false}, NameCase{L"ab.", false},
    NameCase{L"ab ", false}));

}  // namespace
