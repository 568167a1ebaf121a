// The seam form: real calls by default, scoped overrides that nest and restore in order.
#include <gtest/gtest.h>

#include "seam.h"

namespace {

// Small functions with distinct answers show which call a seam holds at each moment: 1 means the
// real one, 2 and 3 the replacements. The tests read the answer inside and after each override's
// scope, so an override that outlives its block shows up as a wrong number.
int RealAnswer() { return 1; }
int SecondAnswer() { return 2; }
int ThirdAnswer() { return 3; }

struct AnswerTable {
    int (*answer)();
    static AnswerTable Real() { return AnswerTable{RealAnswer}; }
};
using Answers = Seam<AnswerTable>;

TEST(Seam, OverrideRestoresTheRealCallAfterItsScope)
{
    EXPECT_EQ(1, Answers::Get().answer());
    {
        Answers::Override seam;
        seam->answer = SecondAnswer;
        EXPECT_EQ(2, Answers::Get().answer());
    }
    // Compares the pointer itself, so another function that also returned 1 would not pass.
    EXPECT_EQ(&RealAnswer, Answers::Get().answer);
}

TEST(Seam, NestedOverridesRestoreInOrder)
{
    {
        Answers::Override outer(AnswerTable{SecondAnswer});
        EXPECT_EQ(2, Answers::Get().answer());
        {
            Answers::Override inner;
            inner->answer = ThirdAnswer;
            EXPECT_EQ(3, Answers::Get().answer());
        }
        EXPECT_EQ(2, Answers::Get().answer()) << "the inner override restores the outer one";
    }
    EXPECT_EQ(1, Answers::Get().answer());
}

}  // namespace
