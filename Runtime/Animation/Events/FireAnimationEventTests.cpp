// Animation events fired into real script behaviours: the argument each parameter type takes,
// the context a handler sees, the order over several scripts, and what is refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Runtime/Animation/Events/FireAnimationEvent.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Animation/Events/EventScriptsTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Animation.h"
#include "Testing/FrameDriver.h"
#include "Testing/LogCapture.h"

namespace AnimationEventScripts
{
// Both the KV_REFLECT registrations below and the fixture's m_Environment use this name. The
// environment passes it to LoadAssemblies next to the engine's assembly, so the two uses have to
// agree.
constexpr const char* kEventTestAssembly = "AnimationEventTestAssembly.dll";
// Handlers append one entry per call and the tests compare the whole vector, so a missing,
// repeated or reordered call shows up as a mismatch. It is global and outlives a test, which is
// why the fixture clears it.
std::vector<std::string> g_Calls;

// Angry has the value 5, the same as the intParameter set by Event(), so an enumeration handler
// fed from the int field receives a declared member and records "mood 5".
enum class Mood : int32_t
{
    Calm = 0,
    Angry = 5,
};
KV_ENUM(Mood, "Tests", "Mood", kEventTestAssembly)
{
    e.Member("Calm", Mood::Calm);
    e.Member("Angry", Mood::Angry);
}

// Each method stands for one way FireAnimationEvent can treat a signature: called by the bridge in
// one step, given an argument by CallWithEventArgument, or refused. The text a method records
// starts with a tag of its own, so a call that lands in the wrong method is visible too.
class EventReceiver : public KolviEngine::UserBehaviour
{
    KV_CLASS(EventReceiver, KolviEngine::UserBehaviour)
public:
    void Plain() { g_Calls.push_back("plain"); }
    // std::to_string prints a float with six decimals, so 2.5 is recorded as "float 2.500000", the
    // exact text the tests expect.
    void TakeFloat(float value) { g_Calls.push_back("float " + std::to_string(value)); }
    void TakeInt(int32_t value) { g_Calls.push_back("int " + std::to_string(value)); }
    void TakeMood(Mood mood) { g_Calls.push_back("mood " + std::to_string(int32_t(mood))); }
    void TakeString(sr::String* text) { g_Calls.push_back("string " + (text ? text->ToUtf8() : "null")); }
    // Null is an ordinary argument here: an event that references no object still calls the
    // method, through InvokeBehaviourMethodWithNull.
    void TakeComponent(KolviEngine::Component* component)
    {
        g_Calls.push_back(component ? "component" : "component null");
    }
    // Flattens the record built by ScriptRecordOf into one line. The source is 1 with a state
    // sender, 2 with clip info alone and 0 with neither; the clip number is read from the bytes
    // copied out of the caller's AnimatorClipInfo and is expected to be 0 when none was passed.
    void TakeEvent(KolviEngine::AnimationEvent* event)
    {
        g_Calls.push_back("event " + event->m_FunctionName->ToUtf8() + " source " + std::to_string(event->m_Source) +
                          (event->m_StateSender ? " with state" : " without state") + " int " +
                          std::to_string(event->m_IntParameter) + " clip " +
                          std::to_string(event->m_AnimatorClipInfo.m_ClipInstanceID));
    }
    // This method and the next have signatures that cannot be filled, one by its count of
    // parameters and one by its parameter type. Their entries in g_Calls would appear only if such
    // a call were made after all.
    void TakeTwo(int32_t, int32_t) { g_Calls.push_back("two"); }
    void TakeClipInfo(KolviEngine::AnimatorClipInfo) { g_Calls.push_back("clip info"); }
    void DestroyNow()
    {
        // The flag is recorded after the attempt, which works because the refused destruction
        // leaves this script and its object alive to go on.
        KolviEngine::Object::DestroyImmediate(get_gameObject().Get());
        g_Calls.push_back(std::string("destroy ") + (IsDestroyImmediateForbidden() ? "forbidden" : "allowed"));
    }
    // The part up to the co_yield runs inside the firing; the rest waits for a later frame, so the
    // two entries show when each half ran.
    sr::Enumerator Routine()
    {
        g_Calls.push_back("routine 1");
        co_yield nullptr;
        g_Calls.push_back("routine 2");
    }
};
KV_REFLECT(EventReceiver, "Tests", "EventReceiver", kEventTestAssembly)
{
    KV_M(Plain);
    KV_M(TakeFloat);
    KV_M(TakeInt);
    KV_M(TakeMood);
    KV_M(TakeString);
    KV_M(TakeComponent);
    KV_M(TakeEvent);
    KV_M(TakeTwo);
    KV_M(TakeClipInfo);
    KV_M(DestroyNow);
    KV_M(Routine);
}

// A second script with one of the receiver's methods.
class SecondReceiver : public KolviEngine::UserBehaviour
{
    KV_CLASS(SecondReceiver, KolviEngine::UserBehaviour)
public:
    // The text differs from EventReceiver's "plain", so with both scripts on one object the
    // recorded order tells which was called first.
    void Plain() { g_Calls.push_back("second plain"); }
};
KV_REFLECT(SecondReceiver, "Tests", "SecondReceiver", kEventTestAssembly)
{
    KV_M(Plain);
}

// A script whose handler runs what the test gives it (g_OnPlain) after noting its call.
std::function<void(KolviEngine::UserBehaviour&)> g_OnPlain;
class Rearranger : public KolviEngine::UserBehaviour
{
    KV_CLASS(Rearranger, KolviEngine::UserBehaviour)
public:
    void Plain()
    {
        // Noted before the hook runs, so the entry keeps its place in the order whatever the hook
        // does to the object's components.
        g_Calls.push_back("rearranger plain");
        // Calling an empty std::function throws, and several tests add this script without setting
        // a hook.
        if (g_OnPlain)
            g_OnPlain(*this);
    }
};
KV_REFLECT(Rearranger, "Tests", "Rearranger", kEventTestAssembly)
{
    KV_M(Plain);
}

// The receiver's float method under the same name, taking an int: a script changed between two
// firings.
class RetypedReceiver : public KolviEngine::UserBehaviour
{
    KV_CLASS(RetypedReceiver, KolviEngine::UserBehaviour)
public:
    // With the values from Event() the old signature would record 2.5 and this one records 5, so
    // the text shows which class's parameter type chose the argument.
    void TakeFloat(int32_t value) { g_Calls.push_back("retyped int " + std::to_string(value)); }
};
KV_REFLECT(RetypedReceiver, "Tests", "RetypedReceiver", kEventTestAssembly)
{
    KV_M(TakeFloat);
}
} // namespace AnimationEventScripts

