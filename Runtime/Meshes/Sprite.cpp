/*
 * Builds a sprite's mesh, texture coordinates and outlines, and carries them through
 * serialization. Initialize stores the rectangle data, has the render data generate a quad or a
 * tight mesh and marks the coordinates stale; a later AwakeFromLoad computes them through
 * UpdateUVs. A read joins the same path: it sets the stale flag, then CheckStoredMesh drops a mesh
 * that cannot be drawn. Vertices and indices sit in a reference-counted block, so code that writes
 * them calls UnshareData first and fetches the block afterwards. The bounds, padding and UV
 * getters work from the rectangles and do not touch the mesh.
 */
#include "Runtime/Meshes/Sprite.h"

#include <tuple>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Sprites/SpriteShape.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const Vector4f kWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);
// Meta flag of the sprite's stored vectors.
constexpr uint32_t kSpriteVectorFieldFlags = 0x200000;
constexpr uint32_t kSpriteVertexVersion = 2;
constexpr uint32_t kChannelPositionColourTexCoord0 = 0x0D;
constexpr uint32_t kChannelNormal = 0x02;
constexpr uint32_t kChannelTangent = 0x80;
constexpr uint32_t kChannelNormalTangent = kChannelNormal | kChannelTangent;

// 1 / width and 1 / height of the texture's device copy.
std::pair<float, float> InverseTextureSize(const Texture2D& texture)
{
    return {1.0f / float(texture.GetGLWidth()), 1.0f / float(texture.GetGLHeight())};
}
} // namespace

template <class TransferFunction>
void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSpriteVertexVersion);
    transfer.Transfer(pos, "pos", kSpriteVectorFieldFlags);
    // The branch is compiled for the checked read alone. The uv taken here lasts until UpdateUVs
    // overwrites it, which needs the texture.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        if (transfer.IsVersion(1))
            transfer.Transfer(uv, "uv");
}

// The base is built afresh instead of copied, so the new block does not take over the source's
// reference count.
SharedSpriteRenderData::SharedSpriteRenderData(const SharedSpriteRenderData& source)
    : ThreadSharedObject(), vertices(source.vertices), indices(source.indices)
{
}

SpriteRenderData::SpriteRenderData() : m_SharedData(KV_NEW(SharedSpriteRenderData, kMemSprites)) {}

SpriteRenderData::~SpriteRenderData()
{
    if (m_SharedData)
        m_SharedData->Release();
}

// Call this only while m_SharedData is null, as GetSharedData does: the pointer is overwritten
// without releasing anything.
SharedSpriteRenderData& SpriteRenderData::CreateSharedData() const
{
    m_SharedData = KV_NEW(SharedSpriteRenderData, kMemSprites);
    return *m_SharedData;
}

void SpriteRenderData::CopySharedData()
{
    // The copy comes before the release. Once the sprite's reference is gone, another holder may
    // drop the last one and free the arrays being read.
    SharedSpriteRenderData* copy = KV_NEW(SharedSpriteRenderData, kMemSprites, *m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

Texture2D* SpriteRenderData::GetTexture() const
{
    return texture.Dereference();
}

void SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float p)
{
    UnshareData();
    const float hw = rect.width * 0.5f;
    const float hh = rect.height * 0.5f;
    // This transform reverses the corner positions below: position times p plus the pivot's
    // texture pixel gives a texture pixel. For a rectangle 64 wide at x = 16, with no offset and p
    // = 100, left is -0.32 and -0.32 * 100 + 48 = 16, the rectangle's left edge.
    uvTransform = Vector4f(p, hw + rect.x + offset.x, p, hh + rect.y + offset.y);
    const float left = (-hw - offset.x) / p, right = (hw - offset.x) / p;
    const float top = (hh - offset.y) / p, bottom = (-hh - offset.y) / p;
    SharedSpriteRenderData& shared = GetSharedData();
    if (!shared.vertices.resize_uninitialized(4) || !shared.indices.resize_uninitialized(6))
        return;
    SpriteVertex* vertex = shared.vertices.data();
    // The zero coordinates are placeholders until UpdateUVs fills them.
    vertex[0] = {Vector3f(left, top, 0.0f), Vector2f(0.0f, 0.0f)};
    vertex[1] = {Vector3f(right, top, 0.0f), Vector2f(0.0f, 0.0f)};
    vertex[2] = {Vector3f(left, bottom, 0.0f), Vector2f(0.0f, 0.0f)};
    vertex[3] = {Vector3f(right, bottom, 0.0f), Vector2f(0.0f, 0.0f)};
    uint16_t* index = shared.indices.data();
    // The triangles 0-1-2 and 2-1-3 share the diagonal from top right to bottom left and both wind
    // clockwise with y up.
    index[0] = 0, index[1] = 1, index[2] = 2, index[3] = 2, index[4] = 1, index[5] = 3;
}

void SpriteRenderData::UpdateUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    const Texture2D* image = GetTexture();
    if (!(uvsDirty || force) || !image)
        return;
    // Reached only when there is work to do, so a sprite whose coordinates are current is not
    // copied just because a drawer holds its arrays.
    UnshareData();
    GenerateSpriteUVs(GetSharedData().vertices, *image, pivot, rect, uvTransform, textureRect, textureRectOffset,
                      GetRotation());
    uvsDirty = false;
}

