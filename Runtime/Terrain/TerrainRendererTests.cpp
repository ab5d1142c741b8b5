// The terrain renderer's choice of patches: levels by distance and error, the maximum level, the
// at-most-one-level rule across patches and neighbouring terrains, and the edge masks.
#include "Runtime/Terrain/TerrainRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// One level-0 patch is 16 wide at scale 1.
constexpr float kPatch = 16.0f;

// Shared fixture for choosing levels. It relies on two facts: a patch splits when its squared
// distance to the camera is at most (LOD factor x error) squared, and a flat patch has error 0. On
// flat terrain only patches that contain the camera split, so expected levels can be worked out by
// hand from the camera position.
class TerrainRendererTest : public ::testing::Test
{
protected:
    // A terrain of the levels; flat unless a height function is given (flat patches have no error).
    TerrainData& Data(int32_t levels, const std::function<int16_t(int32_t, int32_t)>& height = {})
    {
        // Each call loads another terrain, so a test that calls this twice gets two independent
        // sets of heights to put side by side.
        TerrainDataDescription d;
        // A default-constructed std::function converts to false, which is how leaving out the
        // argument selects the flat heights.
        SetTerrainHeights(d, levels, height ? height : [](int32_t, int32_t) { return int16_t(0); });
        return *LoadTerrainData(d);
    }
    // The camera sits at height 0, the height of a flat terrain, so over flat ground its vertical
    // distance is 0 and only x and z matter. Tests that want it higher change position.y
    // afterwards.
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
        // Shifting right by the level turns a level-0 index into the index of the patch covering
        // it: cell (5, 3) lies in (2, 1) at level 1 and in (1, 0) at level 2. The walk goes from
        // fine to coarse and includes the root, whose level is GetLevels().
        for (int32_t level = 0; level <= renderer.GetLevels(); ++level)
        {
            const QuadTreeNode* patch = renderer.FindPatch(x >> level, z >> level, level);
            if (patch && patch->state == kPatchDrawn)
                return level;
        }
        // This -1 also fails the tests' "at least" checks, so an uncovered cell cannot pass for a
        // very fine one.
        return -1;
    }
    static int32_t FinestDrawnLevel(const TerrainRenderer& renderer)
    {
        // Starts one above the root's level, so a renderer that draws nothing yields a value no
        // real patch has.
        int32_t finest = renderer.GetLevels() + 1;
        for (const QuadTreeNode& patch : renderer.GetPatches())
            if (patch.state == kPatchDrawn)
                finest = std::min(finest, patch.level);
        return finest;
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterTerrainTestClasses(registry);
        RegisterCameraClasses(registry);
    }

    // Constructed before and destroyed after the members of derived fixtures, which create
    // materials and cameras that need the registered classes.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
};

// Fixes the layout the other tests index by: level 0 row by row, then each coarser level, and the
// root last. Two levels give 16 + 4 + 1 = 21 patches.
TEST_F(TerrainRendererTest, PatchesAreIndexedFinestFirstWithTheirBounds)
{
    TerrainData& data = Data(2);
    TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f(100, 5, 0));
    ASSERT_EQ(renderer.GetPatches().size(), 16u + 4u + 1u);
    const QuadTreeNode& root = renderer.GetPatches().back();
    EXPECT_EQ(root.level, 2);
    // Four patches to a row at level 0, so index x + 4 * z = 9 is patch (1, 2). Its centre is 1.5
    // patches along x, 24, plus the terrain's 100, and 2.5 patches along z, 40.
    const QuadTreeNode& patch = renderer.GetPatches()[1 + 4 * 2];
    EXPECT_EQ(patch.x, 1);
    EXPECT_EQ(patch.z, 2);
    EXPECT_EQ(patch.level, 0);
    EXPECT_FLOAT_EQ(patch.worldBounds.m_Center.x, 100.0f + 1.5f * kPatch) << "with the terrain position";
    EXPECT_FLOAT_EQ(patch.worldBounds.m_Center.z, 2.5f * kPatch);
    // No edge mask has been worked out before the first choice; -1 lies outside the four-bit masks
    // 0 to 15.
    EXPECT_EQ(patch.edgeMask, -1);
}

// The maximum level is the finest one allowed to be drawn, clamped at both ends: -1 acts like 0,
// and 9 on a tree whose root is level 4 leaves just the root drawn.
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
        // The flat terrain has error 0, but the camera's patch is at distance 0 and 0 <= 0 still
        // splits. The limit is therefore the one thing that stops the descent at the camera.
        TerrainData& data = Data(4);
        TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f::zero);
        renderer.SelectLOD(At(3, 3), c.maximumLOD, 5.0f, 100.0f);
        EXPECT_EQ(FinestDrawnLevel(renderer), c.finest) << c.maximumLOD;
        EXPECT_EQ(DrawnLevelAt(renderer, 0, 0), c.finest) << "the camera's patch";
    }
}

