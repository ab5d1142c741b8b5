// The agent, obstacle and link components: their settings, sizes and stored forms, joining the
// crowd and the mesh, how an obstacle decides it moved, and the link's connection.
#include <cmath>

#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/Components/NavigationSceneTestSupport.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace navigation_component_tests
{
namespace
{
// A renderer whose mesh spans the box from its corners.
void GiveRendererBox(Kolvi::GameObject& gameObject, const Vector3f& low, const Vector3f& high)
{
    // The first two corners alone fix the bounds; the third adds nothing to them. A failed
    // ASSERT_NE returns from this helper only, and the calling test runs on.
    std::string error;
    auto* renderer = static_cast<MeshRenderer*>(ProduceAndAttachComponent(gameObject, MeshRenderer::kClassID, error));
    ASSERT_NE(renderer, nullptr) << error;
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    const Vector3f corners[] = {low, high, Vector3f(low.x, high.y, high.z)};
    mesh->SetVertices(corners, 3);
    mesh->RecalculateBounds();
    renderer->SetSharedMesh(mesh->GetInstanceID());
}

// Holds four of the agent's fields under their stored names, each with a value that
// CheckConsistency must change. The fields left out show that a read leaves the agent's own values
// in place.
struct StoredAgentSettings
{
    static constexpr const char* kClassName = "NavMeshAgent";
    float radius = 0.0f;
    float speed = -1.0f;
    int32_t priority = 120;
    int32_t avoidanceType = 9;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(speed, "m_Speed");
        transfer.Transfer(priority, "avoidancePriority");
        transfer.Transfer(avoidanceType, "m_ObstacleAvoidanceType");
    }
};

// Stored form with radius and height. Reading it yields half the height as the y extent and as the
// centre's y: height 2 gives extents (0.5, 1, 0.5) and centre y 1.
struct VersionOneObstacle
{
    static constexpr const char* kClassName = "NavMeshObstacle";
    float radius = 0.5f;
    float height = 2.0f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
    }
};

// Stored form with a shape number and a full size. As a box (1), (2, 4, 6) is halved to extents
// (1, 2, 3); as a capsule (0), x and z are kept as they are, y is halved to 2 and the centre rises
// by that 2.
struct VersionTwoObstacle
{
    static constexpr const char* kClassName = "NavMeshObstacle";
    int32_t shape = 1;
    Vector3f size = Vector3f(2, 4, 6);
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(shape, "m_Shape");
        transfer.Transfer(size, "m_Size");
    }
};

struct StoredObstacleShape
{
    static constexpr const char* kClassName = "NavMeshObstacle";
    int32_t shape = 5;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(shape, "m_Shape");
    }
};

struct VersionTwoLink
{
    static constexpr const char* kClassName = "OffMeshLink";
    uint32_t layer = 3;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(layer, "m_NavMeshLayer");
    }
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

using NavMeshAgentTest = NavigationSceneTest;

