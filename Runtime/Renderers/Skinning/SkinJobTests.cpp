/*
 * Checks the CPU skinning record and its kernels on meshes of one or two vertices, with expected
 * floats worked out by hand, and compares the vector kernels with the generic ones byte for byte.
 * A typical test makes a record, points it at local source and destination arrays, sets matrices,
 * influences or shape weights, runs it and compares the whole destination. Those arrays belong to
 * the test, so they must outlive the run. Destinations start with values unlike the expected ones
 * where a missing write has to show.
 */
#include "Runtime/Renderers/Skinning/SkinJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Meshes/BlendShapeData.h"
#include "Runtime/Renderers/Skinning/SkinningTestSupport.h"

namespace
{
// A record over caller-owned vertices, not freed by a run.
struct JobHolder
{
    SkinJob* job;
    // CreateSkinJob sets free-after-run; it is cleared here because RunSkinJob would otherwise
    // free the record and the destructor would free it a second time.
    JobHolder(int32_t bones, int32_t shapes) : job(CreateSkinJob(bones, shapes)) { job->freeAfterRun = false; }
    ~JobHolder() { DestroySkinJob(job); }
    SkinJob* operator->() const { return job; }
};

// Reads bytes back as floats by copying, so the byte vector needs no float alignment; up to three
// bytes past the last whole float are dropped.
std::vector<float> Floats(const std::vector<uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

// Reports its destruction through a flag of the caller, which has to outlive the object.
class CountedObject : public ThreadSharedObject
{
public:
    explicit CountedObject(bool* destroyed) : m_Destroyed(destroyed) {}
    ~CountedObject() override { *m_Destroyed = true; }

private:
    bool* m_Destroyed;
};
} // namespace

TEST(SkinJob, TheHeaderIsFollowedByItsMatricesAndThenItsWeights)
{
    SkinJob* job = CreateSkinJob(3, 2);
    const auto* base = reinterpret_cast<const uint8_t*>(job);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(job) % 64, 0u);
    // The matrices start at the header size rounded up to 64, so they share the record's
    // alignment: a header of 130 bytes would put them at (130 + 63) / 64 * 64 = 192.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(job->boneMatrices), base + (sizeof(SkinJob) + 63) / 64 * 64);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(job->blendShapeWeights),
              reinterpret_cast<const uint8_t*>(job->boneMatrices + 3));
    EXPECT_EQ(job->boneCount, 3);
    EXPECT_EQ(job->blendShapeCount, 2);
    EXPECT_TRUE(job->freeAfterRun);
    EXPECT_EQ(job->destinationVertices, nullptr);
    DestroySkinJob(job);

    // With neither bones nor shapes there is the one matrix of the unskinned transform.
    job = CreateSkinJob(0, 0);
    EXPECT_NE(job->boneMatrices, nullptr);
    EXPECT_EQ(job->blendShapeWeights, nullptr);
    DestroySkinJob(job);
    // A shape without bones gets a weight but no matrix; the single matrix exists only when both
    // counts are 0.
    job = CreateSkinJob(0, 1);
    EXPECT_EQ(job->boneMatrices, nullptr);
    EXPECT_NE(job->blendShapeWeights, nullptr);
    DestroySkinJob(job);
}

TEST(SkinJob, FreeingTheRecordReleasesTheKeptObject)
{
    bool destroyed = false;
    auto* kept = KV_NEW(CountedObject, kMemVertexData, &destroyed);
    // The added reference is the one the record gives up when it is freed. The count then stands
    // at 1, the test's own, and the last Release destroys the object.
    kept->Retain();
    SkinJob* job = CreateSkinJob(0, 0);
    job->keptObject = kept;
    // Without a destination the run does nothing but free the record.
    RunSkinJob(job);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(kept->GetRefCount(), 1);
    kept->Release(kMemVertexData);
    EXPECT_TRUE(destroyed);
}

TEST(SkinJob, OneMatrixWithoutBonesOrShapesRotatesAndScalesPositionsOnly)
{
    // Position and normal, 24 bytes a vertex.
    const std::vector<float> source = {1, 0, 0, 0.6f, 0.8f, 0, 0, 2, 0, 0, 0, 1};
    std::vector<float> destination(source.size(), -9.0f);
    JobHolder job(0, 0);
    Matrix4x4f& m = job->boneMatrices[0];
    m.SetIdentity();
    // A quarter turn about z, scale 3, and a translation that must not apply.
    m.Get(0, 0) = 0;
    // With row, column indexing, the columns are (0, 3, 0) and (-3, 0, 0): the position (1, 0, 0)
    // goes to (0, 3, 0) and (0, 2, 0) to (-6, 0, 0). Were the translation applied, each x would be
    // 100 larger.
    m.Get(1, 0) = 3;
    m.Get(0, 1) = -3;
    m.Get(1, 1) = 0;
    m.Get(2, 2) = 3;
    m.Get(0, 3) = 100;
    FillJob(*job.job, source.data(), destination.data(), 24, 2, true, false);
    RunSkinJob(job.job);
    EXPECT_EQ(destination, (std::vector<float>{0, 3, 0, 0.6f, 0.8f, 0, -6, 0, 0, 0, 0, 1}));
}