namespace
{
using namespace AnimationEventScripts;
using animationevents::testing::EventScriptsEnvironment;
using Calls = std::vector<std::string>;

// Supplies an engine environment for one test, a receiver on a game object and a filled event.
// Objects that a test creates and leaves behind are destroyed by the environment's destructor.
class FireAnimationEventTest : public ::testing::Test
{
protected:
    FireAnimationEventTest() { g_Calls.clear(); }
    // Hooks may capture a test's locals by reference, so none may stay in the global once the test
    // is over. This body runs before the members are destroyed, hence before the environment tears
    // down the scripts that could call the hook.
    ~FireAnimationEventTest() override { g_OnPlain = nullptr; }

    // Makes a new object on every call and points m_Receiver at its script; an earlier object
    // stays alive until the environment goes. The transform takes component index 0 and the
    // receiver index 1, which the tests that work by index rely on.
    Kolvi::GameObject& ObjectWithReceiver()
    {
        Kolvi::GameObject& gameObject = CreateGameObjectWithTransform("animated");
        m_Receiver = &EventScriptsEnvironment::AddScript(gameObject, EventReceiver::Class());
        return gameObject;
    }
    // The float, int and string fields hold values that cannot be mistaken for one another, so a
    // handler given the wrong field records the wrong text. The object reference is left unset, so
    // an object parameter gets null unless the test assigns one.
    static AnimationEvent Event(const char* functionName)
    {
        AnimationEvent event;
        event.time = 0.5f;
        event.functionName = functionName;
        event.data = "payload";
        event.floatParameter = 2.5f;
        event.intParameter = 5;
        return event;
    }