// Checks the distance test from the outside, on the result: a coarse patch may stay whole only if
// the camera is beyond its error's reach. The splat flag is checked on the nearest patch, which
// holds the camera and so lies within 20.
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
    // Read after SelectLOD, since the factor belongs to the view and pixel error of that choice.
    const float limit = renderer.GetLODFactor();
    EXPECT_GT(limit, 0.0f);
    // Every drawn patch is either at the finest level or far enough for its error.
    for (const QuadTreeNode& patch : renderer.GetPatches())
        if (patch.state == kPatchDrawn && patch.level > 0)
        {
            // The distance from the camera at (1, 0, 1) to the box, one axis at a time: positive
            // when the camera is outside on that axis and 0 when it is between the two faces.
            const Vector3f low = patch.worldBounds.m_Center - patch.worldBounds.m_Extent;
            const Vector3f high = patch.worldBounds.m_Center + patch.worldBounds.m_Extent;
            const float dx = std::max({low.x - 1.0f, 0.0f, 1.0f - high.x});
            const float dz = std::max({low.z - 1.0f, 0.0f, 1.0f - high.z});
            const float dy = std::max({low.y, 0.0f, -high.y});
            // Strictly greater, because equality splits. Level 0 is left out of the loop since it
            // has no children and may be drawn at any distance.
            EXPECT_GT(dx * dx + dy * dy + dz * dz, (limit * patch.precomputedError) * (limit * patch.precomputedError));
        }
}

// Compares the renderer's tree with a second, plain calculation that judges every patch from the
// heightmap's own bounds and errors. Any shortcut the renderer takes must give the same drawn set
// on all 40 frames.
TEST_F(TerrainRendererTest, TheChoiceMatchesEveryPatchJudgedByItsOwnErrorOverAFlythrough)
{
    // Rolling hills, so errors differ from patch to patch.
    TerrainData& data = Data(3, [](int32_t x, int32_t z) {
        return int16_t(8000.0f + 7000.0f * std::sin(float(x) * 0.11f) * std::cos(float(z) * 0.07f));
    });
    const Heightmap& heightmap = data.GetHeightmap();
    // The terrain stands at the origin, so the heightmap's local bounds can be compared with the
    // world-space camera without an offset.
    TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f::zero);
    int32_t drawnPerLevel[4] = {};
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        // The path runs from (0, 10) to (117, 107.5), staying within the 128-wide terrain while
        // crossing many patch borders.
        const TerrainLODView view = At(3.0f * float(frame), 10.0f + 2.5f * float(frame));
        renderer.SelectLOD(view, 1, 2.0f, 0.0f);
        const float factor = renderer.GetLODFactor();
        // A patch splits when it is near enough for its error and above the maximum level; it is
        // drawn when it does not split and every patch above it does.
        auto splits = [&](int32_t x, int32_t z, int32_t level) {
            const AABB box = heightmap.GetPatchBounds(x, z, level);
            float d2 = 0.0f;
            for (int32_t axis = 0; axis < 3; ++axis)
            {
                // Distance from the centre less the half size is negative inside the box; clamping
                // it to 0 keeps an axis that is inside from adding to the squared distance.
                const float outside = std::max(std::fabs(view.position[axis] - box.m_Center[axis]) - box.m_Extent[axis], 0.0f);
                d2 += outside * outside;
            }
            const float limit = factor * heightmap.GetPrecomputedError(x, z, level);
            // The 1 is the maximum level passed to SelectLOD above; the two must be changed
            // together. Comparing squares avoids a root, and the equality lets a patch around the
            // camera split even with error 0.
            return level > 1 && d2 <= limit * limit;
        };
        for (const QuadTreeNode& patch : renderer.GetPatches())
        {
            // For a level-1 patch (3, 2) this asks its parent (1, 1) at level 2 and then the root
            // (0, 0) at level 3. One ancestor that stays whole covers the patch, so it must not be
            // drawn.
            bool ancestorsSplit = true;
            for (int32_t level = patch.level + 1; level <= 3; ++level)
                ancestorsSplit = ancestorsSplit && splits(patch.x >> (level - patch.level), patch.z >> (level - patch.level), level);
            const bool drawn = ancestorsSplit && !splits(patch.x, patch.z, patch.level);
            EXPECT_EQ(patch.state == kPatchDrawn, drawn) << frame << ": " << patch.x << ", " << patch.z << ", " << patch.level;
            drawnPerLevel[patch.level] += drawn;
        }
    }
    // These totals keep the comparison from passing on a trivial path: both the finest allowed
    // level and coarser ones must have turned up.
    EXPECT_EQ(drawnPerLevel[0], 0) << "below the maximum level";
    EXPECT_GT(drawnPerLevel[1], 0);
    EXPECT_GT(drawnPerLevel[2] + drawnPerLevel[3], 0) << "the flight sees coarse patches too";
}

// The camera at (56, 56) is inside one patch at each level, so the path down to level-0 (3, 3)
// splits. Level-2 patch (1, 0) starts at x = 64, 8 away, and stays whole, leaving a jump of two
// levels across x = 64.
TEST_F(TerrainRendererTest, ADrawnPatchTwoLevelsFinerThanItsNeighbourSplitsItOnce)
{
    TerrainData& data = Data(3);
    TerrainRenderer renderer(0, data.GetInstanceID(), Vector3f::zero);
    // Level-0 patch (3, 3) touches the root's middle: its +x neighbour lies in level-2 patch (1, 0).
    renderer.SelectLOD(At(3.5f * kPatch, 3.5f * kPatch), -1, 5.0f, 0.0f);
    ASSERT_EQ(DrawnLevelAt(renderer, 3, 3), 0);
    ASSERT_EQ(DrawnLevelAt(renderer, 4, 3), 2);
    // Must follow SelectLOD, as it works on the states that call left behind. The asserts above
    // first prove that the jump exists, or the test would show nothing.
    renderer.EnforceNeighborLevels();
    EXPECT_EQ(renderer.FindPatch(1, 0, 2)->state, kPatchSplit);
    EXPECT_EQ(DrawnLevelAt(renderer, 4, 3), 1) << "one level coarser than its drawn neighbour";
    EXPECT_EQ(DrawnLevelAt(renderer, 7, 0), 1) << "split once, not down to the camera's level";
    // Every drawn patch now differs from each drawn neighbour by at most one level.
    for (int32_t z = 0; z < 8; ++z)
        for (int32_t x = 0; x + 1 < 8; ++x)
        {
            // The two checks swap the roles of the indices: the first compares neighbours along x,
            // the second along z, so one pair of loops covers both directions.
            EXPECT_LE(std::abs(DrawnLevelAt(renderer, x, z) - DrawnLevelAt(renderer, x + 1, z)), 1) << x << ", " << z;
            EXPECT_LE(std::abs(DrawnLevelAt(renderer, z, x) - DrawnLevelAt(renderer, z, x + 1)), 1) << z << ", " << x;
        }
}

