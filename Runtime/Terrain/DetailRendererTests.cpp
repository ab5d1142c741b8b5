// The detail renderer: which patches around the camera it asks for and keeps, which it draws,
// the waving parameters of each mode, and its shaders' fallback.
#include "Runtime/Terrain/DetailRenderer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Testing/TimeManagerStandIn.h"

namespace
{
// The tests count logged messages by this text. The count of two in the fallback test shows that
// it matches what the renderer logs; without that, the later count of zero would pass for a
// mistyped text as well.
constexpr const char* kShaderError =
    "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics "
    "settings.";
// A terrain 100 wide in x and z of 10 x 10 detail patches, 10 high.
constexpr float kTerrainSide = 100.0f;
// With a side of 100 this makes each patch 10 units wide, so the default render distance of 10 is
// exactly one patch, and patch (6, 5) spans x 60 to 70 and z 50 to 60.
constexpr int32_t kPatches = 10;

// The object model environment takes this function as a pointer, so the classes are registered
// while the fixture's members are built, before the constructor body creates its first object.
void RegisterDetailRendererTestClasses(ClassRegistry& registry)
{
    RegisterTerrainTestClasses(registry);
    RegisterShaderClasses(registry);
    RegisterCameraClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

using PatchSet = std::set<std::pair<int32_t, int32_t>>;

// The object model environment is the first member, so it exists before anything else in the
// fixture and is destroyed last, after the destructor body has emptied the camera, the manager
// slot and the modules.
class DetailRendererTest : public ::testing::Test
{
protected:
    DetailRendererTest()
    {
        // The device comes before the terrain module, and the destructor takes them down in the
        // opposite order.
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        InitializeTerrainModule();
        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
        // Only the fallback shader is present from the start. A test that wants the real detail
        // shaders calls AddDetailShaders before it makes a renderer, and the fallback test relies
        // on their absence.
        m_Shaders.AddShader("Diffuse", "");
        m_Camera = CreateGameObject("Eye", {"Transform", "Camera"}).QueryComponent<Camera>();
    }
    ~DetailRendererTest() override
    {
        // The queued nodes go first, while the terrain module and the graphics device still exist.
        m_Camera->GetIntermediateRenderers().Clear(0);
        // The slot must not keep pointing at the time manager once the environment that holds the
        // test's objects is gone.
        SetManagerAt(kTimeManagerSlot, nullptr);
        CleanupTerrainModule();
        DestroyGfxDevice();
    }

    void AddDetailShaders()
    {
        m_Shaders.AddShader("Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "");
        m_Shaders.AddShader("Hidden/TerrainEngine/Details/Vertexlit", "");
        m_Shaders.AddShader("Hidden/TerrainEngine/Details/WavingDoublePass", "");
    }

    // One grass layer, one object a sample on every patch but the empty ones.
    static TerrainData& Data(int32_t patchCount, const PatchSet& emptyPatches = {})
    {
        // Heights rise evenly along x and z, so the ground is a slope and not flat. The cast to 16
        // bits holds up to x + z = 163, which gives 32600.
        const TerrainDataDescription d = GrassTerrain(
            kTerrainSide, [](int32_t x, int32_t z) { return int16_t((x + z) * 200); }, patchCount, 2, 1,
            [&](int32_t x, int32_t z) { return emptyPatches.contains({x, z}); });
        TerrainData& data = *LoadTerrainData(d);
        data.AwakeFromLoad(kDefaultAwakeFromLoad);
        return data;
    }

    // The camera at the point looking along +x.
    void Place(const Vector3f& position)
    {
        Transform& transform = *m_Camera->GetGameObject().QueryTransform();
        transform.SetPosition(position);
        // A quarter turn about y carries the +z axis onto +x, which is why the tests treat larger
        // x as ahead and smaller x as behind.
        transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2.0f));
    }
    // Clears the camera's list before rendering, so that Queued sees the nodes of this call alone.
    // The layer 4 passed here is the one the queue test expects on every node.
    void Render(DetailRenderer& renderer, bool window, float distance = 10.0f)
    {
        m_Camera->GetIntermediateRenderers().Clear(0);
        renderer.Render(*m_Camera, 4, window, distance, 1.0f);
    }
    // Gives the coordinates of each record of the mode, taken from the record and not from its map
    // key. A record counts even when it is empty or invisible, so this shows what was asked for
    // and not what was drawn.
    static PatchSet Requested(const DetailRenderer& renderer, int32_t mode = kDetailMeshGrass)
    {
        PatchSet patches;
        for (const auto& [key, record] : renderer.GetPatches(mode))
            patches.insert({record.x, record.z});
        return patches;
    }
    // Looks at the grass mode only, the one mode the test terrain has a layer for. The flags are
    // those left by the latest render.
    static PatchSet Visible(const DetailRenderer& renderer)
    {
        PatchSet patches;
        for (const auto& [key, record] : renderer.GetPatches(kDetailMeshGrass))
            if (record.visible)
                patches.insert({record.x, record.z});
        return patches;
    }
    // Both ends are included: Square(4, 8, 4, 8) is five by five, 25 patches.
    static PatchSet Square(int32_t firstX, int32_t lastX, int32_t firstZ, int32_t lastZ)
    {
        PatchSet patches;
        for (int32_t z = firstZ; z <= lastZ; ++z)
            for (int32_t x = firstX; x <= lastX; ++x)
                patches.insert({x, z});
        return patches;
    }
    // The meshes the camera was given this frame.
    std::vector<MeshIntermediateRenderer*> Queued() const
    {
        std::vector<MeshIntermediateRenderer*> queued;
        const IntermediateRenderers& list = m_Camera->GetIntermediateRenderers();
        // The cast holds because the detail renderer is the only one that queues nodes on this
        // camera. The pointers have to be read before the next Render, which clears the list.
        for (size_t i = 0; i < list.GetCount(); ++i)
            queued.push_back(static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer));
        return queued;
    }