SpriteMeshReference::SpriteMeshReference(const SpriteRenderData& renderData)
{
    SharedSpriteRenderData& shared = renderData.GetSharedData();
    if (shared.vertices.empty() || shared.indices.empty())
        return;
    // From here the count is above one, so the sprite's next UnshareData makes a copy instead of
    // writing into the arrays held here.
    shared.Retain();
    m_Data = &shared;
}

SpriteMeshReference& SpriteMeshReference::operator=(SpriteMeshReference&& other) noexcept
{
    // On a self-move the release would drop the reference while the exchange kept the pointer,
    // leaving it without a reference behind it.
    if (this != &other)
    {
        if (m_Data)
            m_Data->Release();
        m_Data = std::exchange(other.m_Data, nullptr);
    }
    return *this;
}

SpriteMeshReference::~SpriteMeshReference()
{
    if (m_Data)
        m_Data->Release();
}

template <class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    constexpr bool kVisitsReferencesOnly = std::is_same_v<TransferFunction, RemapTransfer>;
    // A remap pass ends after the two texture references; a type-tree pass visits the arrays too,
    // but without unsharing them first.
    constexpr bool kTouchesArrays = !kVisitsReferencesOnly && !std::is_same_v<TransferFunction, TypeTreeTransfer>;
    if constexpr (kTouchesArrays)
        UnshareData();
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    if constexpr (!kVisitsReferencesOnly)
    {
        // Fetched after UnshareData, which may replace the block; a reference taken earlier could
        // point at the released one.
        SharedSpriteRenderData& shared = GetSharedData();
        transfer.Transfer(shared.vertices, "vertices");
        transfer.Transfer(shared.indices, "indices");
        // 16-bit indices can end in the middle of a four-byte word, as 3 of them take 6 bytes, and
        // 32-bit floats follow.
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset", kSpriteVectorFieldFlags);
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform", kSpriteVectorFieldFlags);
        // The stored coordinates are recomputed by the awake that follows.
        if constexpr (TransferFunction::kIsReading)
            uvsDirty = true;
    }
}

