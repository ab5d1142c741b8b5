/*
 * Draws sprites by writing their vertices and indices into chunks of the device's dynamic buffer,
 * either one renderer at a time or as batches filled by worker jobs. Setters and loading mark the
 * bounds as changed, and a new sprite also refreshes the property sheet that the draws hand to the
 * device. Sprite geometry is shared by counted reference: whoever acquires it must release it, and
 * in a batch that duty passes to the job. The default material and the animation binding are
 * class-wide state, set up through InitializeClass and dropped by CleanupClass.
 */
#include "Runtime/Renderers/SpriteRenderer.h"

#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Animator/IAnimation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr const char* kDefaultMaterialName = "Sprites-Default.mat";
constexpr const char* kExternalAlphaKeyword = "ETC1_EXTERNAL_ALPHA";
constexpr int32_t kSpriteBindingKind = 23;
constexpr uint32_t kSpriteAttribute = 0;

// By reference, so a material destroyed before the class clean-up is never handed out.
PPtr<Material> s_DefaultMaterial;

// Runs as the graphics-initialised callback. The reference ends up null when there are no built-in
// resources or the named one is not a material.
void LoadDefaultSpriteMaterial()
{
    const BuiltinResources* resources = GetBuiltinResources();
    s_DefaultMaterial =
        resources ? dynamic_cast<Material*>(resources->GetResource(kClassID_Material, kDefaultMaterialName)) : nullptr;
}

// Clips animate the sprite reference, "m_Sprite", and nothing else.
class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    // GenerateBinding refuses curves that are not references, so the float accessors have nothing
    // to read or write.
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    // Goes through SetSprite so that bounds and shader properties follow the animated sprite; a
    // key that repeats the current sprite returns early there. Targets of another type are
    // ignored.
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override
    {
        if (auto* renderer = dynamic_cast<SpriteRenderer*>(bound.targetObject))
            renderer->SetSprite(PPtr<Sprite>(instanceID));
    }
    int32_t GetPPtrValue(const BoundCurve& bound) const override
    {
        const auto* renderer = dynamic_cast<const SpriteRenderer*>(bound.targetObject);
        return renderer ? renderer->GetSpritePPtr().GetInstanceID() : 0;
    }
    bool GenerateBinding(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override
    {
        if (!isReferenceCurve || attribute != "m_Sprite")
            return false;
        binding.attribute = kSpriteAttribute;
        return true;
    }
    int32_t BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return kClassID_Sprite; }
    std::string PropertyPathToAttribute(Object&, const char*) const override { return {}; }
    std::string AttributeToPropertyPath(const BoundCurve&) const override { return {}; }
};

// Owned here and deleted in CleanupClass; the animation module gets the raw pointer. Stays null
// when that module is absent.
SpriteRendererAnimationBinding* s_AnimationBinding = nullptr;

// The record one geometry job of the batched path writes from: its sprites' counted vertex data,
// tints and layouts, and their world matrices with the flips applied.
struct alignas(16) SpriteGeometryJobData
{
    // The job descriptor points at this member, so the record must not move or be freed before its
    // job has run.
    GeometryJobOutput output;
    // Each filled entry owns one reference, which the job releases. Entry i of the four arrays
    // describes the same sprite.
    SharedSpriteRenderData* data[SpriteRenderer::kSpritesPerJob];
    uint32_t colors[SpriteRenderer::kSpritesPerJob];
    uint32_t masks[SpriteRenderer::kSpritesPerJob];
    Matrix4x4f matrices[SpriteRenderer::kSpritesPerJob];
    // The job's first vertex within the chunk.
    uint32_t baseVertex = 0;
    // Only the first count entries are filled; the rest of the arrays is never read.
    uint32_t count = 0;
    // Both totals are sums over the filled entries and tell the device how much output this job
    // needs.
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};

// The record is built in place in temporary job memory, so it must end with an explicit destructor
// call and KV_FREE under the same label, as RunSpriteGeometryJob does, and not with delete.
SpriteGeometryJobData* NewSpriteGeometryJobData(uint32_t baseVertex)
{
    void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SpriteGeometryJobData), alignof(SpriteGeometryJobData));
    auto* job = new (memory) SpriteGeometryJobData;
    job->baseVertex = baseVertex;
    return job;
}

