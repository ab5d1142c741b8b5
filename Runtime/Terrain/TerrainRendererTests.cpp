// The terrain renderer's choice of patches: levels by distance and error, the maximum level, the
// at-most-one-level rule across patches and neighbouring terrains, and the edge masks.
#include "Runtime/Terrain/TerrainRenderer.h"

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// One level-0 patch is 16 wide at scale 1.
constexpr float kPatch = 16.0f;

class TerrainRendererTest : public ::testing::Test
{
protected:
    // A terrain of the levels; flat unless a height function is given (flat patches have no error).
    TerrainData& Data(int32_t levels, const std::function<int16_t(int32_t, int32_t)>& height = {})
    {
        TerrainDataDescription d;
        SetTerrainHeights(d, levels, height ? height : [](int32_t, int32_t) { return int16_t(0); });
        return *LoadTerrainData(d);
    }
    static TerrainLODView At(float x, float z)
    {
        TerrainLODView view;
        view.position = Vector3f(x, 0.0f, z);
        view.viewportHeight = 600.0f;
        return view;
    }
    // The level of the drawn patch holding level-0 patch (x, z); -1 when none is drawn.
    static int32_t DrawnLevelAt(TerrainRenderer& renderer, int32_t x, int32_t z)
    {
        for (int32_t level = 0; level <= renderer.GetLevels(); ++level)
        {
            const QuadTreeNode* patch = renderer.FindPatch(x >> level, z >> level, level);
            if (patch && patch->state == kPatchDrawn)
                return level;
        }
        return -1;
    }
    static int32_t FinestDrawnLevel(const TerrainRenderer& renderer)
    {
        int32_t finest = renderer.GetLevels() + 1;
        for (const QuadTreeNode& patch : renderer.GetPatches())
            if (patch.state == kPatchDrawn)
                finest = std::min(finest, patch.level);
        return finest;
    }

    ObjectModelEnvironment m_Environment{&RegisterTerrainTestClasses};
};

TEST_F(TerrainRendererTest, PatchesAreIndexedFinestFirstWithTheirBounds)
{
    TerrainData& data = Data(2);
    TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f(100, 5, 0));
    ASSERT_EQ(renderer.GetPatches().size(), 16u + 4u + 1u);
    const QuadTreeNode& root = renderer.GetPatches().back();
    EXPECT_EQ(root.level, 2);
    const QuadTreeNode& patch = renderer.GetPatches()[1 + 4 * 2];
    EXPECT_EQ(patch.x, 1);
    EXPECT_EQ(patch.z, 2);
    EXPECT_EQ(patch.level, 0);
    EXPECT_FLOAT_EQ(patch.worldBounds.m_Center.x, 100.0f + 1.5f * kPatch) << "with the terrain position";
    EXPECT_FLOAT_EQ(patch.worldBounds.m_Center.z, 2.5f * kPatch);
    EXPECT_EQ(patch.edgeMask, -1);
}

TEST_F(TerrainRendererTest, TheMaximumLevelStopsSplitting)
{
    struct Case
    {
        int32_t maximumLOD;
        int32_t finest;
    };
    // The camera inside a corner patch: distance 0 splits down to the maximum level.
    for (const Case& c : {Case{2, 2}, Case{-1, 0}, Case{0, 0}, Case{9, 4}})
    {
        TerrainData& data = Data(4);
        TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f::zero);
        renderer.SelectLOD(At(3, 3), c.maximumLOD, 5.0f, 100.0f);
        EXPECT_EQ(FinestDrawnLevel(renderer), c.finest) << c.maximumLOD;
        EXPECT_EQ(DrawnLevelAt(renderer, 0, 0), c.finest) << "the camera's patch";
    }
}

TEST_F(TerrainRendererTest, DistantPatchesStayCoarseByTheirError)
{
    // A sharp ridge everywhere: every patch has error.
    TerrainData& data = Data(3, [](int32_t x, int32_t) { return int16_t(x % 2 ? 16000 : 0); });
    TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f::zero);
    renderer.SelectLOD(At(1, 1), -1, 5.0f, 20.0f);
    EXPECT_EQ(DrawnLevelAt(renderer, 0, 0), 0);
    EXPECT_GT(DrawnLevelAt(renderer, 7, 7), 0) << "the far corner";
    const QuadTreeNode* near = renderer.FindPatch(0, 0, 0);
    EXPECT_TRUE(near->flags & kPatchWithinSplatDistance);
    const float limit = renderer.GetLODFactor();
    EXPECT_GT(limit, 0.0f);
    // Every drawn patch is either at the finest level or far enough for its error.
    for (const QuadTreeNode& patch : renderer.GetPatches())
        if (patch.state == kPatchDrawn && patch.level > 0)
        {
            const Vector3f low = patch.worldBounds.m_Center - patch.worldBounds.m_Extent;
            const Vector3f high = patch.worldBounds.m_Center + patch.worldBounds.m_Extent;
            const float dx = std::max({low.x - 1.0f, 0.0f, 1.0f - high.x});
            const float dz = std::max({low.z - 1.0f, 0.0f, 1.0f - high.z});
            const float dy = std::max({low.y, 0.0f, -high.y});
            EXPECT_GT(dx * dx + dy * dy + dz * dz, (limit * patch.precomputedError) * (limit * patch.precomputedError));
        }
}