    // Declaration order matters: the environment is built first and destroyed last, so the object
    // model is there for as long as the members below it. The log capture is built after it and so
    // does not take in messages from the environment's setup.
    EventScriptsEnvironment m_Environment{kEventTestAssembly};
    FrameDriver m_Frames;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    // Not owned. It is null until ObjectWithReceiver() runs, so a test has to call that before
    // firing on it.
    UserBehaviour* m_Receiver = nullptr;

    // Matches a part of a message, so a test can check the beginning of a long text and leave out
    // the rest.
    bool Logged(const std::string& text) const
    {
        for (const CapturedLogMessage& message : m_Log.GetMessages())
            if (message.message.find(text) != std::string::npos)
                return true;
        return false;
    }
    bool NothingLogged() const { return m_Log.GetMessages().empty(); }
};

TEST_F(FireAnimationEventTest, EachParameterTypeReceivesItsField)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    // The first three are called by the bridge's one-argument call itself, and the last three go
    // on to CallWithEventArgument. TakeMood receives the event's int 5, and TakeComponent is
    // called with null because the event references nothing.
    const struct
    {
        const char* method;
        const char* received;
    } cases[] = {
        {"Plain", "plain"},
        {"TakeFloat", "float 2.500000"},
        {"TakeInt", "int 5"},
        {"TakeMood", "mood 5"},
        {"TakeString", "string payload"},
        {"TakeComponent", "component null"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.method);
        g_Calls.clear();
        AnimationEvent event = Event(c.method);
        EXPECT_TRUE(FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr));
        EXPECT_EQ(g_Calls, Calls{c.received});
    }
    // The log is not cleared between the cases, so this covers all of them at once.
    EXPECT_TRUE(NothingLogged());
    (void)gameObject;
}

TEST_F(FireAnimationEventTest, ComponentParameterGetsAReferencedComponentAndRefusesATexture)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    AnimationEvent event = Event("TakeComponent");
    // The receiver serves as its own argument: it is a component, so it passes the class check for
    // the parameter.
    event.objectReferenceParameter = PPtr<Object>(m_Receiver);
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_Calls, Calls{"component"});

    g_Calls.clear();
    // A live object of the wrong class is treated differently from no object at all: the type
    // falls back to kOther, the method is not called and an error is logged.
    auto* texture = CreateObject<Texture2D>(kMemTexture);
    event.objectReferenceParameter = PPtr<Object>(texture);
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_TRUE(Logged("Failed to call AnimationEvent TakeComponent of class EventReceiver.\nThe function "
                               "must have either 0 or 1 parameters and the parameter can only be: string, float, "
                               "int, enum, Object and AnimationEvent."))
        ;
    (void)gameObject;
}

TEST_F(FireAnimationEventTest, UnfillableParametersAreLoggedAndTheOtherScriptsStillCalled)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    for (const char* method : {"TakeTwo", "TakeClipInfo"})
    {
        SCOPED_TRACE(method);
        m_Log.Clear();
        AnimationEvent event = Event(method);
        // The result is true although no method ran: it tells that the object was active, not that
        // a handler was found or could be called.
        EXPECT_TRUE(FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr));
        EXPECT_TRUE(g_Calls.empty());
        EXPECT_TRUE(Logged(std::string("Failed to call AnimationEvent ") + method + " of class EventReceiver."));
    }
    (void)gameObject;
}