void GenerateSpriteUVs(dynamic_array<SpriteVertex>& vertices, const Texture2D& texture, const Vector2f& pivot,
                       const Rectf& rect, const Vector4f& t, const Rectf& tr, const Vector2f& tro, uint32_t rotation)
{
    // Besides leaving the coordinates alone, this makes the default case below mean rotation 4 and
    // nothing else.
    if (rotation > 4)
        return;
    const float w = float(texture.GetGLWidth());
    const float h = float(texture.GetGLHeight());
    // t.y is the pivot's texture pixel, and taking rect.width * pivot.x from it gives the
    // rectangle's left edge. With t.y = 48, width 64 and pivot 0.5 that is 16; an offset of 4 and
    // a texture rectangle 50 wide then give right = 70 and left = 20. top and bottom follow the
    // same way from t.w.
    const float right = tro.x + (tr.width + (t.y - rect.width * pivot.x));
    const float left = right - tr.width;
    const float top = tro.y + (tr.height + (t.w - rect.height * pivot.y));
    const float bottom = top - tr.height;
    for (SpriteVertex& vertex : vertices)
    {
        const float u = (vertex.pos.x * t.x + t.y) / w;
        const float v = (vertex.pos.y * t.z + t.w) / h;
        switch (rotation)
        {
        case 0: vertex.uv = Vector2f(u, v); break;
        // Mirroring is left + right - u, so it stays inside the texture rectangle: with edges at
        // 20 and 70, a vertex on pixel 20 moves to 70 and one on 30 to 60.
        case 1: vertex.uv = Vector2f(left / w + (right / w - u), v); break;
        case 2: vertex.uv = Vector2f(u, bottom / h + (top / h - v)); break;
        case 3: vertex.uv = Vector2f(left / w + (right / w - u), bottom / h + (top / h - v)); break;
        // The axes trade places: the vertex's y drives u with the x scale and pivot, and its x
        // drives v.
        default: vertex.uv = Vector2f((vertex.pos.y * t.x + t.y) / w, (vertex.pos.x * t.z + t.w) / h); break;
        }
    }
}

uint32_t GetSpriteChannelMask(uint32_t requested)
{
    // A request of 0x82 gives 0x8F. A request of 0x80 first gives 0x8D, then loses the tangent for
    // want of a normal and ends as 0x0D.
    uint32_t mask = (requested & kChannelNormalTangent) | kChannelPositionColourTexCoord0;
    if (!(mask & kChannelNormal))
        mask &= ~kChannelTangent;
    return mask;
}

// The coordinates are divided by the texture's device size, so they have to be computed again
// after a reload. Only the flag changes here; the arrays stay as they are until UpdateUVs runs.
void MarkAllSpritesDirty()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    FindObjectsOfClass(Sprite::kClassID, sprites, false);
    for (Object* sprite : sprites)
        static_cast<Sprite*>(sprite)->GetRenderData().uvsDirty = true;
}

void Sprite::InitializeClass()
{
    Texture::AddReloadCallback(&MarkAllSpritesDirty);
}

void Sprite::CleanupClass()
{
    // Must name the same function InitializeClass added, as that is how the entry is identified.
    Texture::RemoveReloadCallback(&MarkAllSpritesDirty);
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude,
                        SpriteMeshType meshType, const Vector4f& border, bool isPolygon, float pixelsPerUnit,
                        const SpriteOutlinePaths* outline)
{
    m_Rect = rect;
    // The offset is the pivot's distance from the rectangle's centre in pixels: width 64 with
    // pivot 0.25 gives 16 - 32 = -16. The rectangle's own position cancels out.
    m_Offset = Vector2f((rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5f),
                        (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5f));
    m_PixelsToUnits = pixelsPerUnit;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = isPolygon;
    // Set before the mesh is built, because GenerateTightMesh looks the texture up through this
    // reference.
    m_RD.texture = PPtr<Texture2D>(texture);
    const SharedTextureData* pixels = texture ? texture->GetTextureData() : nullptr;
    const bool cpuPixels = pixels && !pixels->GetData().empty();
    // A polygon skips the size and pixel conditions. Any other tight request needs both, since its
    // shape is traced from pixels in CPU memory.
    const bool tight =
        (meshType == kSpriteMeshTypeTight && rect.width >= 32.0f && rect.height >= 32.0f && cpuPixels) || isPolygon;
    if (tight)
    {
        Rectf tightRect(0.0f, 0.0f, 0.0f, 0.0f);
        if (!m_RD.GenerateTightMesh(m_Rect, m_Offset, extrude, tightRect, isPolygon, outline, pixelsPerUnit))
            KV_LOG_ERROR_OBJECT("Sprite tight mesh needs more than 65535 vertices; the mesh is left unchanged",
                                GetInstanceID());
        // The tight rectangle is relative to the sprite's rectangle; adding the origin gives
        // texture pixels. A tight x of 4 in a sprite at x = 16 becomes 20, and the offset computed
        // below comes back to 4.
        m_RD.textureRect = Rectf(tightRect.x + rect.x, tightRect.y + rect.y, tightRect.width, tightRect.height);
        m_RD.settingsRaw |= SpriteRenderData::kTightMesh;
    }
    else
    {
        // A tight request that fell back to the rectangle keeps its bit.
        m_RD.GenerateQuadMesh(m_Rect, m_Offset, pixelsPerUnit);
        m_RD.textureRect = m_Rect;
        // Only the tight bit is rewritten, so the packing and rotation bits survive a second
        // Initialize.
        m_RD.settingsRaw = (m_RD.settingsRaw & ~SpriteRenderData::kTightMesh) |
                           ((meshType & 1u) ? SpriteRenderData::kTightMesh : 0u);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    m_RD.uvsDirty = true;
}

bool SpriteRenderData::GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& tightRect,
                                         bool isPolygon, const SpriteOutlinePaths* outline, float p)
{
    UnshareData();
    // Only a polygon's outline is read; the traced paths are not handed back here.
    SpriteOutlinePaths supplied;
    // GenerateSpriteShape takes paths it may change, so it gets a copy and the caller's outline
    // stays as it was.
    if (isPolygon && outline)
        supplied = *outline;
    SharedSpriteRenderData& shared = GetSharedData();
    return GenerateSpriteShape(GetTexture(), rect, offset, 0, true, extrude, 1, isPolygon, p, -1.0f,
                               isPolygon && outline ? &supplied : nullptr, &shared.vertices, &shared.indices,
                               &tightRect, &uvTransform);
}

