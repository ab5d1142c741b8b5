// GPU skinning of the OpenGL ES device: vertices skinned by transform feedback equal the same
// vertices skinned on the CPU, whichever way the bones reach the shader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using namespace glesdrawtest;

// Already a multiple of 8, so the pose's rounded count equals it and the tests can compare the two
// directly.
constexpr int32_t kBoneCount = 16;
constexpr uint32_t kVertexCount = 4;

// Matches the job's vertex layout for position and normal: six floats, 24 bytes, no padding. The
// arrays are copied byte for byte into the source buffer and out of the destination, so a member
// added here would shift what the shader reads.
struct SkinVertex
{
    float position[3];
    float normal[3];
};
// The two-bone skin record, 16 bytes: the weights come first, then the 32-bit indices.
struct SkinRecord
{
    float weights[2];
    int32_t indices[2];
};

// Sixteen distinct affine bones: a rotation about an axis, a scale and a translation each.
std::vector<Matrix4x4f> MakeBones()
{
    std::vector<Matrix4x4f> bones;
    for (int32_t bone = 0; bone < kBoneCount; ++bone)
    {
        // Bone 0 gets angle 0 and scale 1, so it only translates, by (0, -0.5, 0.75).
        const float angle = 0.3f * float(bone);
        const float scale = 1.0f + 0.05f * float(bone);
        Matrix4x4f matrix = Matrix4x4f::identity;
        matrix.Get(0, 0) = std::cos(angle) * scale;
        matrix.Get(0, 1) = -std::sin(angle) * scale;
        matrix.Get(1, 0) = std::sin(angle) * scale;
        matrix.Get(1, 1) = std::cos(angle) * scale;
        matrix.Get(2, 2) = scale;
        // A shear of z into y for two bones out of three. It makes the matrix asymmetric beyond
        // the rotation, so swapped rows and columns would show in the results.
        matrix.Get(1, 2) = 0.1f * float(bone % 3);
        matrix.SetPosition(Vector3f(0.25f * float(bone), -0.5f + 0.125f * float(bone), 0.75f));
        bones.push_back(matrix);
    }
    return bones;
}

// The reference result: blends the two matrices first and transforms once by the blend. Elements
// are column-major, so column * 4 + row addresses a term and 12 to 14 hold the translation. Vertex
// 0 with weights {1, 0} on bones {0, 1} takes bone 0 alone: position (0, -0.5, 0.75), normal (0,
// 0, 1).
SkinVertex CpuSkin(const SkinVertex& vertex, const SkinRecord& record, const std::vector<Matrix4x4f>& bones)
{
    float blended[16] = {};
    for (int influence = 0; influence < 2; ++influence)
        for (int element = 0; element < 16; ++element)
            blended[element] += record.weights[influence] * bones[size_t(record.indices[influence])][element];
    SkinVertex skinned = {};
    // Sums the squared length; the root is taken only once all three rows are in.
    float normalLength = 0.0f;
    for (int row = 0; row < 3; ++row)
    {
        // Positions start from the blended translation, normals from zero, since a direction must
        // not be moved.
        skinned.position[row] = blended[12 + row];
        for (int column = 0; column < 3; ++column)
        {
            skinned.position[row] += blended[column * 4 + row] * vertex.position[column];
            skinned.normal[row] += blended[column * 4 + row] * vertex.normal[column];
        }
        normalLength += skinned.normal[row] * skinned.normal[row];
    }
    // The bones scale, so the blended normal has to be brought back to unit length. A blend that
    // cancels the normal to zero would divide by zero here.
    for (float& component : skinned.normal)
        component /= std::sqrt(normalLength);
    return skinned;
}

