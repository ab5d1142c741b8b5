#pragma once
// Immediate-mode drawing: geometry given vertex by vertex between ImmediateBegin and
// ImmediateEnd, written into chunks of the device's dynamic vertex buffer. The operations are
// GfxDevice's; this is the record each device keeps for them.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

// The vertex of every immediate draw: 88 bytes.
struct ImmediateVertex
{
    Vector3f position;
    Vector3f normal;
    float color[4];
    Vector3f texCoords[4];
};
static_assert(sizeof(ImmediateVertex) == 88, "immediate vertices are 88 bytes");

// Vertices one chunk holds; a longer draw continues in a new chunk.
constexpr uint32_t kImmediateChunkVertices = 768;
// Channels of the immediate vertex: position, normal, colour and four texture coordinate sets.
constexpr uint32_t kImmediateChannelMask = 0x7F;

enum ImmediateShapeKind : int32_t
{
    kImmediateShapeCube = 0,
    kImmediateShapeSphere = 1,
};

struct ImmediateModeRecord
{
    ChannelAssignments channels;
    ChannelAssignments defaultChannels;
    // Null outside a begin/end pair and after a failed begin.
    ImmediateVertex* writePointer = nullptr;
    DynamicVBOChunkHandle chunk;
    ImmediateVertex current;
    // The last-but-one vertex of a strip, written again at the start of the next chunk.
    ImmediateVertex saved;
    GfxPrimitiveType type = kPrimitiveTriangles;
    uint32_t vertexCount = 0;

    // Chooses the default input slots: generic slots 12 to 18, else 0, 2, 1 and 4 to 7.
    explicit ImmediateModeRecord(bool genericVertexSlots);
    // Position and normal 0, colour white, texture coordinates 0.
    void ResetCurrentVertex();
};
