// Layout roots found and queued once, the order of a rebuild's passes, and the size queries that
// combine the layout elements of a rectangle by priority, in the running engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "UI/Layout/LayoutUtility.h"
#include "UI/Testing/UITestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kLayoutTestAssembly = "LayoutRebuilderTests.dll";

namespace {
// The log shared by the recording components below. Entries are appended in call order, so
// comparing the whole vector checks the order of the passes as well as their presence.
std::vector<std::string> g_Passes;
}

// Reports the sizes it is given and writes each layout call as "<pass> <object>".
class RecordingElement : public UserBehaviour, public ILayoutElement
{
    KV_CLASS(RecordingElement, UserBehaviour)
public:
    // Negative means no opinion, so a freshly added element takes part in the input passes without
    // influencing a size query until a test gives it a value.
    float minWidth = -1, preferredWidth = -1;
    int32_t priority = 1;
    void CalculateLayoutInputHorizontal() override { Write("input h"); }
    void CalculateLayoutInputVertical() override { Write("input v"); }
    float get_minWidth() override { return minWidth; }
    float get_preferredWidth() override { return preferredWidth; }
    float get_flexibleWidth() override { return -1; }
    float get_minHeight() override { return -1; }
    float get_preferredHeight() override { return -1; }
    float get_flexibleHeight() override { return -1; }
    int32_t get_layoutPriority() override { return priority; }

protected:
    // The entry carries the object's name and not the component's, so two recording components on
    // one object write the same text twice; the last test counts on that.
    void Write(const char* pass) { g_Passes.push_back(std::string(pass) + " " + get_gameObject()->get_name()->ToUtf8()); }
};
KV_REFLECT(RecordingElement, "Tests", "RecordingElement", kLayoutTestAssembly)
{
    b.Implements<ILayoutElement>();
}

// A group that is also an element, as the layout groups are.
class RecordingGroup final : public RecordingElement, public ILayoutGroup
{
    KV_CLASS(RecordingGroup, RecordingElement)
public:
    // The "set" prefix here and the "fit" prefix of RecordingFitter tell a group and a self
    // controller apart when both sit on one object.
    void SetLayoutHorizontal() override { Write("set h"); }
    void SetLayoutVertical() override { Write("set v"); }
};
KV_REFLECT(RecordingGroup, "Tests", "RecordingGroup", kLayoutTestAssembly)
{
    // ILayoutElement is declared on the RecordingElement base only; the expected passes show that
    // a group still gets its input calls.
    b.Implements<ILayoutGroup>();
}

class RecordingFitter final : public UserBehaviour, public ILayoutSelfController
{
    KV_CLASS(RecordingFitter, UserBehaviour)
public:
    // The fitter is a plain behaviour and no layout element, so it adds no "input" entries: an
    // object with one group and one fitter is measured once per axis.
    void SetLayoutHorizontal() override { g_Passes.push_back("fit h " + get_gameObject()->get_name()->ToUtf8()); }
    void SetLayoutVertical() override { g_Passes.push_back("fit v " + get_gameObject()->get_name()->ToUtf8()); }
};
KV_REFLECT(RecordingFitter, "Tests", "RecordingFitter", kLayoutTestAssembly)
{
    b.Implements<ILayoutSelfController>();
}

// A group that gives its first child a layout element while setting the horizontal axis, once.
class AddingGroup final : public RecordingElement, public ILayoutGroup
{
    KV_CLASS(AddingGroup, RecordingElement)
public:
    void SetLayoutHorizontal() override
    {
        Write("set h");
        // exchange returns the old flag: false on the first call, which goes on to add the
        // element, and true afterwards. Without it every rebuild would add one more element and
        // the expected lists after the removal would not hold.
        if (std::exchange(m_Added, true))
            return;
        // The child is added to in the middle of a rebuild, after its horizontal input pass has
        // gone by and before its vertical one. The object needs at least one child.
        get_transform()->GetChild(0)->get_gameObject()->AddComponent<RecordingElement>();
    }
    void SetLayoutVertical() override { Write("set v"); }

private:
    bool m_Added = false;
};
KV_REFLECT(AddingGroup, "Tests", "AddingGroup", kLayoutTestAssembly)
{
    b.Implements<ILayoutGroup>();
}