TEST(SkinJob, ChannelWeightsApplyTheirFramesByTheirFullWeights)
{
    struct Case
    {
        const char* what;
        std::vector<float> fullWeights;
        float weight;
        Vector3f position;
    };
    // Frame deltas: the first (2, 0, 0), the second (0, 4, 0).
    const Case cases[] = {
        {"between two frames", {50, 100}, 75, {1, 2, 0}},
        {"below the first frame", {50, 100}, 25, {1, 0, 0}},
        {"at the first frame", {50, 100}, 50, {2, 0, 0}},
        {"above the last frame", {50, 100}, 150, {0, 4, 0}},
        {"too small to count", {50, 100}, 0.00005f, {0, 0, 0}},
        {"a single frame past its full weight", {1}, 1.7f, {2, 0, 0}},
        {"a single frame of full weight 0", {0}, 0.5f, {2, 0, 0}},
        {"two frames of one full weight", {50, 50}, 50, {0, 4, 0}},
        {"a weight that is no number", {50, 100}, std::nanf(""), {0, 0, 0}},
    };
    // Between two frames both are blended: 75 lies halfway from 50 to 100, so half of each delta
    // gives (1, 2, 0). Below the first frame its delta is scaled, 25 / 50 = 0.5, giving (1, 0, 0).
    // Past the last frame the result stays at that frame's full delta and is not extrapolated,
    // which is why 150 gives (0, 4, 0) and 1.7 on a single frame gives (2, 0, 0).
    for (const Case& c : cases)
    {
        BlendShapeData shapes;
        shapes.vertices = {{{2, 0, 0}, {}, {}, 0}, {{0, 4, 0}, {}, {}, 0}};
        // Each frame owns one shape vertex: frame 0 starts at entry 0 and frame 1 at entry 1, each
        // with a count of 1.
        for (size_t frame = 0; frame < c.fullWeights.size(); ++frame)
            shapes.shapes.push_back({uint32_t(frame), 1, false, false});
        shapes.channels.push_back({"smile", 7, 0, int32_t(c.fullWeights.size())});
        shapes.fullWeights = c.fullWeights;
        // The vertex sits at the origin, so the result is the blended delta alone; the -1 fill
        // tells a written 0 from a vertex that was left out.
        const std::vector<float> source = {0, 0, 0};
        std::vector<float> destination(3, -1.0f);
        JobHolder job(0, 1);
        FillJob(*job.job, source.data(), destination.data(), 12, 1, false, false);
        job->blendShapeData = &shapes;
        job->blendShapeWeights[0] = c.weight;
        RunSkinJob(job.job);
        EXPECT_FLOAT_EQ(destination[0], c.position.x) << c.what;
        EXPECT_FLOAT_EQ(destination[1], c.position.y) << c.what;
        EXPECT_FLOAT_EQ(destination[2], c.position.z) << c.what;
    }
}

TEST(SkinJob, ShapeNormalsAndTangentsApplyOnlyWhereBothSidesHaveThemAndBadIndicesAreSkipped)
{
    BlendShapeData shapes;
    // The second vertex names a vertex past the mesh's two.
    shapes.vertices = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1}, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, 2}};
    shapes.shapes = {{0, 2, true, true}};
    shapes.channels = {{"a", 1, 0, 1}};
    shapes.fullWeights = {100};
    // Position, normal, tangent: 40 bytes a vertex.
    const std::vector<float> source(20, 0.0f);
    struct Case
    {
        bool jobNormals, jobTangents, shapeNormals;
        float normalY, tangentZ;
    };
    // Tangent deltas depend on the normals too: with normals missing from either the job or the
    // shape, the tangent stays 0 although both sides have tangents.
    for (const Case& c : {Case{true, true, true, 0.5f, 0.5f}, Case{true, true, false, 0, 0},
                          Case{false, true, true, 0, 0}, Case{true, false, true, 0.5f, 0}})
    {
        shapes.shapes[0].hasNormals = c.shapeNormals;
        std::vector<float> destination(20, -1.0f);
        JobHolder job(0, 1);
        FillJob(*job.job, source.data(), destination.data(), 40, 2, c.jobNormals, c.jobTangents);
        job->blendShapeData = &shapes;
        job->blendShapeWeights[0] = 50;
        RunSkinJob(job.job);
        // Vertex 1 starts at float 10, its normal at 13 and its tangent at 16, so 14 is the
        // normal's y and 18 the tangent's z. A weight of 50 out of 100 halves the deltas of 1.
        EXPECT_EQ(destination[10], 0.5f);
        EXPECT_EQ(destination[14], c.normalY);
        EXPECT_EQ(destination[18], c.tangentZ);
        // Vertex 0 has no delta, yet it is copied from the source over the -1 fill.
        EXPECT_EQ(destination[0], 0.0f);
    }
}