// Enforcing on one terrain must be able to split patches owned by another. Only a is enforced
// here, so a change in b can come from nowhere else.
TEST_F(TerrainRendererTest, TheRuleReachesIntoTheNeighbouringTerrain)
{
    TerrainData& left = Data(3);
    TerrainData& right = Data(3);
    TerrainRenderer a(0, left.GetInstanceID(), Vector3f::zero);
    // Placed exactly one terrain width, 8 patches or 128 units, along x, so that a's column 8 is
    // b's column 0.
    TerrainRenderer b(0, right.GetInstanceID(), Vector3f(8 * kPatch, 0, 0));
    // The camera in a's last column: b, farther, is one drawn root.
    const TerrainLODView view = At(7.5f * kPatch, 3.5f * kPatch);
    // The camera at x = 120 is 8 away from b's box, which has error 0, so b keeps its root whole
    // at level 3 against a's level 0 at the border.
    a.SelectLOD(view, -1, 5.0f, 0.0f);
    b.SelectLOD(view, -1, 5.0f, 0.0f);
    // The first argument is the neighbour on the -x side and the third the one on the +x side.
    // Each terrain has to be told of the other; linking one does not stand in for linking both.
    a.SetNeighbors(nullptr, nullptr, &b, nullptr);
    b.SetNeighbors(&a, nullptr, nullptr, nullptr);
    ASSERT_EQ(DrawnLevelAt(a, 7, 3), 0);
    EXPECT_EQ(a.FindPatch(8, 3, 0), b.FindPatch(0, 3, 0)) << "a lookup past the border lands in b";
    ASSERT_GE(DrawnLevelAt(b, 0, 3), 2);
    a.EnforceNeighborLevels();
    // Getting from level 3 to level 1 takes two splits in b: the root, then its level-2 child at
    // the border. A single split would still leave a jump of two.
    EXPECT_EQ(DrawnLevelAt(b, 0, 3), 1);
    EXPECT_EQ(b.GetRoot().state, kPatchSplit);
}

// Checks the rule's effects cell by cell rather than patch by patch: no cell loses its patch,
// levels only get finer, and neighbours stay within one level, also over the seam between the
// terrains.
TEST_F(TerrainRendererTest, OverAFlythroughEveryCellIsDrawnOnceAndNeighboursDifferByALevelAtMost)
{
    // Two hilly terrains side by side, a camera flying low along their border and back: the
    // choice changes a few patches a frame, and the rule has to hold within and across the border.
    auto hills = [](int32_t x, int32_t z) {
        return int16_t(8000.0f + 7000.0f * std::sin(float(x) * 0.13f) * std::cos(float(z) * 0.09f));
    };
    TerrainData& left = Data(4, hills);
    TerrainData& right = Data(4, hills);
    constexpr int32_t kCells = 16;
    TerrainRenderer a(0, left.GetInstanceID(), Vector3f::zero);
    TerrainRenderer b(0, right.GetInstanceID(), Vector3f(kCells * kPatch, 0, 0));
    a.SetNeighbors(nullptr, nullptr, &b, nullptr);
    b.SetNeighbors(&a, nullptr, nullptr, nullptr);
    constexpr float kSplatDistance = 60.0f;
    int32_t forcedFrames = 0;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        // Rises from 0 to 1 at frame 30 and falls back. The camera's x goes from 153.6 to 358.4,
        // so it crosses the border at x = 256 on frame 15 and again on frame 45.
        const float t = float(frame < 30 ? frame : 60 - frame) / 30.0f;
        TerrainLODView view = At(kCells * kPatch * (0.6f + 0.8f * t), kCells * kPatch * (0.1f + 0.8f * t));
        view.position.y = 10.0f;
        a.SelectLOD(view, -1, 1.0f, kSplatDistance);
        b.SelectLOD(view, -1, 1.0f, kSplatDistance);
        // Copied before the rule runs, since EnforceNeighborLevels changes the patches' states in
        // place and the choice could not be read back afterwards. Indexed by terrain, then z, then
        // x.
        int32_t chosen[2][kCells][kCells];
        for (int32_t z = 0; z < kCells; ++z)
            for (int32_t x = 0; x < kCells; ++x)
            {
                chosen[0][z][x] = DrawnLevelAt(a, x, z);
                chosen[1][z][x] = DrawnLevelAt(b, x, z);
            }
        // Both are enforced before anything is checked, because either one may split patches in
        // the other.
        a.EnforceNeighborLevels();
        b.EnforceNeighborLevels();
        // Treats the two terrains as one grid 32 cells wide: x = 20 reads b's column 4. Neighbour
        // checks at x = 15 and 16 thus compare across the border.
        auto level = [&](int32_t x, int32_t z) { return x < kCells ? DrawnLevelAt(a, x, z) : DrawnLevelAt(b, x - kCells, z); };
        bool forced = false;
        for (int32_t z = 0; z < kCells; ++z)
            for (int32_t x = 0; x < 2 * kCells; ++x)
            {
                const int32_t here = level(x, z);
                ASSERT_GE(here, 0) << frame << ": cell " << x << ", " << z << " is covered";
                // A smaller level is a finer one, so a split can only lower the number; a larger
                // one would mean patches had been merged.
                ASSERT_LE(here, chosen[x / kCells][z][x % kCells]) << "the rule only splits";
                forced = forced || here != chosen[x / kCells][z][x % kCells];
                if (x + 1 < 2 * kCells)
                {
                    EXPECT_LE(std::abs(here - level(x + 1, z)), 1) << frame << ": " << x << ", " << z;
                }
                if (z + 1 < kCells)
                {
                    EXPECT_LE(std::abs(here - level(x, z + 1)), 1) << frame << ": " << x << ", " << z;
                }
            }
        forcedFrames += forced;
        // Every drawn node carries its splat bit as of this frame.
        for (TerrainRenderer* renderer : {&a, &b})
            for (const QuadTreeNode& patch : renderer->GetPatches())
                if (patch.state == kPatchDrawn)
                {
                    // Computed from scratch with the frame's camera. It covers patches that became
                    // drawn only through the rule's splits, and catches bits left over from an
                    // earlier frame. The comparison is strict, so a patch at exactly 60 counts as
                    // beyond.
                    const float d2 = CalculateSqrDistance(view.position, patch.worldBounds);
                    EXPECT_EQ((patch.flags & kPatchWithinSplatDistance) != 0, d2 < kSplatDistance * kSplatDistance)
                        << frame << ": " << patch.x << ", " << patch.z << ", " << patch.level;
                }
    }
    // Without a frame on which the rule changed something, the checks above could pass with a rule
    // that does nothing.
    EXPECT_GT(forcedFrames, 0) << "the flight needs the rule";
}

