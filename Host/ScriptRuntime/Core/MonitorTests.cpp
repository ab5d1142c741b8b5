// Monitors on one thread: nesting, ownership errors, the lock scope and the side table's upkeep.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/Monitor.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace {

using namespace sr;

// Exercises monitor ownership from a single thread, so an enter never has to wait for another
// owner. Each test locks its own target string and compares the number of monitors in use with the
// count taken at its start, which makes entries held elsewhere irrelevant. Calls are paired so
// that the last exit brings the count back to that baseline; the reflection test checks ownership
// and the raised exception instead.
class MonitorTest : public ::testing::Test
{
protected:
    // Runs after the members are initialised, so the target already exists when the count is
    // taken.
    void SetUp() override { baseline = MonitorsInUse(); }
    size_t baseline = 0;
    Ref<Object> target = String::FromUtf8("lock target");
};

TEST_F(MonitorTest, TheOwnerNestsAndTheEntryGoesWithTheLastExit)
{
    Monitor::Enter(target.Get());
    EXPECT_TRUE(Monitor::TryEnter(target.Get(), 0));
    EXPECT_TRUE(Monitor::IsEntered(target.Get()));
    // Two enters on one object share one entry: the nesting is 2 but the count rises by 1.
    EXPECT_EQ(MonitorsInUse(), baseline + 1);
    Monitor::Exit(target.Get());
    EXPECT_TRUE(Monitor::IsEntered(target.Get()));
    Monitor::Exit(target.Get());
    EXPECT_FALSE(Monitor::IsEntered(target.Get()));
    EXPECT_EQ(MonitorsInUse(), baseline);
}

TEST_F(MonitorTest, MisuseRaisesScriptExceptions)
{
    struct Case
    {
        // The lambdas capture nothing, so they convert to plain function pointers.
        const char* what;
        void (*call)(Object*);
        const ClassInfo& expected;
    };
    const Case cases[] = {
        {"exit without enter", [](Object* o) { Monitor::Exit(o); }, SynchronizationLockException::Class()},
        {"pulse without enter", [](Object* o) { Monitor::Pulse(o); }, SynchronizationLockException::Class()},
        {"pulse all without enter", [](Object* o) { Monitor::PulseAll(o); }, SynchronizationLockException::Class()},
        {"wait without enter", [](Object* o) { Monitor::Wait(o, 0); }, SynchronizationLockException::Class()},
        {"enter null", [](Object*) { Monitor::Enter(nullptr); }, ArgumentNullException::Class()},
        {"exit null", [](Object*) { Monitor::Exit(nullptr); }, ArgumentNullException::Class()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            c.call(target.Get());
            // A non-fatal failure, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const ManagedException& e)
        {
            // Compares addresses: a class has one metadata record, so a derived exception class
            // would not pass.
            EXPECT_EQ(e.Object()->GetClass(), &c.expected);
        }
    }
    EXPECT_EQ(MonitorsInUse(), baseline);
}

TEST_F(MonitorTest, TheLockScopeExitsWhenItsBodyThrows)
{
    EXPECT_THROW(
        {
            Lock lock(target);
            EXPECT_TRUE(Monitor::IsEntered(target.Get()));
            Throw<InvalidOperationException>("body failed");
        },
        ManagedException);
    // Unwinding has already destroyed the lock before the macro's handler takes the exception.
    EXPECT_FALSE(Monitor::IsEntered(target.Get()));
    EXPECT_EQ(MonitorsInUse(), baseline);
}

TEST_F(MonitorTest, AWaitThatTimesOutOwnsTheMonitorAgainAtItsNesting)
{
    Monitor::Enter(target.Get());
    Monitor::Enter(target.Get());
    Monitor::Pulse(target.Get()); // nobody waits: the pulse is lost, not kept for a later Wait
    EXPECT_FALSE(Monitor::Wait(target.Get(), 0));
    EXPECT_TRUE(Monitor::IsEntered(target.Get()));
    // Nesting was 2 before the wait. Had the wait restored only 1, this exit would free the
    // monitor and the next check would fail.
    Monitor::Exit(target.Get());
    EXPECT_TRUE(Monitor::IsEntered(target.Get()));
    Monitor::Exit(target.Get());
    EXPECT_EQ(MonitorsInUse(), baseline);
}

TEST_F(MonitorTest, MonitorIsAScriptClassWithItsMethodsFindableByName)
{
    // A class enters its image when it is built, so the lookup by name needs this first.
    RegisterAllClasses();
    const ClassInfo* cls = FindClass(GetCoreImage(), "System.Threading", "Monitor");
    ASSERT_EQ(cls, &Monitor::Class());
    const MethodInfo* enter = FindMethod(cls, "Enter", 1, 0);
    const MethodInfo* exit = FindMethod(cls, "Exit", 1, 0);
    ASSERT_TRUE(enter && exit);
    // A reference argument is the object pointer itself, not the address of a variable holding it.
    void* args[] = {target.Get()};
    Object* exception = nullptr;
    // The target is null because the method is static. The invoker clears the exception slot
    // before the call, so one variable serves all three calls.
    enter->invoke(enter, nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_TRUE(Monitor::IsEntered(target.Get()));
    exit->invoke(exit, nullptr, args, &exception);
    EXPECT_FALSE(Monitor::IsEntered(target.Get()));
    exit->invoke(exit, nullptr, args, &exception); // not owned any more: raised into the exception out
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), &SynchronizationLockException::Class());
}

} // namespace
