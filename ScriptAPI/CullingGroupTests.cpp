// Culling groups: disposal (explicit, twice, and by a finaliser that logs it) and the delivery of
// state changes to the group's handler.
#include <gtest/gtest.h>

#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Camera/CullingGroup.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using KolviEngine::CullingGroup;
using KolviEngine::CullingGroupEvent;

class CullingGroupScriptTest : public ScriptApiTesting::EngineTest
{
protected:
    // Joins the two halves by hand: the engine group is created with the script object's address,
    // and its own address is stored in m_Ptr, the field the finaliser tests. Whoever calls this
    // must dispose or finalise the group, or the engine's group outlives the test.
    static sr::Ref<CullingGroup> NewGroup()
    {
        sr::Ref<CullingGroup> group = sr::New<CullingGroup>();
        group->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(CreateCullingGroup(reinterpret_cast<ScriptingObjectPtr>(group.Get()))));
        return group;
    }
};

TEST_F(CullingGroupScriptTest, DisposingReleasesTheEngineGroupOnce)
{
    // Counts are compared with the number found at the start, because the manager is shared and
    // may already hold groups.
    const size_t before = GetCullingGroupManager().GetGroupCount();
    sr::Ref<CullingGroup> group = NewGroup();
    EXPECT_EQ(GetCullingGroupManager().GetGroupCount(), before + 1);
    group->Dispose();
    EXPECT_EQ(group->m_Ptr, sr::IntPtr{});
    EXPECT_EQ(GetCullingGroupManager().GetGroupCount(), before);
    // By now m_Ptr is null. The second Dispose still makes its engine call, which has to cope with
    // that, while Finalize tests the field and skips its own.
    group->Dispose();
    group->Finalize();
    EXPECT_EQ(m_Log.GetMessages().size(), 0u) << "a disposed group's finaliser has nothing to report";
}

TEST_F(CullingGroupScriptTest, AFinaliserThatFindsTheGroupLogsAndReleasesIt)
{
    const size_t before = GetCullingGroupManager().GetGroupCount();
    // Two groups are needed to see the removal at work: they take the indices before and before +
    // 1, and the first is the one released.
    sr::Ref<CullingGroup> first = NewGroup();
    sr::Ref<CullingGroup> second = NewGroup();
    // The finaliser is called directly, so the test does not depend on when the runtime would run
    // it.
    first->Finalize();
    EXPECT_EQ(first->m_Ptr, sr::IntPtr{});
    EXPECT_EQ(m_Log.CountMessage("Culling group was not disposed. You have to call Dispose explicitly from the main "
                                 "thread. This will likely result in a crash."),
              1u);
    EXPECT_EQ(GetCullingGroupManager().GetGroupCount(), before + 1);
    // The leading :: picks the engine's class; the plain name here means the script one. Its index
    // falls from before + 1 to before.
    EXPECT_EQ(reinterpret_cast<::CullingGroup*>(intptr_t(second->m_Ptr))->GetIndex(), int32_t(before))
        << "the last group moved into the released one's place";
    // Released explicitly so that no engine group is left for the tests that follow.
    second->Dispose();
}

TEST_F(CullingGroupScriptTest, EventsReachTheHandlerInBufferOrder)
{
    // No engine group is made: SendEvents uses only the handler and the event buffer.
    sr::Ref<CullingGroup> group = sr::New<CullingGroup>();
    std::vector<int32_t> indices;
    std::vector<uint8_t> states;
    group->m_OnStateChanged = CullingGroup::StateChanged::FromLambda([&](CullingGroupEvent event) {
        indices.push_back(event.get_index());
        states.push_back(event.m_ThisState);
    });
    // The third value of each entry is the new state, the one collected above. Entries are 8
    // bytes, so the three start at offsets 0, 8 and 16, as SendEvents reads them.
    const CullingGroupEvent events[3] = {{4, 0, 0x80, 0}, {9, 0x80, 0x01, 0}, {2, 0x02, 0x83, 0}};
    const auto address = sr::IntPtr(reinterpret_cast<intptr_t>(events));
    // A count of zero returns before the buffer is touched.
    CullingGroup::SendEvents(group.Get(), address, 0);
    EXPECT_TRUE(indices.empty());
    CullingGroup::SendEvents(group.Get(), address, 3);
    EXPECT_EQ(indices, (std::vector<int32_t>{4, 9, 2}));
    EXPECT_EQ(states, (std::vector<uint8_t>{0x80, 0x01, 0x83}));

    // The handler removes itself during the first event. SendEvents holds its own reference for
    // the length of the call, so the delegate outlives its removal; the second event then finds no
    // handler and raises.
    group->m_OnStateChanged = CullingGroup::StateChanged::FromLambda([&](CullingGroupEvent) { group->m_OnStateChanged = nullptr; });
    EXPECT_EQ(sr::RaisedClassName([&] { CullingGroup::SendEvents(group.Get(), address, 2); }),
              "System.NullReferenceException")
        << "the handler is read again before each event";
    // A handler missing from the outset is no error: the call returns at its first test, whereas
    // one lost partway through a batch raises.
    CullingGroup::SendEvents(group.Get(), address, 3); // no handler: nothing
}

} // namespace
