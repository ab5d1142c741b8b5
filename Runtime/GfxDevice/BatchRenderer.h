#pragma once
// Drawing a run of render nodes that share one shader pass with as few draws as possible:
// consecutive nodes of one static batch become one DrawBuffers call with many ranges, small meshes
// are merged into the dynamic vertex buffer, and everything else is drawn node by node. Also the
// writer of sprite geometry into a dynamic-buffer chunk.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class GfxSharedData;
class ShaderPropertyValues;

// A render node as the renderers build it.
struct BatchRenderNode
{
    Matrix4x4f worldMatrix;
    uint32_t transformType = 0;
    int32_t subMeshIndex = 0;
    // BatchNodeFlags.
    uint32_t nodeFlags = 0;
};

// The buffers one node's mesh draws from.
struct BatchMeshBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    const VertexStream* streams = nullptr;
    int32_t streamCount = 0;
    const VertexDeclaration* declaration = nullptr;
};

// A node's sub-mesh in the batch's vertex layout, for dynamic batching.
struct BatchMeshGeometry
{
    const uint8_t* vertices = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    // The mesh's shared data: one reference is handed to the device once it is batched.
    GfxSharedData* sharedData = nullptr;
};

// What the batching asks of the meshes behind a run; the mesh module answers for its meshes.
class BatchMeshSource
{
public:
    virtual ~BatchMeshSource() = default;
    // The node's mesh information for the shader's channel mask; false when the node has no
    // mesh or its buffers cannot be drawn.
    virtual bool GetNodeMeshInfo(int32_t node, uint32_t shaderChannels, BatchNodeInfo& info) = 0;
    virtual BatchMeshBuffers GetMeshBuffers(int32_t node) = 0;
    // The range of the node's sub-mesh; its triangle-list form when asked.
    virtual DrawBuffersRange GetSubMeshRange(int32_t node, bool asTriangleList) = 0;
    // The node's sub-mesh in the batch layout of the channel mask; false when it has no geometry.
    // The shared data it gives carries a reference for the device.
    virtual bool GetBatchGeometry(int32_t node, uint32_t channelMask, BatchMeshGeometry& geometry) = 0;
    // The layout of a batch of the channel mask: its declaration and stride.
    virtual const VertexDeclaration* GetBatchVertexDeclaration(uint32_t channelMask, uint32_t& stride) = 0;
    // Draws the node's sub-mesh from its mesh buffers.
    virtual void DrawNode(int32_t node) = 0;
};

// The run's pass: its channel assignments and channel mask, and its property sheet (or null).
struct BatchPass
{
    ChannelAssignments channels;
    uint32_t shaderChannels = 0;
    const ShaderPropertyValues* sheet = nullptr;
    bool sheetIsShared = false;
};

// DynamicBatchMesh flags of a node: the normal, colour, texture-coordinate and tangent channels
// the shader needs, the mesh lacks and the capabilities allow as optional (filled with defaults),
// and kBatchRenormalize for a non-uniformly scaled node whose shader uses normals.
uint32_t GetDynamicBatchMeshFlags(uint32_t shaderChannels, uint32_t meshChannels, uint32_t optionalChannels,
                                  uint32_t nodeFlags);

void RenderMultipleMeshes(GfxDevice& device, const BatchRenderNode* nodes, int32_t count, BatchMeshSource& source,
                          const BatchPass& pass, bool dynamicBatching);

// Source sprite vertices: position, then two texture coordinates, as floats.
constexpr uint32_t kSpriteSourceVertexSize = 20;
// The vector kernel writing sprite vertices of the channel mask's layout.
using SpriteVertexKernel = void (*)(const void* sourceStart, const void* sourceEnd, const Matrix4x4f* matrix,
                                    void* destination, uint32_t color);
SpriteVertexKernel SelectSpriteVertexKernel(uint32_t channelMask);

// Writes one sprite's geometry into a dynamic-buffer chunk. Source vertices are 20 bytes
// (position, two texture coordinates); each output vertex is the transformed position, the
// normal (the matrix's negated z axis) when the mask has the normal channel, the colour, the
// texture coordinates and, with both the normal and the tangent channel, the tangent (the
// matrix's x axis, w = -1): 24, 36 or 52 bytes. Indices are copied plus the index offset.
// Both write positions advance past what was written.
void WriteSpriteGeometry(uint8_t*& vertexWrite, uint16_t*& indexWrite, uint32_t channelMask, const Matrix4x4f& matrix,
                         const uint8_t* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                         uint32_t color, uint16_t indexOffset);
// 24, 36 or 52.
uint32_t GetSpriteVertexStride(uint32_t channelMask);
