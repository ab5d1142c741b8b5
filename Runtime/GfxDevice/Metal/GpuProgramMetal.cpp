/*
 * Compiles Metal shader source into a vertex or fragment function and streams shader constants
 * into a ring of four buffer slots. For a new program, a block is begun, space is reserved per
 * stage and room is ensured; ApplyValues then decodes the packed value table into that memory
 * before continuing with the texture bindings. After a draw, CommitDrawBlock moves on to new space
 * and carries the old contents over, so parameters that the next draw leaves unchanged keep their
 * values. Frame stamps decide when a slot's buffer may be written again.
 */
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"

namespace
{
constexpr const char* kMetalEntryPoint = "xlatMtlMain";

void PrintSource(const char* source, size_t length)
{
    const std::string text(source, length);
    ConsolePrintLongText(text.c_str(), -1);
}

int32_t AlignConstants(int32_t size)
{
    // The mask rounds up only for a power-of-two alignment. With 256, for instance, 300 becomes
    // 512 and 512 stays 512.
    return (size + kMetalConstantAlignment - 1) & ~(kMetalConstantAlignment - 1);
}

// Toward zero, clamped into the integer type's range (NaN gives 0).
int64_t TruncateInRange(float value, double lowest, double highest)
{
    // Only NaN differs from itself. It must leave here, because clamp would pass it through and
    // converting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // Working in double keeps limits such as 2147483647 exact, which float cannot represent.
    return int64_t(std::clamp(std::trunc(double(value)), lowest, highest));
}

// Writes n components of the value in the parameter's data type; integers are truncated
// toward zero, negative values become 0 for the unsigned matrix form.
void WriteComponents(uint8_t* destination, const float* values, int32_t count, uint8_t dataType, bool unsignedShorts)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float value = values[i];
        switch (dataType)
        {
        case kShaderParamFloat: std::memcpy(destination + i * 4, &value, 4); break;
        case kShaderParamBool: destination[i] = value != 0.0f ? 1 : 0; break;
        case kShaderParamHalf:
        {
            const uint16_t half = FloatToHalf(value);
            std::memcpy(destination + i * 2, &half, 2);
            break;
        }
        case kShaderParamShort:
        {
            // In the signed form -1 is stored as 0xFFFF; in the unsigned form it becomes 0, and
            // 70000 becomes 65535.
            const uint16_t converted = unsignedShorts ? uint16_t(TruncateInRange(value, 0.0, 65535.0))
                                                      : uint16_t(int16_t(TruncateInRange(value, -32768.0, 32767.0)));
            std::memcpy(destination + i * 2, &converted, 2);
            break;
        }
        default:
        {
            const int32_t converted = int32_t(TruncateInRange(value, -2147483648.0, 2147483647.0));
            std::memcpy(destination + i * 4, &converted, 4);
            break;
        }
        }
    }
}
} // namespace

mtl::LibraryRef NewMetalLibraryFromSource(const char* source, size_t length)
{
    const mtl::DeviceRef& device = GetMetalContext().device;
    if (!device || !source)
        return nullptr;
    mtl::ErrorRef error;
    mtl::LibraryRef library = device->NewLibraryWithSource(std::string(source, length), error);
    // Metal can report warnings through the error object while still returning a usable library,
    // so an error is logged but does not decide the result.
    if (error)
    {
        const std::string& description =
            error->localizedDescription.empty() ? std::string("<unknown>") : error->localizedDescription;
        ConsolePrint("%s\n%s\n\n", description.c_str(), error->localizedFailureReason.c_str());
        PrintSource(source, length);
    }
    return library;
}

GpuProgramMetal::GpuProgramMetal(GfxDeviceMetal& device, int32_t programType, const char* source, size_t length)
    : m_Device(device)
{
    if (GetMetalContext().debugLog)
    {
        ConsolePrint("CreateFromShaderLangSource %p\n", static_cast<void*>(this));
        PrintSource(source, length);
    }
    // Every program type other than vertex is treated as fragment.
    m_Stage = programType == kGpuProgramMetalVertex ? kMetalStageVertex : kMetalStageFragment;
    if (!FindEntryPoint(NewMetalLibraryFromSource(source, length), kMetalEntryPoint))
        m_NotSupported = true;
}

