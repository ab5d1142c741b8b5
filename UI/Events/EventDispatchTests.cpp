// Typed UI events delivered up a hierarchy in the running engine: which handlers receive them,
// what a failing handler or the wrong record does, a walk started inside another, and that a warm
// dispatch allocates nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "UI/Events/EventInterfaces.h"
#include "UI/Testing/UITestFixture.h"

namespace KolviEngine::UI {

// The reflected test classes and the fixture name this same assembly, so the classes are
// registered in the one the fixture is given.
constexpr const char* kDispatchTestAssembly = "EventDispatchTests.dll";

// Counts its clicks; raises from one when told to, or starts a walk of its own up from `nested`.
class ClickCounter : public UserBehaviour, public IPointerClickHandler
{
    KV_CLASS(ClickCounter, UserBehaviour)
public:
    // The order of the steps matters to the tests: the click is counted before anything can raise,
    // and a raise skips both the nested walk and the adding of a component.
    void OnPointerClick(PointerEventData*) override
    {
        ++clicks;
        if (raise)
            sr::Throw<sr::InvalidOperationException>("click refused");
        // The nested walk gets a record of its own and runs to its end inside this call, so its
        // answer is stored before the outer walk returns.
        if (nested)
            nestedResult = ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(
                nested.Get(), sr::New<PointerEventData>(nullptr).Get(), ExecuteEvents::pointerClickHandler());
        // The exchange clears the flag before the component is added, so one request adds exactly
        // one counter and the next click adds none.
        if (std::exchange(addsAnother, false))
            added = get_gameObject()->AddComponent<ClickCounter>();
    }
    int clicks = 0;
    bool raise = false;
    bool addsAnother = false;
    sr::Ref<ClickCounter> added;
    sr::Ref<GameObject> nested;
    sr::Ref<GameObject> nestedResult;
};
KV_REFLECT(ClickCounter, "Tests", "ClickCounter", kDispatchTestAssembly)
{
    b.Implements<IPointerClickHandler>();
}

// Takes moves, to be handed the wrong record.
class MoveTaker : public UserBehaviour, public IMoveHandler, public ISelectHandler
{
    KV_CLASS(MoveTaker, UserBehaviour)
public:
    void OnMove(AxisEventData*) override { ++moves; }
    void OnSelect(BaseEventData* data) override { selectedWith = data; }
    int moves = 0;
    // Starts as a non-null value that is no record's address, so a null found here later proves
    // that OnSelect ran without a record. It is compared, never dereferenced.
    BaseEventData* selectedWith = reinterpret_cast<BaseEventData*>(1);
};
KV_REFLECT(MoveTaker, "Tests", "MoveTaker", kDispatchTestAssembly)
{
    b.Implements<IMoveHandler>();
    b.Implements<ISelectHandler>();
}

// Registered as a click handler without being one in code: the dispatch's cast of it fails.
class FalseClickHandler : public UserBehaviour
{
    KV_CLASS(FalseClickHandler, UserBehaviour)
};
KV_REFLECT(FalseClickHandler, "Tests", "FalseClickHandler", kDispatchTestAssembly)
{
    // Adds the interface to the class info directly, where the other classes here use Implements.
    // The C++ class does not derive from IPointerClickHandler, so the component is found as a
    // handler and then fails the cast.
    sr::AddInterface(b.Info(), IPointerClickHandler::Class(), 0);
}

namespace {

class EventDispatchTest : public Testing::UITest
{
protected:
    EventDispatchTest() : UITest(kDispatchTestAssembly) {}
    // The record has no event system. That is enough for a dispatch, but the accessors that go
    // through the event system must not be called on it.
    static sr::Ref<PointerEventData> PointerData() { return sr::New<PointerEventData>(nullptr); }
    static bool Click(GameObject* target, sr::Object* data)
    {
        return ExecuteEvents::Execute<IPointerClickHandler>(target, data, ExecuteEvents::pointerClickHandler());
    }
    static sr::Ref<GameObject> ClickUp(GameObject* root, sr::Object* data)
    {
        return ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(root, data, ExecuteEvents::pointerClickHandler());
    }
};

// Covers both meanings of the result: true says that an enabled handler was found on an active
// object, not that it ran without an error.
TEST_F(EventDispatchTest, OnlyEnabledHandlersOnAnActiveObjectReceiveAndTheFoundCountDecides)
{
    GameObject* target = NewObject("target");
    const sr::Ref<ClickCounter> enabled = target->AddComponent<ClickCounter>();
    const sr::Ref<ClickCounter> disabled = target->AddComponent<ClickCounter>();
    // Disabled before the first dispatch, so its count must stay 0 while the enabled neighbour on
    // the same object goes to 1.
    disabled->set_enabled(false);
    const sr::Ref<PointerEventData> data = PointerData();

    EXPECT_TRUE(Click(target, data.Get()));
    EXPECT_EQ(enabled->clicks, 1);
    EXPECT_EQ(disabled->clicks, 0);

    enabled->raise = true;
    // Added behind the raising handler, so its single click shows that the dispatch went on past
    // the error.
    const sr::Ref<ClickCounter> after = target->AddComponent<ClickCounter>();
    // Cleared right before the dispatch, so the one message counted below can only come from the
    // raise.
    m_Log.Clear();
    EXPECT_TRUE(Click(target, data.Get())) << "a handler that raises still counts as found";
    EXPECT_EQ(after->clicks, 1) << "the next handler still runs";
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);

