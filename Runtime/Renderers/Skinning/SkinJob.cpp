/*
 * Deforms one mesh's vertices from a self-contained job record: blend shapes first, then bones,
 * then the result in the destination buffer. CreateSkinJob lays out the record, its matrices and
 * its weights in one block for the caller to fill. RunSkinJob hands the record to SkinVertices and
 * destroys it if it is marked to go. SkinVertices waits for the record's fence, adds the shape
 * deltas to a temporary copy so the source stays unchanged, and tries the vector kernels before
 * the generic ones. Both kinds of kernel read the same influence records, so either can take a
 * job.
 */
#include "Runtime/Renderers/Skinning/SkinJob.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Math/VertexTransformKernels.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Meshes/BlendShapeData.h"

namespace
{
constexpr size_t kSkinJobAlignment = 64;
constexpr size_t kTemporaryAlignment = 16;
// Weights and factors at or below this apply nothing.
constexpr float kBlendShapeEpsilon = 0.0001f;

// The record's size rounded up to the alignment, so the matrices behind it start on a 64-byte
// boundary too. A record of 130 bytes would take 192.
size_t HeaderBytes()
{
    return (sizeof(SkinJob) + kSkinJobAlignment - 1) / kSkinJobAlignment * kSkinJobAlignment;
}

// Vertex by vertex, the bytes both strides hold.
void CopyVertices(uint8_t* destination, int32_t destinationStride, const uint8_t* source, int32_t sourceStride,
                  int32_t vertexCount)
{
    if (destinationStride == sourceStride)
    {
        std::memcpy(destination, source, size_t(vertexCount) * size_t(sourceStride));
        return;
    }
    // With a 40-byte source and a 24-byte destination, 24 bytes of each vertex are copied. In a
    // wider destination the bytes past the source stride keep what they held.
    const size_t bytes = size_t(std::min(sourceStride, destinationStride));
    for (int32_t i = 0; i < vertexCount; ++i)
        std::memcpy(destination + size_t(i) * size_t(destinationStride), source + size_t(i) * size_t(sourceStride),
                    bytes);
}

// Matrix products sum the columns in order, as the vector kernels do, so both give the same bytes.
// The first three floats of an attribute are transformed; the fourth is carried over where both
// vertices hold it, so nothing is read or written outside them.
void SkinAttribute(const Matrix4x4f& m, const uint8_t* source, uint8_t* destination, int32_t offset, bool point,
                   int32_t fourthLimit)
{
    // Attributes sit at plain byte offsets, so they pass through a local by memcpy and need no
    // alignment.
    Vector3f v;
    std::memcpy(&v, source + offset, sizeof(v));
    v = point ? m.MultiplyPoint3(v) : m.MultiplyVector3(v);
    std::memcpy(destination + offset, &v, sizeof(v));
    if (offset + 16 <= fourthLimit)
        std::memcpy(destination + offset + 12, source + offset + 12, sizeof(float));
}

// One bone is stored as a bare index and gives its matrix unweighted. Two or four bones are stored
// as all weights, then all indices. Weights are used as they stand, without normalizing, and
// indices are not checked, so the caller must keep them within the matrices.
template <int kBones>
Matrix4x4f BlendedMatrix(const Matrix4x4f* matrices, const uint8_t* influence)
{
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    int32_t indices[4] = {};
    if constexpr (kBones == 1)
        std::memcpy(indices, influence, sizeof(int32_t));
    else
    {
        std::memcpy(weights, influence, kBones * sizeof(float));
        std::memcpy(indices, influence + kBones * sizeof(float), kBones * sizeof(int32_t));
    }
    if constexpr (kBones == 1)
        return matrices[indices[0]];
    Matrix4x4f blend;
    for (int entry = 0; entry < 16; ++entry)
    {
        float sum = matrices[indices[0]].m_Data[entry] * weights[0];
        for (int bone = 1; bone < kBones; ++bone)
            sum = sum + matrices[indices[bone]].m_Data[entry] * weights[bone];
        blend.m_Data[entry] = sum;
    }
    return blend;
}

template <int kBones, bool kNormals, bool kTangents>
void GenericSkin(const SkinJob& job, const uint8_t* source)
{
    // The step from one influence record to the next: 4 bytes for one bone, 16 for two, 32 for
    // four.
    constexpr size_t kInfluenceBytes = kBones == 1 ? sizeof(int32_t) : size_t(kBones) * 8;
    const auto* influence = static_cast<const uint8_t*>(job.influences);
    auto* destination = static_cast<uint8_t*>(job.destinationVertices);
    const int32_t limit = std::min(job.sourceStride, job.destinationStride);
    for (int32_t i = 0; i < job.vertexCount; ++i)
    {
        const Matrix4x4f m = BlendedMatrix<kBones>(job.boneMatrices, influence + size_t(i) * kInfluenceBytes);
        const uint8_t* in = source + size_t(i) * size_t(job.sourceStride);
        uint8_t* out = destination + size_t(i) * size_t(job.destinationStride);
        // Positions must go first. In a packed vertex the fourth float carried here is the
        // normal's x at byte 12, unskinned, and the normal's pass then overwrites it. The normal's
        // fourth float is likewise the tangent's x, put right by the tangent's pass.
        SkinAttribute(m, in, out, 0, true, limit);
        if constexpr (kNormals)
            SkinAttribute(m, in, out, job.normalOffset, false, limit);
        if constexpr (kTangents)
            SkinAttribute(m, in, out, job.tangentOffset, false, limit);
    }
}

// Turns the record's flags into template arguments once, so the vertex loop does not test them.
template <int kBones>
void GenericSkinOfBones(const SkinJob& job, const uint8_t* source)
{
    // Without normals only the positions are skinned, tangents or not.
    if (job.hasNormals && job.hasTangents)
        GenericSkin<kBones, true, true>(job, source);
    else if (job.hasNormals)
        GenericSkin<kBones, true, false>(job, source);
    else
        GenericSkin<kBones, false, false>(job, source);
}

// The core's kernels take packed vertices of the same stride in and out: position, normal at 12,
// tangent at 24.
bool SkinWithVectorKernels(const SkinJob& job, const uint8_t* source)
{
    if (job.hasTangents && !job.hasNormals)
        return false;
    const int32_t packedStride = job.hasTangents ? 40 : job.hasNormals ? 24 : 12;
    // Refusals come before anything is written, so the caller can still run the generic kernels on
    // the same source.
    if (job.sourceStride != packedStride || job.destinationStride != packedStride ||
        (job.hasNormals && job.normalOffset != 12) || (job.hasTangents && job.tangentOffset != 24))
        return false;
    // Rows go by bone count, columns by attributes: two bones with normals and no tangents pick
    // [1][1], Skin2BonesPN.
    static constexpr SkinFunction kKernels[3][3] = {{Skin1BoneP, Skin1BonePN, Skin1BonePNT},
                                                    {Skin2BonesP, Skin2BonesPN, Skin2BonesPNT},
                                                    {Skin4BonesP, Skin4BonesPN, Skin4BonesPNT}};
    const int bones = job.bonesPerVertex == 1 ? 0 : job.bonesPerVertex == 2 ? 1 : job.bonesPerVertex == 4 ? 2 : -1;
    if (bones < 0)
        return false;
    const int attributes = job.hasTangents ? 2 : job.hasNormals ? 1 : 0;
    kKernels[bones][attributes](job.boneMatrices, source, source + size_t(job.vertexCount) * size_t(packedStride),
                                job.influences, job.destinationVertices);
    return true;
}

void ApplyFrame(const SkinJob& job, const BlendShapeData& data, int32_t frame, float factor, uint8_t* buffer)
{
    // A factor that is no number (a weight or full weight of one) applies nothing.
    if (!(factor > kBlendShapeEpsilon) || frame < 0 || size_t(frame) >= data.shapes.size())
        return;
    // A weight of 150 on a single frame with full weight 100 gives 1.5, held to 1 so the shape
    // does not overshoot.
    factor = std::min(factor, 1.0f);
    const MeshBlendShape& shape = data.shapes[size_t(frame)];
    // Added in 64 bits so that a large first vertex cannot wrap round and pass. A frame reaching
    // past the stored deltas is skipped whole.
    if (uint64_t(shape.firstVertex) + shape.vertexCount > data.vertices.size())
        return;
    const bool normals = job.hasNormals && shape.hasNormals;
    const bool tangents = normals && job.hasTangents && shape.hasTangents;
    for (uint32_t k = 0; k < shape.vertexCount; ++k)
    {
        const BlendShapeVertex& delta = data.vertices[shape.firstVertex + k];
        // Deltas name their vertex by index, and one beyond this job's vertices would write
        // outside the buffer.
        if (delta.index >= uint32_t(job.vertexCount))
            continue;
        uint8_t* vertex = buffer + size_t(delta.index) * size_t(job.sourceStride);
        const auto add = [factor](uint8_t* at, const Vector3f& by) {
            Vector3f v;
            std::memcpy(&v, at, sizeof(v));
            v += by * factor;
            std::memcpy(at, &v, sizeof(v));
        };
        add(vertex, delta.vertex);
        if (normals)
            add(vertex + job.normalOffset, delta.normal);
        if (tangents)
            add(vertex + job.tangentOffset, delta.tangent);
    }
}
} // namespace

