#pragma once
// Sprite (class 213): a rectangle of a texture with a pivot, a border for nine-slicing, a scale in
// pixels per world unit and a small mesh over it. This is the sprite's least form: the full
// rectangle mesh (a tight request falls back to it and keeps the tight bit), its texture
// coordinates and the queries scripts use; tight meshes, outlines, sharing of the arrays with the
// render thread and the stored form come with the sprite part of the mesh subsystem.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"

class Texture2D;

enum SpriteMeshType : uint32_t
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1,
};

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;
};

struct SpriteRenderData
{
    // Bits of settingsRaw.
    static constexpr uint32_t kPacked = 1u << 0;
    static constexpr uint32_t kRectanglePacking = 1u << 1;
    static constexpr uint32_t kRotationShift = 2;
    static constexpr uint32_t kRotationMask = 0xFu << kRotationShift;
    static constexpr uint32_t kTightMesh = 1u << 6;

    PPtr<Texture2D> texture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    // (pixels per unit, pivot x in texture pixels, pixels per unit, pivot y in texture pixels).
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    bool uvsDirty = true;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;

    Texture2D* GetTexture() const;
    // A packed sprite without rectangle packing has no valid texture rectangle.
    bool HasValidTextureRect() const { return !(settingsRaw & kPacked) || (settingsRaw & kRectanglePacking); }
    void GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsPerUnit);
    // Recomputes the vertices' texture coordinates when they are stale (or forced) and the
    // texture exists.
    void UpdateUVs(bool force, const Vector2f& pivot, const Rectf& rect);
};

class Sprite : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Sprite, NamedObject)
public:
    Sprite(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Sets every field and builds the mesh; the pivot is normalised to the rectangle.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude,
                    SpriteMeshType meshType, const Vector4f& border, float pixelsPerUnit);
    // Makes the texture coordinates current.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    // x left, y bottom, z right, w top, in pixels.
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    // For the stored form and the renderers, which fill the render data.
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

protected:
    ~Sprite() override = default;

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
};

