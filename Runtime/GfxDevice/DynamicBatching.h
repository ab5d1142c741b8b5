#pragma once
// Batched mesh rendering: which runs of render nodes share one draw (a static batch drawn with
// many ranges, or small meshes merged on the fly into the dynamic vertex buffer), and the
// vertex and index writers of a dynamic batch.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

constexpr uint32_t kDynamicBatchMaxVertices = 300;
constexpr uint32_t kDynamicBatchMaxAttributes = 900;
constexpr uint32_t kDynamicBatchMaxTotalVertices = 65535;
constexpr uint32_t kDynamicBatchMaxTotalIndices = 32000;
constexpr uint32_t kDynamicBatchMaxMeshIndices = 31999;
constexpr uint32_t kStaticBatchMaxIndices = 49152;

// Node flags of the renderers.
enum BatchNodeFlags : uint32_t
{
    kBatchNodeNonUniformScale = 1u << 1,
    kBatchNodeDontBatch = 1u << 2,
};

// DynamicBatchMesh flags: bits 0-3 channels to fill with defaults (normal, colour, texture
// coordinates, tangent), 0x10 normals through the inverse transpose.
enum DynamicBatchFlags : uint32_t
{
    kBatchDefaultNormal = 1u << 0,
    kBatchDefaultColor = 1u << 1,
    kBatchDefaultTexCoord = 1u << 2,
    kBatchDefaultTangent = 1u << 3,
    kBatchRenormalize = 1u << 4,
};

// What the batching decisions read of one node's mesh and sub-mesh.
struct BatchNodeInfo
{
    uint32_t nodeFlags = 0;
    int32_t staticBatchIndex = 0;
    bool hasMesh = true;
    bool hasVertexData = true;
    bool hasExtraStream = false;
    const void* indexBuffer = nullptr;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // The mesh's channels, and a key of the formats and dimensions of its channels.
    uint32_t channelMask = 0;
    uint32_t channelFormatKey = 0;
};

// The shader's channel mask with every bit between the lowest and highest set bit among the
// colour and texture-coordinate bits (2-6) set.
uint32_t CompleteBatchChannelMask(uint32_t shaderChannels);
bool CanDynamicBatch(bool hasVertexData, uint32_t channelMask, uint32_t vertexCount);

// How many nodes from the first form one static batch (the first always does).
int32_t CountStaticBatchRun(const BatchNodeInfo* nodes, int32_t count, uint32_t shaderChannels);
// How many nodes from the first form one dynamic batch: 0 when the first cannot start one.
int32_t CountDynamicBatchRun(const BatchNodeInfo* nodes, int32_t count, uint32_t shaderChannels);

// Writes indices plus (vertices already in the batch - first vertex), bridging strips with two
// degenerate indices and repeating the last index of an odd strip. Returns the count written.
uint32_t CopyBatchIndices(uint16_t* destination, const uint16_t* indices, uint32_t count, uint32_t firstVertex,
                          uint32_t batchVertices, bool isStrip, const uint16_t* lastWritten);

// The layout a batch's vertices have: floats of position, normal, colour (32-bit), texture
// coordinates (2 floats each) and tangent, for the channels in the mask.
uint32_t GetBatchVertexStride(uint32_t channelMask);

struct DynamicBatchState
{
    bool active = false;
    double startTime = 0.0;
    ChannelAssignments channels;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    uint32_t meshes = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    DynamicVBOChunkHandle chunk;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    const VertexDeclaration* declaration = nullptr;
};