// Three pairs of renderers get identical inputs: one reuses the previous frame's work, one judges
// the whole tree each frame, and one has no past at all. Their states must agree after the choice
// and after the rule, while the first pair does far less judging.
TEST_F(TerrainRendererTest, LevelsCarriedFromFrameToFrameAreTheWholeWalksOverAFlythrough)
{
    // Two neighbouring hilly terrains chosen by renderers carrying their levels forward, by
    // renderers walking the whole tree and by renderers made afresh each frame, over a slow flight with a jump, a NaN
    // camera, other pixel errors, splat distances and maximum levels, and changed heights.
    TerrainData& left = Data(5, [](int32_t x, int32_t z) {
        return int16_t(8000.0f + 7000.0f * std::sin(float(x) * 0.13f) * std::cos(float(z) * 0.09f));
    });
    TerrainData& right = Data(5, [](int32_t x, int32_t z) {
        return int16_t(9000.0f + 6000.0f * std::cos(float(x) * 0.07f) * std::sin(float(z) * 0.12f));
    });
    constexpr float kWidth = 32 * kPatch;
    TerrainRenderer carried[2] = {{0, left.GetInstanceID(), Vector3f::zero},
                                  {0, right.GetInstanceID(), Vector3f(kWidth, 0, 0)}};
    TerrainRenderer whole[2] = {{0, left.GetInstanceID(), Vector3f::zero},
                                {0, right.GetInstanceID(), Vector3f(kWidth, 0, 0)}};
    for (TerrainRenderer* pair : {carried, whole})
    {
        // Neighbours are linked within a pair only, so enforcing one pair never touches the
        // patches of another.
        pair[0].SetNeighbors(nullptr, nullptr, &pair[1], nullptr);
        pair[1].SetNeighbors(&pair[0], nullptr, nullptr, nullptr);
    }
    // Only this pair is switched over; the other keeps carrying its levels, which is what the
    // counts at the end measure.
    whole[0].SetCarryLevelsForward(false);
    whole[1].SetCarryLevelsForward(false);
    // Patches are compared by index, which works because every renderer of a terrain lays its
    // patches out alike. A failed ASSERT leaves this lambda, not the test, so later frames still
    // run and report.
    auto expectSame = [&](TerrainRenderer* other, int32_t frame, const char* when) {
        for (int32_t t = 0; t < 2; ++t)
            for (size_t i = 0; i < other[t].GetPatches().size(); ++i)
            {
                const QuadTreeNode& a = carried[t].GetPatches()[i];
                const QuadTreeNode& b = other[t].GetPatches()[i];
                ASSERT_EQ(a.state, b.state) << frame << " " << when << ": terrain " << t << ", patch " << a.x << ", "
                                            << a.z << ", " << a.level;
                ASSERT_EQ(a.flags & kPatchWithinSplatDistance, b.flags & kPatchWithinSplatDistance)
                    << frame << " " << when << ": terrain " << t << ", patch " << a.x << ", " << a.z << ", " << a.level;
            }
    };
    int64_t judgedCarried = 0, judgedWhole = 0;
    int32_t quietFrames = 0;
    for (int32_t frame = 0; frame < 240; ++frame)
    {
        const float s = float(frame);
        TerrainLODView view = At(kWidth * 0.8f + 2.0f * s, kWidth * 0.2f + 40.0f * std::sin(s * 0.05f));
        view.position.y = 30.0f + 10.0f * std::cos(s * 0.03f);
        float pixelError = 2.0f, splatDistance = 50.0f;
        // The inputs fall back to these values each frame, so a setting changed for a span of
        // frames changes twice: once going in and once coming out.
        int32_t maximumLOD = -1;
        // Frames whose inputs change judge every patch again; on the left only, the edited one.
        bool forced = frame == 0;
        bool leftForced = false;
        bool quiet = true;
        if (frame >= 60 && frame < 70)
            // A jump across both terrains and back.
            view.position = Vector3f(kWidth * 1.7f, 5.0f, kWidth * 0.9f);
        // The jump is not counted as forced: it moves the camera but no setting, so no exact count
        // is demanded. Its two edges are merely not quiet, and the still frames between them are.
        quiet = quiet && frame != 60 && frame != 70;
        if (frame == 80)
            view.position.x = std::numeric_limits<float>::quiet_NaN();
        // The frame after the NaN is forced as well: a position that is not a number gives no
        // distance to measure the next movement from.
        forced = forced || frame == 80 || frame == 81;
        if (frame >= 100 && frame < 120)
            pixelError = 3.5f;
        // Only frames 100 and 120 differ from the frame before. Between them the pixel error holds
        // at 3.5 and levels may be carried again.
        forced = forced || frame == 100 || frame == 120;
        if (frame >= 130 && frame < 140)
            splatDistance = 80.0f;
        forced = forced || frame == 130 || frame == 140;
        if (frame == 150)
            maximumLOD = 1;
        // The maximum level is 1 for a single frame, so the change and the return fall on
        // neighbouring frames.
        forced = forced || frame == 150 || frame == 151;
        if (frame == 170 || frame == 190)
        {
            // Edited heights: the touched patches' errors, then the whole heightmap again.
            left.GetHeightmap().RecomputePatches(100, 100, 200, 200, frame == 170);
            // Both long-lived renderers of the left terrain must reload, because their patches
            // hold errors read earlier. The right terrain is untouched, and the fresh pair below
            // is constructed after the edit.
            for (TerrainRenderer* renderer : {&carried[0], &whole[0]})
                frame == 170 ? renderer->ReloadPrecomputedErrors() : renderer->ReloadHeightmap();
            leftForced = true;
        }
        quiet = quiet && !forced && !leftForced;
        // And renderers new this frame, with no choice before.
        TerrainRenderer fresh[2] = {{0, left.GetInstanceID(), Vector3f::zero},
                                    {0, right.GetInstanceID(), Vector3f(kWidth, 0, 0)}};
        fresh[0].SetNeighbors(nullptr, nullptr, &fresh[1], nullptr);
        fresh[1].SetNeighbors(&fresh[0], nullptr, nullptr, nullptr);
        for (int32_t t = 0; t < 2; ++t)
        {
            carried[t].SelectLOD(view, maximumLOD, pixelError, splatDistance);
            whole[t].SelectLOD(view, maximumLOD, pixelError, splatDistance);
            fresh[t].SelectLOD(view, maximumLOD, pixelError, splatDistance);
        }
        expectSame(whole, frame, "chosen");
        expectSame(fresh, frame, "chosen afresh");
        for (int32_t t = 0; t < 2; ++t)
        {
            // An edit on the left forces the left renderer only; the right one may go on carrying
            // its levels.
            if (forced || (leftForced && t == 0))
            {
                EXPECT_EQ(carried[t].GetJudgedPatchCount(), whole[t].GetJudgedPatchCount())
                    << frame << ": the whole tree is judged again";
            }
        }
        for (int32_t t = 0; t < 2; ++t)
        {
            // Counted before the rule runs, so the totals compare the work of SelectLOD alone.
            judgedCarried += carried[t].GetJudgedPatchCount();
            judgedWhole += whole[t].GetJudgedPatchCount();
        }
        quietFrames += quiet;
        // The carried pair goes into the next frame with states the rule has changed, so this also
        // tests that forced splits do not leak into the next choice.
        for (TerrainRenderer* pair : {carried, whole, fresh})
        {
            pair[0].EnforceNeighborLevels();
            pair[1].EnforceNeighborLevels();
        }
        expectSame(whole, frame, "after the rule");
        expectSame(fresh, frame, "after the rule afresh");
    }
    // 13 of the 240 frames are not quiet, which leaves 227. The bound makes sure the saving below
    // is measured mostly on ordinary frames.
    EXPECT_GT(quietFrames, 150);
    EXPECT_LT(judgedCarried * 3, judgedWhole) << "most subtrees are kept";
}

