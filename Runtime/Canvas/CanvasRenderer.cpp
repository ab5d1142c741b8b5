/*
 * Setters store a value and pass its dirty bits to SetDirty, which keeps them in m_Dirty and puts
 * the renderer in its canvas's changed list. SyncToElements later copies the marked parts into the
 * main and pop elements, corrects the list's vertex and index totals, and picks the lightest
 * follow-up: rewritten vertices, new batches or only a note of changed content. Changes of place
 * in the hierarchy go another way: they mark canvases or element lists for re-ordering, and
 * AttachToCanvas then marks nearly every part for copying. Geometry sits in a reference-counted
 * record shared with the elements and the batching jobs, so SetMesh refills it only when nobody
 * else holds it.
 */
#include "Runtime/Canvas/CanvasRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasRegistry.h"
#include "Runtime/Canvas/RectTransformUtility.h"
#include "Runtime/Canvas/UIVertexStreams.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// kDirtyRebuild copies nothing into an element. SyncToElements reads it beside the moved bits, to
// tell a renderer that moved by itself from one carried along by its canvas.
constexpr uint16_t kSetColorBits = CanvasRenderer::kDirtyColor | CanvasRenderer::kDirtyRebuild;
constexpr uint16_t kClipBits = CanvasRenderer::kDirtyClip | CanvasRenderer::kDirtyRebuild;
constexpr uint16_t kMaterialBits = CanvasRenderer::kDirtyMaterials | CanvasRenderer::kDirtyRebuild;
constexpr uint16_t kMeshBits = CanvasRenderer::kDirtyMesh | CanvasRenderer::kDirtyLocalBounds | CanvasRenderer::kDirtyBounds;
constexpr uint16_t kCullBits = CanvasRenderer::kDirtyCull | CanvasRenderer::kDirtyRebuild;
constexpr uint16_t kGroupBits = CanvasRenderer::kDirtyGroupAlpha | CanvasRenderer::kDirtyRebuild;
constexpr uint16_t kMovedBits = CanvasRenderer::kDirtyBounds | CanvasRenderer::kDirtyMatrix | CanvasRenderer::kDirtyClip;
constexpr uint16_t kTransformBits = kMovedBits | CanvasRenderer::kDirtyRebuild;
// Attaching refreshes every part of the element; only the forced bit stays clear.
constexpr uint16_t kAttachBits = CanvasRenderer::kDirtyBounds | CanvasRenderer::kDirtyMatrix | CanvasRenderer::kDirtyLocalBounds |
                                 CanvasRenderer::kDirtyMaterials | CanvasRenderer::kDirtyClip | CanvasRenderer::kDirtyMesh |
                                 CanvasRenderer::kDirtyColor | CanvasRenderer::kDirtyGroupAlpha | CanvasRenderer::kDirtyIndex |
                                 CanvasRenderer::kDirtyCull | CanvasRenderer::kDirtyRebuild;
// The forced bit makes SyncToElements pass on the emptied geometry even while the GameObject is
// inactive.
constexpr uint16_t kClearBits = CanvasRenderer::kDirtyBounds | CanvasRenderer::kDirtyLocalBounds | CanvasRenderer::kDirtyMaterials |
                                CanvasRenderer::kDirtyMesh | CanvasRenderer::kDirtyColor | CanvasRenderer::kDirtyForced |
                                CanvasRenderer::kDirtyRebuild;
constexpr const char* kMaterialIndexError = "Failed setting material. Index is out of bounds.";
// The last geometry version handed out (renderers change geometry on the main thread only).
uint64_t g_LastGeometryVersion = 0;

// Slots hold instance identifiers, with 0 for no material. `changed` lets the caller skip the
// dirty bits when the slot already held that identifier or the index was refused.
void SetMaterialSlot(std::vector<int32_t>& slots, Material* material, int32_t index, bool& changed)
{
    changed = false;
    // The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and fails like any
    // index past the end.
    if (uint32_t(index) >= uint32_t(slots.size()))
    {
        LogMessage(kMaterialIndexError, 0, __FILE__, __LINE__, kLogModeError, 0);
        return;
    }
    const int32_t id = material ? material->GetInstanceID() : 0;
    changed = slots[size_t(index)] != id;
    slots[size_t(index)] = id;
}