class TransformFeedbackSkinningGLESTests : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        // The tests overwrite the global caps, so a copy is kept once the base set-up is done.
        m_Caps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // Restored before the base tears down, so limits forced by a test reach neither that step
        // nor the next test.
        GetGraphicsCaps() = m_Caps;
        DeviceDrawTest::TearDown();
    }

    // Skins the four vertices by the pose and reads back what the destination received.
    std::vector<SkinVertex> SkinOnGPU(GPUSkinPoseBuffer* pose)
    {
        const SkinVertex vertices[kVertexCount] = {
            {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
            {{1.0f, 0.5f, -0.25f}, {0.0f, 1.0f, 0.0f}},
            {{-0.5f, 2.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
            {{0.3f, -1.0f, 0.6f}, {0.6f, 0.0f, 0.8f}},
        };
        // One buffer holds both: 4 * 24 = 96 bytes of vertices, then 4 * 16 = 64 bytes of skin
        // records, which makes the job's sourceOffset 96.
        std::vector<uint8_t> source(sizeof(vertices) + sizeof(m_Records));
        std::memcpy(source.data(), vertices, sizeof(vertices));
        std::memcpy(source.data() + sizeof(vertices), m_Records, sizeof(m_Records));
        VertexBuffer* sourceBuffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateBuffer(sourceBuffer, kGfxBufferStatic, 1, uint32_t(source.size()), source.data());
        VertexBuffer* destination = m_Device->CreateVertexBuffer();
        m_Device->UpdateBuffer(destination, kGfxBufferDynamic, 1, sizeof(vertices), nullptr);

        GPUSkinningInfo job;
        job.sourceBuffer = sourceBuffer;
        job.sourceOffset = sizeof(vertices);
        job.pose = pose;
        job.destinationBuffer = destination;
        job.vertexCount = kVertexCount;
        job.bonesPerVertex = 2;
        job.channels = kGPUSkinPosition | kGPUSkinNormal;
        m_Device->SkinOnGPU(job);

        // Starts zeroed. If mapping fails the zeros stay, and the comparison with unit-length
        // expected normals fails instead of passing by accident.
        std::vector<SkinVertex> skinned(kVertexCount);
        DataBufferGLES* written = GetDataBufferGLES(destination);
        if (const void* mapped = written->Map(0, sizeof(vertices), GL_MAP_READ_BIT))
            std::memcpy(skinned.data(), mapped, sizeof(vertices));
        written->Unmap();
        // The expected vertices are filled in here, so m_Expected is meaningful only after this
        // method has been called.
        for (int32_t i = 0; i < int32_t(kVertexCount); ++i)
            m_Expected[size_t(i)] = CpuSkin(vertices[i], m_Records[i], m_Bones);
        m_Device->DeleteBuffer(sourceBuffer);
        m_Device->DeleteBuffer(destination);
        return skinned;
    }

    GraphicsCaps m_Caps;
    // The same matrices feed the pose and the CPU reference; changing them affects both sides
    // alike.
    std::vector<Matrix4x4f> m_Bones = MakeBones();
    // Two bones each, out of the sixteen.
    const SkinRecord m_Records[kVertexCount] = {
        {{1.0f, 0.0f}, {0, 1}}, {{0.25f, 0.75f}, {3, 15}}, {{0.5f, 0.5f}, {7, 8}}, {{0.9f, 0.1f}, {12, 2}}};
    SkinVertex m_Expected[kVertexCount] = {};
};

TEST_F(TransformFeedbackSkinningGLESTests, SkinnedVerticesEqualCpuSkinningWhicheverWayTheBonesTravel)
{
    ASSERT_TRUE(GetGraphicsCaps().hasGPUSkinning);
    struct Case
    {
        const char* what;
        // Narrows the caps so that the methods tried before the wanted one cannot hold the bones.
        std::function<void(GraphicsCaps&)> limit;
        TFMethodKindGLES method;
    };
    // With 64 components a uniform array holds (64 / 4 - 10) / 3 = 2 bones, too few for 16, so the
    // block is next; with uniform buffers off as well, the texture remains.
    const Case cases[] = {
        {"uniform array", [](GraphicsCaps&) {}, kTFMethodUniform},
        {"uniform block", [](GraphicsCaps& caps) { caps.gles.maxVertexUniformComponents = 64; }, kTFMethodUniformBuffer},
        {"float texture",
         [](GraphicsCaps& caps) {
             caps.gles.maxVertexUniformComponents = 64;
             caps.gles.useUniformBuffers = false;
         },
         kTFMethodTexture},
    };
    for (const Case& test : cases)
    {
        // Each case starts from the saved caps, otherwise the limits of the case before would add
        // up with its own.
        GetGraphicsCaps() = m_Caps;
        test.limit(GetGraphicsCaps());
        // A new pose per case, because a pose keeps its method for as long as that method can hold
        // the count.
        GPUSkinPoseBuffer* pose = m_Device->CreateGPUSkinPoseBuffer();
        ASSERT_NE(pose, nullptr);
        m_Device->UpdateSkinPoseBuffer(pose, m_Bones.data(), kBoneCount);
        auto* tfPose = static_cast<TransformFeedbackSkinPoseBuffer*>(pose);
        ASSERT_TRUE(tfPose->method);
        EXPECT_EQ(tfPose->method->GetKind(), test.method) << test.what;
        EXPECT_EQ(tfPose->GetBoneCount(), uint32_t(kBoneCount));

        const std::vector<SkinVertex> skinned = SkinOnGPU(pose);
        for (uint32_t vertex = 0; vertex < kVertexCount; ++vertex)
            for (int component = 0; component < 3; ++component)
            {
                // The tolerance is far finer than half floats, whose steps near 1 are about 0.001,
                // so bone rows read at reduced precision would fail.
                EXPECT_NEAR(skinned[vertex].position[component], m_Expected[vertex].position[component], 1e-5)
                    << test.what << " vertex " << vertex;
                EXPECT_NEAR(skinned[vertex].normal[component], m_Expected[vertex].normal[component], 1e-5)
                    << test.what << " vertex " << vertex;
            }
        m_Device->DeleteGPUSkinPoseBuffer(pose);
    }
}

TEST_F(TransformFeedbackSkinningGLESTests, BoneCountsRoundUpToEightAndPickTheSmallestMethodThatHoldsThem)
{
    // Fixes the limit so the expected methods don't depend on the uniform space of the device
    // running the test.
    GetGraphicsCaps().gles.maxVertexUniformComponents = 2048;
    // The rounded count decides the method, not the requested one: 161 bones would need 161 * 3 +
    // 10 = 493 of the 512 vectors, but rounded to 168 they need 514 and go to a uniform block.
    struct Case
    {
        int32_t bones;
        uint32_t rounded;
        TFMethodKindGLES method;
    };
    // (2048 / 4 - 10) / 3 = 167: uniform arrays up to 160 bones.
    const Case cases[] = {{3, 8, kTFMethodUniform}, {30, 32, kTFMethodUniform}, {160, 160, kTFMethodUniform},
                          {161, 168, kTFMethodUniformBuffer}};
    // Identities are enough, since only count and method are checked; 168 entries cover the
    // largest request even after rounding.
    std::vector<Matrix4x4f> matrices(168, Matrix4x4f::identity);
    for (const Case& test : cases)
    {
        GPUSkinPoseBuffer* pose = m_Device->CreateGPUSkinPoseBuffer();
        m_Device->UpdateSkinPoseBuffer(pose, matrices.data(), test.bones);
        auto* tfPose = static_cast<TransformFeedbackSkinPoseBuffer*>(pose);
        EXPECT_EQ(tfPose->GetBoneCount(), test.rounded) << test.bones;
        EXPECT_EQ(tfPose->method->GetKind(), test.method) << test.bones;
        m_Device->DeleteGPUSkinPoseBuffer(pose);
    }
}

TEST_F(TransformFeedbackSkinningGLESTests, EqualRequestsShareOneProgram)
{
    GPUSkinPoseBuffer* first = m_Device->CreateGPUSkinPoseBuffer();
    GPUSkinPoseBuffer* second = m_Device->CreateGPUSkinPoseBuffer();
    m_Device->UpdateSkinPoseBuffer(first, m_Bones.data(), kBoneCount);
    m_Device->UpdateSkinPoseBuffer(second, m_Bones.data(), kBoneCount);
    // Reset after the pose uploads, so the draw count below covers just the two skinning jobs.
    m_Device->ResetFrameStats();
    SkinOnGPU(first);
    SkinOnGPU(second);
    // The poses are separate objects, but bones per vertex, channels, method and bone count agree,
    // so both jobs find the same cached program.
    EXPECT_EQ(m_Device->GetSkinningProgramCount(), 1u);
    // Sharing a program doesn't merge the jobs: each mesh still costs its own draw.
    EXPECT_EQ(m_Device->GetFrameStats().apiDrawCalls, 2);
    m_Device->DeleteGPUSkinPoseBuffer(first);
    m_Device->DeleteGPUSkinPoseBuffer(second);
}

TEST_F(TransformFeedbackSkinningGLESTests, WithoutGPUSkinningNoPoseBufferIsMade)
{
    // Cleared after the device exists, so the flag has to be read when the pose buffer is
    // requested; TearDown puts it back.
    GetGraphicsCaps().hasGPUSkinning = false;
    EXPECT_EQ(m_Device->CreateGPUSkinPoseBuffer(), nullptr);
}
}  // namespace
