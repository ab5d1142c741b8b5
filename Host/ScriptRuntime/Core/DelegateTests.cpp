// Delegates: binding, chains in order, combine and remove, reflection and lambda targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Host/ScriptRuntime/Core/Heap.h"

namespace DelegateTestTypes {

using namespace sr;

// The targets below append here as they run, so comparing the whole vector checks which targets
// ran, in what order and with which argument.
std::vector<std::string> g_Calls;

class Listener : public Object
{
    KV_CLASS(Listener, Object)
public:
    void OnScore(int32_t points) { g_Calls.push_back(std::string(tag) + std::to_string(points)); }
    int32_t Twice(int32_t value) { return value * 2; }
    void Explode(int32_t) { Throw<InvalidOperationException>("listener failed"); }
    // Tests give two listeners different tags so that their entries in the log can be told apart.
    const char* tag = "L";
    Ref<Func<void(int32_t)>> callback; // a listener that holds a delegate back to itself
};

void OnScoreStatic(int32_t points)
{
    g_Calls.push_back("S" + std::to_string(points));
}

// The names registered here are what FindMethod looks up, so a method left out could still be
// bound by pointer but not found by reflection.
KV_REFLECT(Listener, "Tests", "Listener", "DelegateTests.dll")
{
    KV_M(OnScore);
    KV_M(Twice);
    KV_M(Explode);
    // Registration tells the collector where this Ref lies. The cycle test needs that, and the
    // heap's coverage check reports a Ref member that is neither registered nor traced.
    KV_F(callback).Private();
}

} // namespace DelegateTestTypes

namespace {

using namespace sr;
using namespace DelegateTestTypes;
using ScoreHandler = Func<void(int32_t)>;

// Members are destroyed in reverse order, so the listeners' references go before the pool scope
// ends.
class Delegates : public ::testing::Test
{
protected:
    void SetUp() override { g_Calls.clear(); }
    PoolScope pool;
    Ref<Listener> a = New<Listener>();
    Ref<Listener> b = New<Listener>();
};

TEST_F(Delegates, BoundMethodsShareTheRegisteredMethodRecord)
{
    Ref<ScoreHandler> handler = ScoreHandler::Bind<&Listener::OnScore>(a.Get());
    // Compares addresses: binding has to yield the one registered record, not an equal copy.
    EXPECT_EQ(handler->GetMethod(), FindMethod(&Listener::Class(), "OnScore", 1, 0));
    EXPECT_EQ(handler->GetTarget(), a.Get());
    handler->Invoke(3);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"L3"});
    // The temporary Ref lives to the end of the full expression, so the raw pointer passed to
    // Equals stays valid during the call.
    EXPECT_TRUE(handler->Equals(ScoreHandler::Bind<&Listener::OnScore>(a.Get()).Get()));
    EXPECT_FALSE(handler->Equals(ScoreHandler::Bind<&Listener::OnScore>(b.Get()).Get()));
}

TEST_F(Delegates, ChainsRunEarlierEntriesFirstAndRemoveTakesTheLastOccurrence)
{
    a->tag = "A";
    b->tag = "B";
    Ref<ScoreHandler> toA = ScoreHandler::Bind<&Listener::OnScore>(a.Get());
    Ref<ScoreHandler> toB = ScoreHandler::Bind<&Listener::OnScore>(b.Get());
    Ref<ScoreHandler> toStatic = ScoreHandler::FromStatic<&OnScoreStatic>();
    Ref<ScoreHandler> chain = ScoreHandler::Combine(ScoreHandler::Combine(toA, toB), toStatic);
    chain = ScoreHandler::Combine(chain, toA);
    chain->Invoke(1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A1", "B1", "S1", "A1"}));

    g_Calls.clear();
    // From A, B, S, A the final A goes, leaving A, B, S. Removing the first match instead would
    // leave B, S, A.
    chain = ScoreHandler::Remove(chain, toA);
    chain->Invoke(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A2", "B2", "S2"}));

    g_Calls.clear();
    // A chain is removed as a run: B, S is cut out of A, B, S and only A is left.
    chain = ScoreHandler::Remove(chain, ScoreHandler::Combine(toB, toStatic));
    chain->Invoke(3);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"A3"});
    // Taking out the sole remaining entry gives null, not an empty delegate.
    EXPECT_EQ(ScoreHandler::Remove(chain, toA).Get(), nullptr);
    EXPECT_EQ(ScoreHandler::Combine(nullptr, toB).Get(), toB.Get());
    EXPECT_EQ(ScoreHandler::Remove(toB, toA).Get(), toB.Get()); // not in the chain: unchanged
}

