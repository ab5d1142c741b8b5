// The terrain collider on the physics kit: its height-field shape carries bodies and rays at the
// terrain's heights and names the collider, it is never a trigger, it follows its data (none
// without, gone at 256, rebuilt when the heightmap is made again), and the trees' prefab
// colliders are packed into static actors on a grid of about 64 trees a cell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainPhysicsModule.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The terrain collider comes last because its own registration enters Collider only when that
// record is missing. Here it links to the record the earlier calls left.
void RegisterTerrainColliderTestClasses(ClassRegistry& registry)
{
    RegisterPhysicsManagerClasses(registry);
    RegisterPhysicsClasses(registry);
    RegisterTerrainTestClasses(registry);
    RegisterTerrainColliderClass(registry);
}

// 17 x 17 samples 2 apart (32 x 32 world units), scale.y 32.766: a sample of 1000 is 1 high.
constexpr float kCell = 2.0f;
constexpr float kScaleY = 32.766f;

// Most tests build their scene in two calls: LoadShaped makes awake terrain data, then MakeTerrain
// puts a collider on it. Steps and rays then go through the base fixture's scene and manager.
class TerrainColliderPhysicsTest : public PhysicsComponentTest
{
protected:
    TerrainColliderPhysicsTest() : PhysicsComponentTest(&RegisterTerrainColliderTestClasses) {}
    void SetUp() override
    {
        PhysicsComponentTest::SetUp();
        SetIPhysics(&m_Module);
    }
    void TearDown() override
    {
        // A terrain collider leaves its heightmap's list when it is cleaned up, so the game
        // objects go before the terrain data that holds the heightmaps. The physics interface is
        // unset only after both, so the teardown of shapes still finds it.
        DestroyRootHierarchies();
        TerrainData::DestroyAll();
        SetIPhysics(nullptr);
        PhysicsComponentTest::TearDown();
    }

    // Makes level 0 data from a height function taking sample indices, not world units. The
    // prefabs become the tree prototypes in the order given, and the trees refer to them. The
    // caller does not own the result: TearDown destroys whatever terrain data is left, and a test
    // may destroy its own earlier.
    static TerrainData& LoadShaped(const std::function<int16_t(int32_t, int32_t)>& sample,
                                   std::vector<TerrainTreeInstanceDescription> trees = {},
                                   std::vector<Kolvi::GameObject*> prefabs = {})
    {
        TerrainDataDescription description;
        SetTerrainHeights(description, 0, sample);
        description.scale = {kCell, kScaleY, kCell};
        for (Kolvi::GameObject* prefab : prefabs)
            description.treePrototypes.push_back({{prefab->GetInstanceID(), 0}, 1.0f});
        description.treeInstances = std::move(trees);
        TerrainData& terrainData = *LoadTerrainData(description);
        // Waking makes the heightmap, whose physics field the collider's shape uses, so it has to
        // come before a collider is given the data.
        terrainData.AwakeFromLoad(kDefaultAwakeFromLoad);
        return terrainData;
    }
    // The position is set while the collider still has no data and so no shape. SetTerrainData
    // then makes the shape, and the tree actors with it, directly at the final place.
    TerrainCollider& MakeTerrain(TerrainData& terrainData, const Vector3f& position = Vector3f::zero)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Terrain", {"Transform", "TerrainCollider"});
        gameObject.QueryTransform()->SetPosition(position);
        TerrainCollider& collider = *gameObject.QueryComponent<TerrainCollider>();
        collider.SetTerrainData(PPtr<TerrainData>(&terrainData));
        return collider;
    }
    Rigidbody& DropBall(const Vector3f& position)
    {
        Kolvi::GameObject& ball = CreateGameObject("Ball", {"Transform", "SphereCollider", "Rigidbody"});
        ball.QueryTransform()->SetPosition(position);
        return *ball.QueryComponent<Rigidbody>();
    }
    // Reads the pose from the kit's actor, so the tests see the simulated position itself and not
    // a copy kept by the Transform.
    static Vector3f BodyPosition(const Rigidbody& body) { return FromKit(body.GetActor()->getGlobalPose().p); }

    // SetIPhysics is given this member's address, so the module has to stay alive until TearDown
    // unsets it.
    PhysicsModule m_Module;
};

