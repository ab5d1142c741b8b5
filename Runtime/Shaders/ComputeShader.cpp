/*
 * Turns the stored variants of a compute shader into device programs and flat binding tables. On
 * load, names are resolved to identifiers, earlier device objects are destroyed and the variant
 * fitting the current renderer is picked. Each of its kernels becomes a program, whose resources
 * as reported by the device are merged into the variant before the kernel's tables are built. The
 * kernels share the variant's constant buffers, which get one zeroed block of memory laid out
 * after the last kernel. Loading and cleanup both call the graphics device, so it must exist at
 * both times.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// A texture of two dimensions, in the device's texture dimension codes.
constexpr int32_t kComputeTextureDimension2D = 2;

// Decides two things: whether a variant's level matters when one is chosen, and whether the stored
// constant buffers are replaced by reflected ones.
bool IsOpenGLFamily(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

bool IsOpenGLESLevel(int32_t level)
{
    return level >= 1 && level <= 4;
}

// Entries past the tables' slots are ignored.
template <class List>
int32_t SlotCount(const List& list)
{
    // The minimum is taken before the cast, so a very long list cannot wrap to a negative count.
    return int32_t(std::min<size_t>(list.size(), kComputeShaderSlots));
}

ComputeShaderResource MakeResource(int32_t nameID, int32_t bindPoint)
{
    ComputeShaderResource resource;
    resource.name.id = nameID;
    resource.bindPoint = bindPoint;
    return resource;
}

// For a uniform the offset field holds the location the device reported.
ComputeShaderParam MakeParam(const ComputeUniformDesc& uniform)
{
    ComputeShaderParam param;
    param.name.id = uniform.nameID;
    param.type = uniform.type;
    param.offset = uniform.location;
    param.arraySize = uniform.arraySize;
    param.rowCount = uniform.rows;
    param.colCount = uniform.columns;
    return param;
}
} // namespace

// In this and the Transfer methods below, the strings are the stored field names and the order of
// the calls is the stored order, so renaming or moving a line changes the layout of saved data.
template <class TransferFunction>
void ComputeBufferCounter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bindpoint, "bindpoint");
    transfer.Transfer(offset, "offset");
}

template <class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(generatedName, "generatedName");
    transfer.Transfer(bindPoint, "bindPoint");
    transfer.Transfer(counter, "counter");
}

template <class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template <class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

template <class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code");
    // The code can have any length, so padding follows it to bring the next kernel back to an
    // aligned position.
    transfer.Align();
}

template <class TransferFunction>
void ComputeShaderVariant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    transfer.Transfer(kernels, "kernels");
    transfer.Transfer(constantBuffers, "constantBuffers");
    transfer.Transfer(resourcesResolved, "resourcesResolved");
    // Pads after the flag, for the same reason as after a kernel's code.
    transfer.Align();
}

template <class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Variants, "variants");
}
KV_IMPLEMENT_OBJECT_TRANSFER(ComputeShader)

void ComputeShader::ResolvePropertyNames()
{
    // Later matching compares identifiers only, never strings. All variants are resolved, not just
    // the one in use, because the choice of variant is made afterwards.
    auto resolveResources = [](std::vector<ComputeShaderResource>& resources) {
        for (ComputeShaderResource& resource : resources)
        {
            resource.name.ResolveID();
            resource.generatedName.ResolveID();
        }
    };
    for (ComputeShaderVariant& variant : m_Variants)
    {
        for (ComputeShaderKernel& kernel : variant.kernels)
        {
            kernel.name.ResolveID();
            for (auto* resources : {&kernel.cbs, &kernel.textures, &kernel.inBuffers, &kernel.outBuffers})
                resolveResources(*resources);
        }
        for (ComputeShaderCB& cb : variant.constantBuffers)
        {
            cb.name.ResolveID();
            for (ComputeShaderParam& param : cb.params)
                param.name.ResolveID();
        }
    }
}

// The order matters: identifiers are needed by CreateRuntimeData, and the programs have to be
// destroyed while m_Kernels still holds their handles. On a first load that list is empty and no
// program is destroyed.
void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ResolvePropertyNames();
    DestroyRuntimeData();
    FreeRuntimeData();
    CreateRuntimeData();
}

// Only device objects need releasing here, before the base class cleans up; the vectors free
// themselves with the object.
void ComputeShader::Cleanup()
{
    DestroyRuntimeData();
    Super::Cleanup();
}

// Picks the variant for the current renderer and, on OpenGL, its level. An exact level wins at
// once; otherwise the nearest lower one is taken. With level 10 and variants for 7, 9 and 12 the
// result is 9, as 12 is above what the device offers. The result always refers to an element of
// m_Variants, but the call may append one, which can invalidate references taken earlier.
ComputeShaderVariant& ComputeShader::GetCompatibleVariant()
{
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    const bool openGL = IsOpenGLFamily(renderer);
    const int32_t level = openGL ? GetGraphicsCaps().gles.glLevel : 0;
    ComputeShaderVariant* best = nullptr;
    for (ComputeShaderVariant& variant : m_Variants)
    {
        if (variant.targetRenderer != renderer)
            continue;
        // Outside OpenGL the level is not compared, so the first variant of the renderer is taken.
        if (!openGL || variant.targetLevel == level)
            return variant;
        // The highest lower level of the same family; the first of equal ones.
        const bool sameFamily = IsOpenGLESLevel(level) ? IsOpenGLESLevel(variant.targetLevel)
                                                       : variant.targetLevel >= 6 && variant.targetLevel <= 13;
        if (sameFamily && variant.targetLevel < level && (!best || variant.targetLevel > best->targetLevel))
            best = &variant;
    }
    if (best)
        return *best;
    // Nothing fits, so an empty variant is added: it has no kernels and leads to no programs.
    // Carrying the current renderer and level, it is found by the next call instead of another
    // being added.
    ComputeShaderVariant& appended = m_Variants.emplace_back();
    appended.targetRenderer = renderer;
    appended.targetLevel = level;
    return appended;
}

// Expects the data of an earlier run to be gone, because reflected uniforms are appended to each
// kernel's list and would otherwise appear twice.
void ComputeShader::CreateRuntimeData()
{
    GfxDevice& device = GetGfxDevice();
    ComputeShaderVariant& variant = GetCompatibleVariant();
    // The OpenGL devices reflect the constant buffers from the programs.
    if (IsOpenGLFamily(device.GetRenderer()))
        variant.constantBuffers.clear();
    m_Kernels.resize(variant.kernels.size());
    for (size_t index = 0; index < variant.kernels.size(); ++index)
    {
        ComputeShaderKernel& kernel = variant.kernels[index];
        ComputeKernelRuntime& runtime = m_Kernels[index];
        runtime.program = device.CreateComputeProgram(kernel.code.data(), kernel.code.size());
        ComputeProgramResources resources;
        device.ResolveComputeProgramResources(runtime.program, resources, variant.resourcesResolved);
        TakeResolvedResources(resources, variant, kernel, runtime);
        // Has to follow the merge, since the tables are filled from the lists that step may
        // rewrite.
        BuildBindingTables(variant, kernel, runtime);
    }
    // Back to back in list order, without padding.
    int32_t size = 0;
    // Laid out only now because each kernel may have appended constant buffers. Sizes of 64, 16
    // and 32 bytes give the offsets 0, 64 and 80 and a block of 112 bytes.
    const int32_t count = SlotCount(variant.constantBuffers);
    for (int32_t slot = 0; slot < count; ++slot)
    {
        m_CBSizes[slot] = variant.constantBuffers[size_t(slot)].byteSize;
        m_CBOffsets[slot] = size;
        size += m_CBSizes[slot];
    }
    m_CBData.assign(size_t(size), 0);
    uint32_t sizes[kComputeShaderSlots];
    // The table holds signed sizes and the device is handed unsigned ones, so they are converted
    // in a copy.
    std::copy_n(m_CBSizes, kComputeShaderSlots, sizes);
    device.CreateComputeConstantBuffers(count, sizes, m_CBHandles);
}

// Merges what the device found in a program into the stored description. Uniforms belong to the
// one kernel, constant buffers to the whole variant.
void ComputeShader::TakeResolvedResources(const ComputeProgramResources& resources, ComputeShaderVariant& variant,
                                          ComputeShaderKernel& kernel, ComputeKernelRuntime& runtime)
{
    for (const ComputeUniformDesc& uniform : resources.uniforms)
        runtime.uniforms.push_back(MakeParam(uniform));
    for (const ComputeProgramResources::ConstantBuffer& buffer : resources.constantBuffers)
    {
        // Kernels often share a buffer. The first one to report it adds the entry and later ones
        // find it by identifier, so its size and members come from that first report and its slot
        // does not move.
        const bool known = std::any_of(variant.constantBuffers.begin(), variant.constantBuffers.end(),
                                       [&](const ComputeShaderCB& cb) { return cb.name.id == buffer.nameID; });
        if (known)
            continue;
        ComputeShaderCB& cb = variant.constantBuffers.emplace_back();
        cb.name.id = buffer.nameID;
        cb.byteSize = buffer.size;
        for (const ComputeUniformDesc& member : buffer.members)
            cb.params.push_back(MakeParam(member));
    }
    // Block bindings are always listed anew; the other lists only when not resolved already.
    if (!resources.uniformBlocks.empty())
        kernel.cbs.clear();
    for (const ComputeProgramResources::Binding& block : resources.uniformBlocks)
        kernel.cbs.push_back(MakeResource(block.nameID, block.binding));
    // The stored textures and buffers are already complete in this case and must not be cleared
    // below.
    if (variant.resourcesResolved)
        return;
    kernel.textures.clear();
    for (const ComputeProgramResources::Texture& texture : resources.textures)
        kernel.textures.push_back(MakeResource(texture.nameID, texture.unit));
    kernel.inBuffers.clear();
    for (size_t index = 0; index < resources.buffers.size(); ++index)
    {
        ComputeShaderResource& buffer =
            kernel.inBuffers.emplace_back(MakeResource(resources.buffers[index].nameID, resources.buffers[index].binding));
        // Counters are paired with buffers by index. With three buffers and one counter only the
        // first buffer receives it; the others keep their default.
        if (index < resources.counters.size())
            buffer.counter = {resources.counters[index].first, resources.counters[index].second};
    }
    // On this path the output slots come from the random-write textures alone; the reflected
    // buffers have all gone into inBuffers.
    kernel.outBuffers.clear();
    for (const ComputeProgramResources::Binding& target : resources.randomWriteTextures)
        kernel.outBuffers.push_back(MakeResource(target.nameID, target.binding));
}

// Flattens the kernel's lists into fixed arrays indexed by slot. Constant-buffer slots follow the
// variant's list, while the other tables follow the kernel's own lists.
void ComputeShader::BuildBindingTables(const ComputeShaderVariant& variant, const ComputeShaderKernel& kernel,
                                       ComputeKernelRuntime& runtime)
{
    // -1 marks a constant buffer of the variant that this kernel does not use. If the variant has
    // buffers A, B and C and the kernel lists only C at bind point 0, the table starts -1, -1, 0.
    std::fill_n(runtime.cbBindPoints, kComputeShaderSlots, -1);
    for (const ComputeShaderResource& cb : kernel.cbs)
    {
        const int32_t count = SlotCount(variant.constantBuffers);
        for (int32_t slot = 0; slot < count; ++slot)
            if (variant.constantBuffers[size_t(slot)].name.id == cb.name.id)
            {
                runtime.cbBindPoints[slot] = cb.bindPoint;
                break;
            }
    }
    for (int32_t slot = 0; slot < SlotCount(kernel.textures); ++slot)
    {
        // The bind point is fixed by the program; the identifier and dimension are starting values
        // for a slot with no texture set.
        runtime.textureBindPoints[slot] = kernel.textures[size_t(slot)].bindPoint;
        runtime.textureIds[slot] = 0;
        runtime.textureDimensions[slot] = kComputeTextureDimension2D;
    }
    for (int32_t slot = 0; slot < SlotCount(kernel.builtinSamplers); ++slot)
    {
        const ComputeShaderBuiltinSampler& sampler = kernel.builtinSamplers[size_t(slot)];
        // Packs two values into one: sampler 3 at bind point 2 becomes 0x00030002. The bind point
        // has to fit in 16 bits, or it would alter the sampler half.
        runtime.samplerBindings[slot] = (uint32_t(sampler.sampler) << 16) | uint32_t(sampler.bindPoint);
    }
    for (int32_t slot = 0; slot < SlotCount(kernel.inBuffers); ++slot)
    {
        runtime.inBufferBindPoints[slot] = kernel.inBuffers[size_t(slot)].bindPoint;
        runtime.inBufferCounters[slot] = kernel.inBuffers[size_t(slot)].counter;
        runtime.inBufferHandles[slot] = 0;
    }
    for (int32_t slot = 0; slot < SlotCount(kernel.outBuffers); ++slot)
    {
        // An output slot can take a buffer or a texture, so the entries for both are reset.
        runtime.outBindPoints[slot] = kernel.outBuffers[size_t(slot)].bindPoint;
        runtime.outCounters[slot] = kernel.outBuffers[size_t(slot)].counter;
        runtime.outBufferHandles[slot] = 0;
        runtime.outTextureIds[slot] = 0;
        runtime.outTextureDimensions[slot] = kComputeTextureDimension2D;
    }
}

// Releases the device's side only. The kernel entries stay in the list until FreeRuntimeData drops
// it.
void ComputeShader::DestroyRuntimeData()
{
    GfxDevice& device = GetGfxDevice();
    for (ComputeKernelRuntime& runtime : m_Kernels)
    {
        device.DestroyComputeProgram(runtime.program);
        runtime.uniforms.clear();
    }
    device.DestroyComputeConstantBuffers(SlotCount(GetCompatibleVariant().constantBuffers), m_CBHandles);
}

void ComputeShader::FreeRuntimeData()
{
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<ComputeKernelRuntime>().swap(m_Kernels);
    std::vector<uint8_t>().swap(m_CBData);
}

void RegisterComputeShaderClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<ComputeShader>(registry);
}
