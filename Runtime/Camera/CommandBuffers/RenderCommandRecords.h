/*
 * Fixes the byte format of recorded commands and supplies the arithmetic for stepping through
 * them. A reader aligns to 4, reads the kind, finds the record with RecordOffsetAfterKind, and
 * gets its length from RecordSize. It then aligns to 4 again and skips PropertyBlockSize bytes to
 * reach the end of the command. A new command needs a kind, a record and a RecordSize case, plus a
 * PropertyBlockSize branch if it carries properties.
 */
#pragma once
// The command stream's layout: each command is a 32-bit kind at a multiple of 4 followed by its
// record (the plug-in event's record at a multiple of 8); draws that carry properties are followed
// by the flat property sheet at the next multiple of 4. The recorder writes these records and
// Execute reads them back, so both share these definitions.
#include <cstddef>
#include <cstdint>
#include <cstring>

// The fixed underlying type makes a kind exactly four bytes in the stream. Writer and reader must
// agree on these values.
enum RenderCommandType : int32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandSetRenderTarget = 4,
    kRenderCommandSetRenderTargetMulti = 5,
    kRenderCommandBlit = 6,
    kRenderCommandClearRenderTarget = 7,
    kRenderCommandGetTemporaryTexture = 8,
    kRenderCommandReleaseTemporaryTexture = 9,
    kRenderCommandSetGlobalFloat = 10,
    kRenderCommandSetGlobalVector = 11,
    kRenderCommandSetGlobalMatrix = 12,
    kRenderCommandSetGlobalTexture = 13,
    kRenderCommandSetShadowSamplingMode = 14,
    kRenderCommandIssuePluginEvent = 15,
    // One past the last kind and not a command itself; RecordSize gives 0 for it. It has to grow
    // when a kind is added.
    kRenderCommandTypeCount = 16,
};

// Textures the current camera's frame provides; any other value names none.
enum BuiltinTextureType : int32_t
{
    kBuiltinTextureNone = 0,
    kBuiltinTextureCurrentActive = 1,
    kBuiltinTextureCameraTarget = 2,
    kBuiltinTextureDepth = 3,
    kBuiltinTextureDepthNormals = 4,
    kBuiltinTextureDeferredDepth = 5,
    kBuiltinTextureDeferredBasePassDepth = 6,
    kBuiltinTexturePrepassNormalsSpec = 7,
    kBuiltinTexturePrepassLight = 8,
    kBuiltinTexturePrepassLightSpec = 9,
    kBuiltinTextureGBuffer0 = 10,
    kBuiltinTextureGBuffer1 = 11,
    kBuiltinTextureGBuffer2 = 12,
    kBuiltinTextureGBuffer3 = 13,
    kBuiltinTextureReflections = 14,
};
// The highest type, 14, plus one, so a table of this size can be indexed directly by type, with
// slot 0 standing for none.
constexpr int32_t kBuiltinTextureSlotCount = 15;

// A texture by instance identifier, by built-in type, or by the name of a held temporary.
struct RenderTargetRef
{
    // The defaults together name no texture. The neutral temporary name is -1, not 0, so 0 remains
    // usable as a name.
    int32_t instanceID = 0;
    int32_t builtinType = kBuiltinTextureNone;
    int32_t temporaryName = -1;
};

// Sets the length of three arrays in SetRenderTargetMultiRecord, so changing it changes that
// record's size and trips its assertion.
constexpr int32_t kMaxCommandBufferColorTargets = 8;
// Pass -1 draws every pass.
constexpr int32_t kCommandBufferAllPasses = -1;

struct DrawRendererRecord
{
    int32_t renderer;
    int32_t material;
    int16_t subMeshIndex;
    int16_t pass;
};

struct DrawMeshRecord
{
    float matrix[16];
    int32_t mesh;
    int32_t material;
    int16_t subMeshIndex;
    int16_t pass;
    // Bytes of flat properties behind the record, 0 for none. It sits at offset 76 here but at 84
    // in both procedural records.
    int32_t propertyBlockSize;
};

