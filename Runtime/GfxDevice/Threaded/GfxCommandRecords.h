#pragma once
// The fixed parts of the records whose fields are more than one value, as both sides reserve
// them. Pointers are 64-bit; structures the device interface already has cross whole, at their
// landed sizes.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

struct GfxClearRecord
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};

struct GfxTexturesRecord
{
    int32_t stage;
    int32_t count;
};

struct GfxTextureParamsRecord
{
    TextureID texture;
    int32_t dimension;
    int32_t filterMode;
    int32_t wrapMode;
    int32_t anisotropy;
    int32_t colorSpace;
    int32_t depthCompareMode;
    float mipBias;
    uint8_t hasMipmaps;
    uint8_t zero[3];
};

struct GfxUploadTexture2DRecord
{
    TextureID texture;
    int32_t dimension;
    uint32_t size;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t usageMode;
    int32_t colorSpace;
};

// The pixels follow as a payload, never handed over.
struct GfxUploadSubDataRecord
{
    TextureID texture;
    uint32_t size;
    int32_t mipLevel;
    int32_t x, y, width, height;
    int32_t format;
};

struct GfxUploadCubeRecord
{
    TextureID texture;
    uint32_t size;
    int32_t faceWidth;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};

struct GfxUpload3DRecord
{
    TextureID texture;
    uint32_t size;
    int32_t width, height, depth;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};

// Byte 0: the reader signals the present semaphore; byte 1: a target surface pointer follows.
struct GfxPresentRecord
{
    uint8_t signal;
    uint8_t hasTarget;
    uint8_t zero[2];
    uint32_t serial;
};

struct GfxReadbackRecord
{
    const ImageReference* image;
    int32_t x, y, width, height, destinationX, destinationY;
    uint8_t* result;
};

struct GfxUpdateBufferRecord
{
    GfxBuffer* buffer;
    int32_t usage;
    int32_t mode;
    uint64_t size;
    uint32_t flags;
    uint32_t hasData;
};

struct GfxEndBufferWriteRecord
{
    GfxBuffer* buffer;
    uint64_t offset;
    uint64_t size;
};

struct GfxDrawBuffersRecord
{
    GfxBuffer* indexBuffer;
    int32_t streamCount;
    int32_t rangeCount;
    const VertexDeclaration* declaration;
    ChannelAssignments channels;
    uint32_t unused;
};

// A blocking program creation: the worker writes the program into the result slot.
struct GfxCreateGpuProgramRecord
{
    int32_t programType;
    uint32_t unused0;
    const char* source;
    uint32_t sourceSize;
    uint32_t unused1;
    GpuProgramOutput* output;
    GpuProgram** result;
};

struct GfxSurfacePairRecord
{
    RenderSurfaceBase* first;
    RenderSurfaceBase* second;
};

struct GfxGrabRecord
{
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    int32_t x, y, width, height;
};

// The result byte is pre-set to 0; the worker writes 1 when the capture succeeded.
struct GfxCaptureRecord
{
    int32_t x, y, width, height;
    uint8_t* destination;
    uint8_t* result;
};

struct GfxNativeTextureRecord
{
    TextureID texture;
    uint32_t unused;
    uint64_t nativeTexture;
    int32_t dimension;
    uint8_t zero[4];
};

// The object a name is given to; the name's length with its NUL, then the name.
struct GfxObjectNameRecord
{
    const void* object;
    uint32_t length;
    uint32_t unused;
};

constexpr int32_t kShaderStageSlots = 6;

// The programs of a pass by stage; each stage with a program is followed by its prepared values
// (a byte count and the bytes).
struct GfxShadersRecord
{
    GpuProgram* programs[kShaderStageSlots];
    const GpuProgramParameters* parameters[kShaderStageSlots];
};

// The dynamic vertex buffer's chunk, as the client's buffer handed it out.
struct GfxDynamicChunkRecord
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t topology;
    int32_t chunkId;
    int32_t frame;
};

// The draw ranges one dynamic-buffer draw may cross with.
constexpr uint32_t kMaxDynamicDrawRanges = 1 << 16;

// Followed by the draw ranges, streamed.
struct GfxDynamicDrawRecord
{
    ChannelAssignments channels;
    uint32_t channelMask;
    const VertexDeclaration* declaration;
    int32_t chunkId;
    int32_t frame;
    uint32_t rangeCount;
};

static_assert(sizeof(GfxClearRecord) == 28 && sizeof(GfxShadersRecord) == 96 && sizeof(GfxTexturesRecord) == 8 &&
                  sizeof(GfxTextureBinding) == 12 &&
                  sizeof(GfxPresentRecord) == 8 && sizeof(GfxReadbackRecord) == 40 &&
                  sizeof(GfxUpdateBufferRecord) == 32 && sizeof(GfxEndBufferWriteRecord) == 24 &&
                  sizeof(GfxDrawBuffersRecord) == 64 && sizeof(VertexStream) == 16 && sizeof(DrawBuffersRange) == 28 &&
                  sizeof(VertexChannelsLayout) == 32 && sizeof(RenderTargetSet) == 112 && sizeof(Matrix4x4f) == 64 &&
                  sizeof(GfxRect) == 16 && sizeof(GfxDynamicChunkRecord) == 24 && sizeof(GfxDynamicDrawRecord) == 64 &&
                  sizeof(GfxCreateGpuProgramRecord) == 40 && sizeof(GfxGrabRecord) == 32 &&
                  sizeof(GfxCaptureRecord) == 32 && sizeof(GfxNativeTextureRecord) == 24 &&
                  sizeof(GfxObjectNameRecord) == 16 && sizeof(GfxSurfacePairRecord) == 16 &&
                  sizeof(GfxUploadSubDataRecord) == 32 && sizeof(GfxUploadCubeRecord) == 24 &&
                  sizeof(GfxUpload3DRecord) == 32,
              "the records cross the ring at these sizes");
