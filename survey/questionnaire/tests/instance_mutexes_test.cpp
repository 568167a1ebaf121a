/*
 * Checks quest::AcquireInstanceMutexes against real named mutexes, first the result for successive
 * callers, then the properties of the handles. One mutex name is shared by all models, so a
 * running questionnaire program would make the first call of either test fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "instance_mutexes.h"
#include "survey_mutexes.h"

namespace {

// The process ID keeps simultaneous test runs from meeting on the same model mutex.
std::wstring UniqueModel(const wchar_t* tag)
{
    return std::wstring(L"MUT") + std::to_wstring(GetCurrentProcessId()) + tag;
}

// Has to run on a second thread: a mutex lets its owner wait again successfully, so a check on the
// creating thread would prove nothing.
DWORD WINAPI TryTake(void* mutex)
{
    const DWORD got = WaitForSingleObject(static_cast<HANDLE>(mutex), 0);
    if (got == WAIT_OBJECT_0)
        ReleaseMutex(static_cast<HANDLE>(mutex));
    return got;
}

TEST(AcquireInstanceMutexes, FreeThenModelBusyThenOtherInstance)
{
    win::UniqueHandle app1, model1;
    ASSERT_EQ(quest::kInstanceFree, quest::AcquireInstanceMutexes(UniqueModel(L"a"), app1, model1));
    EXPECT_TRUE(app1);
    EXPECT_TRUE(model1);
    EXPECT_TRUE(survey::NamedMutexExists(survey::QuestModelMutexName(UniqueModel(L"a")).c_str()));
    EXPECT_TRUE(survey::NamedMutexExists(survey::kQuestAppMutexName));

    win::UniqueHandle app2, model2;
    // Both mutexes exist here, so the answer shows that a busy model takes precedence over another
    // running instance.
    EXPECT_EQ(quest::kModelBusy, quest::AcquireInstanceMutexes(UniqueModel(L"a"), app2, model2));
    win::UniqueHandle app3, model3;
    EXPECT_EQ(quest::kOtherInstanceRuns, quest::AcquireInstanceMutexes(UniqueModel(L"b"), app3, model3));

    // A named mutex lives until its last handle is closed, so the refused calls' handles are reset
    // too.
    app1.reset(); model1.reset(); app2.reset(); model2.reset(); app3.reset(); model3.reset();
    win::UniqueHandle app4, model4;
    EXPECT_EQ(quest::kInstanceFree, quest::AcquireInstanceMutexes(UniqueModel(L"a"), app4, model4));
}

TEST(AcquireInstanceMutexes, HandlesAreInheritableAndNotOwned)
{
    win::UniqueHandle app, model;
    ASSERT_EQ(quest::kInstanceFree, quest::AcquireInstanceMutexes(UniqueModel(L"c"), app, model));
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(model.get(), &flags));
    EXPECT_TRUE(flags & HANDLE_FLAG_INHERIT);
    // Not owned: another thread can take it at once.
    HANDLE raw = model.get();
    HANDLE thread = CreateThread(nullptr, 0, TryTake, raw, 0, nullptr);
    ASSERT_TRUE(thread);
    WaitForSingleObject(thread, 5000);
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(WAIT_OBJECT_0, code);
}

}  // namespace
