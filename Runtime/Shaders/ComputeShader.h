#pragma once
// The compute shader asset (class 72): compiled compute kernels for several renderers. Loading
// picks the variant for the running device (appending an empty one when none fits), creates a
// device program per kernel, lets the device reflect its resources, builds each kernel's binding
// tables and lays the constant buffers out back to back in one zeroed block. Clean-up destroys
// the device objects; nothing dispatches kernels yet.
//
// Main thread only, except reading: property names read on the loading thread get their
// identifiers when the shader wakes on the main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceCompute.h"
#include "Runtime/Shaders/StoredPropertyName.h"

class ClassRegistry;

constexpr int32_t kComputeShaderSlots = 16;

struct ComputeBufferCounter
{
    int32_t bindpoint = 0;
    int32_t offset = 0;

    static const char* GetTypeString() { return "ComputeBufferCounter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderResource
{
    StoredPropertyName name;
    StoredPropertyName generatedName;
    int32_t bindPoint = 0;
    ComputeBufferCounter counter;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderParam
{
    StoredPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderCB
{
    StoredPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderKernel
{
    StoredPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code;

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderVariant
{
    int32_t targetRenderer = 0;
    // The GL level for the OpenGL family (1-4 OpenGL ES, 6-13 desktop); not compared otherwise.
    int32_t targetLevel = 0;
    std::vector<ComputeShaderKernel> kernels;
    std::vector<ComputeShaderCB> constantBuffers;
    // False: the device rebuilds the kernel's resource lists from the compiled program.
    bool resourcesResolved = false;

    static const char* GetTypeString() { return "ComputeShaderVariant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One kernel of the chosen variant at run time; slot j of a table belongs to entry j of the
// kernel's list of that kind.
struct ComputeKernelRuntime
{
    ComputeProgram* program = nullptr;
    int32_t cbBindPoints[kComputeShaderSlots] = {};
    int32_t textureBindPoints[kComputeShaderSlots] = {};
    int32_t textureIds[kComputeShaderSlots] = {};
    int32_t textureDimensions[kComputeShaderSlots] = {};
    uint32_t samplerBindings[kComputeShaderSlots] = {};
    int32_t inBufferBindPoints[kComputeShaderSlots] = {};
    ComputeBufferCounter inBufferCounters[kComputeShaderSlots];
    int32_t inBufferHandles[kComputeShaderSlots] = {};
    int32_t outBindPoints[kComputeShaderSlots] = {};
    ComputeBufferCounter outCounters[kComputeShaderSlots];
    int32_t outBufferHandles[kComputeShaderSlots] = {};
    int32_t outTextureIds[kComputeShaderSlots] = {};
    int32_t outTextureDimensions[kComputeShaderSlots] = {};
    std::vector<ComputeShaderParam> uniforms;
};

class ComputeShader : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(ComputeShader, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ComputeShader(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Releases what an earlier load made, then builds the run-time data anew.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Cleanup() override;

    // The variant for the running device; an empty one is appended when none fits.
    ComputeShaderVariant& GetCompatibleVariant();
    void CreateRuntimeData();
    void DestroyRuntimeData();
    void FreeRuntimeData();

    std::vector<ComputeShaderVariant>& GetVariants() { return m_Variants; }
    int32_t GetKernelCount() const { return int32_t(m_Kernels.size()); }
    const ComputeKernelRuntime& GetKernel(int32_t index) const { return m_Kernels[size_t(index)]; }
    int32_t GetConstantBufferOffset(int32_t slot) const { return m_CBOffsets[slot]; }
    int32_t GetConstantBufferSize(int32_t slot) const { return m_CBSizes[slot]; }
    const std::vector<uint8_t>& GetConstantBufferData() const { return m_CBData; }

protected:
    ~ComputeShader() override { FreeRuntimeData(); }

private:
    // The identifiers of the names a read off the main thread kept as texts.
    void ResolvePropertyNames();
    // Kernel lists and constant buffers from what the device reflected of the kernel's program.
    static void TakeResolvedResources(const ComputeProgramResources& resources, ComputeShaderVariant& variant,
                                      ComputeShaderKernel& kernel, ComputeKernelRuntime& runtime);
    static void BuildBindingTables(const ComputeShaderVariant& variant, const ComputeShaderKernel& kernel,
                                   ComputeKernelRuntime& runtime);

    std::vector<ComputeShaderVariant> m_Variants;
    std::vector<ComputeKernelRuntime> m_Kernels;
    std::vector<uint8_t> m_CBData;
    int32_t m_CBOffsets[kComputeShaderSlots] = {};
    int32_t m_CBSizes[kComputeShaderSlots] = {};
    ComputeBufferID m_CBHandles[kComputeShaderSlots] = {};
};

void RegisterComputeShaderClass(ClassRegistry& registry);