struct DrawProceduralRecord
{
    float matrix[16];
    int32_t material;
    int32_t pass;
    int32_t topology;
    int32_t vertexCount;
    int32_t instanceCount;
    int32_t propertyBlockSize;
};

struct DrawProceduralIndirectRecord
{
    float matrix[16];
    int32_t material;
    int32_t pass;
    int32_t topology;
    int32_t computeBuffer;
    int32_t argumentOffset;
    int32_t propertyBlockSize;
};

struct SetRenderTargetRecord
{
    RenderTargetRef target;
    int32_t mipLevel;
    int32_t cubeFace;
};

struct SetRenderTargetMultiRecord
{
    // Number of leading slots in use, 0 to 8. The three arrays run in parallel: index i in each of
    // them describes the same colour target.
    int32_t colorCount;
    int32_t colorInstanceIDs[kMaxCommandBufferColorTargets];
    int32_t colorBuiltinTypes[kMaxCommandBufferColorTargets];
    int32_t colorTemporaryNames[kMaxCommandBufferColorTargets];
    RenderTargetRef depth;
    int32_t mipLevel;
    int32_t cubeFace;
};

struct BlitRecord
{
    RenderTargetRef source;
    RenderTargetRef destination;
    int32_t material;
    int16_t pass;
    // Spelled out so that the record has no hidden padding, whose bytes would be copied into the
    // stream with unspecified values.
    int16_t padding;
};

struct ClearRenderTargetRecord
{
    float color[4];
    uint32_t clearFlags;
    float depth;
    int32_t stencil;
};

struct GetTemporaryTextureRecord
{
    int32_t name;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t depthFormat;
    int32_t filterMode;
    int32_t readWrite;
    int32_t antiAliasing;
};

struct ReleaseTemporaryTextureRecord
{
    int32_t name;
};

struct SetGlobalFloatRecord
{
    int32_t name;
    float value;
};

struct SetGlobalVectorRecord
{
    int32_t name;
    float value[4];
};

struct SetGlobalMatrixRecord
{
    int32_t name;
    float value[16];
};

struct SetGlobalTextureRecord
{
    int32_t name;
    RenderTargetRef texture;
};

struct SetShadowSamplingModeRecord
{
    RenderTargetRef shadowMap;
    int32_t mode;
};

using PluginEventCallback = void (*)(int32_t eventID);
struct IssuePluginEventRecord
{
    // The only pointer in any record, and the reason this kind is aligned to 8 while the others
    // need just 4.
    PluginEventCallback callback;
    int32_t eventID;
    int32_t padding;
};

// These sizes are part of the stream format, so a field added or widened by accident stops the
// build here. For example, the mesh draw is 64 bytes of matrix, two 4-byte identifiers, two 2-byte
// fields and a 4-byte size, 80 in all.
static_assert(sizeof(RenderTargetRef) == 12);
static_assert(sizeof(DrawRendererRecord) == 12);
static_assert(sizeof(DrawMeshRecord) == 80);
static_assert(sizeof(DrawProceduralRecord) == 88);
static_assert(sizeof(DrawProceduralIndirectRecord) == 88);
static_assert(sizeof(SetRenderTargetRecord) == 20);
static_assert(sizeof(SetRenderTargetMultiRecord) == 120);
static_assert(sizeof(BlitRecord) == 32);
static_assert(sizeof(ClearRenderTargetRecord) == 28);
static_assert(sizeof(GetTemporaryTextureRecord) == 32);
static_assert(sizeof(ReleaseTemporaryTextureRecord) == 4);
static_assert(sizeof(SetGlobalFloatRecord) == 8);
static_assert(sizeof(SetGlobalVectorRecord) == 20);
static_assert(sizeof(SetGlobalMatrixRecord) == 68);
static_assert(sizeof(SetGlobalTextureRecord) == 16);
static_assert(sizeof(SetShadowSamplingModeRecord) == 16);
// Holds with 8-byte pointers: 8 + 4 + 4. With 4-byte pointers the record would be 12 bytes.
static_assert(sizeof(IssuePluginEventRecord) == 16);