// Runs on a worker. Without output (no chunk was granted) it writes nothing but still gives back
// the references and its record.
void RunSpriteGeometryJob(GeometryJobOutput& output, void* jobData)
{
    auto* job = static_cast<SpriteGeometryJobData*>(jobData);
    // The loop does not advance these two pointers itself: successive sprites land one after
    // another only because WriteSpriteGeometry moves them on.
    uint8_t* vertices = output.vertices;
    uint16_t* indices = output.indices;
    const bool write = vertices && indices;
    // Indices count from the start of the chunk, not of the job. A job with base 100 whose first
    // sprite has 4 vertices writes its second sprite's indices from 104.
    uint32_t baseVertex = job->baseVertex;
    for (uint32_t i = 0; i < job->count; ++i)
    {
        SharedSpriteRenderData& data = *job->data[i];
        const uint32_t vertexCount = uint32_t(data.vertices.size());
        if (write)
            WriteSpriteGeometry(vertices, indices, job->masks[i], job->matrices[i],
                                reinterpret_cast<const uint8_t*>(data.vertices.data()), vertexCount,
                                data.indices.data(), uint32_t(data.indices.size()), job->colors[i],
                                uint16_t(baseVertex));
        baseVertex += vertexCount;
        // The record's reference kept the data alive until here; this may be the last one, so data
        // must not be used afterwards.
        data.Release();
    }
    job->~SpriteGeometryJobData();
    KV_FREE(kMemTempJobAlloc, job);
}

// Mirrors around the sprite's origin: with flipX a vertex at x = 2 goes to x = -2. With neither
// flip the result is the identity.
Matrix4x4f FlipMatrix(bool flipX, bool flipY)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    return matrix.Scale(Vector3f(flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f, 1.0f));
}

// The sprite layout of a pass's channels: its mask, stride and the declaration the pass reads.
struct SpriteVertexLayout
{
    uint32_t mask = 0;
    uint32_t stride = 0;
    uint32_t availableChannels = 0;
    const VertexDeclaration* declaration = nullptr;
};

// The format is looked up by the sprite mask, which describes what gets written, while the
// declaration is also given the pass's own mask, which describes what gets read. Chunks must be
// requested with this same stride.
SpriteVertexLayout GetSpriteVertexLayout(GfxDevice& device, const ChannelAssignments& channels)
{
    SpriteVertexLayout layout;
    layout.mask = GetSpriteChannelMask(channels.channelMask);
    layout.stride = GetSpriteVertexStride(layout.mask);
    const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout.mask);
    layout.availableChannels = format->GetAvailableChannels();
    layout.declaration = format->GetVertexDeclaration(device, channels.channelMask, nullptr);
    return layout;
}

// Without a sheet the device's current properties are left as they are.
void ApplyCustomProperties(GfxDevice& device, const ShaderPropertySheet* sheet)
{
    if (sheet)
        device.SetShaderPropertiesShared(ShaderLang::PropertySheetValues(device, sheet));
}
} // namespace

// Resolved on each call, so the result can be null, for instance before graphics are initialised
// or after CleanupClass. Callers should not cache it.
Material* GetDefaultSpriteMaterial()
{
    return s_DefaultMaterial.Dereference();
}

uint32_t GetSpriteVertexColor(const ColorRGBAf& tint)
{
    ColorRGBAf color = tint;
    if (IsActiveColorSpaceLinear())
        color = ColorRGBAf(GammaToLinearSpace(tint.r), GammaToLinearSpace(tint.g), GammaToLinearSpace(tint.b), tint.a);
    return ToColor32(color).GetPacked();
}

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererSprite)
{
    m_CastShadows = 0;
    m_ReceiveShadows = false;
    m_ReflectionProbeUsage = 0;
    m_LightProbeUsage = 0;
}

// The order of these calls is the order of the serialized fields, and the names identify them, so
// changing either affects stored data. The values arrive without passing through the setters;
// AwakeFromLoad makes up for that.
template <class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
}

KV_IMPLEMENT_OBJECT_TRANSFER(SpriteRenderer)

void SpriteRenderer::InitializeClass()
{
    // The material cannot be fetched yet, so only the callback is registered here; CleanupClass
    // must unregister the same function.
    GlobalCallbacks::Get().afterGraphicsInitialized.Register(&LoadDefaultSpriteMaterial);
    if (IAnimation* animation = GetIAnimation())
    {
        s_AnimationBinding = new SpriteRendererAnimationBinding;
        animation->RegisterBinding(kClassID, kSpriteBindingKind, s_AnimationBinding);
    }
}

void SpriteRenderer::CleanupClass()
{
    GlobalCallbacks::Get().afterGraphicsInitialized.Unregister(&LoadDefaultSpriteMaterial);
    delete s_AnimationBinding;
    s_AnimationBinding = nullptr;
    s_DefaultMaterial = PPtr<Material>();
}

