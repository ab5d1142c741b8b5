// The calls the engine makes by name into the script side: stepping an enumerator, calling a
// member with an argument, and the rectangle transform's reapply event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/Core/SetupCoroutine.h"
#include "ScriptAPI/ScriptTypes.h"

namespace SetupCoroutineTestTypes {

constexpr const char* kSetupCoroutineTestAssembly = "SetupCoroutineTests.dll";
// Global because the methods are reached through reflection and the test sees only their effects;
// it must be cleared between cases.
std::vector<std::string> g_ReceiverCalls;

class Receiver : public KolviEngine::UserBehaviour
{
    KV_CLASS(Receiver, KolviEngine::UserBehaviour)
public:
    // Logging tenths as an integer keeps the expected text free of decimal formatting: 2.5 is
    // recorded as "double 25".
    void TakeDouble(double value) { g_ReceiverCalls.push_back("double " + std::to_string(int(value * 10))); }
    void TakeBehaviour(KolviEngine::Behaviour* behaviour) { g_ReceiverCalls.push_back(behaviour ? "behaviour" : "null"); }
    int32_t Answer() { return 42; }
    // Two yields make two successful steps; the third resumes after the last yield, ends the body
    // and reports false.
    sr::Enumerator Twice()
    {
        co_yield nullptr;
        co_yield nullptr;
    }
};

KV_REFLECT(Receiver, "Tests", "Receiver", kSetupCoroutineTestAssembly)
{
    KV_M(TakeDouble);
    // Registered as private on purpose: the TakeBehaviour case passes only if InvokeMember ignores
    // visibility.
    KV_M(TakeBehaviour).Private();
    KV_M(Answer);
    KV_M(Twice);
}

} // namespace SetupCoroutineTestTypes

namespace {

using namespace SetupCoroutineTestTypes;
using KolviEngine::SetupCoroutine;

class SetupCoroutineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Classes have to be registered before a test creates a Receiver or looks up its methods.
        sr::RegisterAllClasses();
        g_ReceiverCalls.clear();
    }
    // Holds the autoreleased strings and boxes for the length of a test, so the raw pointers in
    // the case tables stay valid.
    sr::PoolScope m_Pool;
};

sr::String* Text(const char* text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}

TEST_F(SetupCoroutineTest, InvokeMoveNextStepsTheEnumeratorUntilItEnds)
{
    sr::Ref<Receiver> receiver = sr::New<Receiver>();
    // Keeps the enumerator object alive across the steps, since InvokeMoveNext receives only a raw
    // pointer.
    sr::Ref<sr::Object> routine = receiver->Twice().object;
    std::vector<bool> steps;
    for (int i = 0; i < 3; ++i)
    {
        // Reset before each step, so a true can come only from the write through the address.
        bool moved = false;
        SetupCoroutine::InvokeMoveNext(routine.Get(), sr::IntPtr(reinterpret_cast<intptr_t>(&moved)));
        steps.push_back(moved);
    }
    EXPECT_EQ(steps, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(sr::RaisedClassName([&] { SetupCoroutine::InvokeMoveNext(routine.Get(), sr::IntPtr(0)); }),
              "System.ArgumentException");
}

TEST_F(SetupCoroutineTest, InvokeMemberConvertsAsTheBinderDoesAndRefusesWhatFitsNoMethod)
{
    sr::Ref<Receiver> receiver = sr::New<Receiver>();
    struct Case
    {
        const char* method;
        sr::Object* value;
        const char* raised;
        std::vector<std::string> calls;
    };
    // The integer 3, the float 2.5 and the 64-bit -4 all widen to double. The string "3" is not
    // parsed and is refused. TakeDouble with null looks for a method without parameters and finds
    // none, which ends in the same exception as an absent name.
    const Case cases[] = {
        {"TakeDouble", sr::Autorelease(sr::BoxValue(int32_t(3))), "", {"double 30"}},
        {"TakeDouble", sr::Autorelease(sr::BoxValue(2.5f)), "", {"double 25"}},
        {"TakeDouble", sr::Autorelease(sr::BoxValue(int64_t(-4))), "", {"double -40"}},
        {"TakeBehaviour", receiver.Get(), "", {"behaviour"}},
        {"TakeDouble", Text("3"), "System.MissingMethodException", {}},
        {"TakeDouble", nullptr, "System.MissingMethodException", {}},
        {"Absent", nullptr, "System.MissingMethodException", {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.method);
        g_ReceiverCalls.clear();
        EXPECT_EQ(sr::RaisedClassName([&] { SetupCoroutine::InvokeMember(receiver.Get(), Text(test.method), test.value); }),
                  test.raised);
        // The calls are checked for the failing cases too, which shows that a refused value did
        // not reach the method.
        EXPECT_EQ(g_ReceiverCalls, test.calls);
    }
    sr::Object* answer = SetupCoroutine::InvokeMember(receiver.Get(), Text("Answer"), nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(sr::Unbox<int32_t>(answer), 42) << "the method's result comes back boxed";
    EXPECT_EQ(sr::RaisedClassName([&] { SetupCoroutine::InvokeMember(nullptr, Text("Answer"), nullptr); }),
              "System.NullReferenceException");
}

TEST_F(SetupCoroutineTest, ReapplyDrivenPropertiesRunsItsHandlersInTheOrderTheyWereAdded)
{
    using KolviEngine::RectTransform;
    sr::Ref<RectTransform> driven = sr::New<RectTransform>();
    RectTransform::SendReapplyDrivenProperties(driven.Get()); // no handler: nothing happens
    // The lambda captures driven by reference, so it must be removed from the static event before
    // this test returns. "other" would reveal that a different transform was handed over.
    auto first = KolviEngine::ReapplyDrivenProperties::FromLambda(
        [&](sr::Ref<RectTransform> rect) { g_ReceiverCalls.push_back(rect.Get() == driven.Get() ? "first" : "other"); });
    auto second = KolviEngine::ReapplyDrivenProperties::FromLambda([](sr::Ref<RectTransform>) { g_ReceiverCalls.push_back("second"); });
    RectTransform::add_reapplyDrivenProperties(first);
    RectTransform::add_reapplyDrivenProperties(second);
    RectTransform::SendReapplyDrivenProperties(driven.Get());
    RectTransform::remove_reapplyDrivenProperties(first);
    RectTransform::SendReapplyDrivenProperties(driven.Get());
    // The event outlives the test, so the last handler is taken off to keep later sends from
    // adding to the log.
    RectTransform::remove_reapplyDrivenProperties(second);
    // The first send with handlers gives "first" and "second"; after the first is removed, the
    // next send adds only another "second".
    EXPECT_EQ(g_ReceiverCalls, (std::vector<std::string>{"first", "second", "second"}));
}

} // namespace