// A draw needs both a sub-mesh and a material, so 3 sub-meshes with no material give 0 draws.
// Either count can change alone, which is why CopyToElement works this out in its mesh step and
// again in its material step.
int32_t DrawCount(size_t subMeshes, size_t materials)
{
    return int32_t(std::min<size_t>({subMeshes, materials, size_t(kMaxCanvasElementDraws)}));
}

// The widget layer's six channels as its lists hold them: channel, format, components.
struct InterfaceChannelFormat
{
    int32_t channel;
    uint8_t format, dimension;
};
constexpr InterfaceChannelFormat kInterfaceChannelFormats[] = {
    {kShaderChannelVertex, kChannelFormatFloat, 3},    {kShaderChannelColor, kChannelFormatColor, 4},
    {kShaderChannelTexCoord0, kChannelFormatFloat, 2}, {kShaderChannelTexCoord1, kChannelFormatFloat, 2},
    {kShaderChannelNormal, kChannelFormatFloat, 3},    {kShaderChannelTangent, kChannelFormatFloat, 4},
};
constexpr uint32_t kInterfaceChannelMask = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal) |
                                           ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0) |
                                           ChannelBit(kShaderChannelTexCoord1) | ChannelBit(kShaderChannelTangent);

// Whether the vertices hold exactly the six channels, in those formats, in one stream.
bool HasInterfaceChannelsInOneStream(const VertexData& data)
{
    // The mask has to be equal, not just contain the six, so a mesh with one further channel fails
    // too. Passing here is what lets ShowsInterfaceGeometry read all six offsets with the stride
    // of stream 0.
    if (data.GetChannelMask() != kInterfaceChannelMask || !data.GetData())
        return false;
    for (const InterfaceChannelFormat& wanted : kInterfaceChannelFormats)
    {
        const ChannelInfo& info = data.GetChannel(wanted.channel);
        if (info.stream != 0 || info.format != wanted.format || info.dimension != wanted.dimension)
            return false;
    }
    return true;
}

// The bits in which two values of `Size` bytes (a multiple of 4) differ, read as machine words.
template <size_t Size>
[[gnu::always_inline]] inline uint64_t Difference(const uint8_t* held, const void* given)
{
    static_assert(Size % 4 == 0);
    const auto* other = static_cast<const uint8_t*>(given);
    uint64_t difference = 0;
    size_t at = 0;
    // A 12-byte value takes one round here and the 4-byte tail below; 16 bytes take two rounds and
    // no tail; 4 bytes take the tail alone.
    for (; at + 8 <= Size; at += 8)
    {
        uint64_t a, b;
        // The attribute may start at an address not aligned for a 64-bit read, so the words are
        // copied out instead of read through a cast pointer.
        std::memcpy(&a, held + at, 8);
        std::memcpy(&b, other + at, 8);
        difference |= a ^ b;
    }
    if constexpr (Size % 8 != 0)
    {
        uint32_t a, b;
        std::memcpy(&a, held + at, 4);
        std::memcpy(&b, other + at, 4);
        difference |= a ^ b;
    }
    // Zero means the same bits, not equal floats: 0.0 and -0.0 count as different, while two NaNs
    // with the same bits count as equal.
    return difference;
}
}  // namespace

void CanvasRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnCanvasGroupChanged, &HandleCanvasGroupChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnRectTransformDimensionsChange, &HandleDimensionsChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnCanvasHierarchyChanged, &HandleCanvasHierarchyChanged, kMessageParameterNone);
}

// The unchecked cast relies on m_CanvasID being set only from a Canvas's own identifier, or to 0.
Canvas* CanvasRenderer::GetCanvas() const
{
    return m_CanvasID != 0 ? static_cast<Canvas*>(LookUpLiveObjectLocked(m_CanvasID)) : nullptr;
}

void CanvasRenderer::SetDirty(uint16_t bits)
{
    NotePictureChange();
    // Bits add up until SyncToElements clears them. They are kept even when the renderer is not
    // entered below, as with no canvas or an inactive one, so the change is not lost.
    m_Dirty = uint16_t(m_Dirty | bits);
    Canvas* canvas = GetCanvasRegistry() ? GetCanvas() : nullptr;
    if (canvas && canvas->GetGameObjectPtr() && canvas->GetGameObject().IsActive())
        EnterChangedSet(*canvas);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    SetDirty(kSetColorBits);
}

