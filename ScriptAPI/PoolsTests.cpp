// The pooled containers: index upkeep of the indexed set, reuse and double releases of the
// object pool, and the list pool's cleared lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/Pools.h"
#include "Testing/LogCapture.h"

namespace PoolTestScripts {

// The name starts empty and serves only to make order and identity readable in the expectations;
// the containers are handed references to the widgets.
class Widget : public sr::Object
{
    KV_CLASS(Widget, sr::Object)
public:
    std::string name;
};
KV_REFLECT(Widget, "Tests", "Widget", "PoolTests.dll") {}

} // namespace PoolTestScripts

namespace {

using PoolTestScripts::Widget;
using WidgetSet = KolviEngine::UI::IndexedSet<Widget>;
using WidgetPool = KolviEngine::UI::ObjectPool<Widget>;

class PoolsTest : public ::testing::Test
{
protected:
    PoolsTest()
    {
        // Runs after the members are built, so the log capture and the pool scope are already in
        // place when the engine calls and classes are set up.
        ScriptApiTesting::InstallEngineCalls();
        sr::RegisterAllClasses();
    }
    // The error lines the engine's log received.
    std::vector<std::string> ErrorLines() const
    {
        std::vector<std::string> lines;
        for (const CapturedLogMessage& message : m_Log.GetMessages())
            if (message.type == kLogTypeError)
                lines.push_back(message.message);
        return lines;
    }
    LogCapture m_Log;
    sr::Ref<Widget> NewWidget(const char* name)
    {
        sr::Ref<Widget> widget = sr::New<Widget>();
        widget->name = name;
        return widget;
    }
    static std::vector<std::string> NamesOf(WidgetSet& set)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < set.Count(); ++i)
            names.push_back(set.get_Item(i)->name);
        return names;
    }
    // Each element is found at the index it stands at.
    static void ExpectIndexMatchesList(WidgetSet& set)
    {
        // get_Item reads the list and IndexOf the dictionary, so this compares the two structures.
        // An index entry left behind by a removed element would not show here; the removal test
        // asks Contains and IndexOf for that.
        for (int32_t i = 0; i < set.Count(); ++i)
            EXPECT_EQ(set.IndexOf(set.get_Item(i)), i);
    }

    // Declared last and therefore destroyed first, while m_Log still exists.
    sr::PoolScope m_Pool;
};

TEST_F(PoolsTest, RemovingMovesTheLastElementIntoTheHole)
{
    struct RemovalCase
    {
        const char* removed;
        std::vector<std::string> left;
    };
    // From A, B, C: removing B (index 1) moves C from 2 to 1, and removing A moves C to 0, which
    // gives C, B. C is itself the last element, so nothing moves. D is never added, so Remove
    // answers false and the set stays as it was.
    const RemovalCase cases[] = {
        {"B", {"A", "C"}}, {"A", {"C", "B"}}, {"C", {"A", "B"}}, {"D", {"A", "B", "C"}},
    };
    for (const RemovalCase& c : cases)
    {
        SCOPED_TRACE(c.removed);
        sr::Ref<WidgetSet> set = sr::New<WidgetSet>();
        sr::Ref<Widget> widgets[] = {NewWidget("A"), NewWidget("B"), NewWidget("C"), NewWidget("D")};
        for (int i = 0; i < 3; ++i)
            set->Add(widgets[i]);
        // The letter picks the widget: 'C' - 'A' is 2.
        sr::Ref<Widget>& removed = widgets[c.removed[0] - 'A'];
        EXPECT_EQ(set->Remove(removed), std::string(c.removed) != "D");
        EXPECT_EQ(NamesOf(*set), c.left);
        EXPECT_FALSE(set->Contains(removed));
        EXPECT_EQ(set->IndexOf(removed), -1);
        ExpectIndexMatchesList(*set);
    }
}

