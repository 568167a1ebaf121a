// The up-call form: the detached host until one is installed, installs from any thread, and
// scoped hosts that nest and restore in order.
#include <gtest/gtest.h>

#include <thread>

#include "host_slot.h"

namespace {

class Answerer {
public:
    virtual ~Answerer() = default;
    virtual int Answer() = 0;
};

// Answers 0, a value no Fixed host in these tests uses, so a 0 identifies the detached host.
class NoAnswer : public Answerer {
public:
    int Answer() override { return 0; }
};

class Fixed : public Answerer {
public:
    explicit Fixed(int value) : value_(value) {}
    int Answer() override { return value_; }

private:
    int value_;
};

using AnswererSlot = HostSlot<Answerer, NoAnswer>;

// The slot is shared by the whole process and the hosts are locals, so each test puts null back
// before its host goes out of scope.
TEST(HostSlot, TheDetachedHostAnswersUntilOneIsInstalled)
{
    EXPECT_EQ(0, AnswererSlot::Get().Answer());
    Fixed program(7);
    AnswererSlot::Install(&program);
    // Comparing addresses shows that the slot refers to the installed object and not to a copy.
    EXPECT_EQ(&program, &AnswererSlot::Get());
    AnswererSlot::Install(nullptr);
    EXPECT_EQ(0, AnswererSlot::Get().Answer()) << "null puts the detached host back";
}

TEST(HostSlot, AHostInstalledOnOneThreadAnswersAnother)
{
    Fixed program(5);
    // Joining before the second thread starts guarantees that the install is finished when the
    // other thread reads.
    std::thread([&] { AnswererSlot::Install(&program); }).join();
    int seen = -1;
    std::thread([&] { seen = AnswererSlot::Get().Answer(); }).join();
    EXPECT_EQ(5, seen);
    AnswererSlot::Install(nullptr);
}

TEST(HostSlot, ScopedHostsNestAndRestoreInOrder)
{
    Fixed program(1), outerTest(2), innerTest(3);
    // With a program host in place first, the last check can tell restoring the previous host from
    // falling back to the detached one.
    AnswererSlot::Install(&program);
    {
        AnswererSlot::Scoped outer(outerTest);
        EXPECT_EQ(2, AnswererSlot::Get().Answer());
        {
            AnswererSlot::Scoped inner(innerTest);
            EXPECT_EQ(3, AnswererSlot::Get().Answer());
        }
        EXPECT_EQ(2, AnswererSlot::Get().Answer()) << "the inner scope restores the outer host";
    }
    EXPECT_EQ(1, AnswererSlot::Get().Answer()) << "the program's host comes back";
    AnswererSlot::Install(nullptr);
}

}  // namespace
