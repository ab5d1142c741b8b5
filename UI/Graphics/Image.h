#pragma once
// The sprite graphic: the sprite it shows (or the override sprite while one is set) drawn simple,
// nine-sliced, tiled or partly filled; the sizes it asks the layout for; and the alpha hit test
// that refuses touches on transparent pixels. Main thread only.
#include "ScriptAPI/Attributes.h"
#include "UI/Graphics/MaskedGraphic.h"
#include "UI/Layout/LayoutRebuilder.h"

namespace KolviEngine::UI {

enum class ImageType : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
};
KV_ENUM_DECL(ImageType);

// Origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 the corner turned
// around, Radial180 the edge, Radial360 the direction the fill starts from (0 to 3 each).
enum class FillMethod : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};
KV_ENUM_DECL(FillMethod);

class Image : public MaskedGraphic,
              public ILayoutElement,
              public IRaycastLocationFilter,
              public ISerializationCallbackReceiver
{
    KV_CLASS(Image, MaskedGraphic)
public:
    // The pixels per unit a sprite is measured against while the image has no canvas.
    static constexpr float kReferencePixelsPerUnit = 100.0f;
    // Tiles stop being added at this many vertices: the mesh is refused then, and the renderer
    // keeps what it had.
    static constexpr int32_t kTiledVertexLimit = 65000;

    // Its geometry goes through the vertex helper.
    Image() { set_useLegacyMeshPath(false); }

    sr::Ref<Sprite> get_sprite() const { return m_Sprite; }
    // A different sprite marks everything dirty; the same one marks nothing.
    void set_sprite(Sprite* value);
    // The sprite shown: the override sprite while one is set, else the sprite.
    sr::Ref<Sprite> get_overrideSprite() const { return GetActiveSprite(); }
    void set_overrideSprite(Sprite* value);

    // Each setter below stores and marks the geometry only for a different value.
    ImageType get_type() const { return m_Type; }
    void set_type(ImageType value);
    bool get_preserveAspect() const { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() const { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod get_fillMethod() const { return m_FillMethod; }
    // A new method also puts the origin back to 0.
    void set_fillMethod(FillMethod value);
    float get_fillAmount() const { return m_FillAmount; }
    // Clamped to 0..1 first.
    void set_fillAmount(float value);
    bool get_fillClockwise() const { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t get_fillOrigin() const { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);
    float get_alphaHitTestMinimumThreshold() const { return m_AlphaHitThreshold; }
    // Marks nothing: it only changes what raycasts answer.
    void set_alphaHitTestMinimumThreshold(float value) { m_AlphaHitThreshold = value; }

    // The sprite's pixels per unit (100 without a sprite) over the canvas's reference pixels per
    // unit (100 without a canvas).
    float get_pixelsPerUnit();
    bool HasBorder() const;
    // The shown sprite's texture; without one the material's main texture, else white.
    sr::Ref<Texture> GetMainTexture() override;
    // With a shown sprite: the rectangle's anchors close (max = min) and its size becomes the
    // sprite's pixel size in units of the pixels per unit; then everything is dirty. Without a
    // sprite, or without a rectangle, nothing happens.
    void SetNativeSize() override;

    using Graphic::OnPopulateMesh;
    void OnPopulateMesh(VertexHelper* vertices) override;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0; }
    // The sprite's size over the pixels per unit (its minimum size when sliced or tiled); 0
    // without a sprite.
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1; }
    float get_minHeight() override { return 0; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1; }
    int32_t get_layoutPriority() override { return 0; }

    // Whether the shown sprite's texel under the point is at least as opaque as the threshold;
    // true while the test is off (threshold 1 or more), without a sprite or when the texture
    // cannot be read (logged).
    bool AcceptsRaycastAt(const Vector2& screenPoint, Camera* eventCamera) override;

    void OnBeforeSerialize() override {}
    // Stored origins outside the method's range become 0 and the amount is clamped to 0..1.
    void OnAfterDeserialize() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    // What every drawing mode reads of the shown sprite; all zero without one.
    struct SpriteGeometry
    {
        Vector4 outerUV, innerUV, padding, border;
        Rect rect;
    };
    static SpriteGeometry GeometryOf(Sprite* sprite);

    sr::Ref<Sprite> GetActiveSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }
    // Stores the value and marks everything dirty when it differs from the stored one.
    void Replace(sr::Ref<Sprite>& stored, Sprite* value);
    template <class T>
    void SetGeometryProperty(T& stored, T value);

    Vector4 GetDrawingDimensions(const SpriteGeometry& sprite, bool preserveAspect);
    void BuildSimple(VertexHelper& vertices, const SpriteGeometry& sprite, bool preserveAspect);
    void BuildSliced(VertexHelper& vertices, const SpriteGeometry& sprite);
    void BuildTiled(VertexHelper& vertices, const SpriteGeometry& sprite);
    void BuildFilled(VertexHelper& vertices, const SpriteGeometry& sprite);
    Vector2 MapHitPoint(Vector2 local, const Rect& rect);

    sr::Ref<Sprite> m_Sprite;
    sr::Ref<Sprite> m_OverrideSprite;
    ImageType m_Type = ImageType::Simple;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    int32_t m_FillOrigin = 0;
    float m_AlphaHitThreshold = 1.0f;

    // Scratch corners shared by every image's sliced and filled builds.
    static Vector2 s_SliceXY[4];
    static Vector2 s_SliceUV[4];
    static Vector3 s_QuadXY[4];
    static Vector3 s_QuadUV[4];
};

} // namespace KolviEngine::UI