// Rounds up to the next multiple of alignment, which must be a power of two for the mask to work.
// With alignment 4, 13 becomes 16 and 16 stays 16.
constexpr size_t AlignStreamOffset(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) & ~(alignment - 1);
}
// Where a kind's record starts, given the offset just past the kind.
constexpr size_t RecordOffsetAfterKind(int32_t kind, size_t offsetAfterKind)
{
    // A kind at 16 ends at 20, so the event's record moves to 24; a kind at 20 ends at 24 and
    // needs no gap. Writer and reader both have to use this rule, or the record would be read from
    // the wrong place.
    return kind == kRenderCommandIssuePluginEvent ? AlignStreamOffset(offsetAfterKind, 8) : offsetAfterKind;
}

// The record size of a kind; 0 for a kind that is not one.
inline size_t RecordSize(int32_t kind)
{
    // The size covers the record alone, without the kind, alignment gaps or property block. No
    // record is empty, so 0 is unambiguous; a reader that gets it cannot locate the next command.
    switch (kind)
    {
        case kRenderCommandDrawRenderer: return sizeof(DrawRendererRecord);
        case kRenderCommandDrawMesh: return sizeof(DrawMeshRecord);
        case kRenderCommandDrawProcedural: return sizeof(DrawProceduralRecord);
        case kRenderCommandDrawProceduralIndirect: return sizeof(DrawProceduralIndirectRecord);
        case kRenderCommandSetRenderTarget: return sizeof(SetRenderTargetRecord);
        case kRenderCommandSetRenderTargetMulti: return sizeof(SetRenderTargetMultiRecord);
        case kRenderCommandBlit: return sizeof(BlitRecord);
        case kRenderCommandClearRenderTarget: return sizeof(ClearRenderTargetRecord);
        case kRenderCommandGetTemporaryTexture: return sizeof(GetTemporaryTextureRecord);
        case kRenderCommandReleaseTemporaryTexture: return sizeof(ReleaseTemporaryTextureRecord);
        case kRenderCommandSetGlobalFloat: return sizeof(SetGlobalFloatRecord);
        case kRenderCommandSetGlobalVector: return sizeof(SetGlobalVectorRecord);
        case kRenderCommandSetGlobalMatrix: return sizeof(SetGlobalMatrixRecord);
        case kRenderCommandSetGlobalTexture: return sizeof(SetGlobalTextureRecord);
        case kRenderCommandSetShadowSamplingMode: return sizeof(SetShadowSamplingModeRecord);
        case kRenderCommandIssuePluginEvent: return sizeof(IssuePluginEventRecord);
        default: return 0;
    }
}

// The byte length of the property block that follows a draw record, from the record itself.
inline int32_t PropertyBlockSize(int32_t kind, const uint8_t* record)
{
    // Kinds without a property block keep this 0. For the three draws, record must point at the
    // start of a complete record of the given kind. The field is copied out with memcpy because
    // the stream is plain bytes, not typed objects.
    int32_t size = 0;
    if (kind == kRenderCommandDrawMesh)
        std::memcpy(&size, record + offsetof(DrawMeshRecord, propertyBlockSize), sizeof(size));
    else if (kind == kRenderCommandDrawProcedural)
        std::memcpy(&size, record + offsetof(DrawProceduralRecord, propertyBlockSize), sizeof(size));
    else if (kind == kRenderCommandDrawProceduralIndirect)
        std::memcpy(&size, record + offsetof(DrawProceduralIndirectRecord, propertyBlockSize), sizeof(size));
    // For a mesh draw at offset 0 with a 10-byte sheet, the record spans 4 to 84 and the block 84
    // to 94, so the next kind is at 96.
    return size;
}
