/*
 * Transfers a collection of shaders and their variants to and from its stored form, and warms the
 * variants up by drawing with them once. Reading fills a pending list first; ResolveReadEntries
 * then turns its keyword texts into sets and rebuilds the map, at once on the main thread or
 * otherwise in AwakeFromLoad. WarmUp walks that map, so it has to run after the entries are
 * resolved. It prepares one zeroed triangle, and WarmUpVariants draws it again for each variant
 * that has a matching pass.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/StoredPairs.h"

namespace
{
// The last light mode ("META"); higher pass types are never warmed up.
constexpr uint32_t kLastWarmablePassType = 11;
// One degenerate triangle of 60-byte vertices (position, normal, colour, uv0, uv1, tangent).
constexpr uint32_t kWarmUpVertexCount = 3;
// The sizes add up as 12 + 12 + 4 + 8 + 8 + 16 = 60 and must agree with the offsets in
// WarmUpVertexLayout.
constexpr uint32_t kWarmUpVertexStride = 60;
// 0x9F has six bits set, one for each channel of the layout, so a change to the layout has to
// change this mask too.
constexpr uint32_t kWarmUpChannelMask = 0x9F;

// Their layout in stream 0: floats (format 0) but for the colour's four bytes (format 2).
VertexChannelsLayout WarmUpVertexLayout()
{
    // Each entry gives stream, byte offset, format and component count. An offset is the previous
    // one plus the previous channel's size: the colour at 24 takes 4 bytes, so uv0 starts at 28.
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {0, 0, 0, 3};
    layout.channels[kVertexChannelNormal] = {0, 12, 0, 3};
    layout.channels[kVertexChannelColor] = {0, 24, 2, 4};
    layout.channels[kVertexChannelTexCoord0] = {0, 28, 0, 2};
    layout.channels[kVertexChannelTexCoord0 + 1] = {0, 36, 0, 2};
    layout.channels[kVertexChannelTangent] = {0, 44, 0, 4};
    return layout;
}

// A stored list of the type name "set" (kept in stream order, duplicates included).
template <class Element>
struct StoredSet
{
    std::vector<Element> entries;
};

// Writing takes the keywords from the variant's set, while reading leaves that set empty and fills
// only the text.
struct StoredVariantInfo
{
    ShaderVariantCollection::VariantInfo variant;
    // The keywords text read; the keyword registry is the main thread's, so the set is made there.
    std::string readKeywords;

    static const char* GetTypeString() { return "VariantInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsReading)
            transfer.Transfer(readKeywords, "keywords");
        else
        {
            // This branch also serves the remap, which is not a reading transfer. The text is a
            // temporary, so whatever happens to it leaves the variant's set alone.
            std::string text;
            ShaderKeywordSetToString(variant.keywords, text);
            transfer.Transfer(text, "keywords");
        }
        // The text may end at any byte, so the stream is aligned before the integer, in both
        // directions alike.
        transfer.Align();
        transfer.Transfer(variant.passType, "passType");
    }
};

struct StoredShaderInfo
{
    StoredSet<StoredVariantInfo> variants;

    static const char* GetTypeString() { return "ShaderInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(variants, "variants");
    }
};

using StoredShaderEntry = StoredPair<PPtr<Shader>, StoredShaderInfo>;
} // namespace

// Gives the vector the stored type name "set" while its elements travel as an ordinary array.
template <class Element>
struct SerializeTraits<StoredSet<Element>>
{
    static const char* GetTypeString() { return "set"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(StoredSet<Element>& data, TransferFunction& transfer)
    {
        transfer.TransferArray(data.entries);
    }
};

// The header only declares this type, because its contents are built from the types local to this
// file.
struct ShaderVariantCollection::ReadEntries
{
    StoredPairList<StoredShaderEntry> stored;
};

ShaderVariantCollection::ShaderVariantCollection(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// ReadEntries.
ShaderVariantCollection::~ShaderVariantCollection() = default;

template <class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        auto read = std::make_unique<ReadEntries>();
        transfer.Transfer(read->stored, "m_Shaders");
        // Replaces entries still pending from an earlier read. The map keeps its old contents
        // until the new entries are resolved.
        m_ReadEntries = std::move(read);
        // Off the main thread the keywords wait for the collection to wake there.
        if (CurrentThreadIsMainThread())
            ResolveReadEntries();
        return;
    }
    // The map is copied into the stored shape, in map order, so that writing and remapping use the
    // same layout as reading.
    StoredPairList<StoredShaderEntry> stored;
    for (const auto& [shader, variants] : m_Shaders)
    {
        StoredShaderEntry& entry = stored.entries.emplace_back();
        entry.first = shader;
        for (const VariantInfo& variant : variants)
            entry.second.variants.entries.push_back({variant, {}});
    }
    transfer.Transfer(stored, "m_Shaders");
    // What a remap wrote back: the shader references change, the variants stay.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        // The references are the map's keys and cannot be changed in place, so the map is rebuilt
        // from the remapped entries. If two keys become equal, emplace keeps the first.
        m_Shaders.clear();
        for (StoredShaderEntry& entry : stored.entries)
        {
            VariantList variants;
            for (const StoredVariantInfo& variant : entry.second.variants.entries)
                variants.push_back(variant.variant);
            m_Shaders.emplace(entry.first, std::move(variants));
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(ShaderVariantCollection)

void ShaderVariantCollection::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Does nothing when the read took place on the main thread, since the entries were resolved
    // there already.
    ResolveReadEntries();
}

void ShaderVariantCollection::ResolveReadEntries()
{
    // Without this return, waking a collection that has nothing pending would clear its map.
    if (!m_ReadEntries)
        return;
    // The first pair of a shader stays.
    m_Shaders.clear();
    for (StoredShaderEntry& entry : m_ReadEntries->stored.entries)
    {
        VariantList variants;
        variants.reserve(entry.second.variants.entries.size());
        for (StoredVariantInfo& variant : entry.second.variants.entries)
        {
            ShaderKeywordSetFromString(variant.readKeywords, variant.variant.keywords);
            variants.push_back(variant.variant);
        }
        m_Shaders.emplace(entry.first, std::move(variants));
    }
    // Dropping the list marks the read as resolved, so a later wake leaves the map as it is.
    m_ReadEntries.reset();
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the early returns below. Reading new contents does not clear it, so entries read
    // after a warm-up are not warmed.
    m_WarmedUp = true;
    if (m_Shaders.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // A frame is begun here only if the caller has none open, and only a frame begun here is ended
    // here.
    const bool beginFrame = !device.IsInsideFrame();
    if (beginFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    // With the null renderer the pointer stays null, which skips the drawing but still reaches the
    // EndFrame below.
    DynamicVBO* vbo = device.GetRenderer() == kGfxRendererNull ? nullptr : device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (vbo && vbo->GetChunk(kWarmUpVertexStride, kWarmUpVertexCount, 0, kPrimitiveTriangles, chunk))
    {
        // Clears 180 bytes. All three positions coincide, so the triangle covers no area, yet
        // drawing it still puts the variant's programs to use. The vertices have to be written
        // before the chunk is released.
        std::memset(chunk.vertices, 0, kWarmUpVertexStride * kWarmUpVertexCount);
        vbo->ReleaseChunk(chunk, kWarmUpVertexCount, 0);
        WarmUpVariants(device, *vbo, chunk);
    }
    if (beginFrame)
        device.EndFrame();
}

void ShaderVariantCollection::WarmUpVariants(GfxDevice& device, DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk)
{
    // The loop below leaves only single iterations with continue, never the function, so the
    // restoring calls at the end are always reached.
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(),
                     projection = device.GetProjectionMatrix();
    // The full-screen orthographic matrices: unit square, near -1, far 100.
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    device.SetViewMatrix(Matrix4x4f().SetIdentity());
    device.SetProjectionMatrix(Matrix4x4f().SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f));
    PassApplyContext& context = *GetGlobalPassApplyContext();
    const VertexDeclaration* declaration = device.GetVertexDeclaration(WarmUpVertexLayout());
    // The context is global, and each variant overwrites its keywords, so the caller's set is kept
    // for the end.
    const ShaderKeywordSet savedKeywords = context.keywords;
    for (const auto& [reference, variants] : m_Shaders)
    {
        // A reference that leads to no shader is skipped, and the remaining shaders are still
        // warmed.
        Shader* shader = reference.Dereference();
        ShaderLang::RuntimeShader* runtimeShader = shader ? shader->GetRuntimeShader() : nullptr;
        if (!runtimeShader)
            continue;
        for (const VariantInfo& variant : variants)
        {
            ShaderLang::Pass* pass = FindWarmUpPass(*runtimeShader, variant.passType);
            if (!pass)
                continue;
            context.keywords = variant.keywords;
            // There is no material here, so the pass is applied with the shader's own default
            // properties. A null result means there is nothing to draw with, and the variant is
            // passed over.
            const ChannelAssignments* channels = pass->ApplyPass(device, 0, &runtimeShader->GetDefaultProperties(),
                                                                 context, runtimeShader);
            if (channels)
                vbo.DrawChunk(chunk, *channels, kWarmUpChannelMask, declaration);
        }
    }
    context.keywords = savedKeywords;
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}

ShaderLang::Pass* ShaderVariantCollection::FindWarmUpPass(const ShaderLang::RuntimeShader& shader, int32_t passType)
{
    // The cast lets one comparison reject both ends: -1 becomes 4294967295 and fails just as 12
    // does, while 0 to 11 pass.
    if (uint32_t(passType) > kLastWarmablePassType)
        return nullptr;
    const int32_t maximumLOD = ShaderLang::GetGlobalMaximumLOD();
    for (int32_t index = 0; index < shader.GetSubShaderCount(); ++index)
    {
        const ShaderLang::SubShader& subShader = shader.GetSubShader(index);
        // With a limit of 300, a sub-shader of LOD 400 is skipped and one of exactly 300 is
        // searched.
        if (subShader.lod > maximumLOD)
            continue;
        for (int32_t passIndex = 0; passIndex < subShader.GetPassCount(); ++passIndex)
        {
            ShaderLang::Pass& pass = subShader.GetPass(passIndex);
            // A sub-shader without the light mode does not end the search; the next one within the
            // limit is tried. A match of another kind does end it, even if a later sub-shader has
            // a normal pass.
            if (pass.GetLightMode() == passType)
                // Only the first match counts, and only a normal pass runs.
                return pass.GetKind() == ShaderLang::Pass::kNormal ? &pass : nullptr;
        }
    }
    return nullptr;
}

void RegisterShaderVariantCollectionClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<ShaderVariantCollection>(registry);
}
