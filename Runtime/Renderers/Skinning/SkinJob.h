#pragma once
// CPU skinning of one mesh in one job: the blend shapes are added to a copy of the source vertices
// with their current weights, then every vertex is moved by the weighted sum of up to four bone
// matrices. The skinned mesh renderer fills a record per mesh and frame and runs it on a worker
// (or directly); the record, its bone matrices and its blend-shape weights are one allocation.
#include <cstdint>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/Matrix4x4.h"

struct BlendShapeData;
struct VertexBuffer;
class ThreadSharedObject;

struct SkinJob
{
    // Replaces the destination when the job runs.
    void* outputOverride;
    // 1, 2 or 4.
    int32_t bonesPerVertex;
    // One record a vertex: for one bone its index (int32); for two or four the weights (floats)
    // then the indices (int32), as the mesh's skin forms (BoneInfluence, BoneInfluence2) hold them.
    const void* influences;
    // 0: no skinning.
    int32_t boneCount;
    const void* sourceVertices;
    void* destinationVertices;
    int32_t sourceStride;
    int32_t destinationStride;
    // Byte offsets inside a vertex, the same in source and destination; the position is at 0.
    int32_t normalOffset;
    int32_t tangentOffset;
    bool hasNormals;
    bool hasTangents;
    int32_t vertexCount;
    // Inside the allocation: the bone matrices (or the one matrix of an unskinned transform), then
    // one weight per blend-shape channel.
    Matrix4x4f* boneMatrices;
    float* blendShapeWeights;
    int32_t blendShapeCount;
    const BlendShapeData* blendShapeData;
    // Waited for before the body runs.
    JobFence fence;
    bool freeAfterRun;
    // Released when the record is freed.
    ThreadSharedObject* keptObject;
    // Deformed by the device instead, from the mesh's skin buffer.
    bool gpu;
    VertexBuffer* gpuWeightBuffer;
};

// One allocation (64-byte aligned, temporary job memory) for the zeroed header, the matrices (the
// bone count, or one when both counts are 0) and the weights; free-after-run is set.
SkinJob* CreateSkinJob(int32_t boneCount, int32_t blendShapeCount);
// The job entry (userData is the record): the override becomes the destination, the vertices are
// skinned, and the record frees itself when free-after-run is set.
void RunSkinJob(void* record);
// Waits for the fence, releases the kept object and frees the allocation.
void DestroySkinJob(SkinJob* job);
// The job body: blend shapes, then bones through the core's vector kernels where they cover the
// layout, else the generic kernels.
void SkinVertices(SkinJob& job);
// Copies the source vertices into the buffer (vertex count x source stride bytes) and adds every
// channel's frames at its weight. A shape vertex whose index is not below the vertex count, and
// frames or shape vertices outside the data, are skipped.
void ApplyBlendShapes(const SkinJob& job, uint8_t* buffer);
// The generic kernels alone from the given source to the job's destination, for the tests and
// benchmarks that hold them beside the vector kernels.
void SkinWithGenericKernels(const SkinJob& job, const uint8_t* source);