// Both the bounds and the texture properties come from the sprite, so both are renewed. Assigning
// the sprite already held does nothing, not even a refresh.
void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    NotePictureChange();
    m_Sprite = sprite;
    BoundsChanged();
    RefreshSpriteProperties();
}

// Flips are read again at each draw, so no property refresh is needed. The bounds do change when
// the origin is off centre: a sprite spanning x from -1 to 3 spans -3 to 1 once flipped.
void SpriteRenderer::SetFlipX(bool flip)
{
    if (flip == m_FlipX)
        return;
    NotePictureChange();
    m_FlipX = flip;
    BoundsChanged();
}

void SpriteRenderer::SetFlipY(bool flip)
{
    if (flip == m_FlipY)
        return;
    NotePictureChange();
    m_FlipY = flip;
    BoundsChanged();
}

// Detach gives up the temporary's counted reference without releasing it, so the caller owns one
// and must release it. Null means there is no sprite to draw.
SharedSpriteRenderData* SpriteRenderer::AcquireSpriteRenderData() const
{
    const Sprite* sprite = GetSprite();
    return sprite ? SpriteMeshReference(sprite->GetRenderData()).Detach() : nullptr;
}

// Loading writes the fields directly, so the work SetSprite and the flip setters would have done
// is done here.
void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BoundsChanged();
    RefreshSpriteProperties();
}

// Leaves exactly one material slot, because Render refuses any sub-set beyond the first.
void SpriteRenderer::ResetHook()
{
    Super::ResetHook();
    SetMaterialCount(1);
    SetMaterialPPtr(0, PPtr<Material>(GetDefaultSpriteMaterial()));
}

// Copies the sprite's textures into this renderer's own property sheet. Without a sprite the old
// values stay, which does not show because such a renderer draws nothing.
void SpriteRenderer::RefreshSpriteProperties()
{
    NotePictureChange();
    const Sprite* sprite = GetSprite();
    if (!sprite)
        return;
    const SpriteRenderData& renderData = sprite->GetRenderData();
    ShaderPropertySheet& sheet = GetWritableCustomProperties();
    // Room for the three properties set below: _MainTex, _MainTex_TexelSize and _AlphaTex.
    sheet.ReserveProperties(3);
    const Texture2D* texture = renderData.GetTexture();
    sheet.SetTextureID(PropertyNameToId("_MainTex"), texture ? texture->GetTextureID() : TextureID(0), kTexDim2D);
    const ShaderVector4 texelSize =
        texture ? ShaderVector4{texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
                                float(texture->GetDataHeight())}
                : ShaderVector4{0.0f, 0.0f, 0.0f, 0.0f};
    sheet.SetVector(PropertyNameToId("_MainTex_TexelSize"), texelSize);
    // Tests the reference and not the loaded object, so the keyword below follows whether the
    // sprite names an alpha texture.
    const bool hasAlphaTexture = renderData.alphaTexture.GetInstanceID() != 0;
    // A reference that no longer resolves leaves the last alpha texture in place.
    if (const Texture2D* alphaTexture = hasAlphaTexture ? renderData.alphaTexture.Dereference() : nullptr)
        sheet.SetTextureID(PropertyNameToId("_AlphaTex"), alphaTexture->GetTextureID(), kTexDim2D);
    // Must come after the last property is set, or the hash would describe older contents.
    sheet.ComputeHash();
    // The keyword is the material asset's: every renderer sharing the material sees it.
    for (int32_t slot = 0; slot < GetMaterialCount(); ++slot)
        if (Material* material = GetMaterial(slot).Dereference())
        {
            if (hasAlphaTexture)
                material->EnableKeyword(kExternalAlphaKeyword);
            else
                material->DisableKeyword(kExternalAlphaKeyword);
        }
}

// The flips are passed on so that the box encloses the mirrored vertices the draws write. Without
// a sprite the box is empty.
void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = GetSprite();
    m_TransformInfo.localAABB = sprite ? sprite->GetBounds(Vector2f(0.0f, 0.0f), m_FlipX, m_FlipY) : AABB::zero;
}

void SpriteRenderer::UpdateTransformInfo()
{
    // Read before the base call, which may clear the flag. On a change the type's low three bits
    // are replaced by 2 and the higher ones kept: 12 becomes 8 | 2 = 10.
    const bool transformChanged = m_TransformDirty;
    Super::UpdateTransformInfo();
    // The flips live in the vertices, never in the matrix: the device keeps its winding.
    if (transformChanged)
        m_TransformInfo.transformType = (m_TransformInfo.transformType & ~7) | 2;
}

