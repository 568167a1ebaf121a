// The guard around calls that may fault: faults of several kinds come back as results, the thread's
// exception chain, stack and floating-point state are as before, guards nest, frames registered by
// the guarded code see the unwind, and a normal return passes through untouched.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "structured_guard.h"

namespace {

using guard::Fault;
using guard::Guarded;

void* volatile g_nothing = nullptr;
volatile int g_zero = 0;

__attribute__((noinline)) void WriteNowhere()
{
    *static_cast<volatile int*>(g_nothing) = 1;
}

__attribute__((noinline)) void ReadLowMemory()
{
    volatile int value = *reinterpret_cast<volatile int*>(reinterpret_cast<char*>(g_nothing) + 0x10);
    (void)value;
}

__attribute__((noinline)) void CallNowhere()
{
    reinterpret_cast<void (*)()>(g_nothing)();
}

__attribute__((noinline)) void DivideByZero()
{
    volatile int result = 7 / g_zero;
    (void)result;
}

__attribute__((noinline)) void RaiseOwnException()
{
    RaiseException(0xE0004B56, 0, 0, nullptr);
}

__attribute__((noinline)) void FaultDeepDown(int depth)
{
    volatile char room[64];
    room[0] = static_cast<char>(depth);
    if (depth == 0)
        WriteNowhere();
    else
        FaultDeepDown(depth - 1);
    (void)room[0];
}

void* ChainHead()
{
    void* head;
    __asm__ __volatile__("movl %%fs:0, %0" : "=r"(head) : : "memory");
    return head;
}

__attribute__((noinline)) const void* StackMark()
{
    volatile int here = 0;
    return const_cast<const int*>(&here);
}

unsigned short FpuControl()
{
    unsigned short control;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    return control;
}

DWORD SseControl()
{
    DWORD control;
    __asm__ __volatile__("stmxcsr %0" : "=m"(control));
    return control;
}

TEST(StructuredGuard, FaultsOfEveryKindComeBackAsTheirCodes)
{
    const struct {
        const char* name;
        void (*body)();
        DWORD code;
    } cases[] = {
        {"write through a null pointer", WriteNowhere, EXCEPTION_ACCESS_VIOLATION},
        {"read of low memory", ReadLowMemory, EXCEPTION_ACCESS_VIOLATION},
        {"call through a null pointer", CallNowhere, EXCEPTION_ACCESS_VIOLATION},
        {"integer division by zero", DivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO},
        {"exception raised and not handled", RaiseOwnException, 0xE0004B56},
        {"fault forty calls down", [] { FaultDeepDown(40); }, EXCEPTION_ACCESS_VIOLATION},
    };
    for (const auto& c : cases) {
        void* const head = ChainHead();
        bool before = false, after = false;
        const Fault fault = Guarded([&] {
            before = true;
            c.body();
            after = true;
        });
        EXPECT_TRUE(fault.happened) << c.name;
        EXPECT_EQ(c.code, fault.code) << c.name;
        EXPECT_TRUE(before) << c.name;
        EXPECT_FALSE(after) << c.name;
        EXPECT_EQ(head, ChainHead()) << c.name << ": the guard left the exception chain changed";
    }
    EXPECT_EQ(nullptr, Guarded(CallNowhere).address) << "the fault is where the call went";
}

TEST(StructuredGuard, ANormalReturnPassesThrough)
{
    void* const head = ChainHead();
    int result = 0;
    const Fault fault = Guarded([&] {
        for (int i = 1; i <= 10; ++i)
            result += i;
    });
    EXPECT_FALSE(fault.happened);
    EXPECT_EQ(0u, fault.code);
    EXPECT_EQ(55, result);
    EXPECT_EQ(head, ChainHead());
}

TEST(StructuredGuard, GuardsNest)
{
    void* const head = ChainHead();
    // The inner guard takes a fault of its own body; the outer body goes on.
    Fault inner;
    bool outerWentOn = false;
    Fault outer = Guarded([&] {
        inner = Guarded(WriteNowhere);
        outerWentOn = true;
    });
    EXPECT_TRUE(inner.happened);
    EXPECT_FALSE(outer.happened);
    EXPECT_TRUE(outerWentOn);

    // A fault after an inner guard returned belongs to the outer one.
    inner = Fault{};
    outer = Guarded([&] {
        inner = Guarded([] {});
        DivideByZero();
    });
    EXPECT_FALSE(inner.happened);
    EXPECT_TRUE(outer.happened);
    EXPECT_EQ(DWORD(EXCEPTION_INT_DIVIDE_BY_ZERO), outer.code);

    // Three deep: only the innermost sees the fault.
    Fault middle, innermost;
    outer = Guarded([&] { middle = Guarded([&] { innermost = Guarded([] { FaultDeepDown(10); }); }); });
    EXPECT_TRUE(innermost.happened);
    EXPECT_FALSE(middle.happened);
    EXPECT_FALSE(outer.happened);
    EXPECT_EQ(head, ChainHead());
}

// A frame registered by guarded code that does not take the exception: it is asked first, then
// told of the unwind when the guard takes the exception, and is gone from the chain afterwards.
struct HandlerCalls {
    int searches = 0;
    int unwinds = 0;
};

struct CountingFrame {
    CountingFrame* next;
    void* handler;
    HandlerCalls* calls;
};

extern "C" EXCEPTION_DISPOSITION __cdecl CountingHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*, void*)
{
    HandlerCalls* calls = static_cast<CountingFrame*>(establisher)->calls;
    if (record->ExceptionFlags & EXCEPTION_UNWINDING)
        ++calls->unwinds;
    else
        ++calls->searches;
    return ExceptionContinueSearch;
}