void CanvasRenderer::EnableRectClipping(const float rect[4])
{
    // The rectangle counts as unchanged only while clipping is on. DisableRectClipping leaves the
    // old values in place, so switching clipping back on with the same rectangle still marks the
    // renderer.
    if (m_Clipping && std::equal(rect, rect + 4, m_ClipRect))
        return;
    std::copy(rect, rect + 4, m_ClipRect);
    m_Clipping = true;
    SetDirty(kClipBits);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_Clipping)
        return;
    m_Clipping = false;
    SetDirty(kClipBits);
}

// No dirty bit stands for this flag. A pop element is linked through AttachToCanvas while the
// canvas orders its elements, so a change asks for re-ordering instead. The attached list goes
// first because it holds the present elements, even if m_CanvasID already names another canvas.
void CanvasRenderer::SetHasPopInstruction(bool pop)
{
    if (m_HasPopInstruction == pop)
        return;
    m_HasPopInstruction = pop;
    if (m_MainHandle.IsAttached())
        m_MainHandle.list->Mark(CanvasElementList::kReorderElements);
    else if (Canvas* canvas = GetCanvas())
        canvas->MarkForReorderAndRebuild();
}

void CanvasRenderer::SetMaterialCount(int32_t count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    // Added slots start at 0, the identifier for no material; shrinking drops the slots at the
    // end.
    m_Materials.resize(size_t(count), 0);
    SetDirty(kMaterialBits);
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    bool changed = false;
    SetMaterialSlot(m_Materials, material, index, changed);
    if (changed)
        SetDirty(kMaterialBits);
}

void CanvasRenderer::SetPopMaterialCount(int32_t count)
{
    if (count < 0 || count == GetPopMaterialCount())
        return;
    m_PopMaterials.resize(size_t(count), 0);
    SetDirty(kMaterialBits);
}

void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    bool changed = false;
    SetMaterialSlot(m_PopMaterials, material, index, changed);
    if (changed)
        SetDirty(kMaterialBits);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    const int32_t id = texture ? int32_t(texture->GetTextureID()) : 0;
    bool alpha = false;
    // The class is compared before the cast, so any texture of another class counts as not
    // alpha-only.
    if (texture && texture->GetClassID() == Texture2D::kClassID)
        alpha = static_cast<Texture2D*>(texture)->GetTextureFormat() == kAlphaOnlyTextureFormat;
    const bool changed = id != m_TextureID || alpha != m_AlphaTexture;
    m_TextureID = id;
    m_AlphaTexture = alpha;
    if (texture)
    {
        m_TextureSampling[0] = texture->GetTexelSizeX();
        m_TextureSampling[1] = texture->GetTexelSizeY();
        m_TextureSampling[2] = float(texture->GetDataWidth());
        m_TextureSampling[3] = float(texture->GetDataHeight());
    }
    else
        std::fill(m_TextureSampling, m_TextureSampling + 4, 0.0f);
    if (changed)
        SetDirty(kMaterialBits);
}