TEST_F(TerrainRendererTest, ADrawnPatchTwoLevelsFinerThanItsNeighbourSplitsItOnce)
{
    TerrainData& data = Data(3);
    TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f::zero);
    // Level-0 patch (3, 3) touches the root's middle: its +x neighbour lies in level-2 patch (1, 0).
    renderer.SelectLOD(At(3.5f * kPatch, 3.5f * kPatch), -1, 5.0f, 0.0f);
    ASSERT_EQ(DrawnLevelAt(renderer, 3, 3), 0);
    ASSERT_EQ(DrawnLevelAt(renderer, 4, 3), 2);
    renderer.EnforceNeighborLevels();
    EXPECT_EQ(renderer.FindPatch(1, 0, 2)->state, kPatchSplit);
    EXPECT_EQ(DrawnLevelAt(renderer, 4, 3), 1) << "one level coarser than its drawn neighbour";
    EXPECT_EQ(DrawnLevelAt(renderer, 7, 0), 1) << "split once, not down to the camera's level";
    // Every drawn patch now differs from each drawn neighbour by at most one level.
    for (int32_t z = 0; z < 8; ++z)
        for (int32_t x = 0; x + 1 < 8; ++x)
        {
            EXPECT_LE(std::abs(DrawnLevelAt(renderer, x, z) - DrawnLevelAt(renderer, x + 1, z)), 1) << x << ", " << z;
            EXPECT_LE(std::abs(DrawnLevelAt(renderer, z, x) - DrawnLevelAt(renderer, z, x + 1)), 1) << z << ", " << x;
        }
}

TEST_F(TerrainRendererTest, TheRuleReachesIntoTheNeighbouringTerrain)
{
    TerrainData& left = Data(3);
    TerrainData& right = Data(3);
    TerrainRenderer a(0, left.GetInstanceID(), Vector3f::zero);
    TerrainRenderer b(0, right.GetInstanceID(), Vector3f(8 * kPatch, 0, 0));
    // The camera in a's last column: b, farther, is one drawn root.
    const TerrainLODView view = At(7.5f * kPatch, 3.5f * kPatch);
    a.SelectLOD(view, -1, 5.0f, 0.0f);
    b.SelectLOD(view, -1, 5.0f, 0.0f);
    a.SetNeighbors(nullptr, nullptr, &b, nullptr);
    b.SetNeighbors(&a, nullptr, nullptr, nullptr);
    ASSERT_EQ(DrawnLevelAt(a, 7, 3), 0);
    EXPECT_EQ(a.FindPatch(8, 3, 0), b.FindPatch(0, 3, 0)) << "a lookup past the border lands in b";
    ASSERT_GE(DrawnLevelAt(b, 0, 3), 2);
    a.EnforceNeighborLevels();
    EXPECT_EQ(DrawnLevelAt(b, 0, 3), 1);
    EXPECT_EQ(b.GetRoot().state, kPatchSplit);
}

TEST_F(TerrainRendererTest, EdgeMasksMarkTheSidesToStitch)
{
    TerrainData& data = Data(3);
    TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f::zero);
    renderer.SelectLOD(At(0.5f * kPatch, 0.5f * kPatch), -1, 5.0f, 0.0f);
    renderer.EnforceNeighborLevels();
    // The corner patch: both outer sides have no terrain (full resolution), both inner sides
    // touch drawn patches of its level.
    EXPECT_EQ(renderer.GetEdgeMask(*renderer.FindPatch(0, 0, 0)), 0b1111);
    // Level-0 patch (1, 1) is drawn; its +x and +z neighbours lie in coarser drawn patches.
    const QuadTreeNode* inner = renderer.FindPatch(1, 1, 0);
    ASSERT_EQ(inner->state, kPatchDrawn);
    EXPECT_EQ(renderer.GetEdgeMask(*inner), 0b1001) << "x = 16 and z = 16 stitched";
    EXPECT_EQ(renderer.FindPatch(-1, 0, 0), nullptr) << "no neighbour";
    EXPECT_EQ(renderer.FindPatch(0, 0, 4), nullptr) << "above the root";
    EXPECT_EQ(renderer.FindPatch(0, 0, -1), nullptr);
    EXPECT_EQ(renderer.FindPatch(20, 0, 0), nullptr);
}