TEST_F(NavMeshAgentTest, AnAgentSizesItselfToItsRenderersBoxOrToTheDefaults)
{
    // The box is centred on the object with extents (1, 2, 1): radius is the larger of the x and z
    // reach, 1; height is twice the y reach, 4; the base offset is the y reach, 2.
    NavMeshAgent& sized = Make<NavMeshAgent>("Sized");
    GiveRendererBox(sized.GetGameObject(), Vector3f(-1, -2, -1), Vector3f(1, 2, 1));
    sized.ResetHook();
    EXPECT_FLOAT_EQ(sized.GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(sized.GetHeight(), 4.0f);
    EXPECT_FLOAT_EQ(sized.GetBaseOffset(), 2.0f);

    NavMeshAgent& bare = Make<NavMeshAgent>("Bare");
    bare.SetRadius(3.0f);
    bare.ResetHook();
    EXPECT_FLOAT_EQ(bare.GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(bare.GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(bare.GetBaseOffset(), 0.0f);
}

TEST_F(NavMeshAgentTest, TheCrowdGetsTheScaledSizeAndTheClampedSettings)
{
    LoadFloor(2);
    NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(5, 0, 5));
    // Scaled after joining, so the new size reaches the slot through the Transform's change
    // message. Radius 0.5 times max(2, 3) is 1.5; height 2 times 1 stays 2.
    TransformOf(agent).SetLocalScale(Vector3f(2, 1, 3));
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    EXPECT_FLOAT_EQ(Crowd().Agent(agent.GetCrowdHandle()).params.radius, 1.5f);
    EXPECT_FLOAT_EQ(Crowd().Agent(agent.GetCrowdHandle()).params.height, 2.0f);
    EXPECT_EQ(Crowd().Agent(agent.GetCrowdHandle()).params.priority, 99 - 50);

    // Stored values out of range: as the loader does, the checked read and then the repair.
    StoredAgentSettings stored;
    ReadCheckedFromStoredLayout(agent, stored);
    agent.CheckConsistency();
    EXPECT_EQ(agent.GetAvoidancePriority(), 99);
    EXPECT_EQ(agent.GetSpeed(), 0.0f);
    EXPECT_EQ(agent.GetRadius(), 1e-5f);
    // The type picks one of the crowd's five avoidance rows: a stored 9 takes the last.
    EXPECT_EQ(agent.GetObstacleAvoidanceType(), 4);
    // Fields the stored form lacks keep their values.
    EXPECT_EQ(agent.GetHeight(), 2.0f);
    // CheckConsistency repairs the fields but pushes nothing; this call hands them to the slot.
    // Priority 99 becomes 99 - 99 = 0, and radius 1e-5 times the scale of 3 becomes 3e-5.
    agent.UpdateCrowdParameters();
    const CrowdAgentParams& params = Crowd().Agent(agent.GetCrowdHandle()).params;
    EXPECT_EQ(params.priority, 0);
    EXPECT_EQ(params.maxSpeed, 0.0f);
    EXPECT_FLOAT_EQ(params.radius, 3e-5f);
}

TEST_F(NavMeshAgentTest, AnAgentWithoutAMeshWarnsAndJoinsWhenDataLoadsOneTooFarWarnsOnce)
{
    LogCapture log;
    // With no mesh the agent is registered but holds no slot: ManagerIndex is 0 while the crowd
    // handle is -1.
    NavMeshAgent& early = Make<NavMeshAgent>("Early", Vector3f(5, 0, 5));
    EXPECT_EQ(log.CountMessage("Failed to create agent because there is no valid NavMesh"), 1u);
    EXPECT_EQ(early.GetCrowdHandle(), -1);
    EXPECT_EQ(early.ManagerIndex(), 0);

    // Loading the floor gives the waiting agent its slot with no call on the agent itself.
    LoadFloor(2);
    ASSERT_NE(early.GetCrowdHandle(), -1);
    ExpectNear(Crowd().Agent(early.GetCrowdHandle()).position, Vector3f(5, 0, 5));

    // There is a mesh now, but none near x = 500, so this takes the other failure branch and still
    // registers, as index 1.
    NavMeshAgent& far = Make<NavMeshAgent>("Far", Vector3f(500, 0, 5));
    EXPECT_EQ(far.GetCrowdHandle(), -1);
    EXPECT_EQ(log.CountMessage("Failed to create agent because it is not close enough to the NavMesh"), 1u);
    EXPECT_EQ(far.ManagerIndex(), 1);
}

TEST_F(NavMeshAgentTest, MovingTheTransformWarpsTheAgentToItsOffsetPoint)
{
    LoadFloor(2);
    NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(5, 1, 5));
    // The Transform is at height 1 and the crowd position on the floor at 0. Offset 1 puts the
    // offset point at (5, 0, 5), exactly there, so SetBaseOffset has nothing to shift.
    agent.SetBaseOffset(1.0f);
    // The offset moves the Transform so that its offset point stays on the crowd position.
    ExpectNear(TransformOf(agent).GetPosition(), Vector3f(5, 1, 5));
    TransformOf(agent).SetPosition(Vector3f(6.5f, 1, 5.5f));
    ExpectNear(Crowd().Agent(agent.GetCrowdHandle()).position, Vector3f(6.5f, 0, 5.5f));
}

TEST_F(NavMeshAgentTest, SettingsAndTheRegistryRoundTripThroughTheStoredForm)
{
    NavMeshAgent& source = Make<NavMeshAgent>("Source");
    // The values differ from the defaults, so a field that is not stored or not read fails its
    // check. Auto repath, the bool stored right after auto braking, stays true and would expose a
    // shifted read.
    source.SetRadius(0.75f);
    source.SetSpeed(6.0f);
    source.SetAvoidancePriority(12);
    source.SetAutoBraking(false);
    source.SetWalkableMask(0x5u);
    source.SetObstacleAvoidanceType(2);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(source, bytes, 0);
    NavMeshAgent& copy = Make<NavMeshAgent>("Copy");
    ReadObjectFromMemory(copy, bytes, 0);
    EXPECT_EQ(copy.GetRadius(), 0.75f);
    EXPECT_EQ(copy.GetSpeed(), 6.0f);
    EXPECT_EQ(copy.GetAvoidancePriority(), 12);
    EXPECT_FALSE(copy.GetAutoBraking());
    EXPECT_TRUE(copy.GetAutoRepath());
    EXPECT_EQ(copy.GetWalkableMask(), 0x5u);
    EXPECT_EQ(copy.GetObstacleAvoidanceType(), 2);
}

using NavMeshObstacleTest = NavigationSceneTest;

TEST_F(NavMeshObstacleTest, OlderStoredFormsBecomeExtentsAndCentres)
{
    NavMeshObstacle& first = Make<NavMeshObstacle>("VersionOne");
    VersionOneObstacle one;
    ReadCheckedFromStoredLayout(first, one);
    EXPECT_EQ(first.GetShape(), NavMeshObstacle::kShapeCapsule);
    ExpectNear(first.GetExtents(), Vector3f(0.5f, 1, 0.5f));
    EXPECT_FLOAT_EQ(first.GetCenter().y, 1.0f);
    EXPECT_FALSE(first.GetCarveOnlyStationary());

    NavMeshObstacle& box = Make<NavMeshObstacle>("VersionTwoBox");
    VersionTwoObstacle two;
    ReadCheckedFromStoredLayout(box, two);
    ExpectNear(box.GetExtents(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(box.GetCenter().y, 0.0f);

    NavMeshObstacle& capsule = Make<NavMeshObstacle>("VersionTwoCapsule");
    two.shape = 0;
    ReadCheckedFromStoredLayout(capsule, two);
    ExpectNear(capsule.GetExtents(), Vector3f(2, 2, 6));
    EXPECT_FLOAT_EQ(capsule.GetCenter().y, 2.0f);
    EXPECT_FALSE(capsule.GetCarveOnlyStationary());
}

TEST_F(NavMeshObstacleTest, FittingTakesTheRendererBoxToThousandthsAndRefusesAnUnknownShape)
{
    NavMeshObstacle& capsule = Make<NavMeshObstacle>("Capsule");
    capsule.SetShape(NavMeshObstacle::kShapeCapsule);
    // The half width 0.30004 rounds to 0.3. A capsule's x and z extents are equal, so the larger
    // reach, 0.3, wins over 0.2; y runs from 0 to 2, giving extent 1 and centre 1.
    GiveRendererBox(capsule.GetGameObject(), Vector3f(-0.30004f, 0, -0.2f), Vector3f(0.30004f, 2, 0.2f));
    capsule.FitToRenderer();
    ExpectNear(capsule.GetExtents(), Vector3f(0.3f, 1, 0.3f));
    ExpectNear(capsule.GetCenter(), Vector3f(0, 1, 0));

    NavMeshObstacle& bare = Make<NavMeshObstacle>("Bare");
    bare.FitToRenderer();
    ExpectNear(bare.GetExtents(), Vector3f(0.5f, 0.5f, 0.5f));

    LogCapture log;
    StoredObstacleShape unknown;
    // The read alone leaves shape 5 in place. FitToRenderer then only logs and keeps the centre,
    // and CheckConsistency brings the shape back to a capsule.
    ReadCheckedFromStoredLayout(bare, unknown);
    bare.SetCenter(Vector3f(1, 2, 3));
    bare.FitToRenderer();
    EXPECT_EQ(log.CountMessage("Unknown NavMeshObstacle shape"), 1u);
    ExpectNear(bare.GetCenter(), Vector3f(1, 2, 3));
    bare.CheckConsistency();
    EXPECT_EQ(bare.GetShape(), NavMeshObstacle::kShapeCapsule);
}

TEST_F(NavMeshObstacleTest, AMoveBeyondTheThresholdMakesItMovingAndStillnessStationaryAgain)
{
    NavMeshObstacle& obstacle = Make<NavMeshObstacle>("Crate", Vector3f(5, 0, 5));
    obstacle.SetCarving(true);
    // The first update finds the obstacle where it was made, so it counts as stationary and gives
    // the version to compare with.
    obstacle.UpdateState();
    EXPECT_FALSE(obstacle.IsMoving());
    const int32_t version = obstacle.GetCarveVersion();

    // A shift of 0.11 is past the move threshold: the state turns to moving and the carve version
    // goes up by one.
    TransformOf(obstacle).SetPosition(Vector3f(5.11f, 0, 5));
    obstacle.UpdateState();
    EXPECT_TRUE(obstacle.IsMoving());
    EXPECT_EQ(obstacle.GetCarveVersion(), version + 1);

    // Jitter below the fine threshold (0.01) for 0.48 s, then past 0.5 s: stationary.
    for (int frame = 0; frame < 24; ++frame)
    {
        TransformOf(obstacle).SetPosition(Vector3f(frame % 2 == 0 ? 5.114f : 5.11f, 0, 5));
        obstacle.UpdateState();
    }
    EXPECT_TRUE(obstacle.IsMoving());
    // Three more still frames bring the total to 27 of 0.02 s, about 0.54 s. Turning stationary
    // raises the carve version too, so it ends two above the start.
    for (int frame = 0; frame < 3; ++frame)
    {
        TransformOf(obstacle).SetPosition(Vector3f(5.112f, 0, 5));
        obstacle.UpdateState();
    }
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_EQ(obstacle.GetCarveVersion(), version + 2);
}

TEST_F(NavMeshObstacleTest, ARotationCountsAsAMoveBySizeTimesAngle)
{
    struct Case
    {
        float radians;
        bool moves;
    };
    // For extents of (1, 1, 1) the threshold lies between 0.03 and 0.04 radians, so the two cases
    // sit on either side. Each pass makes its own obstacle, so no state carries over.
    for (const Case& c : {Case{0.03f, false}, Case{0.04f, true}})
    {
        NavMeshObstacle& obstacle = Make<NavMeshObstacle>("Turned");
        obstacle.SetExtents(Vector3f(1, 1, 1));
        // With carving not limited to stationary obstacles, a turn raises the version without
        // entering the moving state, which the last check confirms.
        obstacle.SetCarveOnlyStationary(false);
        obstacle.UpdateState();
        const int32_t version = obstacle.GetCarveVersion();
        TransformOf(obstacle).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), c.radians));
        obstacle.UpdateState();
        EXPECT_EQ(obstacle.GetCarveVersion() != version, c.moves) << c.radians;
        EXPECT_FALSE(obstacle.IsMoving());
    }
}

