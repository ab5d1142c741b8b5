// The terrain component's lightmap indices and scale-offsets, its GI quad, and the terrain
// manager's list and lightmap renumbering.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Mesh classes are registered along with the terrain ones because a terrain makes a Mesh object
// for its GI quad. The environment member takes this function by address and is built with it.
void RegisterClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterTerrainClasses(registry);
}

// Each test gets a fresh object model and terrain module. The environment is a member, so it
// exists before the constructor body starts the module and outlives the destructor body. That body
// destroys the live objects first, while the module their classes belong to is still up, then
// cleans up the module.
class TerrainTest : public ::testing::Test
{
protected:
    TerrainTest() { InitializeTerrainModule(); }
    ~TerrainTest() override
    {
        DestroyAllLiveObjects();
        CleanupTerrainModule();
    }
    // Adding the component to an active object enables it, so the terrain is already in the
    // manager's list when this returns. The caller doesn't free it; the fixture's destructor does.
    static Terrain& NewTerrain(const Vector3f& position = Vector3f::zero)
    {
        Kolvi::GameObject& holder = CreateGameObject("Terrain", {"Transform", "Terrain"});
        holder.QueryTransform()->SetPosition(position);
        return *holder.QueryComponent<Terrain>();
    }
    ObjectModelEnvironment m_Environment{&RegisterClasses};
};

TEST_F(TerrainTest, TheRealtimeScaleOffsetCarriesTheDynamicUVScaleOffset)
{
    Terrain& terrain = NewTerrain();
    EXPECT_EQ(terrain.GetLightmapST(1), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    terrain.SetLightmapST({2.0f, 2.0f, 0.5f, 0.5f}, 1);
    terrain.SetDynamicUVST({0.5f, 0.5f, 0.1f, 0.2f});
    // The dynamic transform is applied first, then the realtime one: scale 2 * 0.5 = 1, offset 0.1
    // * 2 + 0.5 = 0.7 and 0.2 * 2 + 0.5 = 0.9. The opposite order would give 0.35 for the first
    // offset.
    const Vector4f st = terrain.GetLightmapST(1);
    EXPECT_FLOAT_EQ(st.x, 1.0f);
    EXPECT_FLOAT_EQ(st.y, 1.0f);
    EXPECT_FLOAT_EQ(st.z, 0.7f);
    EXPECT_FLOAT_EQ(st.w, 0.9f);
    // The baked one is its own.
    terrain.SetLightmapST({0.25f, 0.5f, 0.0f, 0.5f}, 0);
    // Slot 0 comes back exactly as set although the dynamic scale-offset is still in place.
    EXPECT_EQ(terrain.GetLightmapST(0), Vector4f(0.25f, 0.5f, 0.0f, 0.5f));
}

TEST_F(TerrainTest, LightmapIndicesAboveTheLastOneAreRefused)
{
    Terrain& terrain = NewTerrain();
    const struct
    {
        int32_t index;
        uint16_t stored;
        bool logged;
    } cases[] = {{7, 7, false}, {-1, 0xFFFF, false}, {65535, 0xFFFF, false}, {65536, 0xFFFF, true}, {-2, 0xFFFF, true}};
    for (const auto& c : cases)
    {
        terrain.SetLightmapIndex(3, 0);
        // Capturing starts after the baked index is reset, so only the call under test can add to
        // the message count.
        LogCapture capture;
        terrain.SetLightmapIndex(c.index, 1);
        EXPECT_EQ(terrain.GetLightmapIndex(1), c.stored) << c.index;
        EXPECT_EQ(terrain.GetLightmapIndex(0), 3) << "the baked index stays";
        const std::vector<CapturedLogMessage> messages = capture.GetMessages();
        ASSERT_EQ(messages.size(), c.logged ? 1u : 0u) << c.index;
        if (c.logged)
        {
            EXPECT_EQ(messages[0].message, "Lightmap index must be less than 65535");
        }
    }
    // The two indices are packed into one word, slot 0 in the low 16 bits and slot 1 in the high
    // 16. The last case left 3 and 0xFFFF.
    EXPECT_EQ(terrain.GetLightmapIndices(), 0xFFFF0003u);
}

TEST_F(TerrainTest, TheQuadMeshIsMadeOnceAndGoesWithTheTerrain)
{
    Terrain& terrain = NewTerrain();
    Mesh* quad = terrain.GetQuadMesh();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(terrain.GetQuadMesh(), quad);
    EXPECT_EQ(quad->GetHideFlags(), 61u);
    ASSERT_EQ(quad->GetVertexCount(), 4u);
    Vector3f positions[4];
    quad->GetVertices(positions);
    const Vector3f expected[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(positions[i], expected[i]) << i;
    const std::vector<float> uvs = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    for (uint32_t set : {0u, 1u})
    {
        // Filled with -1, which no expected coordinate equals, so a set that was never written
        // fails the comparison.
        std::vector<float> read(8, -1.0f);
        quad->GetUVs(set, read.data(), 2);
        EXPECT_EQ(read, uvs) << "set " << set;
    }
    std::vector<uint32_t> indices;
    quad->GetIndices(indices, 0);
    // Two triangles share the edge between vertices 1 and 2 and wind the same way.
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));

    // The ID is taken while the mesh is alive; afterwards the pointer dangles, and only a lookup
    // by ID can show that the mesh is gone.
    const int32_t quadID = quad->GetInstanceID();
    DestroyGameObjectHierarchy(terrain.GetGameObject());
    EXPECT_EQ(PPtr<Mesh>(quadID).Dereference(), nullptr);
}