void Sprite::GenerateOutline(uint32_t alphaTolerance, bool detectHoles, SpriteOutlinePaths& paths, int32_t extrude,
                             float detail)
{
    if (m_IsPolygon)
    {
        SharedSpriteRenderData& shared = m_RD.GetSharedData();
        // The extra reference lasts for the call, so a write that goes through UnshareData
        // meanwhile copies the arrays instead of changing the ones being walked.
        shared.Retain();
        paths.resize(1);
        GenerateOutlineFromMesh(shared.indices, shared.vertices, paths[0]);
        shared.Release();
        // Mesh positions are already in world units, so this branch leaves before the scaling
        // below.
        return;
    }
    const uint32_t pixelsExtrude = extrude < 0 ? m_Extrude : uint32_t(extrude);
    // The mesh outputs are null, so the call yields paths alone and the sprite's own arrays and
    // transform stay untouched.
    GenerateSpriteShape(m_RD.GetTexture(), m_Rect, m_Offset, alphaTolerance, detectHoles, pixelsExtrude, 1, true,
                        m_PixelsToUnits, detail, &paths, nullptr, nullptr, nullptr, nullptr);
    // Traced points are in pixels: at 100 pixels per unit, 32 becomes 0.32.
    const float scale = 1.0f / m_PixelsToUnits;
    for (dynamic_array<Vector2f>& path : paths)
        for (Vector2f& point : path)
            point = Vector2f(point.x * scale, point.y * scale);
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The pivot normalised to the rectangle, so mirrored coordinates fall on the texture
    // rectangle's edges.
    const Vector2f pivot(m_Rect.width ? (m_Rect.width * 0.5f + m_Offset.x) / m_Rect.width : 0.5f,
                         m_Rect.height ? (m_Rect.height * 0.5f + m_Offset.y) / m_Rect.height : 0.5f);
    // The pivot undoes the offset made in Initialize: width 64 and offset -16 give (32 - 16) / 64
    // = 0.25. A rectangle without width or height takes 0.5 instead of dividing by zero.
    m_RD.UpdateUVs(false, pivot, m_Rect);
}

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kSpriteVectorFieldFlags);
    transfer.Transfer(m_Border, "m_Border", kSpriteVectorFieldFlags);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    // Runs after m_RD has been read, since it compares the indices with the vertices that came
    // with them.
    if constexpr (TransferFunction::kIsReading)
        CheckStoredMesh();
}
KV_IMPLEMENT_OBJECT_TRANSFER(Sprite)