TEST_F(FireAnimationEventTest, AnAnimationEventParameterSeesWhatFiredIt)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    AnimationEvent event = Event("TakeEvent");
    sr::Ref<KolviEngine::AnimationState> state = sr::New<KolviEngine::AnimationState>();
    // A state sender without clip info gives source 1 and leaves the clip number at 0.
    FireAnimationEvent(event, *m_Receiver, reinterpret_cast<ScriptingObjectPtr>(state.Get()), nullptr, nullptr);
    AnimatorStateInfo stateInfo;
    AnimatorClipInfo clipInfo{77, 1};
    // The same event is fired again with animator context and no state, which gives source 2 and
    // the clip number 77 from clipInfo. "without state" also shows that nothing of the first
    // firing's sender was left over.
    FireAnimationEvent(event, *m_Receiver, nullptr, &stateInfo, &clipInfo);
    EXPECT_EQ(g_Calls, (Calls{"event TakeEvent source 1 with state int 5 clip 0",
                              "event TakeEvent source 2 without state int 5 clip 77"}));
    // The context is only there during the call.
    EXPECT_EQ(event.stateSender, nullptr);
    EXPECT_EQ(event.animatorClipInfo, nullptr);
    (void)gameObject;
}

TEST_F(FireAnimationEventTest, EveryScriptWithTheMethodIsCalledInComponentOrder)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    EventScriptsEnvironment::AddScript(gameObject, SecondReceiver::Class());
    AnimationEvent event = Event("Plain");
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_Calls, (Calls{"plain", "second plain"}));

    g_Calls.clear();
    AnimationEvent unknown = Event("NoSuchMethod");
    // An unknown name differs from a method that cannot be filled: the bridge finds no method, so
    // the walk moves on before anything could be logged.
    EXPECT_TRUE(FireAnimationEvent(unknown, *m_Receiver, nullptr, nullptr, nullptr));
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_TRUE(NothingLogged());
}

TEST_F(FireAnimationEventTest, AScriptRebuiltWithAnotherClassIsCalledThroughItsOwnMethod)
{
    ObjectWithReceiver();
    AnimationEvent event = Event("TakeFloat");
    AnimationEvent unknown = Event("Plain");
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    FireAnimationEvent(unknown, *m_Receiver, nullptr, nullptr, nullptr);
    // The component stays the same and only its class changes. The same event must now reach the
    // int method and record "retyped int 5"; a lookup still tied to the old class would call the
    // float method or find Plain.
    m_Receiver->SetClass(&RetypedReceiver::Class());
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    // The new class has no method of the name the old one had.
    FireAnimationEvent(unknown, *m_Receiver, nullptr, nullptr, nullptr);
    m_Receiver->SetClass(&EventReceiver::Class());
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_Calls, (Calls{"float 2.500000", "plain", "retyped int 5", "float 2.500000"}));
    EXPECT_TRUE(NothingLogged());
}

TEST_F(FireAnimationEventTest, AnInactiveGameObjectCallsNothing)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    gameObject.Deactivate(kNormalDeactivate);
    AnimationEvent event = Event("Plain");
    EXPECT_FALSE(FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr));
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(FireAnimationEventTest, ImmediateDestructionInsideAHandlerIsRefused)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    // The id is kept because it can be looked up after a destruction, when the reference itself
    // could no longer be used.
    const int32_t id = gameObject.GetInstanceID();
    AnimationEvent event = Event("DestroyNow");
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_Calls, Calls{"destroy forbidden"});
    EXPECT_NE(DereferenceInstanceID(id), nullptr);
    // The flag is back to what it was before the firing, so later code may destroy immediately
    // again.
    EXPECT_FALSE(IsDestroyImmediateForbidden());
    EXPECT_FALSE(NothingLogged());
}

