/*
 * Turns each rendering call into one fixed-size record and appends it to the byte stream of the
 * buffer the recorder was built with; nothing is drawn here. The public methods fill a record from
 * their arguments and hand it to Append, which alone computes offsets, grows the stream and writes
 * bytes. Draws that take a property sheet also store its flat size in the record, and Append
 * writes the sheet itself behind it. Commands lie in the stream in call order.
 */
#include "Runtime/Camera/CommandBuffers/CommandBufferRecorder.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Each of these three helpers sets one way of naming a texture and leaves the other two at their
// neutral values: 0 for the instance, kBuiltinTextureNone for the type and -1 for the temporary
// name.
RenderTargetRef RenderTargetByInstanceID(int32_t instanceID)
{
    return RenderTargetRef{instanceID, kBuiltinTextureNone, -1};
}

RenderTargetRef RenderTargetByBuiltinType(BuiltinTextureType type)
{
    return RenderTargetRef{0, type, -1};
}

RenderTargetRef RenderTargetByTemporaryName(int32_t name)
{
    return RenderTargetRef{0, kBuiltinTextureNone, name};
}

namespace
{
// Taking the destination as a reference to an array keeps its length in the type, so sizeof(out)
// is the full 64 bytes and not the size of a pointer.
void CopyMatrix(const Matrix4x4f& matrix, float (&out)[16])
{
    std::memcpy(out, matrix.m_Data, sizeof(out));
}

// Gives the value for a record's propertyBlockSize, 0 when there is no sheet. It must match the
// block size Append computes from the same sheet, because a reader finds the end of the block
// through the record.
int32_t FlatSizeOf(const ShaderPropertySheet* properties)
{
    return properties ? int32_t(properties->GetFlatSize()) : 0;
}
} // namespace

// Works out all offsets first, then grows the stream once and fills in kind, record and optional
// property block. If the reserve fails it returns before the resize, so no part of the command is
// written. Callers with a sheet must pass the same one they measured for the record. Record types
// are copied as raw bytes, so they have to stay trivially copyable.
template <class Record>
void CommandBufferRecorder::Append(RenderCommandType kind, const Record& record, const ShaderPropertySheet* properties)
{
    dynamic_array<uint8_t, 64>& stream = m_Buffer.m_Stream;
    const size_t start = stream.size();
    // The previous command may end in a property block of any length, so the end of the stream
    // need not be a multiple of 4.
    const size_t kindOffset = AlignStreamOffset(start, 4);
    const size_t recordOffset = RecordOffsetAfterKind(kind, kindOffset + sizeof(int32_t));
    const size_t blockOffset = AlignStreamOffset(recordOffset + sizeof(Record), 4);
    const size_t blockSize = properties ? properties->GetFlatSize() : 0;
    // With the stream at 16 bytes, a plug-in event puts its kind at 16 and its record at 24, and
    // ends at 40. A DrawRenderer there would have its record at 20 and end at 32.
    const size_t end = blockOffset + blockSize;
    // Doubling keeps appends amortised; resize alone would grow to the exact size each time.
    if (end > stream.capacity() && !stream.reserve(std::max(end, stream.capacity() * 2)))
        return;
    stream.resize_uninitialized(end);
    // Fetched after the reserve and resize, since growing can move the storage.
    uint8_t* data = stream.data();
    // The resize leaves the new bytes unset. Clearing them gives the alignment gaps before the
    // kind, the record and the block a defined value.
    std::memset(data + start, 0, end - start);
    const int32_t kindValue = kind;
    std::memcpy(data + kindOffset, &kindValue, sizeof(kindValue));
    std::memcpy(data + recordOffset, &record, sizeof(Record));
    if (properties)
        properties->WriteFlat(data + blockOffset);
}

void CommandBufferRecorder::DrawRenderer(int32_t renderer, int32_t material, int32_t subMeshIndex, int32_t pass)
{
    // The sub-mesh index and pass are stored in 16 bits, so they must lie within -32768 to 32767;
    // the all-passes value -1 survives the narrowing.
    Append(kRenderCommandDrawRenderer, DrawRendererRecord{renderer, material, int16_t(subMeshIndex), int16_t(pass)});
}

void CommandBufferRecorder::DrawMesh(int32_t mesh, const Matrix4x4f& matrix, int32_t material, int32_t subMeshIndex,
                                     int32_t pass, const ShaderPropertySheet* properties)
{
    DrawMeshRecord record{};
    CopyMatrix(matrix, record.matrix);
    record.mesh = mesh;
    record.material = material;
    record.subMeshIndex = int16_t(subMeshIndex);
    record.pass = int16_t(pass);
    record.propertyBlockSize = FlatSizeOf(properties);
    Append(kRenderCommandDrawMesh, record, properties);
}

namespace
{
// The fields the direct and the indirect procedural draws share.
template <class Record>
Record ProceduralRecord(const Matrix4x4f& matrix, int32_t material, int32_t pass, int32_t topology,
                        const ShaderPropertySheet* properties)
{
    // Value initialisation zeroes the fields that differ between the two record types; the caller
    // sets those before it appends. Unlike in the mesh draw, the pass keeps its full 32 bits.
    Record record{};
    CopyMatrix(matrix, record.matrix);
    record.material = material;
    record.pass = pass;
    record.topology = topology;
    record.propertyBlockSize = FlatSizeOf(properties);
    return record;
}
} // namespace