TEST_F(Delegates, CombiningDelegatesOfDifferentTypesRaisesInvalidCast)
{
    // Both are held as the base type, because the untyped Combine is what checks at run time that
    // the classes match.
    Ref<Delegate> score = ScoreHandler::FromStatic<&OnScoreStatic>();
    Ref<Delegate> twice = Func<int32_t(int32_t)>::Bind<&Listener::Twice>(a.Get());
    try
    {
        Delegate::Combine(score, twice);
        FAIL() << "no exception";
    }
    catch (const ManagedException& e)
    {
        EXPECT_NE(e.As<InvalidCastException>(), nullptr);
    }
    // The number in the name counts the return type only when there is one: void(int32_t) gives 1,
    // int32_t(int32_t) gives 2.
    EXPECT_STREQ(score->GetClass()->name, "Action`1");
    EXPECT_STREQ(twice->GetClass()->name, "Func`2");
    EXPECT_TRUE(IsSubclassOf(twice->GetClass(), &MulticastDelegate::Class()));
}

TEST_F(Delegates, ReflectionDelegatesGoThroughTheUniformEntryPoint)
{
    const MethodInfo* twice = FindMethod(&Listener::Class(), "Twice", 1, 0);
    auto byReflection = Func<int32_t(int32_t)>::FromMethod(twice, a);
    EXPECT_EQ(byReflection->Invoke(21), 42);
    auto failing = Func<void(int32_t)>::FromMethod(FindMethod(&Listener::Class(), "Explode", 1, 0), a);
    EXPECT_THROW(failing->Invoke(1), ManagedException);
    // and a delegate itself is invoked by reflection through its Invoke method
    const MethodInfo* invoke = FindMethod(byReflection->GetClass(), "Invoke", 1, 0);
    int32_t value = 5;
    // The uniform entry point takes an array of pointers to the argument values and returns a
    // boxed result: 5 goes in, Twice doubles it, 10 comes out.
    void* args[] = {&value};
    Object* exception = nullptr;
    EXPECT_EQ(Unbox<int32_t>(invoke->invoke(invoke, byReflection.Get(), args, &exception)), 10);
}

TEST_F(Delegates, LambdasTargetAClosureObject)
{
    int calls = 0;
    auto counting = Func<int32_t(int32_t)>::FromLambda([&calls](int32_t x) {
        ++calls;
        return x + 1;
    });
    EXPECT_EQ(counting->Invoke(1), 2);
    EXPECT_EQ(calls, 1);
    // A fatal assertion, because the next line dereferences the target.
    ASSERT_NE(counting->GetTarget(), nullptr);
    EXPECT_STREQ(counting->GetTarget()->GetClass()->name, "Closure");
}

TEST_F(Delegates, AListenerAndItsDelegateCycleIsCollected)
{
    // Counted after the fixture made its own two listeners, so the differences below come from
    // this test alone.
    size_t before = LiveObjectCount();
    {
        Ref<Listener> listener = New<Listener>();
        listener->callback = ScoreHandler::Bind<&Listener::OnScore>(listener.Get());
    }
    // The listener and its delegate still hold each other after the last outside reference has
    // gone, so reference counting alone leaves both alive.
    EXPECT_EQ(LiveObjectCount(), before + 2);
    CollectGarbage();
    EXPECT_EQ(LiveObjectCount(), before);
}

} // namespace
