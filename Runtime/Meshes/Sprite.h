#pragma once
// Sprite (class 213): a rectangle of a texture with a pivot, a border for nine-slicing, a scale in
// pixels per world unit and a small mesh over it. The mesh lives in a reference-counted
// SharedSpriteRenderData: a renderer holds a reference while it draws, and the sprite copies the
// arrays before any write while someone else holds them, so held arrays never change. Tight meshes
// follow the opaque pixels of readable textures (or a supplied outline).
//
// Sprite (class 213): rectangle, pivot offset, border, pixels per unit, extrude, the polygon flag
// and the render data (texture, alpha texture, texture rectangle and offset, packing bits, the UV
// transform). The vertices and indices live in a SharedSpriteRenderData ("Sprites", aligned to 16,
// arrays under "DynamicArray"); every write (mesh and texture-coordinate generation, the read and
// write kinds) first copies arrays someone else holds (UnshareData), and a drawer holds them
// through a SpriteMeshReference (none when either array is empty), whose reference the sprite
// renderer's AcquireSpriteRenderData detaches for its draws and jobs. The rectangle mesh (four
// vertices, six indices) is written in place; a tight request of at least 32 by 32 pixels on a
// texture with CPU pixels, or a polygon, gets the tight mesh (Sprites/) and the tight bit, a
// smaller tight request the rectangle and the bit. GenerateOutline gives closed outlines in world
// units: a polygon's boundary edges of its mesh, others traced from the alpha. GenerateSpriteUVs
// computes the coordinates over the texture's device size for packing rotations 0-4 (mirrors within
// the texture rectangle, with the pivot normalised to the sprite's rectangle; 5-15 leave them) at
// the awake, only while the stale flag is set and the texture exists; MarkAllSpritesDirty, in the
// textures' reload list while the class is initialised, sets the flag of every live sprite. Bounds
// follow the full rectangle; outer and inner coordinates and the padding come from the texture
// rectangle ((0, 0, 1, 1) without a texture); GetSpriteChannelMask is position, colour and one
// coordinate plus the asked normal and tangent. The stored form (version 1) keeps only the vertex
// positions (SpriteVertex version 2); a checked read of version 1 also takes the stored
// coordinates, which the awake recomputes. A read whose indices reach past the vertices or leave a
// partial triangle logs one error naming the sprite and keeps no mesh. RegisterMeshClasses
// registers both classes.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class Texture2D;

// Closed paths, one array of points per path; the last point joins the first.
using SpriteOutlinePaths = std::vector<dynamic_array<Vector2f>>;

enum SpriteMeshType : uint32_t
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1,
};

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    // Stores pos only; a checked read of version 1 data also takes its uv.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The vertex and index arrays (a triangle list) one or more holders share. Allocated under
// "Sprites", aligned to 16; the arrays live under "DynamicArray".
class alignas(16) SharedSpriteRenderData : public ThreadSharedObject
{
public:
    SharedSpriteRenderData() = default;
    // A private copy of the arrays, each exactly its source's size, under its source's label.
    explicit SharedSpriteRenderData(const SharedSpriteRenderData& source);

    void Release() { ThreadSharedObject::Release(kMemSprites); }

    dynamic_array<SpriteVertex> vertices{kMemDynamicArray};
    // Not brace-initialised: braces would make the label the first index.
    dynamic_array<uint16_t> indices = dynamic_array<uint16_t>(kMemDynamicArray);

protected:
    ~SharedSpriteRenderData() override = default;
};

struct SpriteRenderData
{
    // Bits of settingsRaw.
    static constexpr uint32_t kPacked = 1u << 0;
    static constexpr uint32_t kRectanglePacking = 1u << 1;
    static constexpr uint32_t kRotationShift = 2;
    static constexpr uint32_t kRotationMask = 0xFu << kRotationShift;
    static constexpr uint32_t kTightMesh = 1u << 6;

    SpriteRenderData();
    ~SpriteRenderData();
    static const char* GetTypeString() { return "SpriteRenderData"; }
    // The read and write kinds make the arrays private first.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    PPtr<Texture2D> texture;
    // Only stored and handed to the renderers.
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    // (pixels per unit, pivot x in texture pixels, pixels per unit, pivot y in texture pixels).
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    bool uvsDirty = true;

    // The arrays; made empty first when there are none. Holders that draw take their own reference.
    SharedSpriteRenderData& GetSharedData() const { return m_SharedData ? *m_SharedData : CreateSharedData(); }
    // Replaces arrays someone else also holds by a private copy; every write comes after it.
    void UnshareData()
    {
        if (m_SharedData && m_SharedData->GetRefCount() != 1)
            CopySharedData();
    }

