// The legacy renderer's quads in view space (shapes, rotation, size limit, tiles), the sort of
// SortedFacing, its stored form and consistency check, its bounds and its place in the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Particles/Legacy/LegacyParticleTestSupport.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

namespace
{
using ParticleRendererTest = LegacyParticleTest;

// The view as the particle space, a limit far above any size.
LegacyQuadFrame IdentityFrame(int32_t shape = kLegacyQuadFacing)
{
    // The tile table is left unset, so the texture coordinates run over the whole texture from 0
    // to 1.
    LegacyQuadFrame frame;
    frame.toView = Matrix4x4f::identity;
    frame.widthLimit = 1e6f;
    frame.orthographic = true;
    frame.shape = shape;
    return frame;
}

// WriteLegacyQuads fills raw memory, so the vector is sized first at four vertices a particle; the
// corners of particle n start at index 4 * n.
std::vector<LegacyQuadVertex> Quads(const std::vector<LegacyParticle>& particles, const LegacyQuadFrame& frame)
{
    std::vector<LegacyQuadVertex> vertices(particles.size() * 4);
    WriteLegacyQuads(particles.data(), particles.size(), frame, vertices.data());
    return vertices;
}

// An object as version 1 stored it, with the tile count across as its only field. It bears the
// renderer's class name, and 4 differs from the default of 1, so a successful read shows.
struct StoredRendererVersion1
{
    static constexpr const char* kClassName = "ParticleRenderer";
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(animatedTextureCount, "m_AnimatedTextureCount");
    }
    int32_t animatedTextureCount = 4;
};
} // namespace

TEST_F(ParticleRendererTest, AFacingSquareSitsAroundItsViewCentreAndARotationTurnsItOneCornerOn)
{
    const LegacyParticle p = MakeLegacyParticle(Vector3f(1, 2, -10), Vector3f::zero);
    const std::vector<LegacyQuadVertex> square = Quads({p}, IdentityFrame());
    // The corners lie half a size of 1 from the centre (1, 2): x from 0.5 to 1.5 and y from 1.5 to
    // 2.5, listed clockwise from the top left, with v = 1 along the top.
    const Vector3f corners[] = {{0.5f, 2.5f, -10}, {1.5f, 2.5f, -10}, {1.5f, 1.5f, -10}, {0.5f, 1.5f, -10}};
    const Vector2f uvs[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        ExpectVectorNear(square[k].position, corners[k]);
        EXPECT_EQ(square[k].uv.x, uvs[k].x);
        EXPECT_EQ(square[k].uv.y, uvs[k].y);
        EXPECT_EQ(square[k].normal, Vector3f(0, 0, 1));
        EXPECT_EQ(square[k].color, p.color);
    }
    LegacyParticle turned = p;
    // A quarter turn in radians: the top left corner moves to where the top right one was, so
    // corner k is compared with corner k + 1.
    turned.rotation = 1.5707964f;
    const std::vector<LegacyQuadVertex> quarter = Quads({turned}, IdentityFrame());
    for (int k = 0; k < 4; ++k)
        ExpectVectorNear(quarter[k].position, corners[(k + 1) % 4], "one corner on");
    // Shapes outside the table draw Facing.
    const std::vector<LegacyQuadVertex> unknown = Quads({p}, IdentityFrame(17));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(unknown[k].position, square[k].position);
}

TEST_F(ParticleRendererTest, ATurnedParticleTurnsTheFormForEveryLaterOne)
{
    LegacyParticle still = MakeLegacyParticle(Vector3f(0, 0, -5), Vector3f::zero);
    LegacyParticle turned = still;
    turned.rotation = 0.5f;
    // The unturned particle comes both before and after the turned one. The third one's vertices
    // start at 8 and must match those of the same particle written alone.
    const std::vector<LegacyQuadVertex> quads = Quads({still, turned, still}, IdentityFrame());
    const std::vector<LegacyQuadVertex> alone = Quads({still}, IdentityFrame());
    for (int k = 0; k < 4; ++k)
        ExpectVectorNear(quads[8 + k].position, alone[k].position, "rotation 0 in the turned form: the same square");
}

TEST_F(ParticleRendererTest, TheSizeIsLimitedToAShareOfTheViewsWidthAtItsDepth)
{
    // A perspective view 8 units wide at depth 10: far width 80 at a far clip of 100.
    LegacyQuadFrame frame = IdentityFrame();
    frame.orthographic = false;
    // The limit at the far clip is 20. At depth 10 of 100 a tenth of it is left, so the particle
    // of size 100 is drawn 2 wide.
    frame.widthLimit = 80.0f * 0.25f;
    frame.farClip = 100.0f;
    const LegacyParticle big = MakeLegacyParticle(Vector3f(0, 0, -10), Vector3f::zero, 1.0f, 100.0f);
    std::vector<LegacyQuadVertex> quad = Quads({big}, frame);
    EXPECT_FLOAT_EQ(quad[1].position.x - quad[0].position.x, 2.0f);
    // Orthographic: the same limit at every depth.
    frame.orthographic = true;
    frame.widthLimit = 3.0f;
    LegacyParticle far = big;
    far.position.z = -90.0f;
    quad = Quads({big, far}, frame);
    EXPECT_FLOAT_EQ(quad[1].position.x - quad[0].position.x, 3.0f);
    EXPECT_FLOAT_EQ(quad[5].position.x - quad[4].position.x, 3.0f);
}