namespace {

using Passes = std::vector<std::string>;

class LayoutRebuilderTest : public Testing::UITest
{
protected:
    LayoutRebuilderTest() : UITest(kLayoutTestAssembly) { g_Passes.clear(); }
    static Passes RunUpdate()
    {
        // Clearing right before the update limits the result to the calls of this one update. The
        // log is returned by value, so a later clear leaves the caller's copy alone.
        g_Passes.clear();
        CanvasUpdateRegistry::instance().PerformUpdate();
        return g_Passes;
    }
};

TEST_F(LayoutRebuilderTest, MarkingALeafQueuesOneRebuildOfTheOutermostEnabledGroup)
{
    GameObject* outer = NewRectObject("outer");
    GameObject* middle = NewRectObject("middle", outer);
    GameObject* inner = NewRectObject("inner", middle);
    GameObject* leaf = NewRectObject("leaf", inner);
    // The three groups form an unbroken chain above the leaf. The leaf has no layout component
    // itself and so never shows up in the log.
    for (GameObject* group : {outer, middle, inner})
        group->AddComponent<RecordingGroup>();

    // Ten marks of one leaf resolve to the same root, and the count of 1 below shows they collapse
    // into one queued rebuild.
    for (int i = 0; i < 10; ++i)
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(leaf));
    const Passes passes = RunUpdate();
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "set h outer"), 1) << "one rebuild, of the outermost";
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "set h inner"), 1) << "which reaches the inner groups";

    // With the middle group off, the search from the leaf reaches inner and ends there, although
    // outer is still enabled. The root is now inner, hence four entries and none for outer.
    middle->GetComponent<RecordingGroup>()->set_enabled(false);
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(leaf));
    EXPECT_EQ(RunUpdate(), (Passes{"input h inner", "set h inner", "input v inner", "set v inner"}))
        << "a disabled group stops the search below it";
}

TEST_F(LayoutRebuilderTest, AWarmMarkAndRebuildAllocatesNothing)
{
    GameObject* group = NewRectObject("group");
    GameObject* leaf = NewRectObject("leaf", NewRectObject("middle", group));
    group->AddComponent<RecordingGroup>();
    // The middle object was not kept in a variable, so it is reached as the leaf's parent. Both it
    // and the top object carry a group, which makes each mark climb two levels.
    RectOf(leaf)->get_parent()->get_gameObject()->AddComponent<RecordingGroup>();
    // Two frames of the measured work warm the pools and whatever the first call makes once.
    const auto markTwiceAndUpdate = [&] {
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(leaf));
        // The second mark finds its root already queued, so the measurement covers the duplicate
        // path as well as the first mark.
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(leaf));
        RunUpdate();
    };
    for (int frame = 0; frame < 2; ++frame)
        markTwiceAndUpdate();
    // Counting starts after the warm frames; ten marks and five updates must then leave the
    // counter at exactly 0.
    sr::ResetTrackedBytes();
    for (int frame = 0; frame < 5; ++frame)
        markTwiceAndUpdate();
    EXPECT_EQ(sr::TrackedBytesSinceCollection(), 0u);
}

TEST_F(LayoutRebuilderTest, ARectangleWithOnlyALayoutElementHasNothingToRebuild)
{
    GameObject* alone = NewRectObject("alone");
    // An element only reports sizes. With no group above it and no controller on the object,
    // nothing would act on them, so neither this mark nor the null one queues anything.
    alone->AddComponent<RecordingElement>();
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(alone));
    LayoutRebuilder::MarkLayoutForRebuild(nullptr);
    EXPECT_TRUE(RunUpdate().empty());
}

TEST_F(LayoutRebuilderTest, ARebuildRunsAllHorizontalPassesBeforeTheVerticalOnes)
{
    GameObject* root = NewRectObject("root");
    GameObject* child = NewRectObject("child", root);
    root->AddComponent<RecordingGroup>();
    // The fitter is added after the group, yet "fit h root" is expected before "set h root": self
    // controllers go first because of their role, not their component order.
    root->AddComponent<RecordingFitter>();
    child->AddComponent<RecordingGroup>();

    // Marking the child rebuilds from the root, as the root's group is above it. Inputs run bottom
    // up so that a parent can use its children's sizes; settings run top down so that a child sees
    // the rectangle its parent gave it.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(child));
    EXPECT_EQ(RunUpdate(), (Passes{"input h child", "input h root", "fit h root", "set h root", "set h child",
                                   "input v child", "input v root", "fit v root", "set v root", "set v child"}))
        << "inputs children first; settings parents first, self controllers first";

    // The immediate rebuild does not go through RunUpdate, so the log has to be emptied by hand.
    g_Passes.clear();
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(child));
    EXPECT_EQ(g_Passes, (Passes{"input h child", "set h child", "input v child", "set v child"}))
        << "at once, on the rectangle itself";
    EXPECT_TRUE(RunUpdate().empty()) << "and nothing queued";
}

TEST_F(LayoutRebuilderTest, TheReapplyRequestOfADrivenRectangleMarksItsLayout)
{
    GameObject* group = NewRectObject("group");
    group->AddComponent<RecordingGroup>();
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(group)); // the rebuilder's first use subscribes
    // Drains the mark made for the subscription, so the single "set h group" counted below can
    // only come from the reapply request.
    RunUpdate();
    RectTransform::SendReapplyDrivenProperties(RectOf(group));
    const Passes passes = RunUpdate();
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "set h group"), 1);
}