    ObjectModelEnvironment m_Environment{&RegisterDetailRendererTestClasses};
    TerrainShaderEnvironment m_Shaders;
    TimeManager* m_Time = nullptr;
    Camera* m_Camera = nullptr;
};

// A terrain with no detail patches still counts frames, advances the wave clock and learns its
// size, but it sets no shader property and queues nothing.
TEST_F(DetailRendererTest, WithoutPatchesOnlyTheClocksAndTheSizeChange)
{
    AddDetailShaders();
    TerrainData& data = Data(0);
    DetailRenderer renderer(PPtr<TerrainData>(&data), Vector3f::zero);
    // The constructor leaves the size at zero; it is read from the heightmap during a render, as
    // the later check shows.
    EXPECT_EQ(renderer.GetTerrainSize(), Vector3f::zero);
    Place(Vector3f(50, 1, 50));
    Render(renderer, true);
    Render(renderer, false);

    EXPECT_EQ(renderer.GetRenderCount(), 2);
    // Two frames of 0.02 s at the default strength 0.5.
    EXPECT_FLOAT_EQ(renderer.GetWaveTime(), 2 * 0.02f * 0.5f * 0.05f);
    EXPECT_EQ(renderer.GetTerrainSize(), data.GetHeightmap().GetSize());
    for (int32_t mode = 0; mode < DetailRenderer::kRenderModeCount; ++mode)
    {
        EXPECT_TRUE(renderer.GetPatches(mode).empty()) << mode;
        EXPECT_EQ(renderer.GetProperties(mode).GetPropertyCount(), 0) << mode;
    }
    EXPECT_TRUE(Queued().empty());
}

TEST_F(DetailRendererTest, TheWindowReachesTheDetailDistanceAroundTheCentrePatch)
{
    AddDetailShaders();
    TerrainData& data = Data(kPatches);
    // The window is the centre plus and minus the reach, cut to 0..9. At distance 20 the reach is
    // ceil(2) + 1 = 3, so centre 6 gives 3..9. At x = -70 the centre is floor(-6.5) = -7 and
    // -9..-5 collapses to 0; at z = 150 the centre is 15 and 13..17 collapses to 9.
    struct Case
    {
        Vector3f camera;
        float distance;
        PatchSet window;
    } cases[] = {
        // Centre patch floor(10 * 55 / 100 + 0.5) = 6, reach ceil(10 * 10 / 100) + 1 = 2.
        {{55, 1, 55}, 10.0f, Square(4, 8, 4, 8)},
        {{55, 1, 55}, 20.0f, Square(3, 9, 3, 9)},
        // Above the corner: centre (0, 0), never below 0.
        {{0, 1, 0}, 10.0f, Square(0, 2, 0, 2)},
        // The far corner's centre 10 lies past the last patch.
        {{100, 1, 100}, 10.0f, Square(8, 9, 8, 9)},
        // Far outside: both ends clamp to the nearest row.
        {{-70, 1, 150}, 10.0f, Square(0, 0, 9, 9)},
    };
    for (const Case& c : cases)
    {
        // A fresh renderer for each case, so no patch kept from the previous camera can appear in
        // the result.
        DetailRenderer renderer(PPtr<TerrainData>(&data), Vector3f::zero);
        Place(c.camera);
        Render(renderer, true, c.distance);
        EXPECT_EQ(Requested(renderer), c.window) << c.camera.x << ", " << c.camera.z << " d " << c.distance;
        EXPECT_EQ(Requested(renderer, kDetailMeshLit), c.window) << "every mode is asked for";
        // Within the window a mode with nothing to show still gets its records, marked empty and
        // without a mesh.
        for (const auto& [key, record] : renderer.GetPatches(kDetailMeshLit))
            EXPECT_TRUE(record.empty && !record.visible && !record.mesh.Dereference()) << "no layer of that mode";
    }
}

