#pragma once
// GPU programs of the Metal device and the ring of constant buffers their values go into. A
// program is Metal shading-language source compiled when it is loaded; its entry point is
// "xlatMtlMain". Uniform values are written into a per-draw block of a large shared buffer, one
// 256-byte aligned part per stage; after a draw the block is carried forward as a copy, so the
// GPU never reads bytes the CPU rewrites and the CPU never waits. The copy is made when the
// block is first written: draws that change no value bind the bytes they were carried from.
#include <array>
#include <cstdint>
#include <string>

#include "Host/Metal/Metal.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class GfxDeviceMetal;

// Program types the shader data gives Metal programs.
enum GpuProgramMetalType : int32_t
{
    kGpuProgramMetalVertex = 23,
    kGpuProgramMetalFragment = 24,
};

enum MetalShaderStage : int32_t
{
    kMetalStageNone = 0,
    kMetalStageVertex = 1,
    kMetalStageFragment = 2,
    kMetalStageCount = 6,
};

// Compiles the source: the library, even when the compiler warned; the description and reason
// of an error and the source are printed.
mtl::LibraryRef NewMetalLibraryFromSource(const char* source, size_t length);

class GpuProgramMetal final : public GpuProgram
{
public:
    GpuProgramMetal(GfxDeviceMetal& device, int32_t programType, const char* source, size_t length);

    void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* values) override;
    // Writes the constant-buffer values of the stream into the stage's part of the current block
    // and binds the textures; returns the position after the textures.
    const uint8_t* ApplyValues(const GpuProgramParameters& parameters, const uint8_t* values);

    int32_t GetStage() const { return m_Stage; }
    const mtl::FunctionRef& GetFunction() const { return m_Function; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name ? name : ""; }

private:
    bool FindEntryPoint(const mtl::LibraryRef& library, const char* name);

    GfxDeviceMetal& m_Device;
    std::string m_Name;
    mtl::FunctionRef m_Function;
    int32_t m_Stage = kMetalStageNone;
};

constexpr int32_t kMetalConstantBufferSize = 524288;
constexpr int32_t kMetalConstantAlignment = 256;

class MetalConstantBufferRing
{
public:
    // Frame start: the next slot, reused when the GPU has completed the frame that last took it.
    void Advance();
    void BeginProgramBlock();
    void ReserveStage(int32_t stage, int32_t size);
    void EnsureSpace();
    void BindStage(mtl::RenderCommandEncoder& encoder, int32_t stage) const;
    // After a draw: the block stays for the GPU and a copy becomes the current block.
    void CommitDrawBlock();
    // Where the stage's constants of the current block start, to be written: a block carried
    // forward gets its copy first.
    uint8_t* StageData(int32_t stage)
    {
        if (m_CarriedFrom >= 0)
            CopyCarriedBlock();
        return m_Contents + m_Position + m_StageOffsets[size_t(stage)];
    }
    void Release();

    int32_t GetPosition() const { return m_Position; }
    int32_t GetPendingSize() const { return m_PendingSize; }
    int32_t GetStageOffset(int32_t stage) const { return m_StageOffsets[size_t(stage)]; }
    const mtl::BufferRef& GetCurrentBuffer() const { return m_Buffers[size_t(m_Slot)]; }

private:
    // A fresh buffer also when the slot's frame has completed: the block overflows mid-frame,
    // and the slot's buffer holds this frame's earlier blocks.
    void Acquire(bool fresh);
    void CopyCarriedBlock();
    // The start of the bytes the current block holds: itself, or the block it was carried
    // forward from while no value has been written since.
    int32_t FilledBlock() const { return m_CarriedFrom >= 0 ? m_CarriedFrom : m_Position; }

    int32_t m_Position = 0;
    std::array<int32_t, kMetalStageCount> m_StageOffsets{};
    int32_t m_PendingSize = 0;
    std::array<mtl::BufferRef, 4> m_Buffers{};
    uint8_t* m_Contents = nullptr;
    int32_t m_Slot = 0;
    std::array<int32_t, 4> m_Stamps{};
    // The block of the current buffer whose bytes the current block still owes a copy of, or
    // -1 when it holds its own.
    int32_t m_CarriedFrom = -1;
};
