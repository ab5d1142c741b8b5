// The rebuild schedule of one frame: stages in order over each queue, parents first, elements
// queued while the stages run, destroyed elements and the clippers between the two halves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "UI/Graphics/CanvasUpdateRegistry.h"
#include "UI/Testing/UITestFixture.h"

namespace KolviEngine::UI {

// Compares the exact order of the registry's calls with expected traces. Test elements append a
// line to one global list from Rebuild and from their pass-done methods; a test queues them
// through the registry's static functions, and the fixture's Update empties the list and forces a
// canvas update, which reaches PerformUpdate through the will-render event. The digits in a trace
// are RebuildStage values: 0 to 2 belong to layout, 3 and 4 to graphics. The clipper set is static
// state, so the fixture takes its clipper out again when it is destroyed.
constexpr const char* kRegistryTestAssembly = "CanvasUpdateRegistryTests.dll";

namespace {
// One list for all elements, so the order between elements shows as well as the order within one.
std::vector<std::string> g_Trace;
}

// Writes "<name> <stage>" per rebuild and "<name> layout done" / "<name> graphic done"; can
// queue another element from a stage or raise from one.
template <class Base>
class TracedElement : public Base, public IRebuildableElement
{
public:
    std::string name;
    // May stay null: the layout sort then counts no ancestors, and a logged failure has no context
    // object.
    sr::Ref<Transform> transform;
    // No stage has the value -1, so by default nothing is queued.
    RebuildStage queueAt = RebuildStage(-1);
    // Does not keep its target alive; the test has to hold it until the queue does.
    IRebuildableElement* toQueue = nullptr;
    // Raises at every stage while set, not just once.
    bool raise = false;
    // Run once, after the trace, at the first rebuild in this stage.
    RebuildStage actAt = RebuildStage(-1);
    std::function<void()> act;