// The camera at (45, 55) has centre patch (5, 6) and reach 2, so the window is x 3..7 and z 4..8.
// Unlike the windowed case, patches with no objects are expected to leave no record at all.
TEST_F(DetailRendererTest, WithoutTheWindowEveryFilledPatchIsBuiltAtOnceAndOnlyTheNearOnesDrawn)
{
    AddDetailShaders();
    const PatchSet empty = {{0, 0}, {5, 5}, {9, 3}};
    TerrainData& data = Data(kPatches, empty);
    DetailRenderer renderer(PPtr<TerrainData>(&data), Vector3f::zero);
    Place(Vector3f(45, 1, 55));
    Render(renderer, false);

    PatchSet filled = Square(0, 9, 0, 9);
    for (const auto& patch : empty)
        filled.erase(patch);
    EXPECT_EQ(Requested(renderer), filled);
    for (const auto& [key, record] : renderer.GetPatches(kDetailMeshGrass))
    {
        // Keys run along x first: patch (3, 1) of ten per side has key 13.
        EXPECT_EQ(key, record.x + record.z * kPatches);
        EXPECT_TRUE(record.built && !record.empty && record.mesh.Dereference()) << record.x << ", " << record.z;
    }
    const PatchSet visible = Visible(renderer);
    ASSERT_FALSE(visible.empty());
    // These limits are the window's, not the exact visible set. Column 3 lies in the window but
    // spans x 30 to 40, behind the camera at 45, so the lower limit is 4.
    for (const auto& patch : visible)
    {
        EXPECT_GE(patch.first, 4) << "in front of the camera and inside the window";
        EXPECT_LE(patch.first, 7);
        EXPECT_GE(patch.second, 4);
        EXPECT_LE(patch.second, 8);
    }
    EXPECT_EQ(Queued().size(), visible.size());

    // Another frame elsewhere keeps every mesh: nothing leaves without the window.
    Place(Vector3f(5, 1, 5));
    Render(renderer, false);
    EXPECT_EQ(Requested(renderer), filled);
}

// At 15 the centre is floor(1.5 + 0.5) = 2 and the window is 0..4 on both axes. Moving to x = 35
// makes the centre 4, so columns 0 and 1 drop out while the z range stays.
TEST_F(DetailRendererTest, APatchLeavingTheWindowLosesItsMeshThatFrame)
{
    AddDetailShaders();
    TerrainData& data = Data(kPatches);
    DetailRenderer renderer(PPtr<TerrainData>(&data), Vector3f::zero);
    Place(Vector3f(15, 1, 15));
    Render(renderer, true);
    // Identifiers are kept in place of pointers, because a pointer to a destroyed mesh could not
    // be examined afterwards, while looking up its identifier simply finds nothing.
    std::vector<int32_t> leaving;
    for (const auto& [key, record] : renderer.GetPatches(kDetailMeshGrass))
        if (record.x < 2)
            leaving.push_back(record.mesh.GetInstanceID());
    ASSERT_FALSE(leaving.empty());

    // Two patches on in x: the window is 2..6.
    Place(Vector3f(35, 1, 15));
    Render(renderer, true);
    EXPECT_EQ(Requested(renderer), Square(2, 6, 0, 4));
    for (int32_t id : leaving)
        EXPECT_EQ(PPtr<Mesh>(id).Dereference(), nullptr) << "destroyed with its record";
}