int16_t Plateau(int32_t, int32_t)
{
    // 3000 / 32766 * 32.766 is 3, so the ground lies 3 above the terrain's corner and a ball of
    // radius 0.5 rests with its centre at 3.5.
    return 3000;
}
// A valley along z with a floor 2 high from world x 14 to 18, its sides rising 1 a sample.
int16_t Valley(int32_t x, int32_t)
{
    // Samples 7 to 9 give 2000. Sample 5, at world x 10, gives 2000 + 1000 * (3 - 1) = 4000, which
    // is 4 high. The edges at 0 and 16 reach 9000, well inside int16_t.
    return int16_t(2000 + 1000 * std::max(0, std::abs(x - 8) - 1));
}

TEST_F(TerrainColliderPhysicsTest, ABallComesToRestOnTheGroundAtItsHeight)
{
    // The second case is the first one's spot on a moved terrain: 110.3 - 100 = 10.3 and -38.3 +
    // 60 = 21.7, over ground at -5 + 3 = -2. In the valley the ball starts at x 11, over a slope
    // 3.5 high, and may end anywhere on the floor, hence the spread of 2.
    const struct
    {
        int16_t (*shape)(int32_t, int32_t);
        Vector3f drop;
        Vector3f corner;
        Vector2f rest; // world x, z where it ends
        float spread;  // how far from there along x
    } cases[] = {
        {&Plateau, {10.3f, 8.0f, 21.7f}, {0, 0, 0}, {10.3f, 21.7f}, 0.1f},
        {&Plateau, {110.3f, 2.0f, -38.3f}, {100, -5, -60}, {110.3f, -38.3f}, 0.1f},
        {&Valley, {11.0f, 8.0f, 20.0f}, {0, 0, 0}, {16.0f, 20.0f}, 2.0f}, // on the floor
    };
    for (const auto& c : cases)
    {
        TerrainData& terrainData = LoadShaped(c.shape);
        MakeTerrain(terrainData, c.corner);
        Rigidbody& ball = DropBall(c.drop);
        // Rolling resistance, so a ball in the valley settles instead of rocking on.
        ball.SetAngularDrag(5.0f);
        StepKitScene(300);
        const Vector3f at = BodyPosition(ball);
        const Vector3f size = terrainData.GetHeightmap().GetSize();
        // GetInterpolatedHeight takes positions from 0 to 1 over the terrain, so the offset from
        // the corner is divided by the size: 10.3 / 32 is about 0.322. Taking the height where the
        // ball ended keeps the check exact even where the resting place is known only roughly.
        const float ground = c.corner.y + terrainData.GetHeightmap().GetInterpolatedHeight(
                                              (at.x - c.corner.x) / size.x, (at.z - c.corner.z) / size.z);
        EXPECT_NEAR(at.x, c.rest.x, c.spread) << c.drop.x;
        // rest is a Vector2f, so its y holds the world z.
        EXPECT_NEAR(at.z, c.rest.y, 0.1f) << c.drop.x;
        EXPECT_NEAR(at.y, ground + 0.5f, 0.05f) << c.drop.x;
        // The first and third cases share a corner. A plateau left behind, 3 high, would hold the
        // ball above the valley floor at 2. The collider goes before its data, as in TearDown.
        DestroyRootHierarchies();
        Object::DestroySingle(&terrainData);
    }
}

TEST_F(TerrainColliderPhysicsTest, ARayDownMeetsTheInterpolatedHeightAndNamesTheTerrain)
{
    // Hills of every slope, so both triangles of many cells are met.
    TerrainData& terrainData =
        LoadShaped([](int32_t x, int32_t z) { return int16_t(4000 + 1500 * std::sin(0.7f * x) * std::cos(0.45f * z)); });
    // An offset on each axis shows up a shape placed at the origin. The samples lie between 2500
    // and 5500, so the ground is between 5.5 and 8.5 in the world, far below the rays' start at
    // 100.
    const Vector3f corner(-7.0f, 3.0f, 11.0f);
    TerrainCollider& collider = MakeTerrain(terrainData, corner);
    const Heightmap& heightmap = terrainData.GetHeightmap();
    // Times 16 these are cell positions. (5.28, 11.36) and (8.32, 7.84) lie on opposite sides of
    // one cell diagonal, (5.28, 11.36) and (13.92, 2.08) on opposite sides of the other. Both
    // triangles are met whichever way a cell is split, so the kit's split has to agree with
    // GetInterpolatedHeight's.
    for (const Vector2f& uv : {Vector2f(0.1f, 0.2f), Vector2f(0.33f, 0.71f), Vector2f(0.52f, 0.49f),
                               Vector2f(0.87f, 0.13f), Vector2f(0.98f, 0.97f), Vector2f(0.611f, 0.05f)})
    {
        const Vector3f above(corner.x + 32.0f * uv.x, 100.0f, corner.z + 32.0f * uv.y);
        RaycastHit hit;
        ASSERT_TRUE(m_Manager->Raycast(Ray{above, -Vector3f::yAxis}, hit, 0xFFFFFFFFu, 0, INFINITY)) << uv.x;
        EXPECT_NEAR(hit.m_Point.y, corner.y + heightmap.GetInterpolatedHeight(uv.x, uv.y), 0.01f) << uv.x << "," << uv.y;
        EXPECT_EQ(hit.m_Collider, &collider);
    }
}