    void Rebuild(RebuildStage stage) override
    {
        // Recorded before anything can throw, so a failing rebuild still appears in the trace.
        g_Trace.push_back(name + " " + std::to_string(int(stage)));
        if (stage == queueAt && toQueue)
            CanvasUpdateRegistry::RegisterForGraphicRebuild(toQueue);
        // The exchange empties act before the call. An action that forces an update enters this
        // method again in the same stage, and would otherwise recurse without end.
        if (stage == actAt && act)
            std::exchange(act, nullptr)();
        if (raise)
            sr::Throw<sr::InvalidOperationException>("rebuild refused");
    }
    sr::Ref<Transform> GetTransform() override { return transform; }
    void LayoutPassDone() override { g_Trace.push_back(name + " layout done"); }
    void GraphicPassDone() override { g_Trace.push_back(name + " graphic done"); }
};

// A plain script object: never dropped as invalid.
class PlainElement final : public TracedElement<sr::Object>
{
    KV_CLASS(PlainElement, sr::Object)
public:
    bool IsDestroyed() override { return false; }
};
KV_REFLECT(PlainElement, "Tests", "PlainElement", kRegistryTestAssembly)
{
    // Registering the interface lets the registry reach it by its stored offset; without this it
    // would fall back to a dynamic_cast.
    b.Implements<IRebuildableElement>();
}

// A component: gone with its engine object.
class ComponentElement final : public TracedElement<UserBehaviour>
{
    KV_CLASS(ComponentElement, UserBehaviour)
public:
    // The script object outlives its engine object while a queue or a test holds a reference, so
    // the registry can still call this after the destruction.
    bool IsDestroyed() override { return IsScriptNull(); }
};
KV_REFLECT(ComponentElement, "Tests", "ComponentElement", kRegistryTestAssembly)
{
    b.Implements<IRebuildableElement>();
}

// Hashes by a key that its layout pass-done forgets, as a pooled layout rebuilder does.
class ForgetfulElement final : public TracedElement<sr::Object>
{
    KV_CLASS(ForgetfulElement, sr::Object)
public:
    int32_t key = 7;
    bool IsDestroyed() override { return false; }
    // Equality is identity, so only the hash can make a lookup in the queue miss.
    int32_t GetHashCode() override { return key; }
    bool Equals(sr::Object* other) override { return other == this; }
    void LayoutPassDone() override
    {
        TracedElement::LayoutPassDone();
        // The hash goes from 7 to 0 here. A removal made after this call would look under 0 for an
        // entry filed under 7 and leave it queued.
        key = 0;
    }
};
KV_REFLECT(ForgetfulElement, "Tests", "ForgetfulElement", kRegistryTestAssembly)
{
    b.Implements<IRebuildableElement>();
}

class CountingClipper final : public sr::Object, public IRectClipper
{
    KV_CLASS(CountingClipper, sr::Object)
public:
    void ApplyClipping() override { g_Trace.push_back("clip"); }
};
KV_REFLECT(CountingClipper, "Tests", "CountingClipper", kRegistryTestAssembly)
{
    b.Implements<IRectClipper>();
}

namespace {

class CanvasUpdateRegistryTest : public Testing::UITest
{
protected:
    CanvasUpdateRegistryTest() : UITest(kRegistryTestAssembly) { g_Trace.clear(); }
    // Only one test registers the clipper, but this runs for all of them; a clipper left in the
    // set could add a "clip" to later traces.
    ~CanvasUpdateRegistryTest() override { RectClipperRegistry::Unregister(m_Clipper.Get()); }
    static sr::Ref<PlainElement> Plain(const char* name, Transform* transform = nullptr)
    {
        sr::Ref<PlainElement> element = sr::New<PlainElement>();
        element->name = name;
        element->transform = sr::Ref<Transform>(transform);
        return element;
    }
    static void Update()
    {
        // Drops lines written before the update, such as the pass-done calls of an unregistration.
        g_Trace.clear();
        Canvas::ForceUpdateCanvases();
    }
    sr::Ref<CountingClipper> m_Clipper = sr::New<CountingClipper>();
};

using Trace = std::vector<std::string>;

TEST_F(CanvasUpdateRegistryTest, AnElementInBothQueuesIsRebuiltOncePerStageInStageOrder)
{
    const sr::Ref<PlainElement> element = Plain("e");
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterForLayoutRebuild(element.Get()));
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterForLayoutRebuild(element.Get())) << "already queued";
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterForGraphicRebuild(element.Get()));
    CanvasUpdateRegistry::RegisterForGraphicRebuild(element.Get());
    Update();
    // The layout pass-done comes before stage 3, because each half finishes and clears its own
    // queue before the next begins.
    EXPECT_EQ(g_Trace, (Trace{"e 0", "e 1", "e 2", "e layout done", "e 3", "e 4", "e graphic done"}));
    Update();
    EXPECT_TRUE(g_Trace.empty()) << "both queues are empty after an update";
}

TEST_F(CanvasUpdateRegistryTest, LayoutElementsAreRebuiltParentsFirst)
{
    GameObject* top = NewObject("top");
    GameObject* one = NewObject("one", top);
    GameObject* deep = NewObject("three", NewObject("two", one));
    const sr::Ref<PlainElement> three = Plain("three", TransformOf(deep));
    const sr::Ref<PlainElement> first = Plain("one", TransformOf(one));
    // Queued deepest first, so insertion order alone would fail. "one" has 1 ancestor and "three"
    // has 3; the comparison gives 1 - 3 = -2 and puts "one" in front.
    CanvasUpdateRegistry::RegisterForLayoutRebuild(three.Get());
    CanvasUpdateRegistry::RegisterForLayoutRebuild(first.Get());
    Update();
    ASSERT_GE(g_Trace.size(), 2u);
    EXPECT_EQ(g_Trace[0], "one 0");
    EXPECT_EQ(g_Trace[1], "three 0");
}