void Sprite::CheckStoredMesh()
{
    SharedSpriteRenderData& shared = m_RD.GetSharedData();
    // An empty index array passes, as 0 is a multiple of 3. With 4 vertices the highest index
    // allowed is 3.
    bool fits = shared.indices.size() % 3 == 0;
    for (size_t i = 0; fits && i < shared.indices.size(); ++i)
        fits = shared.indices[i] < shared.vertices.size();
    if (fits)
        return;
    KV_LOG_ERROR_OBJECT("Sprite mesh has indices past its vertices; the mesh is dropped", GetInstanceID());
    // The arrays are cleared without UnshareData because the read has just made them private; a
    // caller outside Transfer would have to unshare first.
    shared.vertices.clear();
    shared.indices.clear();
}

AABB Sprite::GetBounds(const Vector2f& offset, bool flipX, bool flipY) const
{
    const float p = m_PixelsToUnits;
    // Width 64, offset -16 and 100 pixels per unit give -0.32 + 0.16 = -0.16 here and 0.48 for
    // maxX, before the caller's offset is added.
    float minX = (m_Rect.width / p) * -0.5f - m_Offset.x / p + offset.x;
    float maxX = (m_Rect.width / p) * 0.5f - m_Offset.x / p + offset.x;
    float minY = (m_Rect.height / p) * -0.5f - m_Offset.y / p + offset.y;
    float maxY = (m_Rect.height / p) * 0.5f - m_Offset.y / p + offset.y;
    // Mirroring about the origin turns -0.16..0.48 into -0.48..0.16, and the caller's offset,
    // already added, changes sign with it. The pair is complete before either variable is
    // assigned, so neither is read after being overwritten.
    if (flipX)
        std::tie(minX, maxX) = std::pair(-maxX, -minX);
    if (flipY)
        std::tie(minY, maxY) = std::pair(-maxY, -minY);
    return AABB{Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f),
                Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f)};
}

Vector4f Sprite::GetOuterUVs() const
{
    const Texture2D* texture = m_RD.GetTexture();
    if (!texture)
        return kWholeTexture;
    const auto [iw, ih] = InverseTextureSize(*texture);
    return OuterUVs(iw, ih);
}

Vector4f Sprite::GetInnerUVs() const
{
    const Texture2D* texture = m_RD.GetTexture();
    if (!texture)
        return kWholeTexture;
    const auto [iw, ih] = InverseTextureSize(*texture);
    return InnerUVs(iw, ih);
}

Sprite::TextureCoordinates Sprite::GetOuterAndInnerUVs() const
{
    const Texture2D* texture = m_RD.GetTexture();
    if (!texture)
        return {kWholeTexture, kWholeTexture};
    const auto [iw, ih] = InverseTextureSize(*texture);
    return {OuterUVs(iw, ih), InnerUVs(iw, ih)};
}

Vector4f Sprite::OuterUVs(float iw, float ih) const
{
    const Rectf& tr = m_RD.textureRect;
    return Vector4f(tr.x * iw, tr.y * ih, (tr.x + tr.width) * iw, (tr.y + tr.height) * ih);
}

Vector4f Sprite::InnerUVs(float iw, float ih) const
{
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& tro = m_RD.textureRectOffset;
    const Vector4f padding = GetPadding();
    const Vector4f& b = m_Border;
    // The border counts from the sprite's full rectangle, the texture rectangle may be smaller.
    // For a sprite at x = 16, 64 wide, with a texture rectangle at 20, 50 wide and offset 4, a
    // left border of 10 gives 20 + 10 - 4 = 26. A right border of 12 with padding 10 gives 70 - 2
    // = 68, which is 80 - 12.
    return Vector4f(iw * (tr.x + b.x - tro.x), ih * (tr.y + b.y - tro.y), iw * ((tr.x + tr.width) - (b.z - padding.z)),
                    ih * ((tr.y + tr.height) - (b.w - padding.w)));
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& tro = m_RD.textureRectOffset;
    // With offset 4 and width 50 in a sprite 64 wide, the right margin is 64 - 54 = 10.
    return Vector4f(tro.x, tro.y, m_Rect.width - (tro.x + tr.width), m_Rect.height - (tro.y + tr.height));
}
