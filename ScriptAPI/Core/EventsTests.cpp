// Engine events: the order of persistent and runtime listeners, changes during an invocation,
// listeners whose engine object is gone, and the fixed arguments of persistent listeners.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/Core/Events.h"

namespace {

using KolviEngine::EngineAction;
using KolviEngine::EngineEvent;
using KolviEngine::PersistentListener;
using KolviEngine::PersistentListenerMode;

// The log the assertions compare. Listeners append to it as they run, so its text records who ran,
// in which order and with which values.
std::string g_EventTrace;

// A listener with an engine object: alive while its native address is set.
class EventProbe : public KolviEngine::Object
{
    // The class entry behind EventProbe::Class(), which the argument tests hand to FindMethod.
    KV_CLASS(EventProbe, KolviEngine::Object)
public:
    void Fire() { g_EventTrace += Label() + "!"; }
    void TakeInt(int32_t value) { g_EventTrace += Label() + std::to_string(value) + ";"; }
    // A null reference is written as "null;", so a call that arrives with a null argument can be
    // told from a call that never ran.
    void TakeProbe(EventProbe* other) { g_EventTrace += Label() + (other ? "probe;" : "null;"); }
    void TakeIntAndFloat(int32_t number, float fraction)
    {
        g_EventTrace += Label() + std::to_string(number) + "," + std::to_string(fraction) + ";";
    }
    // The text comes as a plain pointer and may be null. Events that carry an sr::Ref to a string
    // still reach this method when it is a persistent listener.
    void TakeFour(int32_t number, float fraction, sr::String* text, bool flag)
    {
        g_EventTrace += Label() + std::to_string(number) + "," + std::to_string(fraction) + "," +
                        (text ? text->ToUtf8() : "null") + "," + (flag ? "yes" : "no") + ";";
    }

    // The instance ID picks the letter: Probe(0) writes "A" and Probe(3) writes "D". IDs must stay
    // between 0 and 25 to give a capital letter, and two probes in one test need different IDs to
    // be told apart.
    std::string Label() const { return std::string(1, char('A' + m_InstanceID)); }
};

// Persistent listeners name their method as text and FindMethod looks it up by name, so a probe
// method has to be listed here before either can reach it. Bind takes the member pointer instead.
KV_REFLECT(EventProbe, "ScriptApiTests", "EventProbe", "ScriptApiTests.dll")
{
    KV_M(Fire);
    KV_M(TakeInt);
    KV_M(TakeProbe);
    KV_M(TakeIntAndFloat);
    KV_M(TakeFour);
}

// Gives each test an empty trace and a pool that keeps its probes alive, with helpers that build
// live targets and persistent listeners.
class EngineEventTest : public ::testing::Test
{
protected:
    // The framework constructs a new fixture for each test, so no trace carries over from the test
    // before.
    EngineEventTest() { g_EventTrace.clear(); }

    // Returns a plain pointer that the autorelease pool keeps alive, so tests can use a probe
    // without holding a reference.
    EventProbe* Probe(int32_t id)
    {
        sr::Ref<EventProbe> probe = sr::New<EventProbe>();
        probe->m_InstanceID = id;
        // Any value other than zero makes the probe count as alive. The ID is added in, so
        // Probe(3) gets 0x1003; a test "destroys" the probe by setting this field back to zero.
        probe->m_CachedPtr = sr::IntPtr(0x1000 + id);
        return sr::Autorelease(std::move(probe));
    }
    // Fills in only the target, the method name and the mode. The listener already comes with its
    // arguments object, so a test that needs a stored value writes it there afterwards.
    static sr::Ref<PersistentListener> Persistent(EventProbe* target, const char* method, PersistentListenerMode mode)
    {
        sr::Ref<PersistentListener> listener = sr::New<PersistentListener>();
        listener->instance = target;
        listener->methodName = sr::String::FromUtf8(method);
        listener->mode = int32_t(mode);
        return listener;
    }

