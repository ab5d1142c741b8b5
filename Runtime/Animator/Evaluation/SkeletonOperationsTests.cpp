/*
 * Checks the skeleton kernels against a separate double-precision version of the same formulas and
 * against small cases worked by hand. RandomSkeleton builds a seeded hierarchy with a local pose;
 * a test runs a kernel into a global or local pose and compares it with ReferenceGlobals or with
 * the locals it started from. The remaining tests cover the singular matrix fallback, index maps,
 * copies between poses of different sizes and the state of a newly created skeleton.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"

namespace pelvaro::skeleton
{
namespace
{
using math::float4;

// An independent double-precision reference of the pose formulas.
struct D3
{
    double x, y, z;
};
struct DQ
{
    double x, y, z, w;
};
// Holds t and s without the w component, which the comparisons therefore do not cover.
struct DX
{
    D3 t;
    DQ q;
    D3 s;
};
// The quaternion product a b, in which b's rotation applies first. As a check of the signs, x
// times y gives z: a = (1, 0, 0, 0) and b = (0, 1, 0, 0) yield (0, 0, 1, 0).
DQ Mul(DQ a, DQ b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
DQ Normalized(DQ q)
{
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
// The conjugate replaces the inverse, so q must have unit length or the result is scaled as well.
D3 Rotate(DQ q, D3 v)
{
    // Through the product q v conj(q).
    const DQ p = Mul(Mul(q, {v.x, v.y, v.z, 0}), {-q.x, -q.y, -q.z, q.w});
    return {p.x, p.y, p.z};
}
// Must keep the order of the kernel under test: scale the local translation by the parent, rotate
// it, then add the parent's translation.
DX Compose(const DX& p, const DX& l)
{
    const D3 scaled{p.s.x * l.t.x, p.s.y * l.t.y, p.s.z * l.t.z};
    const D3 r = Rotate(p.q, scaled);
    return {{p.t.x + r.x, p.t.y + r.y, p.t.z + r.z},
            Normalized(Mul(p.q, l.q)),
            {p.s.x * l.s.x, p.s.y * l.s.y, p.s.z * l.s.z}};
}
DX ToDouble(const math::xform& x)
{
    return {{x.t.x, x.t.y, x.t.z}, {x.q.x, x.q.y, x.q.z, x.q.w}, {x.s.x, x.s.y, x.s.z}};
}

// Quaternions are compared component by component, so q and -q count as different although they
// are the same rotation. This works because both sides multiply the same inputs in the same order
// and normalizing keeps the sign.
void ExpectNear(const math::xform& actual, const DX& expected, double tolerance)
{
    EXPECT_NEAR(actual.t.x, expected.t.x, tolerance);
    EXPECT_NEAR(actual.t.y, expected.t.y, tolerance);
    EXPECT_NEAR(actual.t.z, expected.t.z, tolerance);
    EXPECT_NEAR(actual.q.x, expected.q.x, tolerance);
    EXPECT_NEAR(actual.q.y, expected.q.y, tolerance);
    EXPECT_NEAR(actual.q.z, expected.q.z, tolerance);
    EXPECT_NEAR(actual.q.w, expected.q.w, tolerance);
    EXPECT_NEAR(actual.s.x, expected.s.x, tolerance);
    EXPECT_NEAR(actual.s.y, expected.s.y, tolerance);
    EXPECT_NEAR(actual.s.z, expected.s.z, tolerance);
}

// A random skeleton (every parent of smaller index) and a random local pose of it.
struct RandomSkeleton
{
    memory::ChainedAllocator allocator;
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    // The seed fixes the skeleton for a given standard library, but the output of
    // uniform_real_distribution differs between libraries, so tests should compare against the
    // reference and not against literal values. Draws inside braces run left to right; changing
    // their order changes the data behind each seed.
    RandomSkeleton(uint32_t count, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Positive scales close to 1 keep products along a chain in a range where a tolerance is
        // meaningful, and keep the inverse away from zero divisors. Ten levels at 0.8 still leave
        // about 0.11.
        std::uniform_real_distribution<float> scale(0.8f, 1.25f);
        skeleton = CreateSkeleton(count, 0, allocator);
        local = CreateSkeletonPose(*skeleton, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The remainder is below i, which gives the parents-first order the kernels need, and
            // testing i == 0 first avoids a remainder by zero.
            skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : int32_t(random() % i);
            skeleton->m_ID[i] = 1000 + i;
            math::xform& x = local->m_X[i];
            x.t = {unit(random), unit(random), unit(random), 0};
            const float4 q{unit(random), unit(random), unit(random), unit(random)};
            const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            x.q = {q.x / n, q.y / n, q.z / n, q.w / n};
            x.s = {scale(random), scale(random), scale(random), 1};
        }
    }
    // Reads the local pose at the time of the call, so a test that edits the locals must do so
    // before asking for the reference.
    std::vector<DX> ReferenceGlobals() const
    {
        std::vector<DX> globals(skeleton->m_Count);
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
            globals[i] = i == 0 ? ToDouble(local->m_X[0])
                                : Compose(globals[skeleton->m_Node[i].m_ParentId], ToDouble(local->m_X[i]));
        return globals;
    }
};

TEST(SkeletonOperations, GlobalPoseOfRandomSkeletonsMatchesTheReference)
{
    for (uint32_t seed = 1; seed <= 4; ++seed)
    {
        RandomSkeleton random(100, seed);
        ComputeGlobalPose(*random.skeleton, *random.local, *random.global);
        const std::vector<DX> expected = random.ReferenceGlobals();
        // The tolerance grows with the size of the translation, as float rounding does: an
        // expected t of (1, 2, -3) allows 1e-5 * 7.
        for (uint32_t i = 0; i < 100; ++i)
            ExpectNear(random.global->m_X[i], expected[i], 1e-5 * (1 + std::fabs(expected[i].t.x) + std::fabs(expected[i].t.y) + std::fabs(expected[i].t.z)));
    }
}

TEST(SkeletonOperations, ChainLocalPoseUndoesTheGlobalPose)
{
    RandomSkeleton random(100, 7);
    ComputeGlobalPose(*random.skeleton, *random.local, *random.global);
    SkeletonPose* local = CreateSkeletonPose(*random.skeleton, random.allocator);
    // From the deepest node up to the root.
    ComputeChainLocalPose(*random.skeleton, *random.global, *local, 99, 0);
    for (int32_t node = 99; node != -1; node = random.skeleton->m_Node[node].m_ParentId)
        ExpectNear(local->m_X[node], ToDouble(random.local->m_X[node]), 1e-4);
}

TEST(SkeletonOperations, ChainGlobalPoseRecomputesFromTheChainTop)
{
    RandomSkeleton random(100, 9);
    ComputeGlobalPose(*random.skeleton, *random.local, *random.global);
    const std::vector<DX> expected = random.ReferenceGlobals();
    const int32_t parent = random.skeleton->m_Node[99].m_ParentId;
    // With a = b only node a is recomputed, from its parent's current global.
    random.global->m_X[99] = math::xform();
    ComputeChainGlobalPose(*random.skeleton, *random.local, *random.global, 99, 99);
    ExpectNear(random.global->m_X[99], expected[99], 1e-4);
    // With b not an ancestor, every node from the root down is recomputed.
    for (int32_t node = parent; node != -1; node = random.skeleton->m_Node[node].m_ParentId)
        random.global->m_X[node] = math::xform();
    // No node has index -2, so the walk ends at the root instead of at b. Node 99 is composed
    // last, from a parent that was reset above and has to be rebuilt first.
    ComputeChainGlobalPose(*random.skeleton, *random.local, *random.global, 99, -2);
    for (int32_t node = 99; node != -1; node = random.skeleton->m_Node[node].m_ParentId)
        ExpectNear(random.global->m_X[node], expected[node], 1e-4);
}

TEST(SkeletonOperations, AffineGlobalPoseMatchesTheReferenceWithoutShear)
{
    RandomSkeleton random(100, 11);
    // Uniform scales keep the affine product free of shear, so it equals the xform product.
    for (uint32_t i = 0; i < 100; ++i)
    {
        // Taking one component for all three axes must happen before both the conversion to
        // matrices and the call to ReferenceGlobals, so that the two sides start from the same
        // locals.
        const float s = random.local->m_X[i].s.x;
        random.local->m_X[i].s = {s, s, s, 1};
    }
    SkeletonAffinePose* local = CreateSkeletonAffinePose(*random.skeleton, random.allocator);
    SkeletonAffinePose* global = CreateSkeletonAffinePose(*random.skeleton, random.allocator);
    SkeletonPoseToAffinePose(*random.local, *local);
    ComputeGlobalAffinePose(*random.skeleton, *local, *global);
    const std::vector<DX> expected = random.ReferenceGlobals();
    for (uint32_t i = 0; i < 100; ++i)
    {
        const DX& x = expected[i];
        // Column 0 of a global matrix is where the x axis lands after scaling and rotating, so
        // rotating (s.x, 0, 0) gives the expected column.
        const D3 axis = Rotate(x.q, {x.s.x, 0, 0});
        const float tolerance = 1e-4f;
        EXPECT_NEAR(global->m_X[i].m_Translation.x, x.t.x, tolerance);
        EXPECT_NEAR(global->m_X[i].m_Translation.y, x.t.y, tolerance);
        EXPECT_NEAR(global->m_X[i].m_Translation.z, x.t.z, tolerance);
        EXPECT_NEAR(global->m_X[i].m_Column[0].x, axis.x, tolerance);
        EXPECT_NEAR(global->m_X[i].m_Column[0].y, axis.y, tolerance);
        EXPECT_NEAR(global->m_X[i].m_Column[0].z, axis.z, tolerance);
    }
    // And the chain back to locals returns the local matrices.
    SkeletonAffinePose* back = CreateSkeletonAffinePose(*random.skeleton, random.allocator);
    ComputeChainLocalAffinePose(*random.skeleton, *global, *back, 99, 0);
    // Stops before node 0, so the root's copied matrix is not compared here.
    for (int32_t node = 99; node > 0; node = random.skeleton->m_Node[node].m_ParentId)
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(back->m_X[node].m_Column[c].x, local->m_X[node].m_Column[c].x, 1e-4);
            EXPECT_NEAR(back->m_X[node].m_Column[c].y, local->m_X[node].m_Column[c].y, 1e-4);
            EXPECT_NEAR(back->m_X[node].m_Column[c].z, local->m_X[node].m_Column[c].z, 1e-4);
        }
}

// A zero column makes the determinant 0, so the parent contributes only its translation: (4, 6, 8)
// - (1, 2, 3) = (3, 4, 5). Small integers are exact in float, which allows an equality check.
TEST(SkeletonOperations, SingularParentMatrixUsesTheIdentityInverse)
{
    memory::ChainedAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(2, 0, allocator);
    // Node 0 already has parent -1 from its default, so only the child needs linking.
    skeleton->m_Node[1].m_ParentId = 0;
    SkeletonAffinePose* global = CreateSkeletonAffinePose(*skeleton, allocator);
    SkeletonAffinePose* local = CreateSkeletonAffinePose(*skeleton, allocator);
    global->m_X[0].m_Column[0] = {0, 0, 0, 0};
    global->m_X[0].m_Translation = {1, 2, 3, 0};
    global->m_X[1].m_Translation = {4, 6, 8, 0};
    ComputeChainLocalAffinePose(*skeleton, *global, *local, 1, 1);
    EXPECT_EQ(local->m_X[1].m_Translation, (float4{3, 4, 5, 0}));
}

// Identifier 5 of a is at index 1 of b. Identifier 6 is at 0 and 2, and the lower index is taken.
// Identifier 9 is absent, so the map is 1, 0, -1. Reversed, b's node 0 leads to 1 and node 1 to 0,
// while nodes 2 and 3 stay at -1; node 2 does so even though its identifier occurs in a.
TEST(SkeletonOperations, CopiesAndMapsFollowTheCommonPrefixAndFirstMatches)
{
    memory::ChainedAllocator allocator;
    Skeleton* a = CreateSkeleton(3, 0, allocator);
    Skeleton* b = CreateSkeleton(4, 0, allocator);
    const uint32_t idsA[] = {5, 6, 9};
    const uint32_t idsB[] = {6, 5, 6, 7};
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Skeleton a has one node fewer than b, so the shared loop must not write a fourth
        // identifier to it.
        if (i < 3)
            a->m_ID[i] = idsA[i];
        b->m_ID[i] = idsB[i];
    }
    EXPECT_EQ(FindSkeletonNode(*b, 6), 0);
    EXPECT_EQ(FindSkeletonNode(*b, 99), -1);
    int32_t map[3];
    BuildSkeletonIndexMap(map, *a, *b);
    EXPECT_EQ(std::vector<int32_t>(map, map + 3), (std::vector<int32_t>{1, 0, -1}));
    int32_t reverse[4];
    BuildReverseIndexMap(reverse, map, *a, *b);
    EXPECT_EQ(std::vector<int32_t>(reverse, reverse + 4), (std::vector<int32_t>{1, 0, -1, -1}));

    Skeleton* thirty = CreateSkeleton(30, 0, allocator);
    Skeleton* twenty = CreateSkeleton(20, 0, allocator);
    SkeletonPose* large = CreateSkeletonPose(*thirty, allocator);
    SkeletonPose* small = CreateSkeletonPose(*twenty, allocator);
    for (uint32_t i = 0; i < 30; ++i)
        large->m_X[i].t = {float(i), 0, 0, 0};
    CopySkeletonPose(*large, *small);
    EXPECT_EQ(small->m_X[19].t.x, 19.0f);
    // Marks an element beyond the 20 that the smaller pose can supply; copying back has to leave
    // it as it is.
    large->m_X[25].t.x = -1;
    CopySkeletonPose(*small, *large);
    EXPECT_EQ(large->m_X[25].t.x, -1.0f);
}

TEST(SkeletonOperations, FreshSkeletonHasUnsetNodesAndEmptyAxesRanges)
{
    memory::ChainedAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(2, 1, allocator);
    EXPECT_EQ(skeleton->m_Node[1].m_ParentId, -1);
    EXPECT_EQ(skeleton->m_Node[1].m_AxesId, -1);
    // Identifiers have no member default, so this checks the explicit clearing in CreateSkeleton.
    EXPECT_EQ(skeleton->m_ID[1], 0u);
    const Axes& axes = skeleton->m_AxesArray[0];
    EXPECT_EQ(axes.m_Limit.m_Min, (float4{1, 1, 1, 1}));
    EXPECT_EQ(axes.m_Limit.m_Max, (float4{-1, -1, -1, -1}));
    EXPECT_EQ(axes.m_Type, 3u);
    // Zero counts are not a failure: the skeleton itself exists and only its arrays are null.
    Skeleton* empty = CreateSkeleton(0, 0, allocator);
    EXPECT_TRUE(empty->m_Node.IsNull());
    EXPECT_TRUE(empty->m_AxesArray.IsNull());
}
} // namespace
} // namespace pelvaro::skeleton