SharedMeshData& CanvasRenderer::GeometryToRefill()
{
    if (m_MeshData)
    {
        // The canvas's jobs read the record through the elements until their geometry job is
        // done, so they finish first. Elements in another canvas's list (the renderer moved, not
        // yet re-ordered) are read by jobs the renderer does not wait for.
        Canvas* canvas = GetCanvas();
        // The wait comes before the reference count is read and before the record is handed out
        // for writing.
        if (canvas)
            WaitForCanvasBatchJobs(canvas->GetBatchData());
        // One hold is the renderer's own, and each attached element that still points at this
        // record adds one. With main and pop elements both up to date the count must be exactly 3;
        // a fourth hold belongs to someone else, and the record is left alone.
        int32_t holders = 1;
        bool waitedForEveryReader = true;
        for (const CanvasElementHandle* handle : {&m_MainHandle, &m_PopHandle})
            if (handle->IsAttached())
            {
                waitedForEveryReader = waitedForEveryReader && canvas && handle->list == &canvas->GetElementList();
                // An element not synced since the last mesh change may still point at an older
                // record, so being attached is not enough to count as a holder.
                holders += handle->list->ElementOf(*handle).meshData == m_MeshData ? 1 : 0;
            }
        // Anyone else keeps what it holds; the renderer goes on with a new record.
        if (waitedForEveryReader && m_MeshData->GetRefCount() == holders)
        {
            // The elements' vertices change under them.
            for (const CanvasElementHandle* handle : {&m_MainHandle, &m_PopHandle})
                if (handle->IsAttached())
                    handle->list->NoteContentChanged();
            return *m_MeshData;
        }
        // This gives up only the renderer's own hold. Elements keep the old record until
        // CopyToElement swaps it for the new one under kDirtyMesh.
        m_MeshData->Release(kMemVertexData);
    }
    m_MeshData = KV_NEW(SharedMeshData, kMemVertexData);
    return *m_MeshData;
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    // The counter is raised before it is read, so the first version is 1 and 0 stays free to mean
    // that no geometry was ever set. A null mesh takes a new version as well.
    m_GeometryVersion = ++g_LastGeometryVersion;
    m_SubMeshes.clear();
    m_LocalBounds = MinMaxAABB{};
    if (!mesh)
    {
        if (m_MeshData)
            m_MeshData->Release(kMemVertexData);
        m_MeshData = nullptr;
    }
    else
    {
        SharedMeshData& geometry = GeometryToRefill();
        geometry.vertexData = mesh->GetVertexData();
        geometry.indexBuffer = mesh->GetIndexBuffer();
        m_LocalBounds = MinMaxAABB::FromAABB(mesh->GetLocalAABB());
        const uint32_t subMeshCount = mesh->GetSubMeshCount();
        if (subMeshCount > uint32_t(kMaxCanvasElementDraws))
        {
            char message[96];
            std::snprintf(message, sizeof(message), "Mesh has more than the %d submeshes. Extra submeshes will be ignored.",
                          kMaxCanvasElementDraws);
            LogMessage(message, 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        }
        // Sub-meshes past the limit are stored too, so every reader of m_SubMeshes that fills or
        // sizes an element has to cap the count itself, as DrawCount, RecountContributions and
        // CopyToElement do.
        for (uint32_t i = 0; i < subMeshCount; ++i)
            m_SubMeshes.push_back(mesh->GetSubMesh(i));
    }
    // Scanned once per mesh, not per element or attach: only this function changes either input.
    m_SubMeshesInRange = 0;
    const size_t count = m_MeshData ? std::min(m_SubMeshes.size(), size_t(kMaxCanvasElementDraws)) : 0;
    // If sub-mesh 0 does not fit and sub-mesh 1 does, the mask ends as 2. With no mesh data the
    // count is 0 and the mask stays empty.
    for (size_t i = 0; i < count; ++i)
        if (SubMeshFitsItsData(*m_MeshData, m_SubMeshes[i]))
            m_SubMeshesInRange = uint8_t(m_SubMeshesInRange | (1u << i));
    SetDirty(kMeshBits);
}

bool CanvasRenderer::ShowsInterfaceGeometry(uint64_t version, const UIVertexChannels& channels, const int32_t* indices,
                                            int32_t indexCount) const
{
    // The cheap tests run first. A false answer only costs the caller a refill, so anything
    // unusual, such as a second sub-mesh, is answered with false. A negative index count is
    // treated as 0.
    if (version != m_GeometryVersion || !m_MeshData || m_SubMeshes.size() != 1 ||
        m_SubMeshes[0].indexCount != uint32_t(std::max(indexCount, 0)))
        return false;
    const VertexData& data = m_MeshData->vertexData;
    const int32_t count = channels.positions.count;
    // All six lists must be equally long, because the loop below reads each of them with the same
    // index.
    for (const int32_t given : {channels.colors.count, channels.uv0s.count, channels.uv1s.count, channels.normals.count,
                                channels.tangents.count})
        if (given != count)
            return false;
    if (uint32_t(count) != data.GetVertexCount() || !HasInterfaceChannelsInOneStream(data))
        return false;
    // Every vertex's six values at once, word by word: this runs for every graphic a frame marks.
    const uint8_t* vertex = data.GetData() + data.GetStream(0).offset;
    const uint32_t stride = data.GetStream(0).stride;
    const uint32_t positionAt = data.GetChannel(kShaderChannelVertex).offset,
                   colorAt = data.GetChannel(kShaderChannelColor).offset,
                   uv0At = data.GetChannel(kShaderChannelTexCoord0).offset,
                   uv1At = data.GetChannel(kShaderChannelTexCoord1).offset,
                   normalAt = data.GetChannel(kShaderChannelNormal).offset,
                   tangentAt = data.GetChannel(kShaderChannelTangent).offset;
    for (int32_t i = 0; i < count; ++i, vertex += stride)
    {
        // The six differences are joined before one test per vertex, which spares a branch per
        // channel. Each size is the width of the channel as the format check above has confirmed
        // it.
        const uint64_t difference = Difference<sizeof(Vector3f)>(vertex + positionAt, &channels.positions.items[i]) |
                                    Difference<4>(vertex + colorAt, &channels.colors.items[i]) |
                                    Difference<sizeof(Vector2f)>(vertex + uv0At, &channels.uv0s.items[i]) |
                                    Difference<sizeof(Vector2f)>(vertex + uv1At, &channels.uv1s.items[i]) |
                                    Difference<sizeof(Vector3f)>(vertex + normalAt, &channels.normals.items[i]) |
                                    Difference<16>(vertex + tangentAt, &channels.tangents.items[i]);
        if (difference)
            return false;
    }
    const std::vector<uint16_t>& held = m_MeshData->indexBuffer;
    if (held.size() != size_t(std::max(indexCount, 0)))
        return false;
    uint32_t difference = 0;
    // The given indices are 32 bits wide and the held ones 16, so the held ones are widened first.
    // A given 65537 against a held 1 leaves bit 16 set and fails instead of matching by its low
    // half.
    for (size_t i = 0; i < held.size(); ++i)
        difference |= uint32_t(indices[i]) ^ held[i];
    return difference == 0;
}

// Clip rectangle, cull flag, pop instruction and pop materials keep their values. SetMesh also
// moves the geometry version on, so a version noted before this call no longer matches.
void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    m_Color = ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f};
    m_Materials.clear();
    SetTexture(nullptr);
    SetDirty(kClearBits);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    SetDirty(kCullBits);
}