    // As a member it is ready before the constructor body runs and lasts for the whole test, so
    // every pointer from Probe() stays valid until the fixture goes.
    sr::PoolScope m_Pool;
};

TEST_F(EngineEventTest, PersistentListenersRunBeforeRuntimeOnesInTheOrderAdded)
{
    sr::Ref<EngineEvent<>> event = sr::New<EngineEvent<>>();
    event->Invoke();
    EXPECT_EQ(g_EventTrace, "") << "no listeners, nothing runs";

    event->AddListener(EngineAction<>::Bind<&EventProbe::Fire>(Probe(1)));
    event->AddListener(EngineAction<>::Bind<&EventProbe::Fire>(Probe(2)));
    // Added last but run first: A is persistent, B and C are runtime listeners, so the trace is
    // "A!B!C!" and not "B!C!A!".
    event->AddPersistentListener(Persistent(Probe(0), "Fire", PersistentListenerMode::Void));
    event->Invoke();
    EXPECT_EQ(g_EventTrace, "A!B!C!");

    g_EventTrace.clear();
    event->RemoveAllListeners();
    event->Invoke();
    EXPECT_EQ(g_EventTrace, "A!") << "removing all listeners leaves the persistent ones";
}

TEST_F(EngineEventTest, AListenerAddedDuringAnInvocationRunsFromTheNextOne)
{
    sr::Ref<EngineEvent<>> event = sr::New<EngineEvent<>>();
    // The listener captures a plain pointer, because a counted reference would make the event own
    // itself through its own listener. The local reference keeps the event alive during both
    // calls.
    EngineEvent<>* raw = event.Get();
    bool added = false;
    event->AddListener(EngineAction<>::FromLambda([raw, &added] {
        g_EventTrace += "outer;";
        // The guard lets only the first run add a listener; without it each invocation would add
        // one more.
        if (!added)
        {
            added = true;
            raw->AddListener(EngineAction<>::FromLambda([] { g_EventTrace += "late;"; }));
        }
    }));
    event->Invoke();
    EXPECT_EQ(g_EventTrace, "outer;");
    // The first call ran only "outer;" although "late;" was added in the middle of it. The second
    // call runs both, which gives "outer;outer;late;" in total.
    event->Invoke();
    EXPECT_EQ(g_EventTrace, "outer;outer;late;");
}

TEST_F(EngineEventTest, ListenersWhoseEngineObjectIsGoneAreSkipped)
{
    sr::Ref<EngineEvent<>> event = sr::New<EngineEvent<>>();
    EventProbe* gone = Probe(0);
    EventProbe* deadPersistent = Probe(3);
    event->AddPersistentListener(Persistent(deadPersistent, "Fire", PersistentListenerMode::Void));
    event->AddListener(EngineAction<>::Bind<&EventProbe::Fire>(gone));
    event->AddListener(EngineAction<>::FromLambda([] { g_EventTrace += "plain;"; }));
    // The native addresses are cleared after both listeners are registered, so what is tested is a
    // target that dies while it is still in the event. The script objects themselves remain, held
    // by the pool.
    gone->m_CachedPtr = sr::IntPtr{};
    deadPersistent->m_CachedPtr = sr::IntPtr{};
    event->Invoke();
    EXPECT_EQ(g_EventTrace, "plain;") << "a plain script object target always runs";
}

TEST_F(EngineEventTest, RemovingByTargetAndMethodTakesEveryDuplicateAndNoPersistentCall)
{
    sr::Ref<EngineEvent<>> event = sr::New<EngineEvent<>>();
    EventProbe* probe = Probe(1);
    sr::Ref<EngineAction<>> fire = EngineAction<>::Bind<&EventProbe::Fire>(probe);
    event->AddPersistentListener(Persistent(probe, "Fire", PersistentListenerMode::Void));
    // The same action goes in twice and makes two runtime calls. One RemoveListener has to take
    // both, or the count below would be 1.
    event->AddListener(fire);
    event->AddListener(fire);
    event->RemoveListener(fire);
    // The count covers runtime calls only. The persistent call to the same target and method is
    // not in it and still writes "B!".
    EXPECT_EQ(event->Calls()->RuntimeCallCount(), 0);
    event->Invoke();
    EXPECT_EQ(g_EventTrace, "B!");
}

TEST_F(EngineEventTest, RemovingAListenerNeverAddedOnlyMarksTheListForARebuild)
{
    sr::Ref<EngineEvent<>> event = sr::New<EngineEvent<>>();
    EventProbe* probe = Probe(1);
    event->AddListener(EngineAction<>::Bind<&EventProbe::Fire>(probe));
    // The first invocation brings the call list up to date, so the flag is known to be clear
    // before the removal.
    event->Invoke();
    ASSERT_FALSE(event->Calls()->NeedsUpdate());
    // Same method but another target, so nothing matches and the count stays at 1. The flag is set
    // all the same, and the next invocation must still run the listener exactly once.
    event->RemoveListener(EngineAction<>::Bind<&EventProbe::Fire>(Probe(2)));
    EXPECT_TRUE(event->Calls()->NeedsUpdate());
    EXPECT_EQ(event->Calls()->RuntimeCallCount(), 1);
    event->Invoke();
    EXPECT_EQ(g_EventTrace, "B!B!");
}

TEST_F(EngineEventTest, EventsOfTwoThreeAndFourArgumentsPassThemInOrder)
{
    sr::Ref<sr::String> text = sr::String::FromUtf8("ace");

    sr::Ref<EngineEvent<int32_t, float>> two = sr::New<EngineEvent<int32_t, float>>();
    // In EventDefined mode the method receives the values given to Invoke, not a stored argument.
    // The name is looked up with the event's own parameter types.
    two->AddPersistentListener(Persistent(Probe(0), "TakeIntAndFloat", PersistentListenerMode::EventDefined));
    two->AddListener(EngineAction<int32_t, float>::Bind<&EventProbe::TakeIntAndFloat>(Probe(1)));
    two->Invoke(3, 0.5f);
    // std::to_string writes a float with six decimals, so 0.5f appears as "0.500000".
    EXPECT_EQ(g_EventTrace, "A3,0.500000;B3,0.500000;");

    g_EventTrace.clear();
    sr::Ref<EngineEvent<int32_t, sr::Ref<sr::String>, bool>> three =
        sr::New<EngineEvent<int32_t, sr::Ref<sr::String>, bool>>();
    three->AddListener(EngineAction<int32_t, sr::Ref<sr::String>, bool>::FromLambda(
        [](int32_t number, sr::Ref<sr::String> word, bool flag) {
            g_EventTrace += std::to_string(number) + word->ToUtf8() + (flag ? "+" : "-") + ";";
        }));
    three->Invoke(7, text, true);
    three->Invoke(8, text, false);
    EXPECT_EQ(g_EventTrace, "7ace+;8ace-;");

    g_EventTrace.clear();
    using Four = EngineEvent<int32_t, float, sr::Ref<sr::String>, bool>;
    sr::Ref<Four> four = sr::New<Four>();
    four->AddPersistentListener(Persistent(Probe(2), "TakeFour", PersistentListenerMode::EventDefined));
    // TakeIntAndFloat has two parameters and the event passes four values, so probe D never runs
    // and no "D" appears in the trace.
    four->AddPersistentListener(Persistent(Probe(3), "TakeIntAndFloat", PersistentListenerMode::EventDefined));
    EventProbe* runtimeTarget = Probe(4);
    // The lambda unwraps the counted reference into the plain pointer that TakeFour expects.
    four->AddListener(Four::Action::FromLambda(
        [runtimeTarget](int32_t number, float fraction, sr::Ref<sr::String> word, bool flag) {
            runtimeTarget->TakeFour(number, fraction, word.Get(), flag);
        }));
    four->Invoke(1, 2.0f, text, true);
    // The null text has to pass through both the persistent and the runtime path, so "null"
    // appears once for C and once for E.
    four->Invoke(5, -1.0f, nullptr, false);
    EXPECT_EQ(g_EventTrace, "C1,2.000000,ace,yes;E1,2.000000,ace,yes;C5,-1.000000,null,no;E5,-1.000000,null,no;")
        << "a persistent method of another parameter list is not found";
}

TEST_F(EngineEventTest, ACallOfSeveralArgumentsChecksTheCountAndEachPosition)
{
    EventProbe* probe = Probe(0);
    const sr::MethodInfo* takeFour = sr::FindMethod(&EventProbe::Class(), "TakeFour", 4, 0);
    ASSERT_NE(takeFour, nullptr);
    using Call = KolviEngine::InvokableCall<int32_t, float, sr::Ref<sr::String>, bool>;
    sr::Ref<Call> call = sr::New<Call>(probe, takeFour);
    // Builds four boxed arguments in which only the third varies, so a refusal can come only from
    // that position.
    auto arguments = [](sr::Ref<sr::Object> third) {
        sr::Ref<KolviEngine::EventArguments> array = KolviEngine::EventArguments::New(4);
        (*array)[0] = sr::BoxValue(int32_t(1));
        (*array)[1] = sr::BoxValue(1.0f);
        (*array)[2] = std::move(third);
        (*array)[3] = sr::BoxValue(true);
        return array;
    };
    // Two values for a method of four parameters: the count alone is enough to refuse the call.
    sr::Ref<KolviEngine::EventArguments> twoOnly = KolviEngine::EventArguments::New(2);
    EXPECT_EQ(sr::RaisedClassName([&] { call->Invoke(twoOnly.Get()); }), "System.ArgumentException");
    EXPECT_EQ(sr::RaisedClassName([&] { call->Invoke(arguments(sr::BoxValue(2.0f)).Get()); }),
              "System.ArgumentException")
        << "a float where the text goes";
    // Both refusals come before the target is called, so a bad argument list never leaves a call
    // half done.
    EXPECT_EQ(g_EventTrace, "") << "nothing ran";
    call->Invoke(arguments(sr::String::FromUtf8("x")).Get());
    call->Invoke(arguments(nullptr).Get());
    EXPECT_EQ(g_EventTrace, "A1,1.000000,x,yes;A1,1.000000,null,yes;") << "a null reference passes the check";
}

TEST_F(EngineEventTest, PersistentListenersPassTheirStoredArgument)
{
    sr::Ref<EngineEvent<float>> event = sr::New<EngineEvent<float>>();
    EventProbe* probe = Probe(0);
    sr::Ref<PersistentListener> withInt = Persistent(probe, "TakeInt", PersistentListenerMode::Int);
    withInt->arguments->intArgument = 7;
    event->AddPersistentListener(withInt);

    // An object argument of a class that does not fit the parameter arrives as null.
    sr::Ref<PersistentListener> withObject = Persistent(probe, "TakeProbe", PersistentListenerMode::Object);
    withObject->arguments->objectArgumentAssemblyTypeName = sr::String::FromUtf8("ScriptApiTests.EventProbe");
    sr::Ref<KolviEngine::GameObject> unrelated = sr::New<KolviEngine::GameObject>();
    // With an address set the object counts as alive, so the null that TakeProbe receives comes
    // from the class mismatch and not from a dead object.
    unrelated->m_CachedPtr = sr::IntPtr(0x2000);
    withObject->arguments->objectArgument = unrelated;
    event->AddPersistentListener(withObject);

    sr::Ref<PersistentListener> switchedOff = Persistent(probe, "TakeInt", PersistentListenerMode::Int);
    switchedOff->m_Enabled = 0;
    event->AddPersistentListener(switchedOff);
    // A method name that cannot be found drops this listener without raising, and the other
    // listeners still run.
    event->AddPersistentListener(Persistent(probe, "NoSuchMethod", PersistentListenerMode::Void));

    // Four listeners are registered and two run: the stored 7 is passed in place of 2.5, the unfit
    // object arrives as null, and the disabled and the unknown one write nothing.
    event->Invoke(2.5f);
    EXPECT_EQ(g_EventTrace, "A7;Anull;") << "the stored int whatever the event passed";
}

TEST_F(EngineEventTest, AListenerCallChecksItsArguments)
{
    EventProbe* probe = Probe(0);
    const sr::MethodInfo* takeInt = sr::FindMethod(&EventProbe::Class(), "TakeInt", 1, 0);
    ASSERT_NE(takeInt, nullptr);
    sr::Ref<KolviEngine::InvokableCall<int32_t>> call = sr::New<KolviEngine::InvokableCall<int32_t>>(probe, takeInt);
    sr::Ref<KolviEngine::EventArguments> empty = KolviEngine::EventArguments::New(0);
    sr::Ref<KolviEngine::EventArguments> wrong = KolviEngine::EventArguments::New(1);
    (*wrong)[0] = sr::BoxValue(1.5f);
    EXPECT_EQ(sr::RaisedClassName([&] { call->Invoke(empty.Get()); }), "System.ArgumentException");
    EXPECT_EQ(sr::RaisedClassName([&] { call->Invoke(wrong.Get()); }), "System.ArgumentException");
    // A null target for an instance method is refused when the call is constructed, before there
    // is anything to invoke.
    EXPECT_EQ(sr::RaisedClassName([&] { sr::New<KolviEngine::InvokableCall<int32_t>>(nullptr, takeInt); }),
              "System.ArgumentNullException");
    EXPECT_EQ(g_EventTrace, "") << "nothing ran";
}

} // namespace