TEST_F(PoolsTest, AddIfAbsentAndTheIndexerKeepTheIndexCurrent)
{
    sr::Ref<WidgetSet> set = sr::New<WidgetSet>();
    sr::Ref<Widget> a = NewWidget("A"), b = NewWidget("B"), c = NewWidget("C");
    EXPECT_TRUE(set->AddIfAbsent(a));
    EXPECT_TRUE(set->AddIfAbsent(b));
    EXPECT_FALSE(set->AddIfAbsent(a));
    EXPECT_EQ(NamesOf(*set), (std::vector<std::string>{"A", "B"}));

    // The setter takes the old element out of the index before entering the new one, so A must be
    // gone and C found at 0.
    set->set_Item(0, c);
    EXPECT_TRUE(set->Contains(c));
    EXPECT_EQ(set->IndexOf(c), 0);
    EXPECT_FALSE(set->Contains(a));
    EXPECT_EQ(set->IndexOf(a), -1);

    // With two elements, 2 is the first index outside the list. RemoveAt reads the list before it
    // touches the index, so the error leaves both unchanged.
    EXPECT_EQ(sr::RaisedClassName([&] { set->RemoveAt(2); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(sr::RaisedClassName([&] { set->Insert(0, a); }), "System.NotSupportedException");
    EXPECT_EQ(sr::RaisedClassName([&] { set->GetEnumerator(); }), "System.NotImplementedException");
}

TEST_F(PoolsTest, RemoveAllTestsTheElementMovedIntoARemovedOnesPlace)
{
    sr::Ref<WidgetSet> set = sr::New<WidgetSet>();
    for (const char* name : {"x1", "keep", "x2", "x3"})
        set->Add(NewWidget(name));
    int32_t tests = 0;
    auto dropX = WidgetSet::Predicate::FromLambda([&tests](sr::Ref<Widget> widget) {
        ++tests;
        return widget->name[0] == 'x';
    });
    // x1 goes and x3 takes index 0, then x3 goes and x2 takes it, then x2 goes and "keep" takes it
    // and stays: four tests, one for each element. Stepping on after a removal would skip the
    // element just moved in.
    set->RemoveAll(dropX.Get());
    EXPECT_EQ(NamesOf(*set), std::vector<std::string>{"keep"});
    EXPECT_EQ(tests, 4);
    ExpectIndexMatchesList(*set);
    // The null check sits inside the loop, so it takes the remaining "keep" to raise the error; on
    // an empty set the call would simply return.
    EXPECT_EQ(sr::RaisedClassName([&] { set->RemoveAll(nullptr); }), "System.NullReferenceException");
}

TEST_F(PoolsTest, SortingReordersTheListAndItsIndex)
{
    sr::Ref<WidgetSet> set = sr::New<WidgetSet>();
    for (const char* name : {"c", "a", "b"})
        set->Add(NewWidget(name));
    // Only the sign of the result counts: Sort treats a negative value as first before second.
    auto byName = WidgetSet::Comparison::FromLambda(
        [](sr::Ref<Widget> first, sr::Ref<Widget> second) { return first->name.compare(second->name); });
    // Every element changes place here (c from 0 to 2, a from 1 to 0, b from 2 to 1), so an index
    // that was not rewritten after the sort would fail the check below.
    set->Sort(byName.Get());
    EXPECT_EQ(NamesOf(*set), (std::vector<std::string>{"a", "b", "c"}));
    ExpectIndexMatchesList(*set);
}

TEST_F(PoolsTest, APoolHandsBackReleasedObjectsAndReportsAReleaseOfTheTopOnce)
{
    // Declared before the delegates and the pool, because both lambdas write to it by reference.
    std::vector<std::string> actions;
    auto onGet = WidgetPool::Action::FromLambda([&](sr::Ref<Widget> w) { actions.push_back("get " + w->name); });
    auto onRelease =
        WidgetPool::Action::FromLambda([&](sr::Ref<Widget> w) { actions.push_back("release " + w->name); });
    sr::Ref<WidgetPool> pool = sr::New<WidgetPool>(onGet, onRelease);

    sr::Ref<Widget> first = pool->Get();
    // Named only after Get has run the get action, which is why the first recorded entry is "get "
    // with nothing behind it.
    first->name = "one";
    EXPECT_EQ(pool->get_createdCount(), 1);
    EXPECT_EQ(pool->get_activeCount(), 1);
    pool->Release(first);
    EXPECT_EQ(pool->get_inactiveCount(), 1);
    EXPECT_EQ(pool->Get().Get(), first.Get()) << "a released object is handed out again";
    EXPECT_EQ(pool->get_createdCount(), 1);

    // The stack is empty at this point, so the first release is silent. The second finds the same
    // object on top and logs the one error, yet still runs the release action and pushes, hence
    // two "release one" entries and two inactive objects.
    pool->Release(first);
    pool->Release(first);
    EXPECT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(pool->get_inactiveCount(), 2) << "pushed again all the same";
    EXPECT_EQ(actions, (std::vector<std::string>{"get ", "release one", "get one", "release one", "release one"}));
}

TEST_F(PoolsTest, AListFromThePoolIsTheReleasedOneEmptied)
{
    using Pool = KolviEngine::UI::ListPool<int32_t>;
    // The pool is static and may already hold lists from earlier use in the process, so the test
    // relies only on the last list released being the next one handed out.
    sr::Ref<sr::List<int32_t>> list = Pool::Get();
    list->Add(4);
    list->Add(7);
    Pool::Release(list);
    sr::Ref<sr::List<int32_t>> again = Pool::Get();
    // The test still holds its own reference to the list, so equal addresses mean the same object
    // and not a new one at a reused address.
    EXPECT_EQ(again.Get(), list.Get());
    EXPECT_EQ(again->Count(), 0);
    // Two elements were added, so the buffer held at least two, and clearing must not shrink it.
    EXPECT_GE(again->Capacity(), 2) << "a released list keeps its capacity";
    EXPECT_TRUE(ErrorLines().empty());
}

} // namespace