TEST_F(TerrainColliderPhysicsTest, ATerrainColliderStaysSolidWhenAskedToBeATrigger)
{
    TerrainCollider& collider = MakeTerrain(LoadShaped(&Plateau));
    ASSERT_NE(collider.GetShape(), nullptr);
    // Asking for false warns as well, although the collider is already solid: the setter reports
    // the call, not a change of value.
    for (bool trigger : {true, false})
    {
        // A capture made anew for each value holds the messages of one call only, so the count of
        // 1 is per call.
        LogCapture capture;
        collider.SetIsTrigger(trigger);
        ASSERT_EQ(capture.GetMessages().size(), 1u);
        EXPECT_EQ(capture.GetMessages()[0].message, "TerrainColliders can no longer act as triggers since Kolvi 5.0");
        EXPECT_EQ(capture.GetMessages()[0].type, kLogTypeWarning);
        EXPECT_FALSE(collider.GetIsTrigger());
        // The kit's shape keeps flags of its own, so they are checked beside the collider's
        // answer.
        EXPECT_FALSE(collider.GetShape()->isTrigger());
        EXPECT_TRUE(collider.GetShape()->isSolid());
    }
    EXPECT_FALSE(collider.SupportsIsTrigger());
}

// One collider is taken through its states in order, and each step starts from the state the last
// one left. The shape and the place in the heightmap's list are expected to come and go together.
TEST_F(TerrainColliderPhysicsTest, TheShapeFollowsItsDataAndTheCollidersState)
{
    TerrainData& terrainData = LoadShaped(&Plateau);
    Kolvi::GameObject& holder = CreateGameObject("Terrain", {"Transform", "TerrainCollider"});
    TerrainCollider& collider = *holder.QueryComponent<TerrainCollider>();
    EXPECT_EQ(collider.GetShape(), nullptr) << "no data, no shape";

    collider.SetTerrainData(PPtr<TerrainData>(&terrainData));
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.GetTreeActors().empty()) << "no trees, no tree actor";
    // Comparing the whole list also shows that the collider is entered once, not twice.
    EXPECT_EQ(terrainData.GetHeightmap().GetColliders(), std::vector<TerrainCollider*>{&collider});

    // The heightmap made again brings the shape back on the new field.
    terrainData.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(collider.GetShape(), nullptr);
    const auto& geometry = std::get<physicskit::HeightFieldGeometry>(collider.GetShape()->getGeometry());
    // A shape still holding the field from before the second waking would fail here, since it has
    // to use the field the heightmap has now.
    EXPECT_EQ(geometry.heightField, terrainData.GetHeightmap().GetPhysicsHeightField());

    collider.SetEnabled(false);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_TRUE(terrainData.GetHeightmap().GetColliders().empty());
    collider.SetEnabled(true);
    ASSERT_NE(collider.GetShape(), nullptr);

    MessageData flags = MessageData::Int(4);
    holder.SendMessageAny(kOnTerrainChanged, flags);
    EXPECT_NE(collider.GetShape(), nullptr) << "only 256 takes the shape";
    // The handler compares the whole value with 256, so other flags, such as the 4 above, leave
    // the shape alone.
    flags = MessageData::Int(256);
    holder.SendMessageAny(kOnTerrainChanged, flags);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_TRUE(terrainData.GetHeightmap().GetColliders().empty());

    // Destroying the data while a shape uses it takes the shape first.
    collider.RecreateIgnoring(nullptr);
    // The message took only the shape. The reference to the data stayed, so making the shape again
    // needs no new SetTerrainData.
    ASSERT_NE(collider.GetShape(), nullptr);
    Object::DestroySingle(&terrainData);
    EXPECT_EQ(collider.GetShape(), nullptr);
}