void CanvasRenderer::MarkCanvasesForReordering(Canvas* canvas)
{
    for (Canvas* at = canvas; at; at = at->GetParentCanvas())
    {
        at->MarkForReorderAndRebuild();
        // The test comes after the marking, so the canvas that has elements is marked too. An
        // empty canvas inside an empty parent inside a filled one marks all three; a null canvas
        // marks nothing.
        if (!at->GetElementList().elements.empty())
            return;
    }
}

void CanvasRenderer::AttachToCanvas(Canvas& canvas, bool pop)
{
    // This has to happen before m_CanvasID is overwritten, since UnlinkFromCanvas finds the old
    // canvas, and with it the old changed list, through that identifier.
    if (m_CanvasID != canvas.GetInstanceID())
        UnlinkFromCanvas();
    m_CanvasID = canvas.GetInstanceID();
    canvas.GetElementList().Attach(pop ? m_PopHandle : m_MainHandle);
    // Nothing is subtracted from the list here, so its totals must no longer contain an earlier
    // share of this renderer. kAttachBits includes the cull and mesh bits, which make the next
    // sync recount and add the full share.
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    SetDirty(kAttachBits);
}

void CanvasRenderer::DetachFromCanvas()
{
    for (CanvasElementHandle* handle : {&m_MainHandle, &m_PopHandle})
        if (handle->IsAttached())
        {
            CanvasElementList& list = *handle->list;
            // The contribution already covers the pop element, so it is taken off once, with the
            // main handle; doing it for both would subtract it twice.
            list.vertexTotal -= handle == &m_MainHandle ? m_VertexContribution : 0;
            list.indexTotal -= handle == &m_MainHandle ? m_IndexContribution : 0;
            list.Detach(*handle);
        }
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    UnlinkFromCanvas();
}

// The element handles stay attached. Only the changed list and the identifier are given up, and in
// that order, because the list is found through the canvas.
void CanvasRenderer::UnlinkFromCanvas()
{
    if (Canvas* canvas = GetCanvas())
        LeaveChangedSet(*canvas);
    m_CanvasID = 0;
}