bool GpuProgramMetal::FindEntryPoint(const mtl::LibraryRef& library, const char* name)
{
    if (!library)
        return false;
    m_Function = library->NewFunctionWithName(name);
    if (!m_Function)
    {
        ConsolePrint("Metal: Failed to get shader entry point '%s'\n", name);
        return false;
    }
    return true;
}

void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* values)
{
    ApplyValues(parameters, values);
}

// After a leading int32, the table holds entries of an int32 index followed by 4 or 16 floats,
// closed by kGpuProgramValuesEnd. Texture bindings follow, so the cursor has to advance by exactly
// what each entry occupies.
const uint8_t* GpuProgramMetal::ApplyValues(const GpuProgramParameters& parameters, const uint8_t* values)
{
    int32_t entry = 0;
    // The value table outside constant buffers is empty for Metal programs: its end marker.
    values += sizeof(int32_t);
    const auto& buffers = parameters.GetConstantBuffers();
    if (!buffers.empty())
    {
        const GpuProgramParameters::ConstantBuffer& constants = buffers.front();
        uint8_t* destination = m_Device.GetConstantRing().StageData(m_Stage);
        for (std::memcpy(&entry, values, 4), values += 4; entry != kGpuProgramValuesEnd;
             std::memcpy(&entry, values, 4), values += 4)
        {
            if (entry < 0 || size_t(entry) >= constants.values.size())
                break;
            const GpuProgramParameters::ValueParameter& parameter = constants.values[size_t(entry)];
            const bool matrix = parameter.isMatrix || parameter.count > 1;
            float floats[16];
            // The table stores full floats whatever the parameter's data type or column count;
            // narrowing happens only on writing.
            std::memcpy(floats, values, matrix ? 64 : 16);
            // Advancing before the range check keeps the cursor on the next entry even when this
            // one is skipped.
            values += matrix ? 64 : 16;
            const int32_t components = matrix ? 16 : std::min<int32_t>(parameter.columns, 4);
            // In a 64-byte buffer, a parameter at offset 48 has 16 bytes left: a float4 fits
            // exactly, while a half matrix needs 32 and is skipped.
            const int32_t limit = constants.size - parameter.registerIndex;
            const int32_t bytes = components * (parameter.dataType == kShaderParamBool    ? 1
                                                : parameter.dataType == kShaderParamHalf ? 2
                                                : parameter.dataType == kShaderParamShort ? 2
                                                                                          : 4);
            // A parameter reaching past its constant buffer is not written.
            if (parameter.registerIndex < 0 || bytes > limit)
                continue;
            // The matrix flag also selects unsigned shorts, so arrays with a count above 1 get
            // that conversion too.
            WriteComponents(destination + parameter.registerIndex, floats, components, parameter.dataType, matrix);
        }
    }
    return ApplyTextureBindings(values, m_Device, m_Stage);
}

void MetalConstantBufferRing::Advance()
{
    m_Slot = (m_Slot + 1) % 4;
    Acquire(false);
    // Acquire leaves the block layout alone because EnsureSpace and CommitDrawBlock rely on
    // keeping it, so a new slot has to clear it here.
    m_StageOffsets = {};
    m_PendingSize = 0;
}

void MetalConstantBufferRing::Acquire(bool fresh)
{
    MetalContext& context = GetMetalContext();
    const int32_t frame = context.frameCounter.load(std::memory_order_acquire);
    mtl::BufferRef& buffer = m_Buffers[size_t(m_Slot)];
    // A buffer stamped with frame 7 is reused only once frame 7 has completed. Until then the GPU
    // may still read it, so the slot gets a new buffer instead of overwriting the old bytes.
    if (fresh || !buffer || context.lastCompletedFrame.load(std::memory_order_acquire) < m_Stamps[size_t(m_Slot)])
    {
        buffer = context.device ? context.device->NewBufferWithLength(kMetalConstantBufferSize, 0) : nullptr;
        if (buffer)
        {
            char label[32];
            std::snprintf(label, sizeof(label), "ConstBuffer_%i", frame);
            buffer->label = label;
        }
    }
    m_Stamps[size_t(m_Slot)] = frame;
    m_Contents = buffer ? static_cast<uint8_t*>(buffer->Contents()) : nullptr;
    m_Position = 0;
    m_CarriedFrom = -1;
}

