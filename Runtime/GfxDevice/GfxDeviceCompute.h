#pragma once
// Records of the device's compute and GPU-skinning operations: compute buffer identifiers,
// compute programs, the uniform and resource descriptions a compute shader hands over, the
// resource bindings of a dispatch, and the GPU skinning pose buffer and job description.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// 1, 2, 3, ... process-wide (0 is no buffer).
using ComputeBufferID = uint32_t;

// Compute-buffer flags: bits 1 and 2 give the buffer a counter (append and consume buffers);
// bit 8 marks a buffer read as draw or dispatch arguments.
enum ComputeBufferFlags : uint32_t
{
    kComputeBufferAppend = 1u << 1,
    kComputeBufferCounter = 1u << 2,
    kComputeBufferDrawIndirect = 1u << 8,
};

// A device's compiled compute program; what it holds is the device's own.
struct ComputeProgram
{
    virtual ~ComputeProgram() = default;
};

enum ComputeUniformType : int32_t
{
    kComputeUniformFloat = 0,
    kComputeUniformInt = 1,
    kComputeUniformUInt = 2,
};

// One uniform of a compute program, as reflected from it and handed back to set its value.
struct ComputeUniformDesc
{
    int32_t nameID = -1;
    int32_t type = kComputeUniformFloat;
    int32_t location = -1;
    int32_t arraySize = 1;
    int32_t rows = 1;
    int32_t columns = 1;
};

// What a device finds in a linked compute program, filled into the compute shader's lists.
struct ComputeProgramResources
{
    struct ConstantBuffer
    {
        int32_t nameID = -1;
        int32_t size = 0;
        std::vector<ComputeUniformDesc> members;
    };
    struct Binding
    {
        int32_t nameID = -1;
        int32_t binding = -1;
    };
    struct Counter
    {
        int32_t first = 4;
        int32_t second = 0;
    };
    struct Texture
    {
        int32_t nameID = -1;
        int32_t unit = -1;
        int32_t sampler = -1;
    };
    std::vector<ComputeUniformDesc> uniforms;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<Binding> uniformBlocks;
    // Binding in the low 16 bits; one counter entry per buffer.
    std::vector<Binding> buffers;
    std::vector<Counter> counters;
    std::vector<Texture> textures;
    std::vector<Binding> randomWriteTextures;
};

// The resources a dispatch binds.
struct ComputeResourceBindings
{
    struct Texture
    {
        TextureID texture = 0;
        int32_t unit = 0;
        int32_t dimension = 2;
        int32_t samplerKind = 0;
    };
    struct Buffer
    {
        ComputeBufferID buffer = 0;
        int32_t bindingPoint = 0;
        int32_t counterBinding = -1;
        int32_t counterOffset = 0;
    };
    // A non-negative binding is a buffer; a negative one a texture at image unit binding & 0x7FFFFFFF.
    struct RandomWrite
    {
        uint32_t resource = 0;
        int32_t binding = 0;
    };
    std::vector<Texture> textures;
    std::vector<Buffer> buffers;
    std::vector<RandomWrite> randomWrites;
};

// Targets that draws may write to: indices 0 to 7, each a texture or a buffer (never both).
constexpr int32_t kMaxRandomWriteTargets = 8;

struct RandomWriteTargets
{
    // -1 when none is set.
    int32_t highestIndex = -1;
    TextureID textures[kMaxRandomWriteTargets] = {};
    ComputeBufferID buffers[kMaxRandomWriteTargets] = {};
};

// The bone matrices of one skinned mesh on the GPU; each device derives its own.
struct GPUSkinPoseBuffer
{
    virtual ~GPUSkinPoseBuffer() = default;
};

// Skinning channel flags: position, normal and tangent.
enum GPUSkinChannels : uint32_t
{
    kGPUSkinPosition = 1u << 0,
    kGPUSkinNormal = 1u << 1,
    kGPUSkinTangent = 1u << 7,
};

// One skinning job: source vertices (with their bone weights) skinned by the pose into the
// destination vertex buffer.
struct GPUSkinningInfo
{
    GfxBuffer* sourceBuffer = nullptr;
    // Where the skin records lie: from sourceOffset in this buffer, or in the source buffer
    // when none is given.
    GfxBuffer* skinBuffer = nullptr;
    uint32_t sourceOffset = 0;
    uint32_t sourceStride = 0;
    GPUSkinPoseBuffer* pose = nullptr;
    GfxBuffer* destinationBuffer = nullptr;
    uint32_t vertexCount = 0;
    // 1, 2 or 4.
    int32_t bonesPerVertex = 4;
    uint32_t channels = kGPUSkinPosition;
    // Runs every queued job after queueing this one.
    bool flush = true;
};
