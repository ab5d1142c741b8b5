// Culling groups: visibility and distance bands per cull, the event passes and their order, other
// cameras' culls, and the band rules.
#include "Runtime/Camera/CullingGroup.h"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <tuple>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Meshes/Geometry/Plane.h"

namespace
{
// Neither identifier equals a new group's default target of 0, so a group matches only after
// SetTargetCamera.
constexpr int32_t kTargetCamera = 7;
constexpr int32_t kOtherCamera = 8;

struct HookCall
{
    ScriptingObjectPtr object;
    std::vector<CullingGroupEvent> events;
};
// Collects calls across culls; a test that wants only the latest cull clears it first.
std::vector<HookCall> g_HookCalls;

void RecordEvents(ScriptingObjectPtr object, const CullingGroupEvent* events, int32_t count)
{
    // Copies the events, since SendEvents reuses their buffer for the second pass.
    g_HookCalls.push_back({object, std::vector<CullingGroupEvent>(events, events + count)});
}

// The slab between x = left and x = right, open in y and z.
SceneCullingParameters SlabParameters(float left, float right)
{
    SceneCullingParameters parameters;
    // A point is inside when normal.p + distance >= 0, so the planes read x - left >= 0 and right
    // - x >= 0. For the slab from -1 to 1 both distances are 1.
    const Plane planes[] = {{Vector3f(1.0f, 0.0f, 0.0f), -left}, {Vector3f(-1.0f, 0.0f, 0.0f), right}};
    parameters.SetCullingPlanes(planes, 2);
    return parameters;
}

// Installs the recording hook and owns the groups a test makes. The manager is shared by the whole
// process, so a group left behind would be culled in later tests as well.
class CullingGroupTest : public ::testing::Test
{
protected:
    CullingGroupTest()
    {
        g_HookCalls.clear();
        SetCullingGroupEventHook(&RecordEvents);
    }
    ~CullingGroupTest() override
    {
        for (CullingGroup* group : m_Groups)
            DisposeCullingGroup(group);
        SetCullingGroupEventHook(nullptr);
    }
    CullingGroup& NewGroup(const std::vector<Vector4f>& spheres)
    {
        m_Spheres.push_back(spheres);
        // The address of the stored sphere vector stands in for a script object, which gives each
        // group a distinct one; it is only compared, never used as an object.
        CullingGroup* group = CreateCullingGroup(reinterpret_cast<ScriptingObjectPtr>(&m_Spheres.back()));
        group->SetTargetCamera(kTargetCamera);
        group->SetBoundingSpheres(m_Spheres.back().data(), uint32_t(spheres.size()));
        m_Groups.push_back(group);
        return *group;
    }
    // Without a queue the batches run inline on the calling thread.
    void Cull(const SceneCullingParameters& parameters, int32_t camera = kTargetCamera, JobQueue* queue = nullptr)
    {
        GetCullingGroupManager().CullAndSendEvents(parameters, camera, m_Results, JobFence(), queue);
    }