// The frame lies on this function's stack, newer than the guard's, as a library's own would.
__attribute__((noinline)) void FaultUnderOwnFrame(HandlerCalls* calls)
{
    CountingFrame frame{nullptr, reinterpret_cast<void*>(&CountingHandler), calls};
    __asm__ __volatile__("movl %%fs:0, %%eax\n\tmovl %%eax, (%0)\n\tmovl %0, %%fs:0" : : "r"(&frame) : "eax", "memory");
    WriteNowhere();
}

TEST(StructuredGuard, FramesOfTheGuardedCodeAreUnwound)
{
    void* const head = ChainHead();
    HandlerCalls calls;
    const Fault fault = Guarded([&] { FaultUnderOwnFrame(&calls); });
    EXPECT_TRUE(fault.happened);
    EXPECT_EQ(1, calls.searches);
    EXPECT_EQ(1, calls.unwinds);
    EXPECT_EQ(head, ChainHead());
}

TEST(StructuredGuard, ManyFaultsLeaveStackAndLocalsAsTheyWere)
{
    const void* const mark = StackMark();
    long long sum = 0;
    int caught = 0;
    for (int i = 0; i < 3000; ++i) {
        sum += i;
        if (Guarded([i] { FaultDeepDown(i % 7); }).happened)
            ++caught;
        sum += 2 * i;
    }
    EXPECT_EQ(3000, caught);
    EXPECT_EQ(3LL * 2999 * 3000 / 2, sum);
    EXPECT_EQ(mark, StackMark()) << "each fault left stack behind";
}

TEST(StructuredGuard, FloatingPointStateIsTheCallersAfterAFault)
{
    const unsigned short fpu = FpuControl();
    const DWORD sse = SseControl();
    const Fault fault = Guarded([] {
        // Single precision, division by zero unmasked, flush to zero, values left on the x87 stack.
        const unsigned short changed = 0x0000 | 0x003B;
        __asm__ __volatile__("fldcw %0\n\tfld1\n\tfld1\n\tfld1" : : "m"(changed));
        const DWORD flush = SseControl() | 0x8000;
        __asm__ __volatile__("ldmxcsr %0" : : "m"(flush));
        WriteNowhere();
    });
    EXPECT_TRUE(fault.happened);
    EXPECT_EQ(fpu, FpuControl());
    EXPECT_EQ(sse, SseControl());
    // Eight values fit on the x87 stack again, and a division by zero does not trap.
    volatile long double values[8];
    for (int i = 0; i < 8; ++i)
        values[i] = 1.0L / (i + 1);
    long double total = 0;
    for (int i = 0; i < 8; ++i)
        total += values[i];
    EXPECT_NEAR(2.717857, static_cast<double>(total), 1e-6);
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));
}

TEST(StructuredGuard, ThreadsFaultAtTheSameTime)
{
    std::atomic<int> caught{0}, wrongCode{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const Fault fault = Guarded(t % 2 ? WriteNowhere : DivideByZero);
                caught += fault.happened;
                wrongCode += fault.code != (t % 2 ? DWORD(EXCEPTION_ACCESS_VIOLATION) : DWORD(EXCEPTION_INT_DIVIDE_BY_ZERO));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1200, caught.load());
    EXPECT_EQ(0, wrongCode.load());
}

}  // namespace
