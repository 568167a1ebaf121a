// PROGRESS bookkeeping and the TIMER of the detection loop.
#include <gtest/gtest.h>

#include "action_registry.h"
#include "medium_engine.h"
#include "progress_actions.h"

using svtest::MediumEngine;

namespace {

// Each case feeds a state and the seconds of one more item to AdvanceProgress and compares the
// four results it derives from them.
TEST(AdvanceProgress, RestPositionAndPercent)
{
    struct Case {
        ProgressState state;
        DWORD seconds;
        ProgressStep step;
    };
    // The percentage follows the item position and not the seconds: the second case has all 600
    // seconds installed and still gives 2 of 4, 50. The wrap is in 32 bits: 600 - 660 becomes
    // 4294967236, and divided by 60 that is 71582787 minutes.
    const Case cases[] = {
        {{0, 600, 0, 4}, 120, {120, 8, 1, 25}},
        {{120, 600, 1, 4}, 480, {600, 1, 2, 50}},      // nothing left: at least one minute
        {{500, 530, 2, 3}, 0, {500, 1, 3, 100}},       // under a minute left
        {{550, 600, 3, 4}, 110, {660, 71582787, 4, 100}},  // beyond the weight: unsigned wrap
        {{0, 0, 0, 0}, 30, {30, 71582787, 1, 0}},      // no items: no percentage
    };
    for (const Case& c : cases) {
        const ProgressStep step = AdvanceProgress(c.state, c.seconds);
        EXPECT_EQ(c.step.installedTime, step.installedTime);
        EXPECT_EQ(c.step.restMinutes, step.restMinutes) << c.state.installedTime << "+" << c.seconds;
        EXPECT_EQ(c.step.itemPosition, step.itemPosition);
        EXPECT_EQ(c.step.percent, step.percent);
    }
}

class ProgressActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterActions();
        m.WriteLauncherIni(LR"([KELVOR]
[ITEM_DONE]
PROGRESS=%ITEM_SECONDS%
[NO_ARGUMENT]
PROGRESS=
[ARM]
TIMER=WAIT_PRINTER
[WAIT_PRINTER]
TIMEOUT=%WAIT%
EVENT=%NOT_EXPANDED%
)");
        m.Start();
    }

    MediumEngine m;
};

TEST_F(ProgressActionsTest, ProgressAddsTheItemAndLogsTheState)
{
    enginetest::LogCapture log;
    // ITEM_SECONDS itself holds a reference, so the argument reaches 120 only if expansion goes on
    // into the value it has fetched.
    m.Set(L"ITEM_SECONDS", L"%SECONDS%");
    m.Set(L"SECONDS", L"120");
    m.Set(L"TOTALWEIGHT", L"600");
    m.Set(L"INSTALLEDTIME", L"60");
    m.Set(L"INSTALLITEMPOS", L"1");
    m.Set(L"NUMOFINSTALLITEM", L"4");
    m.Run(L"ITEM_DONE");
    EXPECT_EQ(L"180", m.Var(L"INSTALLEDTIME"));
    EXPECT_EQ(L"7", m.Var(L"RESTTIME"));
    EXPECT_EQ(L"2", m.Var(L"INSTALLITEMPOS"));
    EXPECT_EQ(L"50", m.Var(L"PROGRESS"));
    EXPECT_TRUE(log.Contains(L"120 sec 180/600 sec 7 min 2/4 pos")) << log.Text();
}

TEST_F(ProgressActionsTest, ProgressBeyondTheWeightShowsAHugeRest)
{
    m.Set(L"ITEM_SECONDS", L"100");
    m.Set(L"TOTALWEIGHT", L"600");
    m.Set(L"INSTALLEDTIME", L"560");
    m.Run(L"ITEM_DONE");
    EXPECT_EQ(L"660", m.Var(L"INSTALLEDTIME"));
    EXPECT_EQ(L"71582787", m.Var(L"RESTTIME"));
    // NUMOFINSTALLITEM is not set in this test, so there is no item count to divide by and the
    // percentage is 0.
    EXPECT_EQ(L"0", m.Var(L"PROGRESS"));
}

TEST_F(ProgressActionsTest, ProgressWithoutArgumentDoesNothing)
{
    m.Set(L"INSTALLEDTIME", L"60");
    m.Run(L"NO_ARGUMENT");
    EXPECT_EQ(L"60", m.Var(L"INSTALLEDTIME"));
    // An undefined RESTTIME shows that an empty argument ends the action before it writes its
    // results; it is not taken as 0 seconds.
    EXPECT_FALSE(m.Defined(L"RESTTIME"));
}

TEST_F(ProgressActionsTest, TimerArmsTheEnginesTimer)
{
    m.Set(L"WAIT", L"30");
    // Set beforehand, so that the 0 below proves that arming clears the flag.
    m.engine.timerFired = 1;
    const DWORD before = GetTickCount();
    m.Run(L"ARM");
    const DWORD after = GetTickCount();
    // TIMEOUT is expanded and turned from 30 seconds into milliseconds, while EVENT is kept as
    // written, with its percent signs.
    EXPECT_EQ(30000u, m.engine.timerInterval);
    EXPECT_EQ(L"%NOT_EXPANDED%", m.engine.timerSection);
    EXPECT_EQ(0u, m.engine.timerFired);
    // Unsigned differences hold even if the tick count wraps between the calls. With before 1000
    // and after 1015, a start at 990 would give 4294967286, far above 15, so this one check covers
    // both ends.
    EXPECT_LE(m.engine.timerStartTick - before, after - before);
}

}  // namespace