SkinJob* CreateSkinJob(int32_t boneCount, int32_t blendShapeCount)
{
    boneCount = std::max(boneCount, 0);
    blendShapeCount = std::max(blendShapeCount, 0);
    // With neither bones nor blend shapes there is still one matrix, for an unskinned transform.
    // So (0, 0) gives 1, (0, 3) gives 0 and (16, 3) gives 16.
    const size_t matrices = boneCount ? size_t(boneCount) : blendShapeCount ? 0 : 1;
    const size_t header = HeaderBytes();
    const size_t bytes = header + matrices * sizeof(Matrix4x4f) + size_t(blendShapeCount) * sizeof(float);
    auto* memory = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, kSkinJobAlignment));
    auto* job = new (memory) SkinJob{};
    job->boneCount = boneCount;
    job->blendShapeCount = blendShapeCount;
    if (matrices)
    {
        job->boneMatrices = reinterpret_cast<Matrix4x4f*>(memory + header);
        for (size_t i = 0; i < matrices; ++i)
            new (job->boneMatrices + i) Matrix4x4f();
    }
    if (blendShapeCount)
    {
        job->blendShapeWeights = reinterpret_cast<float*>(memory + header + matrices * sizeof(Matrix4x4f));
        // A channel whose weight is never filled in stays at zero and is skipped.
        std::fill_n(job->blendShapeWeights, blendShapeCount, 0.0f);
    }
    // The default suits a record that runs once. To run it again, clear this flag and call
    // DestroySkinJob after the last run.
    job->freeAfterRun = true;
    return job;
}