TEST_F(TerrainRendererTest, ReleasingEveryPatchForgetsTheChoice)
{
    TerrainData& data = Data(2);
    TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f::zero);
    renderer.SelectLOD(At(1, 1), -1, 5.0f, 0.0f);
    renderer.ReleaseAllPatches();
    for (const QuadTreeNode& patch : renderer.GetPatches())
    {
        EXPECT_EQ(patch.state, kPatchNotDrawn);
        EXPECT_EQ(patch.previousState, kPatchNotDrawn);
    }
    renderer.ReloadPrecomputedErrors();
    for (const QuadTreeNode& patch : renderer.GetPatches())
        EXPECT_TRUE(patch.flags & kPatchVerticesDirty);
}

// Buffers on the recording device, with the patterns of the started module.
class TerrainRendererBuffersTest : public TerrainRendererTest
{
protected:
    TerrainRendererBuffersTest()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        InitializeTerrainModule();
    }
    ~TerrainRendererBuffersTest() override
    {
        m_Renderer.reset();
        CleanupTerrainModule();
        DestroyGfxDevice();
    }
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    TerrainRenderer& Renderer()
    {
        m_Renderer = std::make_unique<TerrainRenderer>(0, Data(2).GetInstanceID(), Vector3f::zero);
        return *m_Renderer;
    }

    std::unique_ptr<TerrainRenderer> m_Renderer;
};

TEST_F(TerrainRendererBuffersTest, VertexBuffersComeBackToTheEndOfThePoolAndLeaveFromItsFront)
{
    TerrainRenderer& renderer = Renderer();
    int32_t count = 0, stride = 0;
    VertexBuffer* a = renderer.GetVertexBuffer(0, 0, 0, count, stride);
    VertexBuffer* b = renderer.GetVertexBuffer(1, 0, 0, count, stride);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(count, 289);
    EXPECT_EQ(stride, 32);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), 2u);
    ASSERT_EQ(Device().CountCalls(GfxDeviceCall::UpdateBuffer), 2u);
    for (const RecordedGfxDeviceCall& call : Device().GetCalls())
        if (call.call == GfxDeviceCall::UpdateBuffer)
            EXPECT_EQ(call.second, 289 * 32) << "the patch's vertices in one upload";

    renderer.ReturnVertexBuffer(b);
    renderer.ReturnVertexBuffer(a);
    EXPECT_EQ(renderer.GetVertexBufferPool().size(), 2u);
    EXPECT_EQ(renderer.GetVertexBuffer(0, 1, 0, count, stride), b) << "the longest waiting first";
    EXPECT_EQ(renderer.GetVertexBuffer(1, 1, 0, count, stride), a);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), 2u) << "both reused";
    renderer.ReturnVertexBuffer(a);
    renderer.ReturnVertexBuffer(b);
}

TEST_F(TerrainRendererBuffersTest, EachEdgeMaskIsUploadedOnceAsATriangleList)
{
    TerrainRenderer& renderer = Renderer();
    int32_t full = 0, stitched = 0, again = 0;
    IndexBuffer* first = renderer.GetIndexBuffer(15, full);
    EXPECT_EQ(full, 3 * 512) << "16 x 16 quads, two triangles each";
    EXPECT_EQ(renderer.GetIndexBuffer(15, again), first);
    EXPECT_EQ(again, full);
    EXPECT_NE(renderer.GetIndexBuffer(14, stitched), first);
    EXPECT_EQ(stitched, 3 * (512 - 8)) << "the x = 0 side stitched";
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateIndexBuffer), 2u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::UpdateBuffer), 2u);
}

TEST_F(TerrainRendererBuffersTest, AfterReleasingGraphicsEveryBufferIsMadeAgain)
{
    TerrainRenderer& renderer = Renderer();
    int32_t count = 0, stride = 0;
    QuadTreeNode& patch = const_cast<QuadTreeNode&>(renderer.GetPatches()[0]);
    patch.vertexBuffer = renderer.GetVertexBuffer(0, 0, 0, count, stride);
    patch.indexBuffer = renderer.GetIndexBuffer(15, count);
    VertexBuffer* pooled = renderer.GetVertexBuffer(1, 0, 0, count, stride);
    renderer.ReturnVertexBuffer(pooled);
    Device().ClearCalls();

    renderer.ReleaseGraphics();
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DeleteBuffer), 3u) << "both vertex buffers and the index buffer";
    EXPECT_EQ(patch.vertexBuffer, nullptr);
    EXPECT_EQ(patch.indexBuffer, nullptr);
    EXPECT_TRUE(patch.flags & kPatchVerticesDirty);
    EXPECT_TRUE(patch.flags & kPatchEdgeMaskChanged);
    EXPECT_TRUE(renderer.GetVertexBufferPool().empty());

    renderer.GetVertexBuffer(0, 0, 0, count, stride);
    renderer.GetIndexBuffer(15, count);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), 1u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateIndexBuffer), 1u);
}
} // namespace
