// The procedure a rerun starts with.
#include <gtest/gtest.h>
#include "rerun_actions.h"

namespace {

struct StartCase {
    const wchar_t* begin;
    const wchar_t* current;
    bool save;
    const wchar_t* procedure;
};

class RerunStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(RerunStart, ResolvedAgainstTheMainScript)
{
    const std::vector<std::wstring> main = {L"WELCOME_PROC", L"INSTALL_PROC", L"FINISH_PROC"};
    const StartCase& c = GetParam();
    const rerun::RerunStart start = rerun::ResolveRerunStart(c.begin, c.current, main);
    EXPECT_EQ(c.save, start.save) << c.begin << " from " << c.current;
    if (c.save) {
        EXPECT_EQ(c.procedure, start.procedure);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, RerunStart,
    ::testing::Values(StartCase{L"THIS", L"INSTALL_PROC", true, L"INSTALL_PROC"},
                      StartCase{L"NEXT", L"INSTALL_PROC", true, L"FINISH_PROC"},
                      StartCase{L"PREV", L"INSTALL_PROC", true, L"WELCOME_PROC"},
                      StartCase{L"NEXT", L"install_proc", true, L"FINISH_PROC"},
                      StartCase{L"NEXT", L"FINISH_PROC", false, L""},
                      StartCase{L"PREV", L"WELCOME_PROC", false, L""},
                      StartCase{L"NEXT", L"UNLISTED_PROC", false, L""},
                      StartCase{L"PREV", L"", false, L""},
                      StartCase{L"FINISH_PROC", L"INSTALL_PROC", true, L"FINISH_PROC"},
                      StartCase{L"next", L"INSTALL_PROC", true, L"next"},
                      StartCase{L"THIS", L"", true, L"THIS"}));

}  // namespace