    // A list, because groups keep raw pointers into these vectors and adding to a list does not
    // move the existing elements.
    std::list<std::vector<Vector4f>> m_Spheres;
    // Groups the destructor still has to free. A test that disposes of one itself must take it out
    // of here too.
    std::vector<CullingGroup*> m_Groups;
    CullResults m_Results;
};

// The slab is 10 wide and moves 3.5 at a time, so it cannot jump over a sphere. It starts at -15
// to -5 and ends at 107.5 to 117.5, clear of all spheres both times, so every sphere enters once
// and leaves once.
TEST_F(CullingGroupTest, EventsAlongACameraPathMatchTheBruteForceTransitions)
{
    std::vector<Vector4f> spheres;
    for (int i = 0; i < 100; ++i)
        spheres.push_back(Vector4f(float(i), 0.0f, 0.0f, 0.5f));
    NewGroup(spheres);
    std::vector<uint8_t> previous(100, 0);
    for (float position = -10.0f; position < 115.0f; position += 3.5f)
    {
        SCOPED_TRACE(position);
        g_HookCalls.clear();
        Cull(SlabParameters(position - 5.0f, position + 5.0f));
        std::set<std::tuple<int32_t, uint8_t, uint8_t>> expected;
        for (int i = 0; i < 100; ++i)
        {
            // Touching counts as inside. At position 7.5 the slab runs from 2.5 to 12.5, and
            // spheres 2 and 13, which just touch it, are expected visible.
            const bool inside = float(i) + 0.5f >= position - 5.0f && float(i) - 0.5f <= position + 5.0f;
            const uint8_t state = inside ? kCullingGroupVisibleBit : 0;
            if (state != previous[size_t(i)])
                expected.insert({i, previous[size_t(i)], state});
            previous[size_t(i)] = state;
        }
        ASSERT_EQ(g_HookCalls.size(), 2u) << "both passes call the hook";
        // Sets compare the transitions regardless of order; the loops below check which pass each
        // one came in.
        std::set<std::tuple<int32_t, uint8_t, uint8_t>> received;
        for (const CullingGroupEvent& event : g_HookCalls[0].events)
        {
            EXPECT_EQ(event.currentState, kCullingGroupVisibleBit) << "the first pass has the spheres now visible";
            received.insert({event.index, event.previousState, event.currentState});
        }
        for (const CullingGroupEvent& event : g_HookCalls[1].events)
        {
            EXPECT_EQ(event.currentState & kCullingGroupVisibleBit, 0);
            received.insert({event.index, event.previousState, event.currentState});
        }
        EXPECT_EQ(received, expected);
    }
}

// Sphere 0 leaves the slab while sphere 1 enters it. Going by index alone would report sphere 0
// first; the visible-only first pass puts sphere 1 ahead.
TEST_F(CullingGroupTest, ABecameVisibleEventComesBeforeALowerBecameInvisibleOne)
{
    CullingGroup& group = NewGroup({Vector4f(0.0f, 0.0f, 0.0f, 0.5f), Vector4f(10.0f, 0.0f, 0.0f, 0.5f)});
    Cull(SlabParameters(-1.0f, 1.0f));
    g_HookCalls.clear();
    Cull(SlabParameters(9.0f, 11.0f));
    ASSERT_EQ(g_HookCalls.size(), 2u);
    ASSERT_EQ(g_HookCalls[0].events.size(), 1u);
    EXPECT_EQ(g_HookCalls[0].events[0].index, 1);
    ASSERT_EQ(g_HookCalls[1].events.size(), 1u);
    EXPECT_EQ(g_HookCalls[1].events[0].index, 0);
    EXPECT_EQ(g_HookCalls[1].object, group.GetScriptObject());
}

TEST_F(CullingGroupTest, AnotherCamerasCullClearsTheVisibleBitsAndSendsNothing)
{
    CullingGroup& group = NewGroup({Vector4f(0.0f, 0.0f, 0.0f, 0.5f)});
    const float thresholds[] = {100.0f};
    group.SetBandThresholds(thresholds, 1);
    group.SetReferencePoint(Vector3f(20.0f, 0.0f, 0.0f));
    // The value is 400 - 0.25 = 399.75, above the single threshold of 100, so the sphere is in
    // band 1, past the last band. Without this setting it would be forced invisible and the
    // expected state would be 1.
    group.SetKeepBeyondLastBand(true);
    Cull(SlabParameters(-1.0f, 1.0f));
    EXPECT_EQ(group.GetCurrentStates()[0], kCullingGroupVisibleBit | 1);
    g_HookCalls.clear();
    Cull(SlabParameters(-1.0f, 1.0f), kOtherCamera);
    EXPECT_TRUE(g_HookCalls.empty());
    EXPECT_EQ(group.GetCurrentStates()[0], 1) << "the band is still computed";
    // The previous state is still the one last sent to the target camera, because the other
    // camera's cull does not run SendEvents for this group.
    EXPECT_EQ(group.GetPreviousStates()[0], kCullingGroupVisibleBit | 1);
    // The target's next cull recomputes the bit before comparing: no change, no event.
    Cull(SlabParameters(-1.0f, 1.0f));
    ASSERT_EQ(g_HookCalls.size(), 2u);
    EXPECT_TRUE(g_HookCalls[0].events.empty());
    EXPECT_TRUE(g_HookCalls[1].events.empty());
}

TEST_F(CullingGroupTest, BandsCountTheStoredThresholdsStrictlyBelowTheSquaredDistanceLessTheSquaredRadius)
{
    // |c - reference|^2 - radius^2 = 9 - 1 = 8 for the sphere at x = 3 of radius 1.
    struct Case
    {
        std::vector<float> thresholds;
        bool keepBeyondLastBand;
        uint8_t expected;
    };
    // For the value 8: 8.0 is not strictly below it, so band 0; 7.9 is, so band 1. With 7.9 alone,
    // band 1 equals the band count and the sphere is hidden unless kept. With three lower
    // thresholds the band is 3, also hidden. With none, only visibility is computed.
    const Case cases[] = {
        {{}, false, kCullingGroupVisibleBit},
        {{8.0f, 9.0f}, false, kCullingGroupVisibleBit | 0},
        {{7.9f, 9.0f}, false, kCullingGroupVisibleBit | 1},
        {{7.9f}, false, 1},
        {{7.9f}, true, kCullingGroupVisibleBit | 1},
        {{1.0f, 2.0f, 7.0f}, false, 3},
    };
    for (const Case& c : cases)
    {
        CullingGroup& group = NewGroup({Vector4f(3.0f, 0.0f, 0.0f, 1.0f)});
        group.SetBandThresholds(c.thresholds.data(), uint32_t(c.thresholds.size()));
        group.SetKeepBeyondLastBand(c.keepBeyondLastBand);
        Cull(SlabParameters(-10.0f, 10.0f));
        EXPECT_EQ(int(group.GetCurrentStates()[0]), int(c.expected))
            << c.thresholds.size() << " thresholds, keep " << c.keepBeyondLastBand;
        // Disposed of within the loop so that each case culls a single group; the pop keeps the
        // destructor from freeing it again.
        DisposeCullingGroup(&group);
        m_Groups.pop_back();
    }
}

TEST_F(CullingGroupTest, AReferenceTransformThatDoesNotResolveLeavesTheReferencePoint)
{
    CullingGroup& group = NewGroup({Vector4f(0.0f, 0.0f, 0.0f, 0.0f)});
    group.SetReferencePoint(Vector3f(1.0f, 2.0f, 3.0f));
    // The identifier belongs to no object, so Dereference gives null and GetReferencePosition
    // falls back to the point.
    group.SetReferenceTransform(PPtr<Transform>(123456));
    EXPECT_EQ(group.GetReferencePosition(), Vector3f(1.0f, 2.0f, 3.0f));
}

// The first group's sphere is outside the slab and its state stays 0, so both passes are empty.
// The other group's sphere is inside, but that group targets another camera, so there are two
// calls and not four.
TEST_F(CullingGroupTest, TheHookRunsTwicePerCullEvenWithoutEventsAndNotForOtherGroups)
{
    NewGroup({Vector4f(100.0f, 0.0f, 0.0f, 0.5f)});
    CullingGroup& other = NewGroup({Vector4f(0.0f, 0.0f, 0.0f, 0.5f)});
    other.SetTargetCamera(kOtherCamera);
    Cull(SlabParameters(-1.0f, 1.0f));
    ASSERT_EQ(g_HookCalls.size(), 2u);
    EXPECT_TRUE(g_HookCalls[0].events.empty());
    EXPECT_TRUE(g_HookCalls[1].events.empty());
}

// Relies on earlier tests having disposed of their groups, since one sphere anywhere in the
// manager would make the hook run for this group.
TEST_F(CullingGroupTest, GroupsWithoutSpheresRunNothingAndRemovingTheLastEmptiesTheList)
{
    const size_t before = GetCullingGroupManager().GetGroupCount();
    CullingGroup& group = NewGroup({});
    Cull(SlabParameters(-1.0f, 1.0f));
    EXPECT_TRUE(g_HookCalls.empty()) << "no spheres in any group: nothing runs";
    // The fixture still disposes of the group afterwards. Its index is -1 by then, so the second
    // removal does nothing and the group is just freed.
    GetCullingGroupManager().RemoveGroup(group);
    EXPECT_EQ(group.GetIndex(), -1);
    EXPECT_EQ(GetCullingGroupManager().GetGroupCount(), before);
}
} // namespace