TEST(SkinJob, TwoBoneWeightsAreUsedAsStored)
{
    const std::vector<float> source = {4, 8, -4, 0, 0, 1};
    std::vector<float> destination(6, 0.0f);
    // The weights add up to 0.75 and are not scaled to one: under identity matrices 4 becomes 3
    // and 8 becomes 6, and the normal's length drops to 0.75 as well.
    const BoneInfluence2 influence = {{0.5f, 0.25f}, {0, 1}};
    JobHolder job(2, 0);
    job->boneMatrices[0].SetIdentity();
    job->boneMatrices[1].SetIdentity();
    FillJob(*job.job, source.data(), destination.data(), 24, 1, true, false);
    job->bonesPerVertex = 2;
    job->influences = &influence;
    RunSkinJob(job.job);
    EXPECT_EQ(destination, (std::vector<float>{3, 6, -3, 0, 0, 0.75f}));
}

TEST(SkinJob, TangentsWithoutNormalsLeaveAllButThePositionsAsTheyWere)
{
    // Position, a pad, tangent: the tangent at 16, no normal.
    const std::vector<float> source = {1, 2, 3, 7, 1, 0, 0, -1};
    std::vector<float> destination(8, 0.0f);
    const int32_t bone = 0;
    JobHolder job(1, 0);
    job->boneMatrices[0].SetScale(Vector3f(2, 2, 2));
    FillJob(*job.job, source.data(), destination.data(), 32, 1, false, true);
    // The pad at byte 12 moves the tangent to 16. In the result the pad's 7 comes from the source,
    // while the four tangent floats keep the destination's zeros.
    job->tangentOffset = 16;
    job->bonesPerVertex = 1;
    job->influences = &bone;
    RunSkinJob(job.job);
    EXPECT_EQ(destination, (std::vector<float>{2, 4, 6, 7, 0, 0, 0, 0}));
}

TEST(SkinJob, VectorKernelsAndGenericKernelsGiveTheSameBytes)
{
    // The vertex count 33 is one more than a multiple of 2, 4, 8, 16 and 32, so a loop over blocks
    // of such a size has a vertex left over; 1 and 2 cover meshes smaller than a block.
    for (int32_t bones : {1, 2, 4})
        for (const SkinLayout& layout : kSkinLayouts)
            for (int32_t vertices : {1, 2, 33})
            {
                SkinFixture fixture(bones, layout, vertices);
                std::vector<uint8_t> viaKernels = fixture.Run();
                std::vector<uint8_t> viaGeneric(viaKernels.size(), 0);
                SkinJob* job = fixture.MakeJob(viaGeneric.data());
                SkinWithGenericKernels(*job, static_cast<const uint8_t*>(job->sourceVertices));
                // The generic kernels are called directly and do not free the record, so it is
                // destroyed here, after the last use of its source pointer.
                DestroySkinJob(job);
                EXPECT_EQ(viaKernels, viaGeneric) << bones << " bones, " << layout.name << ", " << vertices;
                // The bones moved the vertices.
                EXPECT_NE(Floats(viaKernels)[0], fixture.SourceFloat(0)) << bones << " bones, " << layout.name;
            }
}

TEST(SkinJob, AVertexOfAnotherStrideIsSkinnedWithinItsBytes)
{
    // One vertex of position and normal with four bytes of something else after them, four bones.
    const std::vector<float> source = {1, 2, 3, 0, 1, 0, 42};
    std::vector<float> destination(7, -1.0f);
    const BoneInfluence influence = {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}};
    JobHolder job(4, 0);
    // The bones move x by 0, 1, 2 and 3; at a quarter each that is 1.5, so x goes from 1 to 2.5.
    // The normal must ignore the translation.
    for (int32_t i = 0; i < 4; ++i)
        job->boneMatrices[i].SetTranslate(Vector3f(float(i), 0, 0));
    FillJob(*job.job, source.data(), destination.data(), 28, 1, true, false);
    job->bonesPerVertex = 4;
    job->influences = &influence;
    RunSkinJob(job.job);
    // The float after the normal is carried over, as the one after a position is.
    EXPECT_EQ(destination, (std::vector<float>{2.5f, 2, 3, 0, 1, 0, 42}));
}