void CommandBufferRecorder::DrawProcedural(const Matrix4x4f& matrix, int32_t material, int32_t pass,
                                           int32_t topology, int32_t vertexCount, int32_t instanceCount,
                                           const ShaderPropertySheet* properties)
{
    auto record = ProceduralRecord<DrawProceduralRecord>(matrix, material, pass, topology, properties);
    record.vertexCount = vertexCount;
    record.instanceCount = instanceCount;
    Append(kRenderCommandDrawProcedural, record, properties);
}

void CommandBufferRecorder::DrawProceduralIndirect(const Matrix4x4f& matrix, int32_t material, int32_t pass,
                                                   int32_t topology, int32_t computeBuffer, int32_t argumentOffset,
                                                   const ShaderPropertySheet* properties)
{
    auto record = ProceduralRecord<DrawProceduralIndirectRecord>(matrix, material, pass, topology, properties);
    record.computeBuffer = computeBuffer;
    record.argumentOffset = argumentOffset;
    Append(kRenderCommandDrawProceduralIndirect, record, properties);
}

void CommandBufferRecorder::SetRenderTarget(const RenderTargetRef& target, int32_t mipLevel, int32_t cubeFace)
{
    Append(kRenderCommandSetRenderTarget, SetRenderTargetRecord{target, mipLevel, cubeFace});
}

void CommandBufferRecorder::SetRenderTargetMulti(const RenderTargetRef* colors, int32_t colorCount,
                                                 const RenderTargetRef& depth, int32_t mipLevel, int32_t cubeFace)
{
    SetRenderTargetMultiRecord record{};
    // A count of 10 is recorded as 8 and a negative one as 0.
    record.colorCount = std::clamp(colorCount, 0, kMaxCommandBufferColorTargets);
    for (int32_t i = 0; i < kMaxCommandBufferColorTargets; ++i)
    {
        // Only entries below the clamped count are read from colors, so the pointer may be null
        // when the count is 0. The remaining slots get the default reference, which names no
        // texture.
        const RenderTargetRef color = i < record.colorCount ? colors[i] : RenderTargetRef{};
        record.colorInstanceIDs[i] = color.instanceID;
        record.colorBuiltinTypes[i] = color.builtinType;
        record.colorTemporaryNames[i] = color.temporaryName;
    }
    record.depth = depth;
    record.mipLevel = mipLevel;
    record.cubeFace = cubeFace;
    Append(kRenderCommandSetRenderTargetMulti, record);
}

void CommandBufferRecorder::Blit(const RenderTargetRef& source, const RenderTargetRef& destination, int32_t material,
                                 int32_t pass)
{
    // The last 0 fills the explicit padding next to the 16-bit pass.
    Append(kRenderCommandBlit, BlitRecord{source, destination, material, int16_t(pass), 0});
}

void CommandBufferRecorder::ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    ClearRenderTargetRecord record{};
    // The size comes from the record's array because the color parameter is really a pointer,
    // despite its [4]; the caller must supply four floats.
    std::memcpy(record.color, color, sizeof(record.color));
    record.clearFlags = clearFlags;
    record.depth = depth;
    record.stencil = stencil;
    Append(kRenderCommandClearRenderTarget, record);
}

void CommandBufferRecorder::GetTemporaryTexture(int32_t name, int32_t width, int32_t height, int32_t depthFormat,
                                                int32_t filterMode, int32_t format, int32_t readWrite,
                                                int32_t antiAliasing)
{
    // The record's order differs from the parameters': format comes before depthFormat and
    // filterMode. All are int32_t, so the compiler would not notice a swap.
    Append(kRenderCommandGetTemporaryTexture,
           GetTemporaryTextureRecord{name, width, height, format, depthFormat, filterMode, readWrite, antiAliasing});
}

void CommandBufferRecorder::ReleaseTemporaryTexture(int32_t name)
{
    Append(kRenderCommandReleaseTemporaryTexture, ReleaseTemporaryTextureRecord{name});
}

void CommandBufferRecorder::SetGlobalFloat(int32_t name, float value)
{
    Append(kRenderCommandSetGlobalFloat, SetGlobalFloatRecord{name, value});
}

void CommandBufferRecorder::SetGlobalVector(int32_t name, const float value[4])
{
    SetGlobalVectorRecord record{name, {}};
    std::memcpy(record.value, value, sizeof(record.value));
    Append(kRenderCommandSetGlobalVector, record);
}

void CommandBufferRecorder::SetGlobalMatrix(int32_t name, const Matrix4x4f& value)
{
    SetGlobalMatrixRecord record{name, {}};
    CopyMatrix(value, record.value);
    Append(kRenderCommandSetGlobalMatrix, record);
}

void CommandBufferRecorder::SetGlobalTexture(int32_t name, const RenderTargetRef& texture)
{
    Append(kRenderCommandSetGlobalTexture, SetGlobalTextureRecord{name, texture});
}

void CommandBufferRecorder::SetShadowSamplingMode(const RenderTargetRef& shadowMap, int32_t mode)
{
    Append(kRenderCommandSetShadowSamplingMode, SetShadowSamplingModeRecord{shadowMap, mode});
}

void CommandBufferRecorder::IssuePluginEvent(PluginEventCallback callback, int32_t eventID)
{
    // The function's address itself goes into the stream, so the recorded bytes mean something
    // only within the running process.
    Append(kRenderCommandIssuePluginEvent, IssuePluginEventRecord{callback, eventID, 0});
}
