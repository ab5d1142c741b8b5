// The event dispatch over a handler interface, on script behaviours in the running engine.
#include "ScriptAPI/EventSystems/ExecuteEvents.h"

#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace ExecuteEventsTestTypes {

// The registrations below and the fixture's constructor share this name, so the test types and the
// assembly the fixture is given stay in step.
constexpr const char* kEventTestAssembly = "ExecuteEventsTests.dll";

class IPokeHandler
{
    KV_INTERFACE_CLASS(IPokeHandler)
    virtual void OnPoke(sr::Object* eventData) = 0;
};

// Counts its pokes; raises from OnPoke when told to.
class Poked : public KolviEngine::UserBehaviour, public IPokeHandler
{
    KV_CLASS(Poked, KolviEngine::UserBehaviour)
public:
    // Counts before raising, so a refused poke still shows that the handler was reached.
    void OnPoke(sr::Object*) override
    {
        ++pokes;
        if (raise)
            sr::Throw<sr::InvalidOperationException>("poke refused");
    }
    int pokes = 0;
    bool raise = false;
};

// A behaviour that handles nothing.
class Bystander : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bystander, KolviEngine::UserBehaviour)
};

// Event data with a class of its own, used to check both the accepted and the refused type.
class PokeData : public sr::Object
{
    KV_CLASS(PokeData, sr::Object)
};

KV_INTERFACE(IPokeHandler, "Tests", "IPokeHandler", kEventTestAssembly) {}
KV_REFLECT(Poked, "Tests", "Poked", kEventTestAssembly)
{
    // Tells the script class about the interface, which the IsSubclassOf test in
    // ShouldSendToComponent relies on. The C++ base class alone serves the dynamic_cast in
    // AsHandler; a handler needs both.
    b.Implements<IPokeHandler>();
}
KV_REFLECT(Bystander, "Tests", "Bystander", kEventTestAssembly) {}
KV_REFLECT(PokeData, "Tests", "PokeData", kEventTestAssembly) {}

namespace {

using KolviEngine::EventSystems::ExecuteEvents;
using KolviEngine::GameObject;

class ExecuteEventsTest : public ScriptApiTesting::EngineTest
{
protected:
    ExecuteEventsTest() : EngineTest(&RegisterClasses, {kEventTestAssembly}) {}