// A set bit means the side keeps its full resolution, a clear one that it is stitched to a coarser
// neighbour. A side without a neighbour counts as full.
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
    // The camera's level-1 patch is the one that split, so cells 0 and 1 are level 0 and cell 2
    // onward is coarser. Patch (1, 1) meets its own level on the -x and -z sides, bits 0 and 3,
    // and level 1 on the other two.
    EXPECT_EQ(renderer.GetEdgeMask(*inner), 0b1001) << "x = 16 and z = 16 stitched";
    // This terrain has no neighbours, so an index outside its 8 x 8 cells finds nothing on either
    // side. Levels are bounded too: the root is level 3.
    EXPECT_EQ(renderer.FindPatch(-1, 0, 0), nullptr) << "no neighbour";
    EXPECT_EQ(renderer.FindPatch(0, 0, 4), nullptr) << "above the root";
    EXPECT_EQ(renderer.FindPatch(0, 0, -1), nullptr);
    EXPECT_EQ(renderer.FindPatch(20, 0, 0), nullptr);
}

// The previous state has to be reset along with the current one; otherwise the next choice would
// start from a choice that no longer exists.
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
    // New errors go with changed heights, so each patch must also have its vertices filled again
    // before it is next drawn.
    renderer.ReloadPrecomputedErrors();
    for (const QuadTreeNode& patch : renderer.GetPatches())
        EXPECT_TRUE(patch.flags & kPatchVerticesDirty);
}