    // With the object inactive, its handlers no longer count as found: the result is false and the
    // last count stays at 1. No target at all gives false as well.
    target->SetActive(false);
    EXPECT_FALSE(Click(target, data.Get()));
    EXPECT_EQ(after->clicks, 1) << "an inactive object receives nothing";
    EXPECT_FALSE(Click(nullptr, data.Get()));
}

// The failed cast costs one log message, which must name both the component's class and the
// interface asked for. The component behind it still receives its click.
TEST_F(EventDispatchTest, AComponentThatFailsTheCastIsLoggedAndTheNextStillRuns)
{
    GameObject* target = NewObject("target");
    target->AddComponent<FalseClickHandler>();
    const sr::Ref<ClickCounter> real = target->AddComponent<ClickCounter>();
    m_Log.Clear();
    EXPECT_TRUE(Click(target, PointerData().Get()));
    EXPECT_EQ(real->clicks, 1);
    const auto messages = m_Log.GetMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].message.find("Tests.FalseClickHandler"), std::string::npos) << messages[0].message;
    EXPECT_NE(messages[0].message.find("KolviEngine.UI.IPointerClickHandler"), std::string::npos) << messages[0].message;
}

// Only the topmost of three objects has a handler, so the walk from the child passes two objects
// without one and returns the object that handled, not the one it started from.
TEST_F(EventDispatchTest, TheHierarchyWalkStopsAtTheNearestHandlingAncestor)
{
    GameObject* grandparent = NewObject("grandparent");
    GameObject* parent = NewObject("parent", grandparent);
    GameObject* child = NewObject("child", parent);
    const sr::Ref<ClickCounter> handler = grandparent->AddComponent<ClickCounter>();

    EXPECT_EQ(ClickUp(child, PointerData().Get()).Get(), grandparent);
    EXPECT_EQ(handler->clicks, 1);
    // The lookup must agree with the walk on the object but leave the count at 1, because it only
    // asks who would handle the event.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(child).Get(), grandparent);
    EXPECT_EQ(handler->clicks, 1) << "finding the handler calls nothing";

    // Once the only handler is disabled, no object on the way up qualifies, so both the lookup and
    // the walk run past the top and return none.
    handler->set_enabled(false);
    EXPECT_FALSE(ExecuteEvents::GetEventHandler<IPointerClickHandler>(child));
    EXPECT_FALSE(ClickUp(child, PointerData().Get()));
    EXPECT_FALSE(ExecuteEvents::GetEventHandler<IPointerClickHandler>(nullptr));
}