void CanvasRenderer::EnterChangedSet(const Canvas& canvas)
{
    CanvasRegistry* registry = GetCanvasRegistry();
    if (!registry)
        return;
    std::vector<CanvasRenderer*>& changed = registry->GetChangedRenderers(canvas);
    const size_t slot = size_t(m_ChangedSlot);
    // The first slot, -1, turns into the largest size_t and fails the range test. A stale slot may
    // be in range, but then the entry there has to be this renderer to count.
    if (slot < changed.size() && changed[slot] == this)
        return;
    m_ChangedSlot = int32_t(changed.size());
    changed.push_back(this);
}

void CanvasRenderer::LeaveChangedSet(const Canvas& canvas)
{
    CanvasRegistry* registry = GetCanvasRegistry();
    std::vector<CanvasRenderer*>* changed = registry ? registry->FindChangedRenderers(canvas) : nullptr;
    if (!changed)
        return;
    // The slot names the last list the renderer entered; in any other it is searched for.
    size_t at = size_t(m_ChangedSlot);
    if (at >= changed->size() || (*changed)[at] != this)
        at = size_t(std::find(changed->begin(), changed->end(), this) - changed->begin());
    // A search without a hit ends at the list's size, which means the renderer is not in this
    // list.
    if (at == changed->size())
        return;
    (*changed)[at] = changed->back();
    (*changed)[at]->m_ChangedSlot = int32_t(at);
    // The last entry has filled the gap and had its slot corrected: removing slot 1 of 3 moves the
    // renderer from slot 2 to slot 1. Without that correction its next lookup would miss and
    // EnterChangedSet would add it twice.
    changed->pop_back();
}

void CanvasRenderer::RecountContributions()
{
    int32_t vertices = 0;
    int32_t indices = 0;
    // A culled renderer, or one without a canvas, counts as 0, and the difference added below then
    // takes its old share out of the totals.
    if (m_CanvasID != 0 && !m_Cull)
    {
        // A sub-mesh outside its mesh data is never drawn; its stored counts would size the
        // canvas's buffers from whatever a file says.
        const size_t count = m_MeshData ? std::min(m_SubMeshes.size(), size_t(kMaxCanvasElementDraws)) : 0;
        for (size_t i = 0; i < count; ++i)
            if (SubMeshRangesFitTheirData(*m_MeshData, m_SubMeshes[i]))
            {
                vertices += int32_t(m_SubMeshes[i].vertexCount);
                indices += int32_t(m_SubMeshes[i].indexCount);
            }
        // The pop element draws the same geometry again, so a quad of 4 vertices and 6 indices
        // counts as 8 and 12.
        if (m_HasPopInstruction)
        {
            vertices *= 2;
            indices *= 2;
        }
    }
    if (m_MainHandle.IsAttached())
    {
        // Only the difference goes into the totals: falling from 8 vertices to 4 adds -4. This
        // holds as long as the stored contribution is exactly what the list contains for this
        // renderer.
        m_MainHandle.list->vertexTotal += vertices - m_VertexContribution;
        m_MainHandle.list->indexTotal += indices - m_IndexContribution;
    }
    m_VertexContribution = vertices;
    m_IndexContribution = indices;
}