TEST_F(FireAnimationEventTest, AnEnumeratorResultRunsAsACoroutine)
{
    ObjectWithReceiver();
    m_Frames.RunFrame();
    g_Calls.clear();
    AnimationEvent event = Event("Routine");
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    // The first half has run by the time the firing returns; one more frame resumes the coroutine
    // past its yield.
    EXPECT_EQ(g_Calls, Calls{"routine 1"});
    m_Frames.RunFrame();
    EXPECT_EQ(g_Calls, (Calls{"routine 1", "routine 2"}));
}
TEST_F(FireAnimationEventTest, DisabledScriptsAreCalledTooInComponentOrder)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    EventScriptsEnvironment::AddScript(gameObject, SecondReceiver::Class()).SetEnabled(false);
    EventScriptsEnvironment::AddScript(gameObject, Rearranger::Class());
    // The walk checks that the game object is active and that a script has its scripting object,
    // but not whether the script is enabled. Two of the three are disabled here and all are
    // called.
    m_Receiver->SetEnabled(false);
    AnimationEvent event = Event("Plain");
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_Calls, (Calls{"plain", "second plain", "rearranger plain"}));
}

TEST_F(FireAnimationEventTest, TheObjectKeepsItsScriptListUntilItsComponentsChange)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    UserBehaviour& second = EventScriptsEnvironment::AddScript(gameObject, SecondReceiver::Class());
    using Entry = Kolvi::GameObject::ScriptBehaviourEntry;
    // Reads the list afresh on each call and copies it into plain pairs, so an expectation
    // compares both the scripts and their component indices.
    auto listed = [&] {
        std::vector<std::pair<Kolvi::Component*, int32_t>> entries;
        for (const Entry& entry : gameObject.GetScriptBehaviours())
            entries.emplace_back(entry.behaviour, entry.componentIndex);
        return entries;
    };
    using Entries = std::vector<std::pair<Kolvi::Component*, int32_t>>;
    EXPECT_EQ(listed(), (Entries{{m_Receiver, 1}, {&second, 2}})) << "the transform is no script";
    // The list is made again only for another component set: the set it was made for stays.
    const uint64_t listedSet = gameObject.GetComponentSetVersion();
    m_Receiver->SetClass(&SecondReceiver::Class());
    AnimationEvent event = Event("Plain");
    FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr);
    EXPECT_EQ(gameObject.GetComponentSetVersion(), listedSet) << "kept across sends and a script's class change";
    EXPECT_EQ(g_Calls, (Calls{"second plain", "second plain"})) << "the rebound class's method";

    UserBehaviour& third = EventScriptsEnvironment::AddScript(gameObject, Rearranger::Class());
    EXPECT_NE(gameObject.GetComponentSetVersion(), listedSet) << "a script added makes the list again";
    EXPECT_EQ(listed(), (Entries{{m_Receiver, 1}, {&second, 2}, {&third, 3}}));
    // Moves the third script from index 3 to index 1, which pushes the receiver to 2 and the
    // second script to 3.
    gameObject.MoveComponentEntry(3, 1);
    EXPECT_EQ(listed(), (Entries{{&third, 1}, {m_Receiver, 2}, {&second, 3}}));
    // Index 2 now holds the receiver, so m_Receiver must not be used from here on; the next firing
    // goes through the third script instead.
    gameObject.RemoveComponentAtIndex(2);
    EXPECT_EQ(listed(), (Entries{{&third, 1}, {&second, 2}}));
    g_Calls.clear();
    FireAnimationEvent(event, third, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_Calls, (Calls{"rearranger plain", "second plain"}));
}