TEST_F(EventDispatchTest, ARecordOfTheWrongTypeIsAnArgumentErrorAndTheHandlerIsNotCalled)
{
    GameObject* target = NewObject("target");
    const sr::Ref<MoveTaker> taker = target->AddComponent<MoveTaker>();
    // Sits on the same object for the reverse check further down, where an axis record is sent to
    // a pointer handler.
    const sr::Ref<ClickCounter> clicks = target->AddComponent<ClickCounter>();
    const sr::Ref<BaseEventData> plain = sr::New<BaseEventData>(nullptr);

    struct Case
    {
        const char* what;
        sr::Ref<sr::Object> data;
        bool moveCalled;
    };
    // One record of each kind against a handler that wants an axis record: the exact type passes,
    // its base type is too general, and the pointer record is only a sibling.
    const Case cases[] = {
        {"axis record", sr::New<AxisEventData>(nullptr), true},
        {"plain record", plain, false},
        {"pointer record", PointerData(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The taker is shared by the cases, so its moves add up. The difference to this value
        // isolates one case: 1 for the axis record, 0 for the other two.
        const int before = taker->moves;
        m_Log.Clear();
        // True in all three cases, since the handler was found even when its record was refused.
        EXPECT_TRUE(ExecuteEvents::Execute<IMoveHandler>(target, c.data.Get(), ExecuteEvents::moveHandler()));
        EXPECT_EQ(taker->moves - before, c.moveCalled ? 1 : 0);
        const auto messages = m_Log.GetMessages();
        // Must be an ASSERT: the lines below read messages[0], which exists only if the refusal
        // was logged.
        ASSERT_EQ(messages.size(), c.moveCalled ? 0u : 1u);
        if (!c.moveCalled)
        {
            EXPECT_NE(messages[0].message.find("ArgumentException"), std::string::npos) << messages[0].message;
        }
    }

    m_Log.Clear();
    Click(target, sr::New<AxisEventData>(nullptr).Get());
    EXPECT_EQ(clicks->clicks, 0) << "an axis record does not reach a pointer handler";
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);

    // The plain-record interfaces take any event record, and no record at all.
    ExecuteEvents::Execute<ISelectHandler>(target, plain.Get(), ExecuteEvents::selectHandler());
    EXPECT_EQ(taker->selectedWith, plain.Get());
    ExecuteEvents::Execute<ISelectHandler>(target, nullptr, ExecuteEvents::selectHandler());
    EXPECT_EQ(taker->selectedWith, nullptr);
}

// The outer walk must not lose its place or its result when a handler runs another walk to its end
// in the middle of it.
TEST_F(EventDispatchTest, AWalkStartedByAHandlerLeavesTheOuterWalkIntact)
{
    // outer: leaf -> middle (starts a walk up another branch) ; the outer walk must still return
    // middle, and the nested one its own top.
    GameObject* top = NewObject("top");
    GameObject* middle = NewObject("middle", top);
    GameObject* leaf = NewObject("leaf", middle);
    GameObject* otherTop = NewObject("other top");
    // The second branch shares no object with the first, so a mix-up of the two walks would show
    // in either returned object.
    GameObject* otherLeaf = NewObject("other leaf", NewObject("other middle", otherTop));
    const sr::Ref<ClickCounter> outer = middle->AddComponent<ClickCounter>();
    const sr::Ref<ClickCounter> inner = otherTop->AddComponent<ClickCounter>();
    outer->nested = otherLeaf;

    EXPECT_EQ(ClickUp(leaf, PointerData().Get()).Get(), middle);
    EXPECT_EQ(outer->nestedResult.Get(), otherTop);
    EXPECT_EQ(inner->clicks, 1);

    // The chain starts at the object itself and ends at the root: leaf, middle, top gives a count
    // of 3, with the leaf's transform at 0 and the top's at 2.
    const sr::Ref<ExecuteEvents::TransformList> chain = sr::New<ExecuteEvents::TransformList>();
    ExecuteEvents::GetEventChain(leaf, *chain);
    ASSERT_EQ(chain->Count(), 3);
    EXPECT_EQ((*chain)[0].Get(), TransformOf(leaf));
    EXPECT_EQ((*chain)[2].Get(), TransformOf(top));
    ExecuteEvents::GetEventChain(nullptr, *chain);
    EXPECT_EQ(chain->Count(), 0) << "the chain is cleared for none";
}

// What is added, removed, disabled or re-enabled since the last dispatch counts in the next, and a
// handler added by a handler runs from the next dispatch on.
TEST_F(EventDispatchTest, EachDispatchFollowsEveryChangeOfTheObjectsComponents)
{
    GameObject* target = NewObject("target");
    const sr::Ref<ClickCounter> first = target->AddComponent<ClickCounter>();
    const sr::Ref<PointerEventData> data = PointerData();
    EXPECT_TRUE(Click(target, data.Get()));

    const sr::Ref<ClickCounter> second = target->AddComponent<ClickCounter>();
    EXPECT_TRUE(Click(target, data.Get()));
    EXPECT_EQ(first->clicks, 2);
    EXPECT_EQ(second->clicks, 1) << "a handler added since the last dispatch receives";

    // While the second handler is off, only the first one counts: it goes from 2 to 3 and the
    // second stays at 1.
    second->set_enabled(false);
    EXPECT_TRUE(Click(target, data.Get()));
    EXPECT_EQ(second->clicks, 1) << "a disabled handler does not";
    second->set_enabled(true);
    // The reference still allows the count of the destroyed component to be read. It stays at 3 in
    // the dispatches after this.
    Object::DestroyImmediate(first.Get(), false);
    EXPECT_TRUE(Click(target, data.Get()));
    EXPECT_EQ(first->clicks, 3) << "a removed handler does not";
    EXPECT_EQ(second->clicks, 2);

    // The second handler's clicks run 1, 1 while disabled, 2, then 3 in this dispatch, which adds
    // the new counter, and 4 in the following one, the first that the new counter receives.
    second->addsAnother = true;
    EXPECT_TRUE(Click(target, data.Get()));
    ASSERT_TRUE(second->added);
    EXPECT_EQ(second->added->clicks, 0) << "added during the dispatch: not in it";
    EXPECT_TRUE(Click(target, data.Get()));
    EXPECT_EQ(second->added->clicks, 1);
    EXPECT_EQ(second->clicks, 4);

    // With all three handlers destroyed, the object itself stays active, so the false results come
    // from the missing handlers alone.
    Object::DestroyImmediate(second->added.Get(), false);
    Object::DestroyImmediate(second.Get(), false);
    EXPECT_FALSE(Click(target, data.Get()));
    EXPECT_FALSE(ExecuteEvents::CanHandle<IPointerClickHandler>(target));
}

// The walk up reads each parent as it goes, so an object moved under another parent since the
// last walk reaches its new parent's handler.
TEST_F(EventDispatchTest, AWalkAfterAMoveReachesTheNewParent)
{
    GameObject* before = NewObject("before");
    GameObject* after = NewObject("after");
    GameObject* leaf = NewObject("leaf", NewObject("middle", before));
    const sr::Ref<ClickCounter> oldHandler = before->AddComponent<ClickCounter>();
    const sr::Ref<ClickCounter> newHandler = after->AddComponent<ClickCounter>();
    EXPECT_EQ(ClickUp(leaf, PointerData().Get()).Get(), before);
    // Moves only the leaf and leaves its former parent behind. The old handler must keep its count
    // of 1 and the new one receives its first click.
    TransformOf(leaf)->SetParent(TransformOf(after), false);
    EXPECT_EQ(ClickUp(leaf, PointerData().Get()).Get(), after);
    EXPECT_EQ(oldHandler->clicks, 1);
    EXPECT_EQ(newHandler->clicks, 1);
    EXPECT_FALSE(ClickUp(nullptr, PointerData().Get()));
}

// A walk's answer is kept between dispatches while nothing in the hierarchy changed: each kind of
// change since the last walk (a handler added, disabled, enabled or destroyed, an object
// deactivated or activated, a new parent) is seen by the next one, and a repeated walk over an
// unchanged hierarchy gives the same answer.
TEST_F(EventDispatchTest, AKeptAnswerIsTakenAgainAfterEveryKindOfChange)
{
    GameObject* top = NewObject("top");
    GameObject* middle = NewObject("middle", top);
    GameObject* leaf = NewObject("leaf", middle);
    GameObject* other = NewObject("other");
    top->AddComponent<ClickCounter>();
    other->AddComponent<ClickCounter>();
    // Filled by the second step and used by later ones through the captured reference, so the
    // steps depend on running in the order of the table.
    sr::Ref<ClickCounter> near;
    struct Step
    {
        const char* change;
        std::function<void()> make;
        GameObject* expected;
        bool middleHandles;
    };
    // Each step builds on the state the one before it left. For example, deactivating the middle
    // makes the walk pass over it to the top, and activating it brings the answer back without
    // touching the component. Under the new parent the leaf's answer changes while the middle
    // itself can still handle.
    const Step steps[] = {
        {"none yet", [] {}, top, false},
        {"a handler added nearer", [&] { near = middle->AddComponent<ClickCounter>(); }, middle, true},
        {"it is disabled", [&] { near->set_enabled(false); }, top, false},
        {"it is enabled", [&] { near->set_enabled(true); }, middle, true},
        {"its object is deactivated", [&] { middle->SetActive(false); }, top, false},
        {"its object is activated", [&] { middle->SetActive(true); }, middle, true},
        {"a new parent", [&] { TransformOf(leaf)->SetParent(TransformOf(other), false); }, other, true},
        {"the old parent back, its handler destroyed",
         [&] {
             Object::DestroyImmediate(near.Get(), false);
             TransformOf(leaf)->SetParent(TransformOf(middle), false);
         },
         top, false},
        {"the top deactivated", [&] { top->SetActive(false); }, nullptr, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.make();
        // The first round must see the change just made, the second repeats the question with
        // nothing changed. Both the dispatching walk and the plain lookup are asked each time.
        for (int walk = 0; walk < 2; ++walk)
        {
            EXPECT_EQ(ClickUp(leaf, PointerData().Get()).Get(), step.expected);
            EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(leaf).Get(), step.expected);
        }
        EXPECT_EQ(ExecuteEvents::CanHandle<IPointerClickHandler>(middle), step.middleHandles);
    }
}

TEST_F(EventDispatchTest, AWarmDispatchAllocatesNothing)
{
    GameObject* root = NewObject("root");
    GameObject* object = root;
    // Nine links below the root make a walk over ten objects, with the only handler at the far
    // end.
    for (int depth = 0; depth < 9; ++depth)
        object = NewObject("link", object);
    const sr::Ref<ClickCounter> handler = root->AddComponent<ClickCounter>();
    // Made before the measurement, because creating a pointer record allocates the record and its
    // hovered list.
    const sr::Ref<PointerEventData> data = PointerData();
    ClickUp(object, data.Get()); // warms the pools
    ClickUp(object, data.Get());

    sr::ResetTrackedBytes();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ClickUp(object, data.Get()).Get(), root);
    EXPECT_EQ(sr::TrackedBytesSinceCollection(), 0u);
    // Two warming walks and ten measured ones give 12, which shows that the measured walks really
    // reached the handler.
    EXPECT_EQ(handler->clicks, 12);
}

} // namespace
} // namespace KolviEngine::UI
