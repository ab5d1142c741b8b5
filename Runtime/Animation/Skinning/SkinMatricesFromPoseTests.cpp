/*
 * Runs the skin-matrix routine directly on a small fixed pose and compares its output, element by
 * element, with matrices built by hand. The fixture installs its own pose source for the length of
 * a test, and job data come from one helper that each test then adjusts. Besides the matrices, the
 * tests follow the pose's acquire and release counts and the mesh data's reference count. Values
 * such as 42 are planted in the output beforehand to show whether it was written.
 */
#include "Runtime/Animation/Skinning/SkinMatricesFromPose.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animator/AnimatedPoseSource.h"
#include "Runtime/Meshes/Mesh.h"
#include "Testing/LogCapture.h"

namespace
{
// A fixed pose for every animator, counting its acquisitions and releases.
class FixedPoseSource final : public IAnimatedPoseSource
{
public:
    // Being constructed is enough to install the source, and its end uninstalls it, so no source
    // leaks into the next test.
    FixedPoseSource() { SetAnimatedPoseSource(this); }
    ~FixedPoseSource() override { SetAnimatedPoseSource(nullptr); }

    const AnimatedGlobalPose* Acquire(const Animator&, void*& temporary) override
    {
        ++acquired;
        // Has to be non-null: ReleaseAnimatedGlobalPose skips a null temporary, and the release
        // count would stay at 0.
        temporary = this;
        // Taken anew at each acquire, so a test may replace or resize the nodes between two runs.
        pose.nodes = nodes.data();
        pose.nodeCount = int32_t(nodes.size());
        return &pose;
    }
    void Release(void*) override { ++released; }
    bool BindSkeletonIndices(const Animator&, const uint32_t*, int32_t, uint16_t*) override { return false; }

    std::vector<Matrix4x4f> nodes;
    AnimatedGlobalPose pose;
    int32_t acquired = 0;
    int32_t released = 0;
};

// Translation, a turn about Z in radians and one scale for the three axes; elements not set here
// keep the constructor's values.
Matrix4x4f TRS(const Vector3f& t, float angleZ, float scale)
{
    Matrix4x4f m;
    const float c = std::cos(angleZ) * scale, s = std::sin(angleZ) * scale;
    m.Get(0, 0) = c;
    m.Get(1, 0) = s;
    m.Get(0, 1) = -s;
    m.Get(1, 1) = c;
    m.Get(2, 2) = scale;
    m.SetPosition(t);
    m.Get(3, 3) = 1;
    return m;
}

void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " element " << i;
}

// The animator is only passed on to the source, which ignores it.
Animator* const kAnyAnimator = reinterpret_cast<Animator*>(uintptr_t(16));

struct SkinMatricesTest : ::testing::Test
{
    SkinMatricesTest()
    {
        // Node 0 is an identity root; bones 0 and 1 use nodes 1 and 2, so bone and node numbers
        // differ and a mix-up shows.
        source.nodes = {TRS({0, 0, 0}, 0, 1), TRS({1, 2, 3}, 0.5f, 1), TRS({-1, 0, 2}, -1.0f, 1)};
        source.nodes[1].Get(3, 0) = 7; // a stray fourth row the routine must not pass on
    }
    // The mesh data stay null unless a test sets them, which means no bind poses are applied.
    SkeletonPoseJobData Job(uint8_t mode, int32_t root = 0)
    {
        SkeletonPoseJobData job;
        job.animator = kAnyAnimator;
        job.skeletonIndices = indices;
        job.rootSkeletonIndex = root;
        job.boneCount = 2;
        job.mode = mode;
        job.output = output;
        return job;
    }

    FixedPoseSource source;
    const uint16_t indices[2] = {1, 2};
    Matrix4x4f output[2];
};
} // namespace

// The stray 7 planted in node 1's fourth row has to come out as 0, and the pose has to be acquired
// and released exactly once.
TEST_F(SkinMatricesTest, WorldMatricesKeepThePoseWithAnAffineLastRow)
{
    SkeletonPoseJobData job = Job(1);
    ComputeSkinMatricesFromPose(&job);
    Matrix4x4f expected = source.nodes[1];
    expected.Get(3, 0) = 0;
    ExpectMatrixNear(output[0], expected, "bone 0");
    ExpectMatrixNear(output[1], source.nodes[2], "bone 1");
    EXPECT_EQ(source.acquired, 1);
    EXPECT_EQ(source.released, 1);
}