void MetalConstantBufferRing::BeginProgramBlock()
{
    // The old size has to be added before it is cleared, so that the new block starts beyond the
    // previous one.
    m_Position += m_PendingSize;
    m_PendingSize = 0;
    m_StageOffsets = {};
    m_CarriedFrom = -1;
}

void MetalConstantBufferRing::ReserveStage(int32_t stage, int32_t size)
{
    // The owed copy has the size of the block it was carried from.
    if (m_CarriedFrom >= 0)
        CopyCarriedBlock();
    // With an alignment of 256, stages of 100 and 300 bytes get offsets 0 and 256, and the block
    // grows to 768.
    m_StageOffsets[size_t(stage)] = m_PendingSize;
    m_PendingSize = (m_PendingSize + size + kMetalConstantAlignment - 1) & ~(kMetalConstantAlignment - 1);
}

// Has to run before values are written: switching buffers here copies nothing. Stage offsets stay
// valid because they are relative to the block's start.
void MetalConstantBufferRing::EnsureSpace()
{
    m_PendingSize = AlignConstants(m_PendingSize);
    if (m_Position + m_PendingSize > kMetalConstantBufferSize)
        Acquire(true);
}

void MetalConstantBufferRing::BindStage(mtl::RenderCommandEncoder& encoder, int32_t stage) const
{
    const mtl::BufferRef& buffer = GetCurrentBuffer();
    // After a commit m_Position already points at space for the next block, so it cannot serve as
    // the bind offset by itself.
    const int32_t block = FilledBlock();
    if (stage == kMetalStageVertex)
        encoder.SetVertexBuffer(buffer, uint64_t(block + m_StageOffsets[kMetalStageVertex]), 0);
    else
        encoder.SetFragmentBuffer(buffer, uint64_t(block + m_StageOffsets[kMetalStageFragment]), 0);
}

void MetalConstantBufferRing::CommitDrawBlock()
{
    if (m_PendingSize <= 0 || !m_Contents)
        return;
    const int32_t filled = FilledBlock();
    m_Position += m_PendingSize;
    // Checks room for the next block. If the committed block was at 1024 with size 512, the next
    // would occupy 1536 to 2048. A deferred copy works only within one buffer, so without room the
    // copy is made at once.
    if (m_Position + m_PendingSize <= kMetalConstantBufferSize)
    {
        // The copy waits for the first write: the bytes the GPU reads stay where they are, and
        // a run of draws that change nothing copies nothing.
        m_CarriedFrom = filled;
        return;
    }
    // The old buffer stays alive for the copy (and for the GPU through the encoder).
    const mtl::BufferRef old = GetCurrentBuffer();
    // Taken before Acquire, which replaces m_Contents and resets m_Position to 0.
    const uint8_t* block = m_Contents + filled;
    Acquire(true);
    if (m_Contents)
        std::memcpy(m_Contents, block, size_t(m_PendingSize));
}

void MetalConstantBufferRing::CopyCarriedBlock()
{
    std::memcpy(m_Contents + m_Position, m_Contents + m_CarriedFrom, size_t(m_PendingSize));
    // Clearing the marker limits the copy to one per commit; m_Position stays, so later writes
    // land in the copied block.
    m_CarriedFrom = -1;
}

void MetalConstantBufferRing::Release()
{
    m_Buffers = {};
    // The pointer refers to memory of the buffers just dropped; while it is null, CommitDrawBlock
    // does nothing.
    m_Contents = nullptr;
}