TEST_F(ParticleRendererTest, TilesRunLeftToRightFromTheTopRowThroughALifeCyclesTimes)
{
    // Variables, as BuildLegacyTileRects takes the counts by reference and writes the clamped
    // values back, which the last loop checks.
    int32_t x = 4, y = 2;
    const std::vector<LegacyTileRect> tiles = BuildLegacyTileRects(x, y);
    ASSERT_EQ(tiles.size(), 8u);
    // Tile 2 is the third in the top row: u = 2 / 4 and v = 0.5, as v grows upwards. Tile 5 is the
    // second in the bottom row: u = 1 / 4 and v = 0.
    EXPECT_EQ(tiles[2], (LegacyTileRect{0.5f, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(tiles[5], (LegacyTileRect{0.25f, 0.0f, 0.25f, 0.5f}));
    struct Case
    {
        float cycles;
        size_t tile;
    };
    // Energy 0.3 of 1 puts the particle at 0.7 of its life. One cycle has 8 steps, and 5.6 falls
    // in tile 5. Two cycles have 16: 11.2 is step 11, and 11 - 8 = 3.
    for (const Case& c : {Case{1.0f, 5}, Case{2.0f, 3}})
    {
        LegacyQuadFrame frame = IdentityFrame();
        frame.tiles = tiles.data();
        frame.tileCount = 8;
        frame.frames = std::trunc(8.0f * c.cycles);
        LegacyParticle p = MakeLegacyParticle(Vector3f::zero, Vector3f::zero, 1.0f);
        p.energy = 0.3f;
        const std::vector<LegacyQuadVertex> quad = Quads({p}, frame);
        // Vertex 3 is the bottom left corner, which carries the tile's own u and v.
        EXPECT_EQ(quad[3].uv.x, tiles[c.tile].u) << c.cycles;
        EXPECT_EQ(quad[3].uv.y, tiles[c.tile].v) << c.cycles;
    }
    for (auto [across, down] : {std::pair{1, 1}, std::pair{0, 1}, std::pair{1, -3}})
    {
        EXPECT_TRUE(BuildLegacyTileRects(across, down).empty()) << "one tile is the whole texture";
        EXPECT_EQ(across, 1);
        EXPECT_EQ(down, 1);
    }
}

TEST_F(ParticleRendererTest, StretchedShapesRunAlongTheVelocityAndShowNothingAtRest)
{
    LegacyQuadFrame frame = IdentityFrame(kLegacyQuadLeadingStretch);
    frame.lengthScale = 2.0f;
    // Moving along +x: the leading quad runs from the particle to 2 sizes ahead.
    const LegacyParticle moving = MakeLegacyParticle(Vector3f(0, 0, -10), Vector3f(1, 0, 0));
    std::vector<LegacyQuadVertex> quad = Quads({moving}, frame);
    ExpectVectorNear(quad[0].position, Vector3f(0, 0.5f, -10));
    ExpectVectorNear(quad[1].position, Vector3f(2, 0.5f, -10));
    ExpectVectorNear(quad[2].position, Vector3f(2, -0.5f, -10));
    frame.shape = kLegacyQuadTrailingStretch;
    quad = Quads({moving}, frame);
    EXPECT_NEAR(quad[1].position.x, -2.0f, 1e-5f) << "the tail behind the particle";
    EXPECT_NEAR(std::fabs(quad[0].position.y - quad[3].position.y), 1.0f, 1e-5f);
    // At rest with the scaled camera velocity: no length.
    frame.cameraVelocity = Vector3f(2, 0, 0);
    frame.cameraVelocityScale = 0.5f;
    for (int32_t shape : {kLegacyQuadLeadingStretch, kLegacyQuadTrailingStretch})
    {
        frame.shape = shape;
        quad = Quads({moving}, frame);
        EXPECT_EQ(quad[0].position.x, quad[1].position.x) << shape;
    }
}

TEST_F(ParticleRendererTest, SortedFacingLeavesTheArrayFarthestFirst)
{
    LegacyParticleArray particles(kMemParticles);
    // Filled nearest first, the reverse of the wanted order. The view looks along -z, so farthest
    // first means z rising from -599 to 0.
    for (int i = 0; i < 600; ++i)
        particles.push_back(MakeLegacyParticle(Vector3f(0, 0, -float(i)), Vector3f::zero));
    SortLegacyParticlesFarthestFirst(particles, Matrix4x4f::identity);
    for (size_t i = 0; i + 1 < particles.size(); ++i)
        EXPECT_LE(particles[i].position.z, particles[i + 1].position.z);
    EXPECT_EQ(particles[0].position.z, -599.0f);
    LegacyParticleArray one(kMemParticles);
    one.push_back(MakeLegacyParticle(Vector3f(1, 2, 3), Vector3f::zero));
    SortLegacyParticlesFarthestFirst(one, Matrix4x4f::identity);
    EXPECT_EQ(one[0].position, Vector3f(1, 2, 3));
}

TEST_F(ParticleRendererTest, TheStoredFormReadsTheFirstVersionsTileCountAndTheCheckClampsTheSettings)
{
    ParticleRenderer& renderer =
        NewEffect<ParticleRenderer>({"Transform", "EllipsoidParticleEmitter", "ParticleRenderer"});
    // Set away from its default of 1, so that a kept value can be told from a reset one.
    renderer.uvAnimation.yTile = 3;
    StoredRendererVersion1 old;
    // The tree describes the old layout, which is how the read knows to take Transfer's branch for
    // the first version.
    const TypeTree tree = StoredTypeTree(old);
    ReadObjectBytes<CheckedReadTransfer>(renderer, WriteRootToBytes(old), 0, nullptr, &tree);
    EXPECT_EQ(renderer.uvAnimation.xTile, 4);
    EXPECT_EQ(renderer.uvAnimation.yTile, 3) << "kept";
    EXPECT_EQ(renderer.uvAnimation.cycles, 1.0f);

    renderer.m_MaxParticleSize = -2.0f;
    renderer.uvAnimation = UVAnimation{0, -4, -1.0f};
    renderer.CheckConsistency();
    EXPECT_EQ(renderer.m_MaxParticleSize, 0.0f);
    EXPECT_EQ(renderer.uvAnimation.xTile, 1);
    EXPECT_EQ(renderer.uvAnimation.yTile, 1);
    EXPECT_EQ(renderer.uvAnimation.cycles, 0.0f);

    renderer.uvAnimation = UVAnimation{2, 2, 1.0f};
    ParticleRenderer& copy = NewEffect<ParticleRenderer>({"Transform", "ParticleRenderer"}, "Copy");
    const TypeTree current = TreeOf(renderer);
    EXPECT_EQ(current.Root().GetNode().m_Version, 2);
    ReadObjectBytes<CheckedReadTransfer>(copy, WriteObjectBytes(renderer), 0, nullptr, &current);
    EXPECT_EQ(copy.uvAnimation.xTile, 2);
    // The read fills in the counts; the tile table appears when AwakeFromLoad builds it.
    copy.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(copy.GetTileRects().size(), 4u);
}

TEST_F(ParticleRendererTest, TheBoundsArePaddedAndTheRendererIsInTheSceneOnlyWithParticles)
{
    ParticleRenderer& renderer =
        NewEffect<ParticleRenderer>({"Transform", "EllipsoidParticleEmitter", "ParticleRenderer"});
    ParticleEmitter& emitter = Sibling<ParticleEmitter>(renderer);
    renderer.UpdateSceneRegistration();
    EXPECT_FALSE(renderer.IsRenderable()) << "no particles yet";
    emitter.GetParticles().push_back(MakeLegacyParticle(Vector3f(1, 0, 0), Vector3f(0, 2, 0)));
    // The particle went straight into the array, so the bounds and the largest size have to be set
    // by hand.
    emitter.GetInfo().Encapsulate(Vector3f(1, 0, 0));
    emitter.GetInfo().grownSizeLimit = 2.0f;
    emitter.GetInfo().worldSpace = true;
    renderer.UpdateSceneRegistration();
    EXPECT_TRUE(renderer.IsRenderable());
    // This order matters: UpdateLocalAABB computes the world box and UpdateTransformInfo copies it
    // into the transform info.
    renderer.UpdateLocalAABB();
    renderer.UpdateTransformInfo();
    const AABB& world = renderer.GetTransformInfo().worldAABB;
    ExpectVectorNear(world.m_Center, Vector3f(1, 0, 0));
    // The emitter's box is a single point, so the extent is the pad alone: 2 * 0.7071 = 1.414 on
    // each axis.
    ExpectVectorNear(world.m_Extent, Vector3f::one * (2.0f * 0.70710677f));

    // Trailing stretch: the tail of a moving particle is inside; 2 + 2 x size / speed behind.
    renderer.m_StretchParticles = kLegacyQuadTrailingStretch;
    renderer.m_VelocityScale = 1.0f;
    renderer.UpdateLocalAABB();
    renderer.UpdateTransformInfo();
    const AABB& stretched = renderer.GetTransformInfo().worldAABB;
    // Speed 2 along y gives a tail factor of 1 + 2 * 1 / 2 = 2, so the tail ends at y = -4 and the
    // pad takes the box down to about -5.414.
    EXPECT_NEAR(stretched.m_Center.y - stretched.m_Extent.y, -4.0f - 2.0f * 0.70710677f, 1e-5f);

    emitter.RemoveAllParticles();
    renderer.UpdateSceneRegistration();
    EXPECT_FALSE(renderer.IsRenderable()) << "out with the last particle";
}