TEST_F(DetailRendererTest, OnlyNearPatchesInViewAreQueuedWithTheirModesParameters)
{
    AddDetailShaders();
    TerrainData& data = Data(kPatches);
    // A corner away from the origin separates world space from terrain space, so a forgotten
    // subtraction or translation would show in the checks below.
    const Vector3f corner(1000, 0, -500);
    DetailRenderer renderer(PPtr<TerrainData>(&data), corner);
    renderer.SetLightmap(0, 3, Vector4f(0.5f, 0.5f, 0.25f, 0));
    Place(corner + Vector3f(55, 1, 55));
    Render(renderer, true);

    // All four patches checked here lie in the window 4..8, so it is the frustum and the distance
    // that decide. Patch (6, 5) begins 5 units ahead of x = 55, and patch (8, 5) begins 25 units
    // ahead.
    const PatchSet visible = Visible(renderer);
    EXPECT_TRUE(visible.contains({6, 5})) << "ahead, within reach";
    EXPECT_TRUE(visible.contains({5, 5})) << "under the camera";
    EXPECT_FALSE(visible.contains({4, 5})) << "behind the camera";
    EXPECT_FALSE(visible.contains({8, 5})) << "ahead, farther than 10";
    const std::vector<MeshIntermediateRenderer*> queued = Queued();
    ASSERT_EQ(queued.size(), visible.size());
    for (MeshIntermediateRenderer* node : queued)
    {
        EXPECT_EQ(node->GetMaterialID(0), renderer.GetMaterial(kDetailMeshGrass)->GetInstanceID());
        EXPECT_EQ(node->GetLayer(), 4);
        EXPECT_EQ(node->GetLightmapIndex(0), 3);
        // Only lightmap 0 was set; the other keeps its initial 0xFFFF.
        EXPECT_EQ(node->GetLightmapIndex(1), 0xFFFF);
        EXPECT_EQ(node->GetLightmapTilingOffset(0), Vector4f(0.5f, 0.5f, 0.25f, 0));
        // Placed at the terrain's corner.
        const Matrix4x4f& matrix = node->GetTransformInfo().worldMatrix;
        EXPECT_EQ(Vector3f(matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3)), corner);
    }

    // Uses EXPECT and returns zeros for a missing property, since a fatal assertion cannot be used
    // in a function that returns a value.
    const auto vector = [&](int32_t mode, const char* name) {
        const ShaderPropertySheet& sheet = renderer.GetProperties(mode);
        const int32_t offset = sheet.FindVector(PropertyNameToId(name));
        EXPECT_GE(offset, 0) << name;
        return offset >= 0 ? sheet.GetVector(offset) : ShaderVector4{};
    };
    // The position is relative to the terrain's corner, so x is 55 and not 1055. The last
    // component is one over the squared distance of 10.
    const ShaderVector4 position = vector(kDetailMeshGrass, "_CameraPosition");
    EXPECT_FLOAT_EQ(position.x, 55.0f);
    EXPECT_FLOAT_EQ(position.w, 1.0f / 100.0f);
    // With strength 0.5 the expected y is 0.2 and z is 3; w is the squared distance, 100.
    const ShaderVector4 wave = vector(kDetailMeshGrass, "_WaveAndDistance");
    EXPECT_FLOAT_EQ(wave.y, 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(wave.z, 0.5f * 6.0f);
    EXPECT_FLOAT_EQ(wave.w, 100.0f);
    EXPECT_FLOAT_EQ(vector(kDetailMeshLit, "_WaveAndDistance").z, 0.0f) << "lit meshes do not wave";
    // Looking along +x with the world's up straight up: up is +y, right lies along z.
    const ShaderVector4 up = vector(kDetailBillboard, "_CameraUp");
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    const ShaderVector4 right = vector(kDetailBillboard, "_CameraRight");
    EXPECT_NEAR(right.x, 0.0f, 1e-5f);
    // Only the length along z is checked, not its sign.
    EXPECT_NEAR(std::fabs(right.z), 1.0f, 1e-5f);
}