// Buffers on the recording device, with the patterns of the started module.
class TerrainRendererBuffersTest : public TerrainRendererTest
{
protected:
    // The order matters: the device comes first, then the module, then the node pool that
    // rendering draws its nodes from. The destructor undoes these in reverse.
    TerrainRendererBuffersTest()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        InitializeTerrainModule();
        InitializeQuadTreeNodePool();
        m_Camera = CreateGameObject("Eye", {"Transform", "Camera"}).QueryComponent<Camera>();
    }
    ~TerrainRendererBuffersTest() override
    {
        // The camera's nodes go first, while their pool and the renderer they point to still
        // exist. The renderer is reset by hand because members are otherwise destroyed after this
        // body, when the device its buffers belong to would be gone.
        m_Camera->GetIntermediateRenderers().Clear(0);
        m_Renderer.reset();
        CleanupQuadTreeNodePool();
        CleanupTerrainModule();
        DestroyGfxDevice();
    }
    // The camera's one-frame nodes of the last render.
    std::vector<QuadTreeNodeRenderer*> Nodes()
    {
        std::vector<QuadTreeNodeRenderer*> nodes;
        const IntermediateRenderers& list = m_Camera->GetIntermediateRenderers();
        // The cast holds because this fixture puts nothing but terrain nodes on the camera. Fetch
        // the list again after each RenderFrom, which clears it.
        for (size_t i = 0; i < list.GetCount(); ++i)
            nodes.push_back(static_cast<QuadTreeNodeRenderer*>(list.GetNodes()[i].renderer));
        return nodes;
    }
    // One whole frame in the order the renderer needs: drop the old nodes, choose levels, apply
    // the neighbour rule, then make nodes from the final states. With the default splat distance
    // of 0 no patch is within it, so every drawn patch uses the base map.
    void RenderFrom(float x, float z, float splatDistance = 0.0f)
    {
        m_Camera->GetIntermediateRenderers().Clear(0);
        m_Renderer->SelectLOD(At(x, z), -1, 5.0f, splatDistance);
        m_Renderer->EnforceNeighborLevels();
        m_Renderer->Render(m_Camera, 3, true, 1, 0, m_Splats, m_BaseMap);
    }
    void Draw(QuadTreeNodeRenderer& node)
    {
        ChannelAssignments channels{};
        channels.channelMask = 0x1B;
        node.Render(0, channels);
    }
    QuadTreeNodeRenderer* NodeOf(const QuadTreeNode* patch)
    {
        // With several splats a patch has one node for each, and this returns the first. Null
        // means that the patch got no node in the last render.
        for (QuadTreeNodeRenderer* node : Nodes())
            if (node->GetPatch() == patch)
                return node;
        return nullptr;
    }

    Camera* m_Camera = nullptr;
    // Member initialisers run before the constructor's body, so the material is created before the
    // recording device is set.
    Material* m_BaseMap = Material::CreateMaterial(nullptr, 0);
    dynamic_array<Material*> m_Splats = dynamic_array<Material*>(kMemTerrain);
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    TerrainRenderer& Renderer()
    {
        // A flat terrain of 4 x 4 level-0 patches, 64 units wide. Calling this again destroys the
        // earlier renderer, so a test keeps the one reference it gets.
        m_Renderer = std::make_unique<TerrainRenderer>(0, Data(2).GetInstanceID(), Vector3f::zero);
        return *m_Renderer;
    }

    std::unique_ptr<TerrainRenderer> m_Renderer;
};

// The pool is a queue: buffers return to its back and are handed out from its front, whatever
// patch they held before.
TEST_F(TerrainRendererBuffersTest, VertexBuffersComeBackToTheEndOfThePoolAndLeaveFromItsFront)
{
    TerrainRenderer& renderer = Renderer();
    int32_t count = 0, stride = 0;
    VertexBuffer* a = renderer.GetVertexBuffer(0, 0, 0, count, stride);
    VertexBuffer* b = renderer.GetVertexBuffer(1, 0, 0, count, stride);
    ASSERT_NE(a, nullptr);
    // A patch is 16 quads wide, so it has 17 x 17 = 289 vertices; at 32 bytes each the upload is
    // 9248 bytes.
    EXPECT_EQ(count, 289);
    EXPECT_EQ(stride, 32);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), 2u);
    ASSERT_EQ(Device().CountCalls(GfxDeviceCall::UpdateBuffer), 2u);
    for (const RecordedGfxDeviceCall& call : Device().GetCalls())
    {
        if (call.call == GfxDeviceCall::UpdateBuffer)
        {
            EXPECT_EQ(call.second, 289 * 32) << "the patch's vertices in one upload";
        }
    }

    // Returned in the order b, a, so the queue reads b, a. A stack would hand out a first and fail
    // the checks below.
    renderer.ReturnVertexBuffer(b);
    renderer.ReturnVertexBuffer(a);
    EXPECT_EQ(renderer.GetVertexBufferPool().size(), 2u);
    EXPECT_EQ(renderer.GetVertexBuffer(0, 1, 0, count, stride), b) << "the longest waiting first";
    EXPECT_EQ(renderer.GetVertexBuffer(1, 1, 0, count, stride), a);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), 2u) << "both reused";
    // Handed back so that the renderer owns them again and can release them when it is destroyed.
    renderer.ReturnVertexBuffer(a);
    renderer.ReturnVertexBuffer(b);
}

