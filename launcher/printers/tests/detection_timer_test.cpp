/*
 * Checks the run-out arithmetic of the script timer from a table, without an engine or a real
 * clock. Each row gives a timer, the progress so far and the current tick; one call is made, and
 * its outcome and both changed structures are compared.
 */
#include "detection_timer.h"

#include <gtest/gtest.h>

namespace {

// Rows are filled by position: a timer is start tick, interval and fired, a progress is deviceSeen
// and extensionUsed.
struct TimerCase {
    const char* name;
    ScriptTimer timer;
    DetectionProgress progress;
    DWORD now;
    TimerOutcome outcome;
    ScriptTimer timerAfter;
    bool extensionUsedAfter;
};

TEST(DetectionTimer, RunsOutIntoTheTimerEventOrOneExtension)
{
    // Run-out needs more than the interval: 6000 - 1000 = 5000 still runs, 6001 does not. Unsigned
    // subtraction survives the wrap: 0x80 - 0xFFFFFF00 gives 0x180, below 0x200.
    const TimerCase cases[] = {
        {"not yet run out", {1000, 5000, false}, {false, false}, 6000, TimerOutcome::Running, {1000, 5000, false}, false},
        {"run out, nothing seen", {1000, 5000, false}, {false, false}, 6001, TimerOutcome::TimerEvent,
         {1000, 5000, true}, false},
        {"run out after a device was seen", {1000, 5000, false}, {true, false}, 6001, TimerOutcome::WaitMore,
         {1000, 60000, false}, true},
        {"extension counted from the first start", {1000, 60000, false}, {true, true}, 61000, TimerOutcome::Running,
         {1000, 60000, false}, true},
        {"extension run out", {1000, 60000, false}, {true, true}, 61001, TimerOutcome::TimerEvent,
         {1000, 60000, true}, true},
        {"already fired", {1000, 5000, true}, {false, false}, 90000, TimerOutcome::Running, {1000, 5000, true}, false},
        {"never armed: the first look fires", {0, 0, false}, {false, false}, 1, TimerOutcome::TimerEvent,
         {0, 0, true}, false},
        {"tick count wrapped", {0xFFFFFF00u, 0x200, false}, {false, false}, 0x80, TimerOutcome::Running,
         {0xFFFFFF00u, 0x200, false}, false},
        {"tick count wrapped and run out", {0xFFFFFF00u, 0x100, false}, {false, false}, 0x10, TimerOutcome::TimerEvent,
         {0xFFFFFF00u, 0x100, true}, false},
    };
    for (const TimerCase& c : cases) {
        ScriptTimer timer = c.timer;
        DetectionProgress progress = c.progress;
        // The 60 is in seconds and becomes an interval of 60000 that replaces the old one. The
        // start stays at 1000, so the extension lasts until 61000, not 66000.
        EXPECT_EQ(AdvanceScriptTimer(timer, progress, c.now, 60), c.outcome) << c.name;
        EXPECT_EQ(timer.startTick, c.timerAfter.startTick) << c.name;
        EXPECT_EQ(timer.interval, c.timerAfter.interval) << c.name;
        EXPECT_EQ(timer.fired, c.timerAfter.fired) << c.name;
        EXPECT_EQ(progress.extensionUsed, c.extensionUsedAfter) << c.name;
        EXPECT_EQ(progress.deviceSeen, c.progress.deviceSeen) << c.name;
    }
}

}  // namespace