TEST_F(NavMeshObstacleTest, TheCarveShapeIsTheScaledShapeInWorldSpace)
{
    NavMeshObstacle& obstacle = Make<NavMeshObstacle>("Box", Vector3f(4, 0, 6));
    obstacle.SetCenter(Vector3f(0, 1, 0));
    obstacle.SetExtents(Vector3f(1, 1, 0.5f));
    // Scale (2, 1, -1) doubles the x extent and mirrors z, yet the extents stay positive: (2, 1,
    // 0.5). The centre (0, 1, 0) moves to (4, 1, 6), and the bounds are centre minus and plus
    // extents, x from 2 to 6.
    TransformOf(obstacle).SetLocalScale(Vector3f(2, 1, -1));
    CarveShape shape;
    obstacle.GetCarveShape(shape);
    EXPECT_EQ(shape.kind, kCarveShapeBox);
    ExpectNear(shape.center, Vector3f(4, 1, 6));
    ExpectNear(shape.extents, Vector3f(2, 1, 0.5f));
    ExpectNear(shape.bounds.m_Min, Vector3f(2, 0, 5.5f));
    ExpectNear(shape.bounds.m_Max, Vector3f(6, 2, 6.5f));
}

TEST_F(NavMeshObstacleTest, AnAgentAndAnObstacleOnOneObjectWarnOnceWhenTheSecondRegisters)
{
    LogCapture log;
    NavMeshAgent& agent = Make<NavMeshAgent>("Both");
    std::string error;
    ASSERT_NE(ProduceAndAttachComponent(agent.GetGameObject(), NavMeshObstacle::kClassID, error), nullptr);
    EXPECT_EQ(log.CountMessage("NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to "
                               "errorneous behavior."),
              1u);
    EXPECT_EQ(Manager().GetAgentCount(), 1);
    EXPECT_EQ(Manager().GetObstacleCount(), 1);
}

