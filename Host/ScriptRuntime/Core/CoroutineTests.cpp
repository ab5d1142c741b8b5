// C++20 coroutines as script enumerators, driven by a loop that steps them as the engine does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Heap.h"

namespace CoroutineTestTypes {

using namespace sr;

constexpr const char* kTestImage = "CoroutineTests.dll";

// Written by the coroutine bodies and compared whole by the tests, so its order shows when each
// part of a body ran.
std::vector<std::string> g_Log;

// Plays the part of a yield instruction. The driver records its class name and goes on; nothing
// waits for the seconds.
class WaitForTest : public Object
{
    KV_CLASS(WaitForTest, Object)
public:
    explicit WaitForTest(float s = 0) : seconds(s) {}
    float seconds;
};

// An empty object the tests count and search for. It is registered as "Twin", so its full name is
// "Tests.Twin".
class CoroutineTwin : public Object
{
    KV_CLASS(CoroutineTwin, Object)
};

class Walker : public Object
{
    KV_CLASS(Walker, Object)
public:
    // Yields null, then an object, then another coroutine, one of each kind the driver tells
    // apart.
    Enumerator Start()
    {
        g_Log.push_back("start");
        co_yield nullptr;
        g_Log.push_back("after null");
        co_yield New<WaitForTest>(1.5f);
        g_Log.push_back("after wait");
        // The call only creates the nested enumerator; "inner begins" is logged when the driver
        // first steps it.
        co_yield Inner();
        g_Log.push_back("after nested");
    }
    Enumerator Inner()
    {
        g_Log.push_back("inner begins");
        co_yield nullptr;
        g_Log.push_back("inner ends");
    }
    Enumerator Failing()
    {
        co_yield nullptr;
        // Reached on the second resume, so the first step succeeds and the failure comes from a
        // body already under way.
        Throw<ArgumentException>("step two failed");
    }
    // Takes its object as a plain pointer, as engine messages pass them, and reads it after
    // waiting.
    Enumerator WaitingOn(CoroutineTwin* twin)
    {
        co_yield nullptr;
        // The pointer is used after a suspension, so it is valid only if the promise's
        // heldParameters kept the object alive.
        g_Log.push_back(GetFullName(*twin->GetClass()));
    }
    // Never ends by itself, so its frame stays suspended with both references until it is
    // destroyed.
    Enumerator Holding(Ref<Object> held)
    {
        Ref<CoroutineTwin> local = New<CoroutineTwin>(); // held only by this frame
        for (;;)
        {
            g_Log.push_back(held ? "holding" : "nothing");
            co_yield nullptr;
        }
    }
};

KV_REFLECT(WaitForTest, "Tests", "WaitForTest", kTestImage)
{
    KV_F(seconds);
}
KV_REFLECT(CoroutineTwin, "Tests", "Twin", kTestImage) {}
KV_REFLECT(Walker, "Tests", "Walker", kTestImage)
{
    KV_M(Start);
    KV_M(Inner);
    KV_M(Failing);
    KV_M(Holding);
    KV_M(WaitingOn);
}

} // namespace CoroutineTestTypes

namespace {

using namespace sr;
using namespace CoroutineTestTypes;

// Steps an enumerator through the uniform entry point, the way the engine's coroutine records
// do: MoveNext and get_Current found as interface methods, nested enumerators run first.
class Driver
{
public:
    // One step of the innermost running enumerator; false when everything has ended.
    bool Step()
    {
        while (!m_Stack.empty())
        {
            Object* top = m_Stack.back().Get();
            Object* moved = Call(MoveNextMethod(), top);
            // Checked before the result is unboxed. The stack is left as it was, with the failing
            // enumerator on top.
            if (exception)
                return false;
            if (!Unbox<bool>(moved))
            {
                // The loop goes on to the parent within the same step, so the end of a nested
                // enumerator adds nothing to yields.
                m_Stack.pop_back();
                continue;
            }
            Object* current = Call(CurrentMethod(), top);
            // A yielded enumerator is stepped at once and not recorded; what shows up in yields is
            // the first value it yields itself.
            if (AsEnumerator(current))
            {
                m_Stack.emplace_back(current); // nested: runs before its parent resumes
                continue;
            }
            yields.push_back(!current ? "null" : GetFullName(*current->GetClass()));
            return true;
        }
        return false;
    }
    void Start(Object* enumerator) { m_Stack.emplace_back(enumerator); }