TEST_F(SkinMatricesTest, TheRootsScaleDoesNotReachTheMatrices)
{
    SkeletonPoseJobData job = Job(0);
    ComputeSkinMatricesFromPose(&job);
    // Copied because the next run overwrites the same output array.
    Matrix4x4f unscaled[2] = {output[0], output[1]};
    ExpectMatrixNear(unscaled[1], source.nodes[2], "identity root");

    // A full inverse of this root would halve the matrices; equal results show that the scale was
    // dropped.
    source.nodes[0] = TRS({0, 0, 0}, 0, 2);
    job = Job(0);
    ComputeSkinMatricesFromPose(&job);
    ExpectMatrixNear(output[0], unscaled[0], "scaled root, bone 0");
    ExpectMatrixNear(output[1], unscaled[1], "scaled root, bone 1");

    // A turned, moved root: its inverse first.
    source.nodes[0] = TRS({4, 0, 0}, 0.5f, 3);
    job = Job(0);
    ComputeSkinMatricesFromPose(&job);
    // The expected inverse moves back by 4 and then turns by -0.5, with no trace of the root's
    // scale of 3.
    const Matrix4x4f rootInverse = TRS({0, 0, 0}, -0.5f, 1) * TRS({-4, 0, 0}, 0, 1);
    ExpectMatrixNear(output[1], rootInverse * source.nodes[2], "turned root");
}

TEST_F(SkinMatricesTest, BindPosesApplyAndTheMeshDataIsReleased)
{
    // The test's reference and the job's.
    SharedMeshData shared;
    SharedMeshData* meshData = &shared;
    meshData->bindPose = {TRS({0, 1, 0}, 0.25f, 1), TRS({2, 0, 0}, 0, 0.5f)};
    // Gives the job a reference of its own to release; without it the routine would drop the one
    // held for this stack object.
    meshData->Retain();
    SkeletonPoseJobData job = Job(0);
    job.meshData = meshData;
    ComputeSkinMatricesFromPose(&job);
    // The root is an identity here, so the expected matrix is just the cleaned node times the bind
    // pose.
    Matrix4x4f bone = source.nodes[1];
    bone.Get(3, 0) = 0;
    ExpectMatrixNear(output[0], bone * meshData->bindPose[0], "bone 0");
    ExpectMatrixNear(output[1], source.nodes[2] * meshData->bindPose[1], "bone 1");
    EXPECT_EQ(job.meshData, nullptr);
    EXPECT_EQ(meshData->GetRefCount(), 1);
}

TEST_F(SkinMatricesTest, NoBonesWriteNothingButStillRelease)
{
    SharedMeshData shared;
    SharedMeshData* meshData = &shared;
    meshData->Retain();
    // A marker in the output: still 42 afterwards, it shows that nothing was written.
    output[0].Get(0, 3) = 42;
    SkeletonPoseJobData job = Job(0);
    job.boneCount = 0;
    job.meshData = meshData;
    ComputeSkinMatricesFromPose(&job);
    EXPECT_EQ(output[0].Get(0, 3), 42);
    EXPECT_EQ(meshData->GetRefCount(), 1);
}

TEST_F(SkinMatricesTest, WithoutAPoseTheErrorIsLoggedAndIdentitiesOutput)
{
    SetAnimatedPoseSource(nullptr);
    // The marker has to be gone afterwards, which shows that the identities were really written
    // and not merely left over.
    output[0].Get(0, 3) = 42;
    LogCapture log;
    SkeletonPoseJobData job = Job(0);
    ComputeSkinMatricesFromPose(&job);
    EXPECT_EQ(log.CountMessage("no animated pose. thread failure."), 1u);
    ExpectMatrixNear(output[0], Matrix4x4f::identity, "bone 0");
    ExpectMatrixNear(output[1], Matrix4x4f::identity, "bone 1");
}

TEST_F(SkinMatricesTest, NodesOutsideThePoseGiveIdentitiesInsteadOfReadingPastIt)
{
    // The pose has three nodes, so bone 1's index 9 and the root's index 12 both lie past its end.
    const uint16_t outside[2] = {1, 9};
    SkeletonPoseJobData job = Job(0, 12);
    job.skeletonIndices = outside;
    ComputeSkinMatricesFromPose(&job);
    // The root is outside too: an identity root.
    Matrix4x4f expected = source.nodes[1];
    expected.Get(3, 0) = 0;
    ExpectMatrixNear(output[0], expected, "bone 0");
    ExpectMatrixNear(output[1], Matrix4x4f::identity, "bone 1");
}