// Index lists depend on the edge mask alone, so patches with the same mask share one buffer.
// Asking again for a mask uploads nothing but still reports its index count.
TEST_F(TerrainRendererBuffersTest, EachEdgeMaskIsUploadedOnceAsATriangleList)
{
    TerrainRenderer& renderer = Renderer();
    int32_t full = 0, stitched = 0, again = 0;
    IndexBuffer* first = renderer.GetIndexBuffer(15, full);
    EXPECT_EQ(full, 3 * 512) << "16 x 16 quads, two triangles each";
    EXPECT_EQ(renderer.GetIndexBuffer(15, again), first);
    EXPECT_EQ(again, full);
    EXPECT_NE(renderer.GetIndexBuffer(14, stitched), first);
    // Mask 14 is 0b1110, with the bit of the x = 0 side clear. A coarser neighbour has 8 segments
    // along that side where this patch has 16, and the list is eight triangles shorter: 1512
    // indices, not 1536.
    EXPECT_EQ(stitched, 3 * (512 - 8)) << "the x = 0 side stitched";
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateIndexBuffer), 2u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::UpdateBuffer), 2u);
}

// Covers the three places a buffer can be: held by a patch, waiting in the pool, and in the shared
// index lists. All must be forgotten, or a later draw would use a buffer of the released graphics.
TEST_F(TerrainRendererBuffersTest, AfterReleasingGraphicsEveryBufferIsMadeAgain)
{
    TerrainRenderer& renderer = Renderer();
    int32_t count = 0, stride = 0;
    QuadTreeNode& patch = const_cast<QuadTreeNode&>(renderer.GetPatches()[0]);
    patch.vertexBuffer = renderer.GetVertexBuffer(0, 0, 0, count, stride);
    patch.indexBuffer = renderer.GetIndexBuffer(15, count);
    VertexBuffer* pooled = renderer.GetVertexBuffer(1, 0, 0, count, stride);
    renderer.ReturnVertexBuffer(pooled);
    // Clears the creations above from the record, so the counts that follow belong to the release
    // and to what comes after it.
    Device().ClearCalls();

    renderer.ReleaseGraphics();
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DeleteBuffer), 3u) << "both vertex buffers and the index buffer";
    EXPECT_EQ(patch.vertexBuffer, nullptr);
    EXPECT_EQ(patch.indexBuffer, nullptr);
    // With both flags set, the next draw of the patch fills its vertices and looks up its index
    // list again.
    EXPECT_TRUE(patch.flags & kPatchVerticesDirty);
    EXPECT_TRUE(patch.flags & kPatchEdgeMaskChanged);
    EXPECT_TRUE(renderer.GetVertexBufferPool().empty());

    // Held by the patch again, so the renderer releases it with the rest.
    patch.vertexBuffer = renderer.GetVertexBuffer(0, 0, 0, count, stride);
    patch.indexBuffer = renderer.GetIndexBuffer(15, count);
    // One creation each since the calls were cleared: neither the pool nor the index lists kept
    // anything from before the release.
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), 1u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateIndexBuffer), 1u);
}

// Patches within the splat distance get one node per splat material; those beyond get a single
// node with the base map. The splats are added first because Render takes the list as it stands.
TEST_F(TerrainRendererBuffersTest, EveryDrawnPatchBecomesANodeWithItsMaterials)
{
    TerrainRenderer& renderer = Renderer();
    m_Splats.push_back(Material::CreateMaterial(nullptr, 0));
    m_Splats.push_back(Material::CreateMaterial(nullptr, 0));
    // Levels 2, flat: the camera's corner patch and its siblings at level 0, three at level 1.
    RenderFrom(1, 1, 20.0f);
    size_t drawn = 0;
    for (const QuadTreeNode& patch : renderer.GetPatches())
        drawn += patch.state == kPatchDrawn;
    ASSERT_EQ(drawn, 7u);
    size_t near = 0;
    for (const QuadTreeNode& patch : renderer.GetPatches())
        near += patch.state == kPatchDrawn && (patch.flags & kPatchWithinSplatDistance);
    // Within 20 of the camera at (1, 1): level-0 patches (0, 0), (1, 0) and (0, 1) (15 away);
    // (1, 1) is 21.2 away and the level-1 patches 31 or more.
    EXPECT_EQ(near, 3u);
    const std::vector<QuadTreeNodeRenderer*> nodes = Nodes();
    // Three near patches with two splats each and four far ones make 6 + 4 = 10 nodes.
    ASSERT_EQ(nodes.size(), 2 * near + (drawn - near)) << "one node per splat within, one base map beyond";
    std::map<int32_t, size_t> perMaterial;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const QuadTreeNodeRenderer& node = *nodes[i];
        EXPECT_EQ(node.GetTerrainRenderer(), &renderer);
        EXPECT_EQ(node.GetLayer(), 3);
        EXPECT_EQ(node.m_CastShadows, 2);
        EXPECT_EQ(node.m_ReflectionProbeUsage, 1u);
        EXPECT_EQ(node.m_LightmapIndex, 0xFFFF);
        const bool splat = node.GetPatch()->flags & kPatchWithinSplatDistance;
        const int32_t material = node.GetMaterialID(0);
        // Exactly one of the two holds for each node: it uses the base map, or its patch is within
        // the splat distance.
        EXPECT_EQ(material == m_BaseMap->GetInstanceID(), !splat) << i;
        ++perMaterial[material];
    }
    EXPECT_EQ(perMaterial[m_Splats[0]->GetInstanceID()], near);
    EXPECT_EQ(perMaterial[m_Splats[1]->GetInstanceID()], near);
    EXPECT_EQ(perMaterial[m_BaseMap->GetInstanceID()], drawn - near);
}