    Texture2D* GetTexture() const;
    uint32_t GetRotation() const { return (settingsRaw & kRotationMask) >> kRotationShift; }
    // A packed sprite without rectangle packing has no valid texture rectangle.
    bool HasValidTextureRect() const { return !(settingsRaw & kPacked) || (settingsRaw & kRectanglePacking); }
    // The four corners (top-left, top-right, bottom-left, bottom-right) and two triangles, written
    // in place.
    void GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsPerUnit);
    // The tight mesh over the rectangle's opaque pixels, or over the outline (pixels around the
    // rectangle's centre) when isPolygon; fills the arrays, uvTransform and the tight rectangle (in
    // region pixels). False when the mesh needs more vertices than 16-bit indices reach.
    bool GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& tightRect,
                           bool isPolygon, const SpriteOutlinePaths* outline, float pixelsPerUnit);
    // Recomputes the vertices' texture coordinates when they are stale (or forced) and the
    // texture exists; the flag stays set without a texture.
    void UpdateUVs(bool force, const Vector2f& pivot, const Rectf& rect);

private:
    SharedSpriteRenderData& CreateSharedData() const;
    void CopySharedData();

    // The sprite's own reference.
    mutable SharedSpriteRenderData* m_SharedData = nullptr;
};

// A drawer's own reference on a sprite's arrays, released under "Sprites" when it goes; empty when
// either array is empty (nothing to draw).
class SpriteMeshReference
{
public:
    SpriteMeshReference() = default;
    explicit SpriteMeshReference(const SpriteRenderData& renderData);
    SpriteMeshReference(SpriteMeshReference&& other) noexcept : m_Data(std::exchange(other.m_Data, nullptr)) {}
    SpriteMeshReference& operator=(SpriteMeshReference&& other) noexcept;
    ~SpriteMeshReference();

    const SharedSpriteRenderData* Get() const { return m_Data; }
    explicit operator bool() const { return m_Data != nullptr; }
    // Hands the reference to the caller, who releases it; empty afterwards.
    SharedSpriteRenderData* Detach() { return std::exchange(m_Data, nullptr); }

private:
    SharedSpriteRenderData* m_Data = nullptr;
};

// The texture coordinates of the vertices for the packing rotation (0 as is, 1 u mirrored, 2 v
// mirrored, 3 both, 4 axes swapped; above 4 the coordinates stay), over the texture's device size.
void GenerateSpriteUVs(dynamic_array<SpriteVertex>& vertices, const Texture2D& texture, const Vector2f& pivot,
                       const Rectf& rect, const Vector4f& uvTransform, const Rectf& textureRect,
                       const Vector2f& textureRectOffset, uint32_t rotation);

// The channels a sprite's draw supplies for a pass asking for `requested`: position, colour and
// the first texture coordinate always, normal and tangent only when asked. Sprite vertices carry a
// tangent only beside a normal, so a tangent asked for alone is left out.
uint32_t GetSpriteChannelMask(uint32_t requested);

// Sets the texture-coordinate flag of every live sprite; runs after every reload of all textures.
void MarkAllSpritesDirty();

class Sprite : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Sprite, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 1;

    Sprite(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Put MarkAllSpritesDirty into the textures' reload list and take it out again.
    static void InitializeClass();
    static void CleanupClass();

    // Sets every field and builds the mesh; the pivot is normalised to the rectangle. A tight
    // request of at least 32 by 32 pixels on a texture with CPU pixels, or a polygon, gets the
    // tight mesh; the outline (paths in pixels around the rectangle's centre) feeds a polygon's.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude,
                    SpriteMeshType meshType, const Vector4f& border, bool isPolygon, float pixelsPerUnit,
                    const SpriteOutlinePaths* outline = nullptr);
    // Closed outlines in world units around the pivot: a polygon's from its mesh, others traced from
    // the pixels' alpha (a negative extrude means the sprite's own).
    void GenerateOutline(uint32_t alphaTolerance, bool detectHoles, SpriteOutlinePaths& paths, int32_t extrude,
                         float detail);
    // Makes the texture coordinates current.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    // x left, y bottom, z right, w top, in pixels.
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderData() { return m_RD; }

    // The full rectangle's box in world units around the pivot, moved by the offset; half depth 0.1.
    AABB GetBounds(const Vector2f& offset = Vector2f(0.0f, 0.0f), bool flipX = false, bool flipY = false) const;
    // The texture rectangle as texture coordinates (left, bottom, right, top); (0, 0, 1, 1)
    // without a texture.
    Vector4f GetOuterUVs() const;
    // The rectangle inside the border as texture coordinates; (0, 0, 1, 1) without a texture.
    Vector4f GetInnerUVs() const;
    // The margins the texture rectangle leaves in the sprite's rectangle: left, bottom, right, top.
    Vector4f GetPadding() const;
    // Both texture-coordinate rectangles from one look-up of the texture, for a caller that needs both.
    struct TextureCoordinates
    {
        Vector4f outer, inner;
    };
    TextureCoordinates GetOuterAndInnerUVs() const;

protected:
    ~Sprite() override = default;

private:
    // Stored arrays that cannot be drawn (indices past the vertices, a partial triangle) are dropped.
    void CheckStoredMesh();
    // The rectangles as texture coordinates of a texture with the given inverse width and height.
    Vector4f OuterUVs(float inverseWidth, float inverseHeight) const;
    Vector4f InnerUVs(float inverseWidth, float inverseHeight) const;

    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
};