void DestroySkinJob(SkinJob* job)
{
    if (!job)
        return;
    // Also covers a record dropped without running: the work behind the fence ends before the
    // block is freed.
    if (job->fence.group)
        SyncFence(job->fence);
    if (job->keptObject)
        job->keptObject->Release(kMemVertexData);
    // The matrices and weights lie in the same block and go with it.
    KV_FREE(kMemTempJobAlloc, job);
}

void RunSkinJob(void* record)
{
    SkinJob& job = *static_cast<SkinJob*>(record);
    if (job.outputOverride)
        job.destinationVertices = job.outputOverride;
    SkinVertices(job);
    // The record may be gone after this, so nothing may touch it once it has run with the flag
    // set.
    if (job.freeAfterRun)
        DestroySkinJob(&job);
}

// The buffer must hold vertexCount times sourceStride bytes. Channels are applied one after
// another to the same copy, so their deltas add up.
void ApplyBlendShapes(const SkinJob& job, uint8_t* buffer)
{
    std::memcpy(buffer, job.sourceVertices, size_t(job.vertexCount) * size_t(job.sourceStride));
    if (!job.blendShapeData || !job.blendShapeWeights)
        return;
    const BlendShapeData& data = *job.blendShapeData;
    const size_t channelCount = std::min(size_t(job.blendShapeCount), data.channels.size());
    for (size_t i = 0; i < channelCount; ++i)
    {
        const float weight = job.blendShapeWeights[i];
        const MeshBlendShapeChannel& channel = data.channels[i];
        const int32_t first = channel.frameIndex, count = channel.frameCount;
        // Written as a negated comparison so that a weight that is no number is skipped too. The
        // frame range must fit both arrays, as each frame reads a shape and a full weight.
        if (!(weight > kBlendShapeEpsilon) || count <= 0 || first < 0 ||
            int64_t(first) + count > int64_t(std::min(data.shapes.size(), data.fullWeights.size())))
            continue;
        const float* fullWeights = data.fullWeights.data() + first;
        if (weight < fullWeights[0] || count == 1)
        {
            // Below the first full weight the shape fades in from the base mesh: weight 25 against
            // 50 applies half of the first frame.
            ApplyFrame(job, data, first, weight / fullWeights[0], buffer);
            continue;
        }
        int32_t j = 0;
        // Stops at the last frame whose successor's full weight reaches the weight, or at the
        // final frame if none does.
        while (j < count - 1 && fullWeights[j + 1] < weight)
            ++j;
        // Past the last frame's full weight the last frame applies fully.
        if (j == count - 1)
        {
            ApplyFrame(job, data, first + j, 1.0f, buffer);
            continue;
        }
        const float lower = fullWeights[j], upper = fullWeights[j + 1];
        // Two frames of one full weight: the later one holds.
        const float t = upper > lower ? (weight - lower) / (upper - lower) : 1.0f;
        // With full weights 20, 60 and 100, a weight of 70 stops at j = 1 and gives t = 0.25, so
        // the second frame applies at 0.75 and the third at 0.25. At exactly 100, t is 1 and the
        // second frame drops out.
        ApplyFrame(job, data, first + j, 1.0f - t, buffer);
        ApplyFrame(job, data, first + j + 1, t, buffer);
    }
}