TEST_F(TerrainTest, ActiveTerrainsAreListedOnceInTheOrderTheyWereEnabled)
{
    TerrainManager& manager = *GetTerrainManager();
    ASSERT_EQ(GetITerrainManager(), &manager);
    Terrain& a = NewTerrain();
    Terrain& b = NewTerrain();
    EXPECT_EQ(manager.GetActiveTerrains(), (std::vector<Terrain*>{&a, &b}));
    // Adding a listed terrain again changes nothing, and neither does removing one that disabling
    // has already taken out, as below.
    manager.AddTerrain(a);
    EXPECT_EQ(manager.GetActiveTerrains().size(), 2u);
    EXPECT_EQ(manager.GetActiveTerrain(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(manager.GetActiveTerrain(), &b);
    manager.RemoveTerrain(a);
    EXPECT_EQ(manager.GetActiveTerrains(), (std::vector<Terrain*>{&b}));
    // Enabling again appends at the end, so the first terrain loses its old place.
    a.SetEnabled(true);
    EXPECT_EQ(manager.GetActiveTerrains(), (std::vector<Terrain*>{&b, &a}));
    b.GetGameObject().SetActive(false);
    EXPECT_EQ(manager.GetActiveTerrains(), (std::vector<Terrain*>{&a}));
}

TEST_F(TerrainTest, LoadedTerrainsAreOffsetAndActiveOnesShiftedExceptTheReservedIndices)
{
    TerrainManager& manager = *GetTerrainManager();
    Terrain& loaded = NewTerrain();
    Terrain& reserved = NewTerrain();
    Terrain& other = NewTerrain();
    loaded.SetLightmapIndices(2u | 5u << 16);
    reserved.SetLightmapIndices(0xFFFEu | 0xFFFFu << 16);
    other.SetLightmapIndices(1u | 1u << 16);
    AwakeFromLoadQueue queue;
    queue.Add(loaded);
    queue.Add(reserved);
    // Slot 0 moves by 3 and slot 1 by 4: 2 becomes 5 and 5 becomes 9. 0xFFFE and 0xFFFF are
    // reserved and must stay, since adding to them would wrap or carry into the other half.
    manager.OffsetLoadedTerrainLightmapIndices(queue, 3, 4);
    EXPECT_EQ(loaded.GetLightmapIndices(), 5u | 9u << 16);
    EXPECT_EQ(reserved.GetLightmapIndices(), 0xFFFEu | 0xFFFFu << 16);
    EXPECT_EQ(other.GetLightmapIndices(), 1u | 1u << 16) << "not in the loaded objects";

    loaded.SetLightmapIndices(2u | 3u << 16);
    // Each pair, one per slot, holds the first index to move and the amount. In slot 0, 2 lies
    // below 3 and stays; in slot 1, 3 becomes 2.
    manager.ShiftTerrainLightmapIndices({3, 2}, {0, -1});
    EXPECT_EQ(loaded.GetLightmapIndex(0), 2);
    EXPECT_EQ(loaded.GetLightmapIndex(1), 2);
    EXPECT_EQ(reserved.GetLightmapIndices(), 0xFFFEu | 0xFFFFu << 16);
    loaded.SetLightmapIndices(3u);
    // The starting index itself moves: 3 becomes 5.
    manager.ShiftTerrainLightmapIndices({3, 2}, {});
    EXPECT_EQ(loaded.GetLightmapIndex(0), 5);
}

// Without terrain data the terrain is a point at its position; without shaders it has no
// base-map material, and other objects get no answers.
TEST_F(TerrainTest, TheGIQuestionsAreAnsweredForTerrainsOnly)
{
    TerrainManager& manager = *GetTerrainManager();
    Terrain& terrain = NewTerrain({4.0f, 1.0f, -2.0f});
    terrain.SetLightmapST({0.5f, 0.5f, 0.25f, 0.0f}, 1);
    EXPECT_EQ(manager.GetTerrainBoundsForGI(terrain), (AABB{{4.0f, 1.0f, -2.0f}, Vector3f::zero}));
    EXPECT_EQ(manager.GetQuadMesh(terrain), terrain.GetQuadMesh());
    EXPECT_EQ(manager.GetTerrainLightmapST(terrain, 1), Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
    EXPECT_EQ(manager.GetBaseMapMaterial(terrain), nullptr);
    // A live object of another class, so the manager has to tell by type that it's no terrain and
    // answer with null or an empty box.
    Object& transform = *terrain.GetGameObject().QueryTransform();
    EXPECT_EQ(manager.GetQuadMesh(transform), nullptr);
    EXPECT_EQ(manager.GetTerrainBoundsForGI(transform), AABB::zero);
    EXPECT_NE(manager.GetMainTexPropertyID(), 0);
}
} // namespace