// Draws one sprite under the world matrix the caller has already set. If no chunk is granted
// nothing is drawn, but the acquired data is still released.
void SpriteRenderer::Render(int32_t subsetIndex, const ChannelAssignments& channels)
{
    if (subsetIndex >= 1)
    {
        const Kolvi::GameObject* gameObject = GetGameObjectPtr();
        KV_LOG_WARNING(FormatString("%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector "
                                    "to reset the SpriteRenderer's material list.",
                                    gameObject ? gameObject->GetName() : "")
                           .c_str());
        return;
    }
    SharedSpriteRenderData* data = AcquireSpriteRenderData();
    if (!data)
        return;
    GfxDevice& device = GetGfxDevice();
    const SpriteVertexLayout layout = GetSpriteVertexLayout(device, channels);
    const uint32_t vertexCount = uint32_t(data->vertices.size());
    const uint32_t indexCount = uint32_t(data->indices.size());
    DynamicVBO* vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (vbo && vbo->GetChunk(layout.stride, vertexCount, indexCount, kPrimitiveTriangles, chunk))
    {
        // The loop has set the renderer's world matrix: the vertices stay in the sprite's space.
        uint8_t* vertexWrite = chunk.vertices;
        uint16_t* indexWrite = chunk.indices;
        WriteSpriteGeometry(vertexWrite, indexWrite, layout.mask, FlipMatrix(m_FlipX, m_FlipY),
                            reinterpret_cast<const uint8_t*>(data->vertices.data()), vertexCount, data->indices.data(),
                            indexCount, GetSpriteVertexColor(m_Color), 0);
        // Writing has to be closed with the counts actually used before the chunk can be drawn.
        vbo->ReleaseChunk(chunk, vertexCount, indexCount);
        ApplyCustomProperties(device, m_CustomProperties);
        vbo->DrawChunk(chunk, channels, layout.availableChannels, layout.declaration);
    }
    data->Release();
}