TEST_F(CanvasUpdateRegistryTest, WorkQueuedWhileTheStagesRunIsServedOrRefused)
{
    // A layout rebuild that marks a graphic: served by the graphic stages of the same update.
    const sr::Ref<PlainElement> layout = Plain("layout");
    const sr::Ref<PlainElement> graphic = Plain("graphic");
    layout->queueAt = RebuildStage::Layout;
    // Accepted, because graphic registrations are refused only while the graphic stages run, and
    // those have not started yet.
    layout->toQueue = graphic.Get();
    CanvasUpdateRegistry::RegisterForLayoutRebuild(layout.Get());
    Update();
    EXPECT_EQ(g_Trace, (Trace{"layout 0", "layout 1", "layout 2", "layout layout done", "graphic 3", "graphic 4",
                              "graphic graphic done"}));

    // A graphic that marks itself from a graphic stage: refused with an error, not queued again.
    graphic->queueAt = RebuildStage::BeforeRender;
    graphic->toQueue = graphic.Get();
    CanvasUpdateRegistry::RegisterForGraphicRebuild(graphic.Get());
    m_Log.Clear();
    Update();
    EXPECT_EQ(g_Trace, (Trace{"graphic 3", "graphic 4", "graphic graphic done"}));
    // One message, since queueAt matches stage 3 and not stage 4.
    ASSERT_EQ(m_Log.GetMessages().size(), 1u);
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
    Update();
    EXPECT_TRUE(g_Trace.empty()) << "the refused element was not queued";
}

TEST_F(CanvasUpdateRegistryTest, AFailingRebuildIsLoggedAndTheOthersStillRun)
{
    const sr::Ref<PlainElement> failing = Plain("failing");
    const sr::Ref<PlainElement> next = Plain("next");
    failing->raise = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(failing.Get());
    CanvasUpdateRegistry::RegisterForGraphicRebuild(next.Get());
    m_Log.Clear();
    Update();
    // A stage goes over the whole queue before the next one starts, so the elements alternate. The
    // failure does not take its element out: it still gets stage 4 and its pass-done.
    EXPECT_EQ(g_Trace, (Trace{"failing 3", "next 3", "failing 4", "next 4", "failing graphic done", "next graphic done"}));
    EXPECT_EQ(m_Log.GetMessages().size(), 2u) << "one per failing stage";
}

TEST_F(CanvasUpdateRegistryTest, ADestroyedEngineElementIsDroppedButAPlainOneNever)
{
    const sr::Ref<ComponentElement> component = NewObject("component")->AddComponent<ComponentElement>();
    component->name = "component";
    const sr::Ref<PlainElement> plain = Plain("plain");
    CanvasUpdateRegistry::RegisterForLayoutRebuild(component.Get());
    CanvasUpdateRegistry::RegisterForLayoutRebuild(plain.Get());
    Object::DestroyImmediate(component->get_gameObject().Get());
    Update();
    // The cleaning before the sort drops the component and tells it so, which is why its line
    // comes ahead of all stages and it gets no second one.
    EXPECT_EQ(g_Trace, (Trace{"component layout done", "plain 0", "plain 1", "plain 2", "plain layout done"}));
}