    std::vector<std::string> yields;
    Object* exception = nullptr;

private:
    static const MethodInfo* MoveNextMethod() { return FindMethod(&IEnumerator::Class(), "MoveNext", 0, 0); }
    static const MethodInfo* CurrentMethod() { return FindMethod(&IEnumerator::Class(), "get_Current", 0, 0); }
    Object* Call(const MethodInfo* method, Object* target)
    {
        // The lookup gives the interface's method record; this finds the target class's own
        // implementation of it.
        const MethodInfo* resolved = GetVirtualMethod(target->GetClass(), method);
        return resolved->invoke(resolved, target, nullptr, &exception);
    }
    // Innermost enumerator last. The references keep the parents alive while a nested one runs.
    Vector<Ref<Object>> m_Stack;
};

class Coroutines : public ::testing::Test
{
protected:
    // The log is global, so without this a test would see lines from the one before it.
    void SetUp() override { g_Log.clear(); }
    Object* StartByName(const char* name, void* const* args = nullptr)
    {
        // The same lookup serves methods with no parameter and with one, so it passes -1 and not
        // an exact count.
        const MethodInfo* method = FindMethod(&Walker::Class(), name, -1, 0);
        Object* exception = nullptr;
        Object* enumerator = method->invoke(method, walker.Get(), args, &exception);
        EXPECT_EQ(exception, nullptr);
        return enumerator;
    }
    // Declared before walker and so destroyed after it, as members go in reverse order.
    PoolScope pool;
    Ref<Walker> walker = New<Walker>();
};

TEST_F(Coroutines, ACoroutineMethodReturnsAnEnumeratorWhoseBodyStartsAtTheFirstStep)
{
    const MethodInfo* start = FindMethod(&Walker::Class(), "Start", 0, 0);
    // Enumerator names IEnumerator as its script type, so reflection reports the interface as the
    // return type.
    EXPECT_EQ(start->ret.cls, &IEnumerator::Class());
    Object* enumerator = StartByName("Start");
    ASSERT_NE(AsEnumerator(enumerator), nullptr);
    // initial_suspend stops the body before its first statement.
    EXPECT_TRUE(g_Log.empty());
}

TEST_F(Coroutines, YieldsNullInstructionsAndNestedCoroutinesInOrder)
{
    Driver driver;
    driver.Start(StartByName("Start"));
    // Takes four steps: null, the wait object, Inner's null, and a last one that ends Inner, runs
    // Start to its end and returns false.
    while (driver.Step())
    {
    }
    EXPECT_EQ(driver.exception, nullptr);
    const std::vector<std::string> yields = {"null", "Tests.WaitForTest", "null"};
    EXPECT_EQ(driver.yields, yields);
    const std::vector<std::string> log = {"start", "after null", "after wait", "inner begins", "inner ends", "after nested"};
    EXPECT_EQ(g_Log, log);
}

TEST_F(Coroutines, TheBodysExceptionComesOutOfMoveNextIntoTheExceptionOut)
{
    Driver driver;
    driver.Start(StartByName("Failing"));
    EXPECT_TRUE(driver.Step());
    // The promise stores the exception, MoveNext rethrows it, and the invoke call hands it back
    // through the driver's exception pointer.
    EXPECT_FALSE(driver.Step());
    ASSERT_NE(driver.exception, nullptr);
    EXPECT_EQ(GetFullName(*driver.exception->GetClass()), "System.ArgumentException");
    EXPECT_EQ(static_cast<Exception*>(driver.exception)->MessageUtf8(), "step two failed");
}

TEST_F(Coroutines, DisposingReleasesTheFramesReferencesAndTheObjectItRunsOn)
{
    Ref<CoroutineTwin> held = New<CoroutineTwin>();
    // An object argument is passed as the object pointer itself, not as the address of a Ref.
    void* args[] = {held.Get()};
    Ref<Object> enumerator(StartByName("Holding", args));
    EXPECT_EQ(GetReferenceCount(held.Get()), 2); // the parameter was copied into the frame
    auto* coroutine = static_cast<CoEnumerator*>(enumerator.Get());
    EXPECT_TRUE(coroutine->MoveNext());
    EXPECT_EQ(g_Log, std::vector<std::string>{"holding"});

    Walker* raw = walker.Get();
    walker = nullptr; // the frame keeps its object
    // The one reference left is the promise's self.
    EXPECT_EQ(GetReferenceCount(raw), 1);
    size_t before = LiveObjectCount();
    coroutine->Dispose();
    EXPECT_EQ(GetReferenceCount(held.Get()), 1);
    EXPECT_EQ(LiveObjectCount(), before - 2); // the walker and the frame's local twin
    // Stepping after Dispose is allowed: the empty handle makes it return false.
    EXPECT_FALSE(coroutine->MoveNext());
}

TEST_F(Coroutines, AnObjectPassedAsAPlainPointerLivesUntilTheFrameEnds)
{
    Ref<CoroutineTwin> twin = New<CoroutineTwin>();
    void* args[] = {twin.Get()};
    Ref<Object> enumerator(StartByName("WaitingOn", args));
    CoroutineTwin* raw = twin.Get();
    twin = nullptr; // the caller's reference ends before the body runs
    EXPECT_EQ(GetReferenceCount(raw), 1) << "held by the frame";
    auto* coroutine = static_cast<CoEnumerator*>(enumerator.Get());
    EXPECT_TRUE(coroutine->MoveNext());
    EXPECT_FALSE(coroutine->MoveNext());
    EXPECT_EQ(g_Log, std::vector<std::string>{"Tests.Twin"});
    // The body has ended but its frame is still parked at the final suspend and holds the twin, so
    // the count drops only with Dispose.
    const size_t before = LiveObjectCount();
    coroutine->Dispose();
    EXPECT_EQ(LiveObjectCount(), before - 1) << "the frame let go of the twin";
}

TEST_F(Coroutines, AnObjectHeldOnlyByASuspendedFrameSurvivesCollectionAndIsFoundByTheLivenessWalk)
{
    Ref<Object> enumerator(StartByName("Holding", nullptr));
    auto* coroutine = static_cast<CoEnumerator*>(enumerator.Get());
    // The local twin is created by this first step; before it the frame would hold nothing to
    // find.
    ASSERT_TRUE(coroutine->MoveNext());
    size_t before = LiveObjectCount();
    CollectGarbage();
    EXPECT_EQ(LiveObjectCount(), before);

    std::vector<Object*> found;
    // Asks for objects of the twin's class only; the callback appends each reported batch to
    // found.
    LivenessState* state = LivenessCalculationBegin(
        &CoroutineTwin::Class(), 0,
        [](Object** objects, int32_t count, void* user) {
            static_cast<std::vector<Object*>*>(user)->insert(static_cast<std::vector<Object*>*>(user)->end(), objects,
                                                              objects + count);
        },
        &found, nullptr, nullptr);
    // No reflected field leads from the enumerator to the twin, so finding it shows that the
    // frame's bytes were scanned.
    LivenessCalculationFromRoot(enumerator.Get(), state);
    LivenessCalculationEnd(state);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetClass(), &CoroutineTwin::Class());
    coroutine->Dispose();
}

TEST_F(Coroutines, ResetIsNotSupported)
{
    Ref<Object> enumerator(StartByName("Inner"));
    // Called directly on the interface and not through invoke, so the exception arrives as a C++
    // throw.
    EXPECT_THROW(AsEnumerator(enumerator.Get())->Reset(), ManagedException);
}

} // namespace