TEST_F(TerrainColliderPhysicsTest, TheShapeSitsAtTheTerrainsPositionWithoutItsRotation)
{
    TerrainCollider& collider = MakeTerrain(LoadShaped(&Plateau), {5, 1, -3});
    // The transform changes after the shape was made, so the new pose has to come through
    // TransformChanged and not through Create.
    Transform& transform = *collider.GetGameObject().QueryTransform();
    transform.SetPosition({8, 2, 4});
    transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), kRotationOrderDefault));
    // No step runs between the move and this read: the actor follows the transform at once.
    const physicskit::Transform pose = collider.GetShape()->getActor().getGlobalPose();
    EXPECT_EQ(FromKit(pose.p), Vector3f(8, 2, 4));
    EXPECT_EQ(pose.q, physicskit::Quat{});
}

TEST(TerrainColliderTreeGrid, TheGridHoldsAboutSixtyFourTreesACellAndClampsEachAxis)
{
    // The counts sit on both sides of the steps. 64 / 64 gives side 1, while 65 / 64 has a root
    // just above 1 and gives 2. 257 / 64 is about 4.02, with a root just above 2, and gives 3. No
    // trees give side 0, a grid without cells.
    const struct
    {
        size_t trees;
        int32_t side;
    } sides[] = {{0, 0}, {1, 1}, {64, 1}, {65, 2}, {256, 2}, {257, 3}, {1000, 4}};
    for (const auto& s : sides)
        EXPECT_EQ(TerrainCollider::TreeGridSide(s.trees), s.side) << s.trees;
    // On a side of 4 the cell is row * 4 + column, with z choosing the row. (0.26, 0.74) scales to
    // 1.04 and 2.96, so column 1 and row 2 give 9. (1, 0.5) scales to column 4, clamped to 3, and
    // row 2, giving 11. Clamping the axes one by one keeps x = 1 from spilling into the next row.
    const struct
    {
        float x, z;
        int32_t cell;
    } cells[] = {{1.0f, 0.5f, 11}, {1.0f, 1.0f, 15}, {0.0f, 0.0f, 0}, {-0.3f, 0.1f, 0},
                 {0.26f, 0.74f, 9}, {0.999f, 0.0f, 3}, {2.0f, -1.0f, 3}};
    for (const auto& c : cells)
        EXPECT_EQ(TerrainCollider::TreeGridCell(4, c.x, c.z), c.cell) << c.x << "," << c.z;
}

// The prefabs are ordinary live game objects that LoadShaped refers to by instance ID. They have
// to exist when the collider makes its shape, because the tree shapes are taken from their
// colliders then.
class TerrainTreeCollidersTest : public TerrainColliderPhysicsTest
{
protected:
    // A tree: a capsule trunk 0.4 across and 4 high standing on its root, and optionally a mesh
    // collider child.
    Kolvi::GameObject& MakeTreePrefab(bool withMeshCollider)
    {
        Kolvi::GameObject& prefab = CreateGameObject("Pine", {"Transform", "CapsuleCollider"});
        CapsuleCollider& trunk = *prefab.QueryComponent<CapsuleCollider>();
        trunk.SetRadius(0.2f);
        trunk.SetHeight(4.0f);
        // Half the height of 4, so the capsule spans y 0 to 4 above the prefab's root.
        trunk.SetCenter({0, 2, 0});
        if (withMeshCollider)
        {
            Kolvi::GameObject& crown = CreateGameObject("Crown", {"Transform", "MeshCollider"});
            crown.QueryTransform()->SetParent(prefab.QueryTransform());
        }
        // Far from the terrain: the prefab's own shapes meet nothing there.
        prefab.QueryTransform()->SetPosition({1000, 1000, 1000});
        return prefab;
    }
};

