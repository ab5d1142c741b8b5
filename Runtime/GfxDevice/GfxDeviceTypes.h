#pragma once
// Records that cross the device interface: draw ranges and topologies, vertex channels and the
// shader input assignments, buffers and their device lists, and the built-in values block.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/RenderSurface.h"

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives drawn from count indices (or vertices) of a topology; quads count as two triangles.
int32_t GetPrimitiveCount(int32_t count, GfxPrimitiveType topology);

// One draw of DrawBuffers. An instance count of 0 or 1 draws once.
struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    int32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
};

// Vertex channels; bit i of a channel mask is channel i.
enum VertexChannel : int32_t
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelColor = 2,
    kVertexChannelTexCoord0 = 3,
    kVertexChannelTexCoord3 = 6,
    kVertexChannelTangent = 7,
    kVertexChannelCount = 8,
};

constexpr int kShaderInputSlotCount = 28;

// What a pass's channel set allows its draws: consecutive draws may be handed over as one batch.
constexpr uint32_t kChannelAssignmentsCanBatch = 1u << 0;

// Which vertex channel feeds each shader input slot: the used-slot mask, the used-channel mask
// and the set's flags (the eight channels leave room for them in one word, so the threaded
// device's records keep their size), then one signed byte per slot, -1 for none.
struct ChannelAssignments
{
    uint32_t slotMask = 0;
    uint16_t channelMask = 0;
    uint16_t flags = 0;
    int8_t channels[kShaderInputSlotCount];

    ChannelAssignments() { Reset(); }
    void Reset();
    // Slot -1 records only the channel.
    void Bind(int32_t channel, int32_t slot);
    bool operator==(const ChannelAssignments& other) const;
};

// A node of a device's buffer list: the list head is a sentinel linked to itself.
struct GfxListElement
{
    GfxListElement* next = this;
    GfxListElement* previous = this;

    GfxListElement() = default;
    GfxListElement(const GfxListElement&) = delete;
    GfxListElement& operator=(const GfxListElement&) = delete;
    ~GfxListElement() { Unlink(); }

    bool IsLinked() const { return next != this; }
    void Unlink();
    void InsertAfter(GfxListElement& position);
};

// Texture dimensions as shader properties and the device's texture units name them: 0 none,
// 2 "2D", 3 "3D", 4 "cubemap", 5 "any" (a property that takes every dimension).
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

enum GfxBufferKind : int32_t
{
    kGfxBufferIndex = 0,
    kGfxBufferVertex = 1,
};

enum GfxBufferUsage : int32_t
{
    kGfxBufferStatic = 0,
    kGfxBufferDynamic = 1,
    kGfxBufferStream = 2,
};

// The head of every device buffer; the device's own part follows in its subclass.
struct GfxBuffer : GfxListElement
{
    explicit GfxBuffer(GfxBufferKind bufferKind) : kind(bufferKind) {}
    virtual ~GfxBuffer() = default;
    GfxBufferKind kind;
    // Bytes of storage the last UpdateBuffer gave it.
    uint32_t size = 0;
};

struct IndexBuffer : GfxBuffer
{
    IndexBuffer() : GfxBuffer(kGfxBufferIndex) {}
};

struct VertexBuffer : GfxBuffer
{
    VertexBuffer() : GfxBuffer(kGfxBufferVertex) {}
};

struct VertexStream
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// One texture slot of the built-in values: the texture and its dimension, then a word no device
// reads and a signed word; (0, 0, 5, -1) by default.
struct BuiltinTextureSlot
{
    TextureID texture = 0;
    int32_t textureDimension = 0;
    int32_t reserved1 = 5;
    int32_t reserved2 = -1;
};

struct Vector4Values
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// The values shaders read under the built-in names, at the names' indices.
struct BuiltinValuesBlock
{
    BuiltinValuesBlock();
    Vector4Values vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureSlot textures[kBuiltinTextureCount];
};