void CanvasRenderer::CopyToElement(CanvasElement& element, bool pop, uint16_t dirty)
{
    const std::vector<int32_t>& materials = pop ? m_PopMaterials : m_Materials;
    const CanvasElementHandle& handle = pop ? m_PopHandle : m_MainHandle;
    if (dirty & kDirtyIndex)
        element.elementIndex = handle.elementIndex;
    if (dirty & kDirtyMatrix)
    {
        Transform* transform = TransformOf(*this);
        element.matrix = handle.list->rootMatrix * (transform ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity);
    }
    if (dirty & kDirtyCull)
        element.cull = m_Cull;
    if (dirty & kDirtyMesh)
    {
        // Releasing first does no harm when old and new are the same record, because the
        // renderer's own hold keeps it alive until the element retains it again.
        if (element.meshData)
            element.meshData->Release(kMemVertexData);
        element.meshData = m_MeshData;
        if (m_MeshData)
            m_MeshData->Retain();
        const size_t count = std::min(m_SubMeshes.size(), size_t(kMaxCanvasElementDraws));
        // Slots past the count are reset, so a shorter mesh leaves no sub-mesh of the previous one
        // behind.
        for (size_t i = 0; i < size_t(kMaxCanvasElementDraws); ++i)
            element.subMeshes[i] = i < count ? m_SubMeshes[i] : SubMesh{};
        element.subMeshesInRange = m_SubMeshesInRange;
        element.drawCount = DrawCount(m_SubMeshes.size(), materials.size());
    }
    if (dirty & kDirtyLocalBounds)
        element.localBounds = m_LocalBounds;
    // SetCanvasBounds is given nothing but the element, so the matrix and local bounds have to be
    // copied before it runs.
    if (dirty & kDirtyBounds)
        SetCanvasBounds(element);
    if (dirty & kDirtyClip)
    {
        element.clipping = m_Clipping;
        std::copy(m_ClipRect, m_ClipRect + 4, element.clipRect);
    }
    if (dirty & kDirtyColor)
        element.color = m_Color;
    if (dirty & kDirtyGroupAlpha)
    {
        Canvas* canvas = GetCanvas();
        Transform* canvasTransform = canvas ? TransformOf(*canvas) : nullptr;
        element.inheritedAlpha = ComputeGroupAlpha(TransformOf(*this), canvasTransform, 1.0f);
    }
    if (dirty & kDirtyMaterials)
    {
        const size_t count = std::min(materials.size(), size_t(kMaxCanvasElementDraws));
        for (size_t i = 0; i < size_t(kMaxCanvasElementDraws); ++i)
            element.materialIDs[i] = i < count ? materials[i] : 0;
        element.drawCount = DrawCount(m_SubMeshes.size(), materials.size());
        element.textureID = m_TextureID;
        std::copy(m_TextureSampling, m_TextureSampling + 4, element.textureSampling);
        element.alphaTexture = m_AlphaTexture;
    }
}

void CanvasRenderer::SyncToElements()
{
    if (!m_MainHandle.IsAttached() || m_Dirty == 0)
        return;
    // The bits stay set when the sync is put off here, so the change is still known once the
    // GameObject is active.
    if (!(m_Dirty & kDirtyForced) && !(GetGameObjectPtr() && GetGameObject().IsActive()))
        return;
    const uint16_t dirty = m_Dirty;
    if (dirty & (kDirtyCull | kDirtyMesh))
        RecountContributions();
    CanvasElementList& list = *m_MainHandle.list;
    CopyToElement(list.ElementOf(m_MainHandle), false, dirty);
    if (m_PopHandle.IsAttached() && m_PopHandle.list == &list)
        CopyToElement(list.ElementOf(m_PopHandle), true, dirty);
    const uint16_t alwaysRebuild = kDirtyIndex | kDirtyCull | kDirtyMesh | kDirtyLocalBounds | kDirtyColor |
                                   kDirtyGroupAlpha | kDirtyMaterials;
    // A colour, or a move or clip of this renderer itself, may change only the vertices of its
    // elements: the batching tells whether it changed anything else it works out (what overlaps
    // what, a clip rectangle) and otherwise rewrites just their vertices.
    const uint16_t copied = uint16_t(dirty & ~(kDirtyForced | kDirtyRebuild));
    // kTransformBits alone, or with a colour, passes. With group alpha added it fails, and the
    // list is marked for new batches. Moved bits without kDirtyRebuild fail too; when nothing else
    // is set they end in NoteContentChanged.
    const bool movedItself = (copied & kMovedBits) && (dirty & kDirtyRebuild) && (copied & ~(kMovedBits | kDirtyColor)) == 0;
    if (copied == kDirtyColor || movedItself)
    {
        list.NoteRedrawn(m_MainHandle.elementIndex);
        if (m_PopHandle.IsAttached() && m_PopHandle.list == &list)
            list.NoteRedrawn(m_PopHandle.elementIndex);
    }
    else if ((dirty & alwaysRebuild) || ((dirty & kDirtyRebuild) && (dirty & kMovedBits)))
        list.Mark(CanvasElementList::kRebuildBatches);
    else if (copied != 0)
        list.NoteContentChanged();
    m_Dirty = 0;
}

void CanvasRenderer::HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<CanvasRenderer&>(receiver).OnTransformChanged(uint32_t(data.GetInt()));
}

void CanvasRenderer::HandleCanvasGroupChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer&>(receiver).SetDirty(kGroupBits);
}

void CanvasRenderer::HandleDimensionsChanged(Object&, int32_t, MessageData&)
{
    NoteCanvasRectanglesChanged();
}