class OffMeshLinkFrames : public NavigationSceneTest
{
protected:
    OffMeshLink& Link(const Vector3f& from, const Vector3f& to)
    {
        Transform& start = *CreateGameObject("Start", {"Transform"}).QueryTransform();
        Transform& end = *CreateGameObject("End", {"Transform"}).QueryTransform();
        start.SetPosition(from);
        end.SetPosition(to);
        OffMeshLink& link = Make<OffMeshLink>("Link");
        link.SetStartTransform(&start);
        link.SetEndTransform(&end);
        // Made with its ends before it joins, as a loaded link is.
        link.SetEnabled(false);
        link.SetEnabled(true);
        return link;
    }
};

TEST_F(OffMeshLinkFrames, ALinkConnectsAtTheFirstFrameUnlessItsAreaIsNotWalkable)
{
    LoadFloor(2);
    OffMeshLink& walkable = Link(Vector3f(2, 0, 2), Vector3f(8, 0, 8));
    OffMeshLink& blocked = Link(Vector3f(2, 0, 12), Vector3f(8, 0, 12));
    // Area 1 is the not-walkable one, so this link gets no connection at all, while the
    // deactivated link below gets one whose flags are 0.
    blocked.SetAreaIndex(1);
    OffMeshLink& closed = Link(Vector3f(12, 0, 2), Vector3f(18, 0, 2));
    closed.SetActivated(false);
    // An area past the 32 would shift its flag out of the word: no connection either.
    OffMeshLink& outside = Link(Vector3f(12, 0, 12), Vector3f(18, 0, 12));
    outside.SetAreaIndex(40);
    // Joining alone makes no connection; that happens in the frame update.
    EXPECT_EQ(walkable.GetConnectionRef(), 0u);
    RunFrame();
    ASSERT_NE(walkable.GetConnectionRef(), 0u);
    // Flags hold one bit per area: 1 is bit 0, the area a new link starts with.
    EXPECT_EQ(Manager().GetNavMesh()->polyFlags(walkable.GetConnectionRef()), 1u);
    EXPECT_EQ(blocked.GetConnectionRef(), 0u);
    EXPECT_EQ(outside.GetConnectionRef(), 0u);
    ExpectNear(blocked.GetStartPosition(), Vector3f(2, 0, 12));
    ASSERT_NE(closed.GetConnectionRef(), 0u);
    EXPECT_EQ(Manager().GetNavMesh()->polyFlags(closed.GetConnectionRef()), 0u);

    // Clearing the data removes every link's connection.
    Manager().ClearNavigationData();
    EXPECT_EQ(walkable.GetConnectionRef(), 0u);
    EXPECT_EQ(closed.GetConnectionRef(), 0u);
}