    // Static, because the constructor passes it on as a plain function pointer.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    // A child of `parent` (none for null).
    GameObject* Child(const char* name, GameObject* parent)
    {
        GameObject* object = NewGameObject(name);
        if (parent)
            TransformOf(object)->SetParent(TransformOf(parent));
        return object;
    }
    // The lambda captures nothing, so it converts to the function pointer EventFunction expects.
    // Null event data is fine here because Poked ignores it.
    static bool Poke(GameObject* target)
    {
        return ExecuteEvents::Execute<IPokeHandler>(target, nullptr,
                                                    [](IPokeHandler& handler, sr::Object* data) { handler.OnPoke(data); });
    }
    // Returns the object whose handlers ran, which may be a parent of the root, or null when none
    // was found.
    static sr::Ref<GameObject> PokeUp(GameObject* root)
    {
        return ExecuteEvents::ExecuteHierarchy<IPokeHandler>(
            root, nullptr, [](IPokeHandler& handler, sr::Object* data) { handler.OnPoke(data); });
    }
};

TEST_F(ExecuteEventsTest, OnlyActiveAndEnabledHandlersOfTheInterfaceReceive)
{
    GameObject* target = NewGameObject("target");
    const sr::Ref<Poked> first = target->AddComponent<Poked>();
    const sr::Ref<Poked> disabled = target->AddComponent<Poked>();
    // Active and enabled but without the interface, so the count of 1 below rules out a filter
    // that looks at the enabled state alone.
    target->AddComponent<Bystander>();
    disabled->set_enabled(false);

    const sr::Ref<ExecuteEvents::ComponentList> handlers = sr::New<ExecuteEvents::ComponentList>();
    ExecuteEvents::GetEventList<IPokeHandler>(target, handlers.Get());
    ASSERT_EQ(handlers->Count(), 1);
    EXPECT_EQ((*handlers)[0].Get(), first.Get());
    // A transform fails at the class test, before its enabled state would matter.
    EXPECT_FALSE(ExecuteEvents::ShouldSendToComponent<IPokeHandler>(TransformOf(target)));

    EXPECT_TRUE(Poke(target));
    EXPECT_EQ(first->pokes, 1);
    EXPECT_EQ(disabled->pokes, 0);

    // The lookups above have already kept an answer for this object, so the next poke also checks
    // that deactivation makes the kept answer stale.
    target->SetActive(false);
    EXPECT_FALSE(Poke(target)) << "an inactive object calls no handler";
    EXPECT_EQ(first->pokes, 1);
    // The null list is checked before the object, so this raises even though the target is
    // inactive.
    EXPECT_EQ(sr::RaisedClassName([&] { ExecuteEvents::GetEventList<IPokeHandler>(target, nullptr); }),
              "System.ArgumentException");
}

TEST_F(ExecuteEventsTest, AHandlerThatRaisesIsLoggedAndTheNextStillRuns)
{
    GameObject* target = NewGameObject("target");
    const sr::Ref<Poked> failing = target->AddComponent<Poked>();
    const sr::Ref<Poked> next = target->AddComponent<Poked>();
    failing->raise = true;
    // Drops what the setup may have logged, so the count at the end covers the dispatch alone.
    m_Log.Clear();
    // True despite the raise: the result is the owner found by the lookup, not the outcome of the
    // calls.
    EXPECT_TRUE(Poke(target));
    EXPECT_EQ(failing->pokes, 1);
    EXPECT_EQ(next->pokes, 1);
    EXPECT_EQ(m_Log.GetMessages().size(), 1u) << "the failure is logged once";
}

// Uses the chain leaf, middle, top, with handlers on the upper two, then disables them one by one
// to move the answer upwards.
TEST_F(ExecuteEventsTest, TheHierarchyStopsAtTheNearestObjectThatHandles)
{
    GameObject* top = NewGameObject("top");
    GameObject* middle = Child("middle", top);
    GameObject* leaf = Child("leaf", middle);
    const sr::Ref<Poked> topHandler = top->AddComponent<Poked>();
    const sr::Ref<Poked> middleHandler = middle->AddComponent<Poked>();

    // The leaf has no handler, so the search moves up one level and ends there; the top's handler
    // must stay untouched.
    EXPECT_EQ(PokeUp(leaf).Get(), middle);
    EXPECT_EQ(middleHandler->pokes, 1);
    EXPECT_EQ(topHandler->pokes, 0);
    EXPECT_EQ(PokeUp(middle).Get(), middle) << "the root itself first";
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPokeHandler>(leaf).Get(), middle);
    // The two pokes come from the two PokeUp calls; GetEventHandler in between added none.
    EXPECT_EQ(middleHandler->pokes, 2) << "finding the handler runs nothing";

    // The same search from the leaf was just answered with middle. Disabling the handler must
    // invalidate that kept answer, and an object whose handlers are all disabled counts as having
    // none, so top is next.
    middleHandler->set_enabled(false);
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPokeHandler>(leaf).Get(), top);
    topHandler->set_enabled(false);
    // With both handlers disabled the search runs off the top of the chain and the owner stays
    // null.
    EXPECT_FALSE(PokeUp(leaf));
    EXPECT_FALSE(ExecuteEvents::GetEventHandler<IPokeHandler>(leaf));
    EXPECT_FALSE(ExecuteEvents::GetEventHandler<IPokeHandler>(nullptr));

    const sr::Ref<ExecuteEvents::TransformList> chain = sr::New<ExecuteEvents::TransformList>();
    // The chain lists transforms whether or not their objects handle anything: leaf at 0, middle
    // at 1 and top at 2, unaffected by the disabled handlers.
    ExecuteEvents::GetEventChain(leaf, *chain);
    ASSERT_EQ(chain->Count(), 3);
    EXPECT_EQ((*chain)[0].Get(), TransformOf(leaf));
    EXPECT_EQ((*chain)[2].Get(), TransformOf(top));
}

TEST_F(ExecuteEventsTest, EventDataOfAnotherTypeIsRefused)
{
    const sr::Ref<PokeData> data = sr::New<PokeData>();
    // Matching data comes back as the same object, not a copy.
    EXPECT_EQ(ExecuteEvents::ValidateEventData<PokeData>(data.Get()).Get(), data.Get());
    std::string message;
    // A script string is an Object but not a PokeData, so it passes the null check and fails the
    // class test. The message must name the actual type first, then the expected one.
    EXPECT_EQ(sr::RaisedClassName([] { ExecuteEvents::ValidateEventData<PokeData>(Text("text")); }, &message),
              "System.ArgumentException");
    EXPECT_EQ(message, "Event data of type System.String was passed to an event that expects Tests.PokeData.");
    // Null is caught before the class is read and gets a different exception from a wrong type.
    EXPECT_EQ(sr::RaisedClassName([] { ExecuteEvents::ValidateEventData<PokeData>(nullptr); }),
              "System.NullReferenceException");
}

} // namespace
} // namespace ExecuteEventsTestTypes