TEST_F(LayoutRebuilderTest, RebuildersOfOneRootAreOneElementAndOfTwoRootsTwo)
{
    GameObject* first = NewRectObject("first");
    GameObject* second = NewRectObject("second");
    first->AddComponent<RecordingGroup>();
    second->AddComponent<RecordingGroup>();
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(first));
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(second));
    // The first root is marked again with the second queued in between, so the duplicate must be
    // found among all queued entries and not just against the latest.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(first));
    const Passes passes = RunUpdate();
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "set h first"), 1);
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "set h second"), 1);
}

TEST_F(LayoutRebuilderTest, TheHighestPriorityWithAnOpinionWinsThenTheLargestValue)
{
    struct Element
    {
        int32_t priority;
        float preferred;
        bool enabled = true;
    };
    struct Case
    {
        const char* what;
        std::vector<Element> elements;
        float expected;
    };
    // In the first case 50 wins over the larger 80 because priority 1 outranks 0. In the third, -1
    // is no opinion and does not claim priority 1, so the 80 at priority 0 is taken.
    const Case cases[] = {
        {"priority 1 over 0", {{1, 50}, {0, 80}}, 50},
        {"equal priorities: the larger", {{1, 50}, {1, 80}}, 80},
        {"no opinion at priority 1", {{1, -1}, {0, 80}}, 80},
        {"the only element disabled", {{1, 50, false}}, 0},
        {"no element", {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh object for each case keeps the elements of earlier cases out of the query.
        GameObject* object = NewRectObject("sized");
        for (const Element& e : c.elements)
        {
            const sr::Ref<RecordingElement> element = object->AddComponent<RecordingElement>();
            element->priority = e.priority;
            element->preferredWidth = e.preferred;
            element->set_enabled(e.enabled);
        }
        EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), c.expected);
        EXPECT_EQ(LayoutUtility::GetPreferredSize(RectOf(object), 0), c.expected);
        // No case sets minWidth, so it stays at -1 on each element and the query falls back to 0.
        EXPECT_EQ(LayoutUtility::GetMinWidth(RectOf(object)), 0) << "no opinion: the default";
    }
    EXPECT_EQ(LayoutUtility::GetMinWidth(nullptr), 0);
}

TEST_F(LayoutRebuilderTest, ThePreferredWidthIsNeverBelowTheMinimum)
{
    GameObject* object = NewRectObject("sized");
    const sr::Ref<RecordingElement> element = object->AddComponent<RecordingElement>();
    element->minWidth = 100;
    element->preferredWidth = 60;
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), 100);
    sr::Ref<Component> source;
    // The raw property query does not raise the result to the minimum: it gives 60 where
    // GetPreferredWidth gives max(100, 60) = 100.
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(RectOf(object), &ILayoutElement::get_preferredWidth, 0, &source), 60);
    EXPECT_EQ(source.Get(), element.Get()) << "the supplying element";
}

TEST_F(LayoutRebuilderTest, EverySearchSeesTheComponentsAsTheyStandEvenWithinARebuild)
{
    GameObject* root = NewRectObject("root");
    GameObject* child = NewRectObject("child", root);
    // The child starts without components, so the first horizontal input pass lists only the root;
    // the element added during "set h root" first appears as "input v child".
    root->AddComponent<AddingGroup>();
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(root));
    EXPECT_EQ(RunUpdate(), (Passes{"input h root", "set h root", "input v child", "input v root", "set v root"}))
        << "added while setting the horizontal axis: measured in the vertical pass";

    // The group has already added its one element, so after this removal the child stays empty and
    // drops out of both axes.
    Object::DestroyImmediate(child->GetComponent<RecordingElement>().Get());
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(root));
    EXPECT_EQ(RunUpdate(), (Passes{"input h root", "set h root", "input v root", "set v root"})) << "removed";

    child->AddComponent<RecordingGroup>();
    // The child now has two elements, the group and this one, so its input entries come in pairs,
    // while "set h child" stays single because only the group is a controller.
    const sr::Ref<RecordingElement> later = child->AddComponent<RecordingElement>();
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(root));
    EXPECT_EQ(RunUpdate(), (Passes{"input h child", "input h child", "input h root", "set h root", "set h child",
                                   "input v child", "input v child", "input v root", "set v root", "set v child"}))
        << "added between rebuilds, in component order";
    later->set_enabled(false);
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(root));
    EXPECT_EQ(RunUpdate(), (Passes{"input h child", "input h root", "set h root", "set h child", "input v child",
                                   "input v root", "set v root", "set v child"}))
        << "disabled since the last search";
}

} // namespace
} // namespace KolviEngine::UI