TEST_F(OffMeshLinkFrames, AnEndMovedWithinTheRadiusKeepsTheConnectionFartherMakesANewOne)
{
    LoadFloor(2);
    OffMeshLink& link = Link(Vector3f(2, 0, 2), Vector3f(8, 0, 8));
    link.SetAutoUpdatePositions(true);
    RunFrame();
    const PolyRef first = link.GetConnectionRef();
    ASSERT_NE(first, 0u);
    // A start moved by 0.4 stays within the connection's radius, so the same connection is kept.
    link.GetStartTransform()->SetPosition(Vector3f(2.4f, 0, 2));
    RunFrame();
    EXPECT_EQ(link.GetConnectionRef(), first);
    // One unit from where the connection was made, past the radius: the old polygon is removed, so
    // its ref turns invalid, and a new ref takes its place.
    link.GetStartTransform()->SetPosition(Vector3f(3, 0, 2));
    RunFrame();
    EXPECT_NE(link.GetConnectionRef(), first);
    EXPECT_NE(link.GetConnectionRef(), 0u);
    EXPECT_FALSE(Manager().GetNavMesh()->isValidRef(first));
    ExpectNear(link.GetStartPosition(), Vector3f(3, 0, 2));
}

TEST_F(OffMeshLinkFrames, OldAreaFieldsLoadAndADisabledLinkMakesNothingOnLoad)
{
    LoadFloor(2);
    OffMeshLink& link = Link(Vector3f(2, 0, 2), Vector3f(8, 0, 8));
    VersionTwoLink stored;
    // The stored layer 3 becomes area 3, which later shows as the connection flag 1 << 3 = 8.
    ReadCheckedFromStoredLayout(link, stored);
    EXPECT_EQ(link.GetAreaIndex(), 3u);

    link.SetEnabled(false);
    link.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    link.SetEnabled(true);
    RunFrame();
    ASSERT_NE(link.GetConnectionRef(), 0u);
    EXPECT_EQ(Manager().GetNavMesh()->polyFlags(link.GetConnectionRef()), 1u << 3);
    // Disabling drops the connection at once, with no frame run, and takes the link off the
    // manager's count.
    link.SetEnabled(false);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    EXPECT_EQ(Manager().GetOffMeshLinkCount(), 0);
}
} // namespace navigation_component_tests