// Both renderers live at once and each logs its own error, so the count is two: one for each
// renderer, not one for each of the three modes and not one for the whole process.
TEST_F(DetailRendererTest, MissingDetailShadersFallBackToDiffuseWithOneErrorARenderer)
{
    LogCapture log;
    TerrainData& data = Data(1);
    {
        DetailRenderer first(PPtr<TerrainData>(&data), Vector3f::zero);
        DetailRenderer second(PPtr<TerrainData>(&data), Vector3f::zero);
        EXPECT_EQ(log.CountMessage(kShaderError), 2u);
        for (int32_t mode = 0; mode < DetailRenderer::kRenderModeCount; ++mode)
        {
            ASSERT_NE(first.GetMaterial(mode)->GetShader(), nullptr);
            EXPECT_EQ(first.GetMaterial(mode)->GetShader()->GetName(), std::string("Diffuse"));
            EXPECT_EQ(first.GetMaterial(mode)->GetHideFlags(), kTerrainHideFlags);
        }
    }
    log.Clear();
    AddDetailShaders();
    // A new renderer is made after the shaders are added, because materials are set up in the
    // constructor.
    DetailRenderer found(PPtr<TerrainData>(&data), Vector3f::zero);
    EXPECT_EQ(log.CountMessage(kShaderError), 0u);
    EXPECT_EQ(found.GetMaterial(kDetailMeshLit)->GetShader()->GetName(),
              std::string("Hidden/TerrainEngine/Details/Vertexlit"));
    EXPECT_FLOAT_EQ(found.GetMaterial(kDetailMeshLit)->GetFloat(PropertyNameToId("_Cutoff")), 0.375f);
}
// Drives the renderer through its terrain. Dirty patches go during the notification itself, while
// a height change is only noted and takes effect when the pending changes are applied.
TEST_F(DetailRendererTest, TheTerrainsRecordDropsDirtyPatchesAtOnceAndEveryPatchWhenTheHeightsChange)
{
    AddDetailShaders();
    TimeManagerStandIn clocks;
    TerrainData& data = Data(kPatches);
    Kolvi::GameObject& holder = CreateGameObject("Terrain", {"Transform", "Terrain"});
    holder.QueryTransform()->SetPosition(Vector3f(-20, 0, 0));
    Terrain& terrain = *holder.QueryComponent<Terrain>();
    terrain.SetTerrainData(&data);
    terrain.SetLightmapIndex(2, 0);
    terrain.SetLightmapST({0.5f, 0.5f, 0.25f, 0.0f}, 0);
    // The lightmap values were set before this record existed, so the checks below show that a new
    // record receives them. Passing true makes the record; the later call with false only looks it
    // up.
    TerrainCameraRenderers& record = *terrain.GetCameraRenderers(*m_Camera, true);
    DetailRenderer& details = *record.details;
    EXPECT_EQ(details.GetLightmapIndex(0), 2);
    EXPECT_EQ(details.GetLightmapScaleOffset(0), Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
    EXPECT_EQ(details.GetLightmapIndex(1), 0xFFFF);
    terrain.SetLightmapIndex(7, 1);
    EXPECT_EQ(details.GetLightmapIndex(1), 7) << "changes reach the records";

    // Centre (4, 2) in the terrain's own space.
    Place(Vector3f(15, 1, 15));
    // The terrain starts at x = -20, so the camera at 15 stands at 35 in terrain space: centre 4
    // in x, 2 in z.
    Render(details, true);
    ASSERT_EQ(Requested(details), Square(2, 6, 0, 4));
    // What an editor marks after painting a patch.
    const_cast<DetailPatch&>(data.GetDetailDatabase().GetPatches()[3 + 1 * kPatches]).dirty = true;
    // The patch marked above has index 3 + 1 * 10 = 13, that is (3, 1), so exactly one of the 25
    // records must go.
    data.NotifyUsers(kTerrainChangedDirtyDetailPatches);
    PatchSet kept = Square(2, 6, 0, 4);
    kept.erase({3, 1});
    EXPECT_EQ(Requested(details), kept);

    data.NotifyUsers(kTerrainChangedDetailsHeightsAndTrees);
    EXPECT_EQ(Requested(details), kept) << "kept until the cull";
    terrain.ApplyPendingChanges();
    // The record has to be the same one, since the details reference taken from it earlier is read
    // again below.
    ASSERT_EQ(terrain.GetCameraRenderers(*m_Camera, false), &record);
    for (int32_t mode = 0; mode < DetailRenderer::kRenderModeCount; ++mode)
        EXPECT_TRUE(details.GetPatches(mode).empty()) << mode;
}
} // namespace