// Buffers are built when a node is drawn, not when it is created. The two dirty flags are
// separate: one refills the vertices, the other picks another index list, and each leaves the
// other buffer alone.
TEST_F(TerrainRendererBuffersTest, ANodeBuildsItsBuffersOnceAndRebuildsWhatIsDirty)
{
    TerrainRenderer& renderer = Renderer();
    RenderFrom(1, 1);
    QuadTreeNodeRenderer* node = NodeOf(renderer.FindPatch(0, 0, 0));
    ASSERT_NE(node, nullptr);
    Device().ClearCalls();
    Draw(*node);
    Draw(*node);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), 1u) << "drawn twice, built once";
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateIndexBuffer), 1u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DrawBuffers), 2u);
    QuadTreeNode& patch = *node->GetPatch();
    EXPECT_EQ(patch.drawRange.vertexCount, 289u);
    EXPECT_EQ(patch.drawRange.indexCount, 3u * 512u) << "the corner patch stitches nothing";
    EXPECT_FALSE(patch.flags & (kPatchVerticesDirty | kPatchEdgeMaskChanged));

    // Dirty vertices: the buffer goes back first and comes out of the pool refilled.
    VertexBuffer* vertices = patch.vertexBuffer;
    IndexBuffer* indices = patch.indexBuffer;
    patch.flags |= kPatchVerticesDirty;
    Device().ClearCalls();
    Draw(*node);
    // The pool was empty, so the buffer just returned is the next one out. Taking a buffer before
    // returning the old one would have created a second.
    EXPECT_EQ(patch.vertexBuffer, vertices) << "the returned buffer is the pool's front";
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), 0u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::UpdateBuffer), 1u) << "refilled";
    EXPECT_TRUE(renderer.GetVertexBufferPool().empty());

    // A changed edge mask: same vertices, another shared index list.
    patch.edgeMask = 14;
    patch.flags |= kPatchEdgeMaskChanged;
    Draw(*node);
    EXPECT_EQ(patch.vertexBuffer, vertices);
    EXPECT_NE(patch.indexBuffer, indices);
    EXPECT_EQ(patch.drawRange.indexCount, 3u * (512u - 8u));
}

// Two incomplete states are drawn: a node never initialised, and one with a renderer but no patch.
// Neither may reach the device.
TEST_F(TerrainRendererBuffersTest, ANodeWithoutItsRendererOrPatchDrawsNothing)
{
    QuadTreeNodeRenderer* node = QuadTreeNodeRenderer::Create();
    ASSERT_NE(node, nullptr);
    Draw(*node);
    TerrainRenderer& renderer = Renderer();
    node->Initialize(&renderer, nullptr, 0, 0);
    Draw(*node);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DrawBuffers), 0u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), 0u);
    // This node was never put on the camera's list, so the test has to free it.
    delete node;
}

// Follows buffers through a move of the camera: patches that stop being drawn give theirs up,
// whether they split or are merged into their parent, and the order of the pool shows which came
// first.
TEST_F(TerrainRendererBuffersTest, APatchThatSplitsGivesItsBufferToTheEndOfThePool)
{
    TerrainRenderer& renderer = Renderer();
    // From afar the coarse patches are drawn and filled.
    RenderFrom(1, 1);
    // Drawing all seven nodes gives each drawn patch a vertex buffer, so there is something to
    // hand back after the move.
    for (QuadTreeNodeRenderer* node : Nodes())
        Draw(*node);
    QuadTreeNode* far = renderer.FindPatch(1, 1, 1);
    ASSERT_EQ(far->state, kPatchDrawn);
    VertexBuffer* farBuffer = far->vertexBuffer;
    ASSERT_NE(farBuffer, nullptr);
    // The camera moves into that patch: it splits, its corner patch's old one merges.
    RenderFrom(2.5f * kPatch, 2.5f * kPatch);
    EXPECT_EQ(far->state, kPatchSplit);
    EXPECT_EQ(far->vertexBuffer, nullptr);
    const dynamic_array<VertexBuffer*>& pool = renderer.GetVertexBufferPool();
    ASSERT_FALSE(pool.empty());
    EXPECT_NE(std::find(pool.begin(), pool.end(), farBuffer), pool.end());
    // The four level-0 patches the camera left were released below their parent, before it.
    EXPECT_EQ(renderer.FindPatch(0, 0, 1)->state, kPatchDrawn);
    EXPECT_EQ(renderer.FindPatch(0, 0, 0)->vertexBuffer, nullptr);
    // Of the seven buffers, the other two stay with level-1 patches (1, 0) and (0, 1), which are
    // drawn both before and after the move.
    EXPECT_EQ(pool.size(), 5u) << "four from the merged corner, then the split patch's";
    EXPECT_EQ(pool.back(), farBuffer);
}
} // namespace