TEST_F(TerrainTreeCollidersTest, TreesArePackedIntoOneStaticActorPerOccupiedCell)
{
    Kolvi::GameObject& prefab = MakeTreePrefab(false);
    // 65 trees give a 2 x 2 grid; all stand in the cells with x < 0.5, so cells 1 and 3 stay empty.
    std::vector<TerrainTreeInstanceDescription> trees(65);
    // x runs through 0, 0.1, 0.2, 0.3 and 0.4, which is column 0 of 2. z grows with the index and
    // passes 0.5 between 32 and 33, so cell 0 gets 33 trees and cell 2, the start of the second
    // row, gets 32.
    for (size_t index = 0; index < trees.size(); ++index)
        trees[index].position = {0.4f * float(index % 5) / 4.0f, 0.0f, float(index) / 65.0f};
    TerrainCollider& collider = MakeTerrain(LoadShaped(&Plateau, trees, {&prefab}));
    // This refers to the collider's own vector. The actors read through it are gone once the shape
    // is made again, so the later check asks for the list anew.
    const std::vector<physicskit::RigidStatic*>& actors = collider.GetTreeActors();
    ASSERT_EQ(actors.size(), 4u);
    ASSERT_NE(actors[0], nullptr);
    EXPECT_EQ(actors[1], nullptr);
    ASSERT_NE(actors[2], nullptr);
    EXPECT_EQ(actors[3], nullptr);
    EXPECT_EQ(actors[0]->getNbShapes() + actors[2]->getNbShapes(), 65u);

    collider.SetEnableTreeColliders(false);
    // The switch is only stored by its setter, so the tree actors stay until the shape is made
    // again.
    collider.RecreateShape();
    EXPECT_TRUE(collider.GetTreeActors().empty());
    EXPECT_NE(collider.GetShape(), nullptr);
}

TEST_F(TerrainTreeCollidersTest, ARayAtATrunkNamesTheTerrainAndABallRolledAtItStops)
{
    Kolvi::GameObject& prefab = MakeTreePrefab(false);
    TerrainTreeInstanceDescription tree;
    tree.position = {0.5f, 3000.0f / 32766.0f, 0.5f}; // on the plateau, world (16, 3, 16)
    tree.widthScale = 2.0f;                           // a trunk 0.8 across
    TerrainCollider& collider = MakeTerrain(LoadShaped(&Plateau, {tree}, {&prefab}));
    // One tree gives a side of ceil(sqrt(1 / 64)) = 1, a single cell.
    ASSERT_EQ(collider.GetTreeActors().size(), 1u);

    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(Ray{Vector3f(10, 4, 16), Vector3f::xAxis}, hit, 0xFFFFFFFFu, 0, INFINITY));
    // The width scale doubles the trunk's radius from 0.2 to 0.4, so a ray along x at height 4, 1
    // above the ground, meets it at 15.6.
    EXPECT_NEAR(hit.m_Point.x, 16.0f - 0.4f, 0.01f);
    // The hit names the terrain's collider and not the prefab's capsule, from which the shape was
    // taken.
    EXPECT_EQ(hit.m_Collider, &collider);

    // The ball starts at its resting height of 3 + 0.5, so it travels along the ground and does
    // not fall first.
    Rigidbody& ball = DropBall({10.0f, 3.5f, 16.0f});
    ball.SetVelocity({4.0f, 0.0f, 0.0f});
    StepKitScene(150);
    // Touching the trunk puts the ball's centre at 15.6 - 0.5 = 15.1. The bound of 15.15 leaves
    // 0.05 for contact slack.
    EXPECT_LT(BodyPosition(ball).x, 16.0f - 0.4f - 0.45f) << "held back by the trunk";
}

TEST_F(TerrainTreeCollidersTest, APrefabsMeshColliderIsReportedAndSkipped)
{
    Kolvi::GameObject& prefab = MakeTreePrefab(true);
    std::vector<TerrainTreeInstanceDescription> trees(3);
    // The capture has to open before MakeTerrain, because the trees are packed, and the warning
    // given, while the data is being set.
    LogCapture capture;
    TerrainCollider& collider = MakeTerrain(LoadShaped(&Plateau, trees, {&prefab}));
    std::vector<std::string> warnings;
    for (const CapturedLogMessage& message : capture.GetMessages())
        if (message.message.find("TerrainCollider:") != std::string::npos)
            warnings.push_back(message.message);
    // Three trees share the prefab but give one warning, so the report does not repeat for each
    // tree.
    EXPECT_EQ(warnings, std::vector<std::string>{"TerrainCollider: MeshCollider is not supported on terrain at the moment."});
    ASSERT_EQ(collider.GetTreeActors().size(), 1u);
    ASSERT_NE(collider.GetTreeActors()[0], nullptr);
    EXPECT_EQ(collider.GetTreeActors()[0]->getNbShapes(), 3u) << "the trunks stay";
}