TEST_F(CanvasUpdateRegistryTest, WhatARebuildDoesToTheQueueCountsFromTheNextElementOn)
{
    // Destroyed by an earlier element: rebuilt in no later stage, still told its pass is done.
    const sr::Ref<PlainElement> destroyer = Plain("destroyer");
    const sr::Ref<ComponentElement> victim = NewObject("victim")->AddComponent<ComponentElement>();
    victim->name = "victim";
    destroyer->actAt = RebuildStage::BeforeRender;
    destroyer->act = [&victim] { Object::DestroyImmediate(victim->get_gameObject().Get()); };
    CanvasUpdateRegistry::RegisterForGraphicRebuild(destroyer.Get());
    CanvasUpdateRegistry::RegisterForGraphicRebuild(victim.Get());
    Update();
    // The victim was still valid when the queues were cleaned, so it stays queued. Each later
    // visit finds its engine object gone and skips it, while the closing pass-done loop does not
    // ask for validity.
    EXPECT_EQ(g_Trace, (Trace{"destroyer 3", "destroyer 4", "destroyer graphic done", "victim graphic done"}));

    // Queued for layout from a layout stage: visited from that stage on.
    const sr::Ref<PlainElement> marker = Plain("marker");
    const sr::Ref<PlainElement> late = Plain("late");
    marker->actAt = RebuildStage::Layout;
    marker->act = [&late] { CanvasUpdateRegistry::RegisterForLayoutRebuild(late.Get()); };
    CanvasUpdateRegistry::RegisterForLayoutRebuild(marker.Get());
    Update();
    // "late" lands at index 1 while index 0 is being visited in stage 1, and the count is read
    // anew, so it is reached in the same stage. Stage 0 is not made up for.
    EXPECT_EQ(g_Trace, (Trace{"marker 0", "marker 1", "late 1", "marker 2", "late 2", "marker layout done",
                              "late layout done"}));

    // An update forced from a rebuild serves the whole queue; the outer walk goes on over what is
    // queued after it, from the next place on.
    const sr::Ref<PlainElement> forcer = Plain("forcer");
    const sr::Ref<PlainElement> other = Plain("other");
    const sr::Ref<PlainElement> after = Plain("after");
    forcer->actAt = RebuildStage::Layout;
    forcer->act = [&after] {
        Canvas::ForceUpdateCanvases();
        // Must follow the forced update, which clears the layout queue at its end; queued earlier,
        // "after" would be served by the inner update instead.
        CanvasUpdateRegistry::RegisterForLayoutRebuild(after.Get());
    };
    CanvasUpdateRegistry::RegisterForLayoutRebuild(forcer.Get());
    CanvasUpdateRegistry::RegisterForLayoutRebuild(other.Get());
    Update();
    // The first "forcer 1" starts the inner update, which runs stages 0 to 2 and the pass-dones
    // for both elements and empties the queue. "after" then takes index 0, but the outer walk goes
    // on at index 1 and finds stage 1 finished. So "after" gets only stage 2 and its pass-done,
    // and "other" is not visited again.
    EXPECT_EQ(g_Trace, (Trace{"forcer 0", "other 0", "forcer 1", "forcer 0", "other 0", "forcer 1", "other 1",
                              "forcer 2", "other 2", "forcer layout done", "other layout done", "after 2",
                              "after layout done"}));
    Update();
    EXPECT_TRUE(g_Trace.empty());
}

TEST_F(CanvasUpdateRegistryTest, UnregisteringSendsBothPassesDoneAndEmptyQueuesStillClip)
{
    const sr::Ref<PlainElement> element = Plain("e");
    CanvasUpdateRegistry::RegisterForLayoutRebuild(element.Get());
    g_Trace.clear();
    CanvasUpdateRegistry::UnregisterForRebuild(element.Get());
    CanvasUpdateRegistry::UnregisterForRebuild(nullptr);
    // Both pass-dones arrive although the element was only in the layout queue: unregistering does
    // not check which queue held it.
    EXPECT_EQ(g_Trace, (Trace{"e layout done", "e graphic done"}));

    RectClipperRegistry::Register(m_Clipper.Get());
    RectClipperRegistry::Register(m_Clipper.Get());
    RectClipperRegistry::Register(nullptr);
    Update();
    EXPECT_EQ(g_Trace, (Trace{"clip"})) << "the clippers run once each even with nothing queued";
}

TEST_F(CanvasUpdateRegistryTest, AnElementWhosePassDoneChangesItsHashStillLeavesTheQueue)
{
    const sr::Ref<ForgetfulElement> element = sr::New<ForgetfulElement>();
    element->name = "f";
    CanvasUpdateRegistry::RegisterForLayoutRebuild(element.Get());
    CanvasUpdateRegistry::UnregisterForRebuild(element.Get());
    Update();
    // Unregistering did write two lines, but Update cleared them; a line here would mean the
    // element was still queued.
    EXPECT_TRUE(g_Trace.empty()) << "neither rebuilt nor told twice";
}

} // namespace
} // namespace KolviEngine::UI