void CanvasRenderer::HandleCanvasHierarchyChanged(Object& receiver, int32_t, MessageData&)
{
    auto& renderer = static_cast<CanvasRenderer&>(receiver);
    if (Canvas* canvas = renderer.GetCanvas())
        MarkCanvasesForReordering(canvas->GetParentCanvas());
    if (renderer.m_MainHandle.IsAttached())
        renderer.m_MainHandle.list->Mark(CanvasElementList::kReorderElements);
    // This comes last because the canvas is looked up through the identifier above. The handles
    // stay attached, so the old elements remain until the list is re-ordered.
    renderer.UnlinkFromCanvas();
}

void CanvasRenderer::OnTransformChanged(uint32_t mask)
{
    NoteCanvasRectanglesChanged();
    Canvas* canvas = GetCanvas();
    // The flag lasts for one message: it is cleared even when the short way below is not taken. On
    // that way kDirtyRebuild is left out, because the renderer kept its place relative to its
    // canvas. A pixel-perfect canvas takes the full way.
    if (m_CanvasMoved)
    {
        m_CanvasMoved = false;
        if ((mask & kChangedByAncestor) && !(canvas && canvas->IsPixelPerfect()))
        {
            SetDirty(kDirtyBounds | kDirtyMatrix | kDirtyClip);
            return;
        }
    }
    bool setBits = true;
    if (mask & kParentChanged)
    {
        Canvas* found = GetGameObjectPtr() ? FindCanvasAbove(GetGameObject()) : nullptr;
        if (found != canvas)
        {
            UnlinkFromCanvas();
            canvas = found;
            m_CanvasID = found ? found->GetInstanceID() : 0;
        }
        // With no canvas above any more, re-ordering the old list is all that is left to do.
        if (!canvas && m_MainHandle.IsAttached())
        {
            m_MainHandle.list->Mark(CanvasElementList::kReorderElements);
            setBits = false;
        }
        else if (canvas)
        {
            // After a move between canvases both sides need a new order: the old list still has
            // the element, and the new canvas has none yet. No bits are set, since attaching marks
            // every part anyway.
            if (m_MainHandle.IsAttached() && m_MainHandle.list != &canvas->GetElementList())
                m_MainHandle.list->Mark(CanvasElementList::kReorderElements);
            MarkCanvasesForReordering(canvas);
            setBits = false;
        }
    }
    if ((mask & kSiblingOrderChanged) && m_MainHandle.IsAttached())
    {
        m_MainHandle.list->Mark(CanvasElementList::kReorderElements);
        setBits = false;
    }
    // On a pixel-perfect canvas outside world space a local move is also announced as a change of
    // dimensions to the whole GameObject, which brings it back to this class through
    // HandleDimensionsChanged.
    if ((mask & kLocalValuesChanged) && canvas && canvas->GetRenderMode() != Canvas::kRenderModeWorldSpace &&
        canvas->IsPixelPerfect() && GetGameObjectPtr())
    {
        MessageData none;
        GetGameObject().SendMessageAny(kOnRectTransformDimensionsChange, none);
    }
    if (setBits)
        SetDirty(kTransformBits);
}

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!GetGameObjectPtr() || !GetGameObject().IsActive() || (mode & 1) || m_MainHandle.IsAttached())
        return;
    Canvas* canvas = FindCanvasAbove(GetGameObject());
    // Only the identifier is set here; the elements are linked when the marked canvas orders its
    // list. With no canvas found it becomes 0 and nothing is marked.
    m_CanvasID = canvas ? canvas->GetInstanceID() : 0;
    MarkCanvasesForReordering(canvas);
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (Canvas* canvas = m_MainHandle.IsAttached() ? GetCanvas() : nullptr)
        canvas->MarkForReorderAndRebuild();
}

void CanvasRenderer::Cleanup()
{
    // Batching jobs may still read the elements and their shared geometry, so they finish before
    // either is given up.
    if (Canvas* canvas = GetCanvas())
        canvas->WaitForBatchJobs();
    for (CanvasElementHandle* handle : {&m_MainHandle, &m_PopHandle})
        if (handle->IsAttached())
            handle->list->Detach(*handle);
    Clear();
    // This must follow Clear, whose SetDirty calls can put the renderer back into the changed
    // list. In the other order the list could keep a pointer to a destroyed renderer.
    UnlinkFromCanvas();
    Super::Cleanup();
}