TEST_F(TerrainTreeCollidersTest, ATreeShapeTheKitRefusesReleasesEveryTreeActorWithTheError)
{
    // A ball tree scaled to nothing has a radius of 0, which the kit refuses.
    Kolvi::GameObject& prefab = CreateGameObject("Bush", {"Transform", "SphereCollider"});
    prefab.QueryTransform()->SetPosition({1000, 1000, 1000});
    std::vector<TerrainTreeInstanceDescription> trees(66);
    // 66 trees give a 2 x 2 grid, and the diagonal fills only two of its cells: indices 0 to 32
    // fall in cell 0 and 33 to 65 in cell 3. The tree scaled to nothing is the last, at 65 / 66,
    // so cell 0 holds only good shapes.
    for (size_t index = 0; index < trees.size(); ++index)
        trees[index].position = {float(index) / 66.0f, 0.0f, float(index) / 66.0f};
    trees.back().widthScale = 0.0f;
    trees.back().heightScale = 0.0f;
    LogCapture capture;
    TerrainCollider& collider = MakeTerrain(LoadShaped(&Plateau, trees, {&prefab}));
    size_t errors = 0;
    for (const CapturedLogMessage& message : capture.GetMessages())
        errors += message.message ==
                  "Could not create tree colliders. Maybe there are more Trees than the physics kit can handle?";
    // The failure ends the whole attempt with one message, not one for each tree or cell.
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(collider.GetTreeActors().empty()) << "the cells made before the failure are released too";
    EXPECT_NE(collider.GetShape(), nullptr) << "the ground stays";
}
} // namespace

namespace
{
// Adds the terrain physics module on top of the running physics fixture. It is shut down first,
// before the base destroys the remaining colliders.
class TerrainPhysicsModuleTest : public TerrainColliderPhysicsTest
{
protected:
    void SetUp() override
    {
        TerrainColliderPhysicsTest::SetUp();
        InitializeTerrainPhysicsModule();
    }
    void TearDown() override
    {
        CleanupTerrainPhysicsModule();
        EXPECT_EQ(GetITerrainPhysics(), nullptr);
        TerrainColliderPhysicsTest::TearDown();
    }
};

TEST_F(TerrainPhysicsModuleTest, TheModuleGivesATerrainGameObjectItsColliderWithTheData)
{
    ITerrainPhysics* terrainPhysics = GetITerrainPhysics();
    ASSERT_NE(terrainPhysics, nullptr);
    TerrainData& terrainData = LoadShaped(&Plateau);
    const struct
    {
        TerrainData* data;
        bool shaped;
    } cases[] = {{&terrainData, true}, {nullptr, false}};
    // Without data the component is still added, only without a shape. Each holder starts with
    // just a Transform, so the collider found on it can only come from the call.
    for (const auto& c : cases)
    {
        Kolvi::GameObject& holder = CreateGameObject("Terrain", {"Transform"});
        TerrainCollider* collider = terrainPhysics->CreateTerrainCollider(holder, c.data);
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(holder.QueryComponent<TerrainCollider>(), collider);
        EXPECT_EQ(collider->GetTerrainData(), PPtr<TerrainData>(c.data));
        EXPECT_EQ(collider->GetShape() != nullptr, c.shaped);
    }
}

// The manager's terrain game object: the terrain of the data and, through the module, its collider.
TEST_F(TerrainPhysicsModuleTest, TheManagersTerrainGameObjectCarriesTheTerrainAndItsCollider)
{
    // The manager comes from the terrain module, which this fixture does not start.
    InitializeTerrainModule();
    TerrainData& terrainData = LoadShaped(&Plateau);
    Kolvi::GameObject& made = GetTerrainManager()->CreateTerrainGameObject(&terrainData);
    EXPECT_EQ(made.GetName(), std::string("Terrain"));
    ASSERT_NE(made.QueryComponent<Terrain>(), nullptr);
    EXPECT_EQ(made.QueryComponent<Terrain>()->GetTerrainData(), &terrainData);
    const TerrainCollider* collider = made.QueryComponent<TerrainCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->GetTerrainData(), PPtr<TerrainData>(&terrainData));
    EXPECT_NE(collider->GetShape(), nullptr);
    // The game object goes while the manager still exists, because its Terrain is listed there.
    // The data stays for TearDown.
    DestroyGameObjectHierarchy(made);
    CleanupTerrainModule();
}
} // namespace