// The source is passed apart from the record so that a blended copy can stand in for it. Bone
// counts other than 1, 2 and 4 write nothing.
void SkinWithGenericKernels(const SkinJob& job, const uint8_t* source)
{
    switch (job.bonesPerVertex)
    {
    case 1:
        return GenericSkinOfBones<1>(job, source);
    case 2:
        return GenericSkinOfBones<2>(job, source);
    case 4:
        return GenericSkinOfBones<4>(job, source);
    default:
        return;
    }
}

void SkinVertices(SkinJob& job)
{
    // Must come before any of the record's inputs are read.
    if (job.fence.group)
        SyncFence(job.fence);
    auto* destination = static_cast<uint8_t*>(job.destinationVertices);
    if (!destination || job.vertexCount <= 0)
        return;
    const auto* source = static_cast<const uint8_t*>(job.sourceVertices);
    if (job.blendShapeCount == 0 && job.boneCount == 0)
    {
        // The whole vertex is copied first, then the loop replaces its position, reading again
        // from the source.
        CopyVertices(destination, job.destinationStride, source, job.sourceStride, job.vertexCount);
        if (!job.boneMatrices)
            return;
        // The one matrix of an unskinned transform: rotation and scale, no translation.
        for (int32_t i = 0; i < job.vertexCount; ++i)
        {
            Vector3f position;
            std::memcpy(&position, source + size_t(i) * size_t(job.sourceStride), sizeof(position));
            position = job.boneMatrices[0].MultiplyVector3(position);
            std::memcpy(destination + size_t(i) * size_t(job.destinationStride), &position, sizeof(position));
        }
        return;
    }
    uint8_t* blended = nullptr;
    if (job.blendShapeCount > 0)
    {
        const size_t bytes = size_t(job.vertexCount) * size_t(job.sourceStride);
        // The copy keeps the source's stride and offsets, so the kernels read it just as they
        // would the mesh.
        blended = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, kTemporaryAlignment));
        ApplyBlendShapes(job, blended);
        source = blended;
        // Without bones the blended vertices are already the result.
        if (job.boneCount == 0)
            CopyVertices(destination, job.destinationStride, blended, job.sourceStride, job.vertexCount);
    }
    if (job.boneCount > 0 && !SkinWithVectorKernels(job, source))
        SkinWithGenericKernels(job, source);
    // Freed only here, because the kernels above read from it through source.
    if (blended)
        KV_FREE(kMemTempJobAlloc, blended);
}