// A handler that changes the object's components mid-send: the walk goes on by component index,
// over the components as they are after each call.
TEST_F(FireAnimationEventTest, AHandlerThatChangesTheComponentsIsFollowedByIndex)
{
    struct Case
    {
        const char* name;
        // (object, the first receiver, the rearranger, the script after it)
        std::function<void(Kolvi::GameObject&, UserBehaviour&, UserBehaviour&, UserBehaviour&)> change;
        Calls expected;
    };
    // Each case starts with the transform at 0, the first receiver at 1, the rearranger at 2 and
    // the last script at 3. The change happens while index 2 is being called, so the walk goes on
    // at 3 whatever is there by then.
    const std::vector<Case> cases = {
        {"adds a script: called in the same send",
         [](Kolvi::GameObject& gameObject, UserBehaviour&, UserBehaviour&, UserBehaviour&) {
             EventScriptsEnvironment::AddScript(gameObject, EventReceiver::Class());
         },
         {"plain", "rearranger plain", "second plain", "plain"}},
        {"removes a later script: not called",
         [](Kolvi::GameObject& gameObject, UserBehaviour&, UserBehaviour&, UserBehaviour& after) {
             gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&after));
         },
         {"plain", "rearranger plain"}},
        {"removes an earlier script: the next index is one past the script that took the handler's",
         [](Kolvi::GameObject& gameObject, UserBehaviour& first, UserBehaviour&, UserBehaviour&) {
             // The rearranger drops to index 1 and the last script to 2. The walk goes on at 3,
             // past the end, so the last script is skipped.
             gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&first));
         },
         {"plain", "rearranger plain"}},
        {"moves a later script ahead of the handler's: the walk by index meets the handler's script again",
         [](Kolvi::GameObject& gameObject, UserBehaviour&, UserBehaviour&, UserBehaviour& after) {
             // The order becomes last script 1, first receiver 2, rearranger 3, and the script
             // added next lands at 4. Going on at 3 calls the rearranger a second time, then the
             // new script.
             gameObject.MoveComponentEntry(gameObject.GetComponentIndex(&after), 1);
             EventScriptsEnvironment::AddScript(gameObject, SecondReceiver::Class());
         },
         {"plain", "rearranger plain", "rearranger plain", "second plain"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_Calls.clear();
        Kolvi::GameObject& gameObject = ObjectWithReceiver();
        // Kept apart from m_Receiver, which the next case points at a new object.
        UserBehaviour& first = *m_Receiver;
        UserBehaviour& rearranger = EventScriptsEnvironment::AddScript(gameObject, Rearranger::Class());
        UserBehaviour& after = EventScriptsEnvironment::AddScript(gameObject, SecondReceiver::Class());
        bool changed = false;
        g_OnPlain = [&](KolviEngine::UserBehaviour&) {
            // Makes the change once per case. In the moving case the rearranger is called twice,
            // and a second change would add one more script and one more "second plain".
            if (!std::exchange(changed, true))
                c.change(gameObject, first, rearranger, after);
        };
        AnimationEvent event = Event("Plain");
        EXPECT_TRUE(FireAnimationEvent(event, first, nullptr, nullptr, nullptr));
        EXPECT_EQ(g_Calls, c.expected);
        EXPECT_FALSE(IsDestroyImmediateForbidden());
        // The hook refers to locals of this iteration, so it is dropped before they go out of
        // scope.
        g_OnPlain = nullptr;
    }
}

TEST_F(FireAnimationEventTest, AHandlerThatDestroysItsObjectLetsTheOtherScriptsRunAndTheObjectGoesAfter)
{
    Kolvi::GameObject& gameObject = ObjectWithReceiver();
    EventScriptsEnvironment::AddScript(gameObject, Rearranger::Class());
    EventScriptsEnvironment::AddScript(gameObject, SecondReceiver::Class());
    const int32_t id = gameObject.GetInstanceID();
    // Destroy, unlike DestroyImmediate, is accepted inside a handler because it takes effect
    // later: the walk still reaches the script after this one, and the object is gone after the
    // next frame.
    g_OnPlain = [](KolviEngine::UserBehaviour& self) { KolviEngine::Object::Destroy(self.get_gameObject().Get()); };
    AnimationEvent event = Event("Plain");
    EXPECT_TRUE(FireAnimationEvent(event, *m_Receiver, nullptr, nullptr, nullptr));
    EXPECT_EQ(g_Calls, (Calls{"plain", "rearranger plain", "second plain"}));
    EXPECT_NE(DereferenceInstanceID(id), nullptr) << "until the frame's destruction";
    g_OnPlain = nullptr;
    m_Frames.RunFrame();
    EXPECT_EQ(DereferenceInstanceID(id), nullptr);
}
} // namespace