// Gathers sprites into records, turns each record into a geometry job, and draws each filled chunk
// with one call. All instances must be sprite renderers, since the casts are unchecked, and must
// agree in their properties, since only the first one's sheet is applied.
void SpriteRenderer::RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels)
{
    if (batch.count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Jobs multiply each sprite's world matrix into its vertices, so the device must not transform
    // them a second time.
    device.SetWorldMatrix(Matrix4x4f::identity);
    const SpriteVertexLayout layout = GetSpriteVertexLayout(device, channels);
    const ShaderPropertySheet* firstSheet = batch.instances[0].renderer->GetCustomProperties();

    std::vector<SpriteGeometryJobData*> records;
    std::vector<GeometryJobDesc> jobs;
    records.reserve(kJobsPerChunk);
    jobs.reserve(kJobsPerChunk);
    constexpr int32_t kPrefetchDistance = 8;
    // Neighbouring renderers mostly share their sprite and tint: the last lookup and colour serve
    // again while they match (only a reference is added).
    PPtr<Sprite> lastSprite;
    SharedSpriteRenderData* lastData = nullptr;
    ColorRGBAf lastTint;
    uint32_t lastColor = 0;
    bool haveColor = false;
    // Carries on across chunks: each turn of the outer loop fills one chunk from where the last
    // one stopped.
    int32_t node = 0;
    while (node < batch.count)
    {
        records.clear();
        uint32_t chunkVertices = 0;
        uint32_t chunkIndices = 0;
        for (; node < batch.count; ++node)
        {
            // Renderers lie anywhere in memory: the fields read below are fetched a few nodes ahead.
            if (node + kPrefetchDistance < batch.count)
            {
                const auto* ahead = static_cast<const SpriteRenderer*>(batch.instances[node + kPrefetchDistance].renderer);
                __builtin_prefetch(&ahead->m_Sprite);
                __builtin_prefetch(&ahead->m_FlipY);
            }
            const BatchInstance& instance = batch.instances[node];
            auto& renderer = static_cast<SpriteRenderer&>(*instance.renderer);
            SharedSpriteRenderData* data = nullptr;
            if (instance.subsetIndex == 0)
            {
                if (lastData && renderer.m_Sprite == lastSprite)
                {
                    // The job releases once per entry, so a sprite used again needs a reference
                    // for each use.
                    lastData->Retain();
                    data = lastData;
                }
                else
                {
                    data = renderer.AcquireSpriteRenderData();
                    lastSprite = renderer.m_Sprite;
                    lastData = data;
                }
            }
            const uint32_t vertexCount = data ? uint32_t(data->vertices.size()) : 0;
            if (instance.subsetIndex != 0 || vertexCount >= kMaxChunkVertices)
            {
                // Too large for any chunk, or a sub-set the single path refuses with its warning.
                if (data)
                    data->Release();
                // Render takes its own data reference and expects the world matrix on the device.
                // The identity is put back afterwards for the batched draws.
                device.SetWorldMatrixAndType(instance.worldMatrix, uint32_t(instance.transformType));
                renderer.Render(instance.subsetIndex, channels);
                device.SetWorldMatrix(Matrix4x4f::identity);
                continue;
            }
            if (!data)
                continue;
            // The sprite opens the next chunk instead: node is not advanced, and its reference is
            // given back because the next turn takes a new one. This cannot loop forever, since a
            // sprite reaching this point fits an empty chunk. With a limit of 1000, 600 vertices
            // gathered and 400 more already end the chunk.
            if (chunkVertices + vertexCount >= kMaxChunkVertices)
            {
                data->Release();
                break;
            }
            // chunkVertices does not include this sprite yet, so it is exactly the first vertex of
            // the new job.
            if (records.empty() || records.back()->count == uint32_t(kSpritesPerJob))
                records.push_back(NewSpriteGeometryJobData(chunkVertices));
            SpriteGeometryJobData& record = *records.back();
            const uint32_t item = record.count++;
            record.data[item] = data;
            // Compares bytes, so equal colours with different bits, such as 0 and -0, merely cost
            // one more conversion. haveColor guards the first pass, when lastTint holds no tint
            // yet.
            if (!haveColor || std::memcmp(&renderer.m_Color, &lastTint, sizeof(lastTint)) != 0)
            {
                lastTint = renderer.m_Color;
                lastColor = GetSpriteVertexColor(lastTint);
                haveColor = true;
            }
            record.colors[item] = lastColor;
            record.masks[item] = layout.mask;
            // The flip is multiplied on the right, so it mirrors in the sprite's own space before
            // the world matrix places it.
            record.matrices[item] = instance.worldMatrix;
            if (renderer.m_FlipX || renderer.m_FlipY)
                record.matrices[item] *= FlipMatrix(renderer.m_FlipX, renderer.m_FlipY);
            const uint32_t indexCount = uint32_t(data->indices.size());
            record.vertexCount += vertexCount;
            record.indexCount += indexCount;
            chunkVertices += vertexCount;
            chunkIndices += indexCount;
            // The chunk closes when its last record receives its first sprite, giving at most
            // (kJobsPerChunk - 1) * kSpritesPerJob + 1 sprites. That sprite is already recorded
            // and break skips the loop's increment, so node is advanced by hand, or it would be
            // drawn twice.
            if (records.size() == size_t(kJobsPerChunk))
            {
                ++node;
                break;
            }
        }
        // Happens only when the remaining nodes were skipped or drawn singly, so node has reached
        // the end and the outer loop stops.
        if (records.empty())
            continue;
        // The chunk's fence is its first job's handle: syncing it waits for every job of the chunk.
        jobs.clear();
        for (SpriteGeometryJobData* record : records)
        {
            GeometryJobDesc job;
            job.handle = device.AllocateGeometryJob();
            job.output = &record->output;
            job.jobData = record;
            job.vertexStride = layout.stride;
            job.vertexCount = record->vertexCount;
            job.indexCount = record->indexCount;
            jobs.push_back(job);
        }
        DynamicVBOChunkHandle chunk;
        // From here the records belong to the workers, which free them; the pointers in records
        // must not be followed again.
        device.ScheduleDynamicVBOGeometryJobs(&RunSpriteGeometryJob, jobs.data(), int32_t(jobs.size()),
                                              kPrimitiveTriangles, chunk);
        device.SyncGeometryJob(jobs[0].handle);
        DynamicVBO* vbo = device.GetDynamicVBO();
        // Without a chunk the jobs have still run and released their references, so only the draw
        // is skipped.
        if (chunk.IsNull() || !vbo)
            continue;
        ApplyCustomProperties(device, firstSheet);
        // One range covers all jobs, because their indices already include each job's base vertex.
        const DynamicVBODrawRange range{layout.stride, 0, chunkVertices, 0, chunkIndices};
        vbo->DrawChunk(chunk, channels, layout.availableChannels, layout.declaration, &range, 1);
        // More chunks follow: a threaded device's render thread starts on this one while the next
        // is gathered and written.
        if (node < batch.count)
            device.FlushCommands();
    }
}
