/*
 * Builds the vertices of a sprite image, reports the size it prefers and decides by the sprite's
 * alpha whether a screen point hits it. Property setters store a value and mark the graphic dirty;
 * a later rebuild calls OnPopulateMesh, which reads the sprite's geometry once and passes it to
 * the builder for the image type. Simple and filled images share one drawing rectangle, while
 * sliced and tiled ones share the border fitting with the hit test, so that a hit is mapped
 * through the borders as drawn. The builders work in static arrays common to all images, so two
 * builds must not overlap.
 */
#include "UI/Graphics/Image.h"

#include <string>

#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "UI/Graphics/VertexHelper.h"

namespace KolviEngine::UI {

KV_ENUM(ImageType, kUINamespace, "Image/Type", kUIAssembly)
{
    e.Member("Simple", ImageType::Simple);
    e.Member("Sliced", ImageType::Sliced);
    e.Member("Tiled", ImageType::Tiled);
    e.Member("Filled", ImageType::Filled);
}

KV_ENUM(FillMethod, kUINamespace, "Image/FillMethod", kUIAssembly)
{
    e.Member("Horizontal", FillMethod::Horizontal);
    e.Member("Vertical", FillMethod::Vertical);
    e.Member("Radial90", FillMethod::Radial90);
    e.Member("Radial180", FillMethod::Radial180);
    e.Member("Radial360", FillMethod::Radial360);
}

KV_REFLECT(Image, kUINamespace, "Image", kUIAssembly)
{
    b.Implements<ILayoutElement>();
    b.Implements<IRaycastLocationFilter>();
    b.Implements<ISerializationCallbackReceiver>();
    // The private fields are what gets serialized. Loading fills them without going through the
    // setters, which is why OnAfterDeserialize brings the fill values back into range.
    KV_F(m_Sprite).Private().Attr<SerializeField>();
    KV_F(m_OverrideSprite).Private().Attr<SerializeField>();
    KV_F(m_Type).Private().Attr<SerializeField>();
    KV_F(m_PreserveAspect).Private().Attr<SerializeField>();
    KV_F(m_FillCenter).Private().Attr<SerializeField>();
    KV_F(m_FillMethod).Private().Attr<SerializeField>();
    KV_F(m_FillAmount).Private().Attr<SerializeField>();
    KV_F(m_FillClockwise).Private().Attr<SerializeField>();
    KV_F(m_FillOrigin).Private().Attr<SerializeField>();
    KV_F(m_AlphaHitThreshold).Private().Attr<SerializeField>();
    KV_M(get_sprite);
    KV_M(set_sprite);
    KV_M(get_overrideSprite);
    KV_M(set_overrideSprite);
    KV_M(get_type);
    KV_M(set_type);
    KV_M(get_preserveAspect);
    KV_M(set_preserveAspect);
    KV_M(get_fillCenter);
    KV_M(set_fillCenter);
    KV_M(get_fillMethod);
    KV_M(set_fillMethod);
    KV_M(get_fillAmount);
    KV_M(set_fillAmount);
    KV_M(get_fillClockwise);
    KV_M(set_fillClockwise);
    KV_M(get_fillOrigin);
    KV_M(set_fillOrigin);
    KV_M(get_alphaHitTestMinimumThreshold);
    KV_M(set_alphaHitTestMinimumThreshold);
    KV_M(get_pixelsPerUnit);
    KV_M(OnBeforeSerialize);
    KV_M(OnAfterDeserialize);
}

// Four points along the diagonal, from the outer lower-left corner over the two inner ones to the
// outer upper-right corner. BuildSliced takes x from one point and y from another, so these four
// describe the whole 4 by 4 grid.
Vector2 Image::s_SliceXY[4];
Vector2 Image::s_SliceUV[4];
// Working quads of BuildFilled, positions and texture coordinates in the same corner order.
// Cutting changes them in place, so they are filled again before each part.
Vector3 Image::s_QuadXY[4];
Vector3 Image::s_QuadUV[4];

namespace {

// Borders (left, bottom, right, top) scaled down, both of an axis by one factor, where the
// rectangle is smaller than the two together.
Vector4 FitBorders(Vector4 border, const Rect& rect)
{
    const float horizontal = border.x + border.z;
    // The test for zero keeps an axis without borders out of the division. Borders of 30 and 10 in
    // a rectangle 20 wide get the factor 0.5 and become 15 and 5, so they meet exactly and never
    // overlap.
    if (horizontal != 0 && rect.width < horizontal)
    {
        const float factor = rect.width / horizontal;
        border.x *= factor;
        border.z *= factor;
    }
    // The vertical pair gets its own factor, so a rectangle that is too narrow leaves the top and
    // bottom borders at their full size.
    const float vertical = border.y + border.w;
    if (vertical != 0 && rect.height < vertical)
    {
        const float factor = rect.height / vertical;
        border.y *= factor;
        border.w *= factor;
    }
    return border;
}

bool IsBorderSet(const Vector4& border)
{
    // One component other than zero is enough, and a negative one counts too, as the squares are
    // added.
    return border.x * border.x + border.y * border.y + border.z * border.z + border.w * border.w > 0;
}

// Turns sprite pixels into canvas units when the divisor is get_pixelsPerUnit(): 16 pixels at 2
// pixels per unit take up 8 units.
Vector4 Scaled(const Vector4& v, float divisor)
{
    return Vector4(v.x / divisor, v.y / divisor, v.z / divisor, v.w / divisor);
}

// Cuts the quad so that its edge from the corner turns by the angle whose cosine and sine are
// given.
void RadialCutCorners(Vector3 (&corners)[4], float cosine, float sine, bool invert, int32_t corner)
{
    // i0 is the corner the edge turns about and stays where it is, i2 lies opposite, i1 and i3 are
    // its neighbours. The quad order has to be lower left, upper left, upper right, lower right
    // for this arithmetic to hold.
    const int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    // From an odd corner the step to the next one runs along x, from an even corner along y. The
    // two halves of the function therefore do the same work with i1 and i3 in exchanged roles.
    if ((corner & 1) == 1)
    {
        if (sine > cosine)
        {
            cosine /= sine;
            sine = 1;
            if (invert)
            {
                corners[i1].x = Mathf::Lerp(corners[i0].x, corners[i2].x, cosine);
                corners[i2].x = corners[i1].x;
            }
        }
        else if (cosine > sine)
        {
            sine /= cosine;
            cosine = 1;
            if (!invert)
            {
                corners[i2].y = Mathf::Lerp(corners[i0].y, corners[i2].y, sine);
                corners[i3].y = corners[i2].y;
            }
        }
        else
            cosine = sine = 1;
        if (!invert)
            corners[i3].x = Mathf::Lerp(corners[i0].x, corners[i2].x, cosine);
        else
            corners[i1].y = Mathf::Lerp(corners[i0].y, corners[i2].y, sine);
        return;
    }
    // The angle is measured from the horizontal side at the corner. Dividing by the larger of the
    // two values gives the point where the turning edge meets the quad's border. Corner 0 of a
    // unit quad at 30 degrees, not inverted: the sine becomes 0.577 and the cosine 1, so i1 and i2
    // both land on (1, 0.577) and the quad shrinks to the triangle below the edge.
    if (cosine > sine)
    {
        sine /= cosine;
        cosine = 1;
        if (!invert)
        {
            corners[i1].y = Mathf::Lerp(corners[i0].y, corners[i2].y, sine);
            corners[i2].y = corners[i1].y;
        }
    }
    else if (sine > cosine)
    {
        // Steeper than the diagonal, the edge leaves through the side opposite in y. At 60 degrees
        // the cosine becomes 0.577, and an inverted cut pulls i2 and i3 to x = 0.577 and keeps
        // what lies above the edge.
        cosine /= sine;
        sine = 1;
        if (invert)
        {
            corners[i2].x = Mathf::Lerp(corners[i0].x, corners[i2].x, cosine);
            corners[i3].x = corners[i2].x;
        }
    }
    else
        cosine = sine = 1;
    // The neighbour that the branches above may have moved along one axis gets its other
    // coordinate here. At exactly 45 degrees both values are 1 and this is the single change: the
    // edge runs into the opposite corner.
    if (invert)
        corners[i3].y = Mathf::Lerp(corners[i0].y, corners[i2].y, sine);
    else
        corners[i1].x = Mathf::Lerp(corners[i0].x, corners[i2].x, cosine);
}

// Whether the quad is drawn at all; cuts its positions and texture coordinates when it is drawn
// only in part.
bool RadialCut(Vector3 (&positions)[4], Vector3 (&uvs)[4], float fill, bool invert, int32_t corner)
{
    // Almost nothing to show: the caller adds no quad, which also spares the mesh a quad without
    // area.
    if (fill < 0.001f)
        return false;
    // Corners alternate in which of their sides the clockwise turn starts from, the horizontal or
    // the vertical one. Flipping the flag at odd corners keeps one direction of turn for all four.
    if ((corner & 1) == 1)
        invert = !invert;
    // A full quad needs no cut. An inverted full one goes on with angle 0, where the cut leaves
    // the corners in place, so it comes out whole as well.
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted cut keeps the part beyond the edge, so the edge stops short by the fill: 0.25
    // turns into 0.75 of a quarter turn, 67.5 degrees, and the quarter between there and 90
    // degrees remains.
    if (invert)
        angle = 1.0f - angle;
    // A quarter turn in radians, the whole range that one corner of a quad can sweep.
    angle *= 1.5707964f;
    const float cosine = Mathf::Cos(angle), sine = Mathf::Sin(angle);
    // Both quads are cut by the same fractions, so the texture is cropped along with the shape and
    // not squeezed into it.
    RadialCutCorners(positions, cosine, sine, invert, corner);
    RadialCutCorners(uvs, cosine, sine, invert, corner);
    return true;
}

// The corners of the part (fractions of the whole) of the quad v (x0, y0, x1, y1), in quad order.
void SetQuadPart(Vector3 (&quad)[4], const Vector4& v, float fx0, float fx1, float fy0, float fy1)
{
    // Writes every coordinate afresh, which undoes what an earlier cut did to the same array. With
    // x from 0 to 200, the fractions 0.5 and 1 give a part from 100 to 200.
    quad[0].x = quad[1].x = Mathf::Lerp(v.x, v.z, fx0);
    quad[2].x = quad[3].x = Mathf::Lerp(v.x, v.z, fx1);
    quad[0].y = quad[3].y = Mathf::Lerp(v.y, v.w, fy0);
    quad[1].y = quad[2].y = Mathf::Lerp(v.y, v.w, fy1);
    for (Vector3& corner : quad)
        corner.z = 0;
}

// The corners of the quad v (x0, y0, x1, y1), in quad order.
void SetQuad(Vector3 (&quad)[4], const Vector4& v)
{
    // Lower left, upper left, upper right, lower right: the order that RadialCutCorners relies on.
    quad[0] = Vector3(v.x, v.y, 0);
    quad[1] = Vector3(v.x, v.w, 0);
    quad[2] = Vector3(v.z, v.w, 0);
    quad[3] = Vector3(v.z, v.y, 0);
}

// The stride of a tiling loop: one tile over the whole span when the tile has no positive size.
float TileStride(float tile, float span)
{
    return tile > 0 ? tile : span;
}

} // namespace

// Fetches the five values in one call, so a builder need not ask the engine again. A null sprite
// gives a default geometry.
Image::SpriteGeometry Image::GeometryOf(Sprite* sprite)
{
    SpriteGeometry geometry;
    if (!sprite)
        return geometry;
    InternalCalls::Sprites_DataUtility_INTERNAL_CALL_GetGeometry(sprite, &geometry.outerUV, &geometry.innerUV,
                                                                 &geometry.padding, &geometry.border, &geometry.rect);
    return geometry;
}

void Image::set_sprite(Sprite* value)
{
    Replace(m_Sprite, value);
}

void Image::set_overrideSprite(Sprite* value)
{
    Replace(m_OverrideSprite, value);
}

// Both sprite setters come through here. Storing the sprite already held queues nothing; a
// different one marks everything dirty, because the texture and the preferred size depend on the
// sprite as well as the vertices do.
void Image::Replace(sr::Ref<Sprite>& stored, Sprite* value)
{
    if (SameObject(stored.Get(), value))
        return;
    stored = sr::Ref<Sprite>(value);
    MarkAllDirty();
}

// For values that need nothing but new vertices. The comparison is exact, so assigning the stored
// value again costs no rebuild.
template <class T>
void Image::SetGeometryProperty(T& stored, T value)
{
    if (stored == value)
        return;
    stored = value;
    MarkGeometryDirty();
}

void Image::set_type(ImageType value)
{
    SetGeometryProperty(m_Type, value);
}

void Image::set_preserveAspect(bool value)
{
    SetGeometryProperty(m_PreserveAspect, value);
}

void Image::set_fillCenter(bool value)
{
    SetGeometryProperty(m_FillCenter, value);
}

// Stands apart from the other setters because the meaning and range of the origin depend on the
// method: two origins for the linear methods, four for the radial ones. A new method resets the
// origin to 0, so a caller who wants both has to set the method first. Setting the same method
// again leaves the origin alone.
void Image::set_fillMethod(FillMethod value)
{
    if (m_FillMethod == value)
        return;
    m_FillMethod = value;
    MarkGeometryDirty();
    m_FillOrigin = 0;
}

void Image::set_fillAmount(float value)
{
    // Clamped before the comparison: 1.5 on an image that is already full counts as no change.
    SetGeometryProperty(m_FillAmount, Mathf::Clamp01(value));
}

void Image::set_fillClockwise(bool value)
{
    SetGeometryProperty(m_FillClockwise, value);
}

void Image::set_fillOrigin(int32_t value)
{
    SetGeometryProperty(m_FillOrigin, value);
}

// Sprite pixels per canvas unit. A sprite with 200 pixels per unit on a canvas with a reference of
// 100 gives 2, so 64 pixels cover 32 units. The sprite's part comes from the base sprite even
// while an override is shown, and a missing sprite or canvas is replaced by the reference
// constant; with both missing the result is 1.
float Image::get_pixelsPerUnit()
{
    const float spritePixelsPerUnit =
        m_Sprite ? InternalCalls::Sprite_get_pixelsPerUnit(m_Sprite.Get()) : kReferencePixelsPerUnit;
    const sr::Ref<Canvas> canvas = GetCanvas();
    const float referencePixelsPerUnit = canvas ? canvas->get_referencePixelsPerUnit() : kReferencePixelsPerUnit;
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

// Asks the sprite that is shown, so an override with a border counts even if the base sprite has
// none.
bool Image::HasBorder() const
{
    const sr::Ref<Sprite> sprite = GetActiveSprite();
    if (!sprite)
        return false;
    Vector4 border;
    InternalCalls::Sprite_INTERNAL_get_border(sprite.Get(), &border);
    return IsBorderSet(border);
}

// The shown sprite decides the texture, which is why changing a sprite has to mark more than the
// geometry dirty. Without one, the inherited choice of material texture or white applies.
sr::Ref<Texture> Image::GetMainTexture()
{
    if (const sr::Ref<Sprite> sprite = GetActiveSprite())
        return sr::Ref<Texture>(InternalCalls::Sprite_get_texture(sprite.Get()));
    return GetMaterialOrWhiteTexture();
}

void Image::SetNativeSize()
{
    const sr::Ref<Sprite> sprite = GetActiveSprite();
    if (!sprite)
        return;
    const sr::Ref<RectTransform> rectangle = get_rectTransform();
    if (!rectangle)
        return;
    Rect pixels;
    InternalCalls::Sprite_INTERNAL_get_rect(sprite.Get(), &pixels);
    const float pixelsPerUnit = get_pixelsPerUnit();
    Vector2 anchor;
    InternalCalls::RectTransform_INTERNAL_get_anchorMin(rectangle.Get(), &anchor);
    // Moving the upper anchor onto the lower one makes the anchors a single point. From then on
    // sizeDelta is the size itself and no longer an addition to a stretched parent area.
    InternalCalls::RectTransform_INTERNAL_set_anchorMax(rectangle.Get(), &anchor);
    // A sprite of 64 by 32 pixels at 2 pixels per unit gives a rectangle of 32 by 16 units.
    Vector2 size(pixels.width / pixelsPerUnit, pixels.height / pixelsPerUnit);
    InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rectangle.Get(), &size);
    MarkAllDirty();
}

float Image::get_preferredWidth()
{
    const sr::Ref<Sprite> sprite = GetActiveSprite();
    if (!sprite)
        return 0;
    // Sliced and tiled images stretch or repeat their middle, so they ask for the sprite's minimum
    // size and not for its full rectangle.
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
    {
        Vector2 minimum;
        InternalCalls::Sprites_DataUtility_Internal_GetMinSize(sprite.Get(), &minimum);
        return minimum.x / get_pixelsPerUnit();
    }
    Rect pixels;
    InternalCalls::Sprite_INTERNAL_get_rect(sprite.Get(), &pixels);
    return pixels.width / get_pixelsPerUnit();
}

// The same choice as for the width, taken from the vertical values; 0 without a sprite.
float Image::get_preferredHeight()
{
    const sr::Ref<Sprite> sprite = GetActiveSprite();
    if (!sprite)
        return 0;
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
    {
        Vector2 minimum;
        InternalCalls::Sprites_DataUtility_Internal_GetMinSize(sprite.Get(), &minimum);
        return minimum.y / get_pixelsPerUnit();
    }
    Rect pixels;
    InternalCalls::Sprite_INTERNAL_get_rect(sprite.Get(), &pixels);
    return pixels.height / get_pixelsPerUnit();
}

// Repairs loaded values, which have bypassed the setters. An origin of 3 is kept for a radial
// method but becomes 0 for a horizontal or vertical one, where 1 is the highest. Nothing is marked
// dirty here.
void Image::OnAfterDeserialize()
{
    const int32_t highestOrigin =
        m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical ? 1 : 3;
    if (m_FillOrigin < 0 || m_FillOrigin > highestOrigin)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp01(m_FillAmount);
}

void Image::OnPopulateMesh(VertexHelper* vertices)
{
    const sr::Ref<Sprite> sprite = GetActiveSprite();
    if (!sprite)
    {
        // Without a sprite the image is drawn as the base graphic's plain quad, whatever its type
        // is.
        Graphic::OnPopulateMesh(vertices);
        return;
    }
    const SpriteGeometry geometry = GeometryOf(sprite.Get());
    switch (m_Type)
    {
    case ImageType::Simple:
        // The aspect setting is passed in here because BuildSliced also falls back on BuildSimple
        // and then turns it off.
        BuildSimple(*vertices, geometry, m_PreserveAspect);
        return;
    case ImageType::Sliced:
        BuildSliced(*vertices, geometry);
        return;
    case ImageType::Tiled:
        BuildTiled(*vertices, geometry);
        return;
    case ImageType::Filled:
        BuildFilled(*vertices, geometry);
        return;
    }
    // A stored type this layer does not know draws nothing.
    vertices->Clear();
}

Vector4 Image::GetDrawingDimensions(const SpriteGeometry& sprite, bool preserveAspect)
{
    const Vector4& padding = sprite.padding;
    const Vector2 size(sprite.rect.width, sprite.rect.height);
    Rect r = GetPixelAdjustedRect();
    const float w = Mathf::Round(size.x), h = Mathf::Round(size.y);
    // The parts of the rectangle that the visible pixels start and end at, in the order left,
    // bottom, right, top. A sprite 100 pixels wide with padding of 10 left and 20 right gives 0.1
    // and 0.8.
    const Vector4 n(padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h);
    // A sprite of size zero has no ratio to keep, so it skips this step and fills the rectangle.
    if (preserveAspect && size.x * size.x + size.y * size.y > 0)
    {
        Vector2 pivot;
        if (const sr::Ref<RectTransform> rectangle = get_rectTransform())
            InternalCalls::RectTransform_INTERNAL_get_pivot(rectangle.Get(), &pivot);
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width / r.height;
        // The sprite is wider in proportion than the rectangle, so the width stays and the height
        // shrinks. A 2:1 sprite in 100 by 100 becomes 100 by 50.
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = r.height;
            r.height = r.width * (1.0f / spriteRatio);
            // The height that was freed is shared out by the pivot, so the image shrinks towards
            // it: with a pivot of 0.5 the 50 spare units move the lower edge up by 25.
            r.y += (oldHeight - r.height) * pivot.y;
        }
        else
        {
            // The other case keeps the height: a 1:2 sprite in 100 by 100 becomes 50 wide.
            const float oldWidth = r.width;
            r.width = r.height * spriteRatio;
            r.x += (oldWidth - r.width) * pivot.x;
        }
    }
    // The padding fractions go onto the rectangle after it was shrunk, so the transparent margin
    // keeps its proportion.
    return Vector4(r.x + r.width * n.x, r.y + r.height * n.y, r.x + r.width * n.z, r.y + r.height * n.w);
}

void Image::BuildSimple(VertexHelper& vertices, const SpriteGeometry& sprite, bool preserveAspect)
{
    const Vector4 v = GetDrawingDimensions(sprite, preserveAspect);
    const Vector4& uv = sprite.outerUV;
    const Color32 color = Color32::FromColor(m_Color);
    // Cleared first, since the helper may still hold vertices and AddQuad appends to them.
    vertices.Clear();
    vertices.AddQuad(Vector2(v.x, v.y), Vector2(v.z, v.w), color, Vector2(uv.x, uv.y), Vector2(uv.z, uv.w));
}

void Image::BuildSliced(VertexHelper& vertices, const SpriteGeometry& sprite)
{
    // Nothing to slice without a border: a single quad over the rectangle, with the aspect setting
    // left out.
    if (!IsBorderSet(sprite.border))
    {
        BuildSimple(vertices, sprite, false);
        return;
    }
    const Rect r = GetPixelAdjustedRect();
    const float pixelsPerUnit = get_pixelsPerUnit();
    // Scaled to canvas units before fitting, since the rectangle they are compared with is in
    // units too.
    const Vector4 border = FitBorders(Scaled(sprite.border, pixelsPerUnit), r);
    const Vector4 padding = Scaled(sprite.padding, pixelsPerUnit);

    // Measured from the rectangle's lower-left corner at first; the loop below moves the points to
    // where the rectangle really lies. A width of 100 with borders of 10 and no padding gives x at
    // 0, 10, 90 and 100.
    s_SliceXY[0] = Vector2(padding.x, padding.y);
    s_SliceXY[1] = Vector2(border.x, border.y);
    s_SliceXY[2] = Vector2(r.width - border.z, r.height - border.w);
    s_SliceXY[3] = Vector2(r.width - padding.z, r.height - padding.w);
    for (Vector2& corner : s_SliceXY)
    {
        corner.x += r.x;
        corner.y += r.y;
    }
    // Entry for entry these belong to the positions above. The border strips keep their share of
    // the texture whatever the rectangle's size, and the middle takes up the stretching.
    s_SliceUV[0] = Vector2(sprite.outerUV.x, sprite.outerUV.y);
    s_SliceUV[1] = Vector2(sprite.innerUV.x, sprite.innerUV.y);
    s_SliceUV[2] = Vector2(sprite.innerUV.z, sprite.innerUV.w);
    s_SliceUV[3] = Vector2(sprite.outerUV.z, sprite.outerUV.w);

    // The nine parts (the centre left out unless filled) go in together, in column order.
    VertexHelper::RectQuad parts[9];
    int32_t partCount = 0;
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 3; ++y)
        {
            // The centre is the middle column's middle row; leaving it out makes eight parts.
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            // A part reaches from grid line x to x + 1 and from y to y + 1, for positions and
            // texture coordinates alike.
            parts[partCount++] = {Vector2(s_SliceXY[x].x, s_SliceXY[y].y), Vector2(s_SliceXY[x + 1].x, s_SliceXY[y + 1].y),
                                  Vector2(s_SliceUV[x].x, s_SliceUV[y].y), Vector2(s_SliceUV[x + 1].x, s_SliceUV[y + 1].y)};
        }
    vertices.Clear();
    // The span is cut to partCount, so an entry that was not filled is never read.
    vertices.AddRectQuads({parts, size_t(partCount)}, Color32::FromColor(m_Color));
}

void Image::BuildTiled(VertexHelper& vertices, const SpriteGeometry& sprite)
{
    const Vector4& outer = sprite.outerUV;
    const Vector4& inner = sprite.innerUV;
    // The shown sprite always exists here; its geometry is zero only for a sprite without one.
    const Vector2 spriteSize(sprite.rect.width, sprite.rect.height);
    const Rect r = GetPixelAdjustedRect();
    const float pixelsPerUnit = get_pixelsPerUnit();
    // A tile is the sprite without its borders, in canvas units: 64 pixels with borders of 8 at 2
    // pixels per unit make a tile of 24.
    float tileWidth = (spriteSize.x - sprite.border.x - sprite.border.z) / pixelsPerUnit;
    float tileHeight = (spriteSize.y - sprite.border.y - sprite.border.w) / pixelsPerUnit;
    const Vector4 border = FitBorders(Scaled(sprite.border, pixelsPerUnit), r);

    const Vector2 uvMin(inner.x, inner.y), uvMax(inner.z, inner.w);
    // The inner area, relative to the rectangle's lower-left corner; the offset of the rectangle
    // is added in one place, in the lambda below.
    const float xMin = border.x, xMax = r.width - border.z;
    const float yMin = border.y, yMax = r.height - border.w;
    vertices.Clear();
    // A tile of no positive size (borders covering the sprite, a negative or zero pixels per unit)
    // is one tile over the area, so every loop below ends.
    tileWidth = TileStride(tileWidth, xMax - xMin);
    // If the area itself is empty or negative, the stride does not matter: the loops compare start
    // with end first and do not run.
    tileHeight = TileStride(tileHeight, yMax - yMin);

    const Color32 color = Color32::FromColor(m_Color);
    const auto add = [&](float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1) {
        vertices.AddQuad(Vector2(x0 + r.x, y0 + r.y), Vector2(x1 + r.x, y1 + r.y), color, uv0, uv1);
    };
    // Runs `tile` (near end, far end, far texture coordinate) from `start` up to `end`, the last
    // tile cut at `end` with its texture coordinate cut in proportion. Too many tiles stop at the
    // vertex limit, tiles too small to move a float along after the first.
    const auto forEachTile = [&vertices](float start, float end, float size, float uvStart, float uvEnd, auto&& tile) {
        // The count is that of the helper, so the centre and the edges draw on one limit, and
        // whatever is built first uses it up first.
        for (float near = start; near < end && vertices.GetVertexCount() < kTiledVertexLimit;)
        {
            float far = near + size, uvFar = uvEnd;
            if (far > end)
            {
                // Has to come before far is moved to the end, as far - near is still the full tile
                // here. Tiles of 24 over a length of 60 start at 0, 24 and 48; the last one shows
                // 12 of 24 and so ends halfway through the texture range.
                uvFar = uvStart + (end - near) * (uvEnd - uvStart) / (far - near);
                far = end;
            }
            tile(near, far, uvFar);
            // Adding a size too small for the float's precision gives back the same value, and the
            // loop would then stay on the spot.
            if (!(near + size > near))
                return;
            near += size;
        }
    };

    // Rows outside, columns inside. The texture end cut for the top row is handed to the whole
    // row, and the last column cuts its own end in x.
    if (m_FillCenter)
        forEachTile(yMin, yMax, tileHeight, uvMin.y, uvMax.y, [&](float y1, float y2, float clippedY) {
            forEachTile(xMin, xMax, tileWidth, uvMin.x, uvMax.x, [&](float x1, float x2, float clippedX) {
                add(x1, y1, x2, y2, uvMin, Vector2(clippedX, clippedY));
            });
        });
    if (!IsBorderSet(sprite.border))
        return;
    // The left and right edges repeat along y and span their border in x. They take outer texture
    // coordinates on the outside and inner ones towards the centre.
    forEachTile(yMin, yMax, tileHeight, uvMin.y, uvMax.y, [&](float y1, float y2, float clippedY) {
        add(0, y1, xMin, y2, Vector2(outer.x, uvMin.y), Vector2(uvMin.x, clippedY));
        add(xMax, y1, r.width, y2, Vector2(uvMax.x, uvMin.y), Vector2(outer.z, clippedY));
    });
    // The same for the bottom and top edges, now repeating along x.
    forEachTile(xMin, xMax, tileWidth, uvMin.x, uvMax.x, [&](float x1, float x2, float clippedX) {
        add(x1, 0, x2, yMin, Vector2(uvMin.x, outer.y), Vector2(clippedX, uvMin.y));
        add(x1, yMax, x2, r.height, Vector2(uvMin.x, uvMax.y), Vector2(clippedX, outer.w));
    });
    // Once the limit is reached, the four corners are left out as well.
    if (vertices.GetVertexCount() >= kTiledVertexLimit)
        return;
    // Corners are not repeated: one quad each, at the size of the fitted borders.
    add(0, 0, xMin, yMin, Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
    add(xMax, 0, r.width, yMin, Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
    add(0, yMax, xMin, r.height, Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
    add(xMax, yMax, r.width, r.height, Vector2(uvMax.x, uvMax.y), Vector2(outer.z, outer.w));
}

void Image::BuildFilled(VertexHelper& vertices, const SpriteGeometry& sprite)
{
    vertices.Clear();
    const float amount = m_FillAmount;
    // Below this amount the mesh stays empty, for the linear and the radial methods alike.
    if (amount < 0.001f)
        return;
    Vector4 v = GetDrawingDimensions(sprite, m_PreserveAspect);
    float tx0 = sprite.outerUV.x, ty0 = sprite.outerUV.y, tx1 = sprite.outerUV.z, ty1 = sprite.outerUV.w;
    if (m_FillMethod == FillMethod::Horizontal)
    {
        const float fill = (tx1 - tx0) * amount;
        // Origin 1 fills from the far side, so the near edge moves. From 0 to 200 at an amount of
        // 0.25, x starts at 150 and a texture range of 0 to 1 starts at 0.75. Position and texture
        // are cut by the same share, so the picture is uncovered and not squeezed.
        if (m_FillOrigin == 1)
        {
            v.x = v.z - (v.z - v.x) * amount;
            tx0 = tx1 - fill;
        }
        else
        {
            // Origin 0 fills from the near side: the same numbers end at x = 50 and texture 0.25.
            v.z = v.x + (v.z - v.x) * amount;
            tx1 = tx0 + fill;
        }
    }
    else if (m_FillMethod == FillMethod::Vertical)
    {
        const float fill = (ty1 - ty0) * amount;
        // As for the horizontal method, with origin 1 filling from the top down and origin 0 from
        // the bottom up.
        if (m_FillOrigin == 1)
        {
            v.y = v.w - (v.w - v.y) * amount;
            ty0 = ty1 - fill;
        }
        else
        {
            v.w = v.y + (v.w - v.y) * amount;
            ty1 = ty0 + fill;
        }
    }
    const Vector4 uv(tx0, ty0, tx1, ty1);
    // The whole quad, used by linear fills, a complete fill and Radial90. The other radial methods
    // overwrite it part by part.
    SetQuad(s_QuadXY, v);
    SetQuad(s_QuadUV, uv);

    const Color32 color = Color32::FromColor(m_Color);
    // Cuts a part out of v and uv, which themselves stay unchanged, then applies the radial cut.
    // The value may lie outside 0 to 1: clamping makes a finished part whole and an untouched part
    // 0, which RadialCut refuses.
    const auto addPart = [&](float fx0, float fx1, float fy0, float fy1, float value, int32_t corner) {
        SetQuadPart(s_QuadXY, v, fx0, fx1, fy0, fy1);
        SetQuadPart(s_QuadUV, uv, fx0, fx1, fy0, fy1);
        if (RadialCut(s_QuadXY, s_QuadUV, Mathf::Clamp01(value), m_FillClockwise, corner))
            vertices.AddQuad(s_QuadXY, color, s_QuadUV);
    };
    // Linear fills were cut above and a full image needs no cut, so one quad does for both.
    if (amount >= 1 || m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
    {
        // A stored method beyond the known ones draws nothing.
        if (int32_t(m_FillMethod) <= int32_t(FillMethod::Radial360))
            vertices.AddQuad(s_QuadXY, color, s_QuadUV);
        return;
    }
    switch (m_FillMethod)
    {
    case FillMethod::Radial90:
        // One quad turning about one of its corners, with the origin as the index of that corner.
        if (RadialCut(s_QuadXY, s_QuadUV, amount, m_FillClockwise, m_FillOrigin))
            vertices.AddQuad(s_QuadXY, color, s_QuadUV);
        return;
    case FillMethod::Radial180:
    {
        // The rectangle is split into two halves about the middle of the origin's side: left and
        // right for origins 0 and 2, top and bottom for 1 and 3. For origins above 1 the halves
        // swap places, so that side 0 is in each case the one a clockwise fill begins with.
        const int32_t even = m_FillOrigin > 1 ? 1 : 0;
        for (int32_t side = 0; side < 2; ++side)
        {
            const bool first = side == even;
            const bool acrossX = m_FillOrigin == 0 || m_FillOrigin == 2;
            const float fx0 = acrossX ? (first ? 0.0f : 0.5f) : 0.0f;
            const float fx1 = acrossX ? (first ? 0.5f : 1.0f) : 1.0f;
            const float fy0 = acrossX ? 0.0f : (first ? 0.5f : 0.0f);
            const float fy1 = acrossX ? 1.0f : (first ? 1.0f : 0.5f);
            // Each half takes up half of the amount. At 0.75 clockwise the halves get 1.5 and 0.5:
            // the first is whole, the second is cut at 45 degrees. Counterclockwise the two values
            // change places.
            const float value = m_FillClockwise ? amount * 2 - float(side) : amount * 2 - float(1 - side);
            // The corner of either half that lies at the middle of the origin's side. For origin 0
            // that is the left half's lower-right corner (3) and the right half's lower-left one
            // (0).
            addPart(fx0, fx1, fy0, fy1, value, (side + m_FillOrigin + 3) % 4);
        }
        return;
    }
    case FillMethod::Radial360:
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            const bool left = corner < 2, bottom = corner == 0 || corner == 3;
            // The quarter's place in the clockwise order, shifted by the origin. At an amount of
            // 0.625 the four places get 2.5, 1.5, 0.5 and -0.5: two whole quarters, one half cut
            // and one left out. Counterclockwise counts from the other end.
            const int32_t k = (corner + m_FillOrigin) % 4;
            const float value = m_FillClockwise ? amount * 4 - float(k) : amount * 4 - float(3 - k);
            // Turns about the corner opposite the quarter's own, which is the centre of the
            // rectangle for all four.
            addPart(left ? 0.0f : 0.5f, left ? 0.5f : 1.0f, bottom ? 0.0f : 0.5f, bottom ? 0.5f : 1.0f, value,
                    (corner + 2) % 4);
        }
        return;
    default:
        return;
    }
}

bool Image::AcceptsRaycastAt(const Vector2& screenPoint, Camera* eventCamera)
{
    // A threshold of 1 or more switches the test off before the texture is touched.
    if (m_AlphaHitThreshold >= 1)
        return true;
    const sr::Ref<Sprite> sprite = GetActiveSprite();
    // The hit point is mapped through the base sprite's rectangle and borders: with only an
    // override sprite there is nothing to map it through.
    if (!sprite || !m_Sprite)
        return true;
    const sr::Ref<RectTransform> rectangle = get_rectTransform();
    if (!rectangle)
        return true;
    Vector2 local;
    // A failed conversion does not reject the hit; the test goes on with a default point.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectangle.Get(), screenPoint, eventCamera, local))
        local = Vector2();
    const Rect r = GetPixelAdjustedRect();
    Vector2 pivot;
    InternalCalls::RectTransform_INTERNAL_get_pivot(rectangle.Get(), &pivot);
    // The local point is relative to the pivot, but the mapping counts from the lower-left corner.
    // With a width of 100 and a pivot of 0.5, the range -50 to 50 becomes 0 to 100.
    local.x += pivot.x * r.width;
    local.y += pivot.y * r.height;
    local = MapHitPoint(local, r);

    Rect textureRect;
    InternalCalls::Sprite_INTERNAL_get_textureRect(sprite.Get(), &textureRect);
    const sr::Ref<Texture2D> texture(InternalCalls::Sprite_get_texture(sprite.Get()));
    if (!texture)
        return true;
    const float nx = local.x / textureRect.width, ny = local.y / textureRect.height;
    try
    {
        // From a fraction of the sprite's area to a coordinate of the whole texture, which may
        // hold more than this sprite. An area starting at 128 and 64 wide in a texture of 256
        // gives (128 + 32) / 256 = 0.625 at its middle.
        const float u = Mathf::Lerp(textureRect.x, textureRect.x + textureRect.width, nx) /
                        float(InternalCalls::Texture_Internal_GetWidth(texture.Get()));
        const float v = Mathf::Lerp(textureRect.y, textureRect.y + textureRect.height, ny) /
                        float(InternalCalls::Texture_Internal_GetHeight(texture.Get()));
        Color sample;
        InternalCalls::Texture2D_INTERNAL_CALL_GetPixelBilinear(texture.Get(), u, v, &sample);
        // An alpha equal to the threshold still counts as a hit.
        return sample.a >= m_AlphaHitThreshold;
    }
    catch (const sr::ManagedException& failure)
    {
        const std::string message = "The alpha hit test of image '" + get_gameObject()->get_name()->ToUtf8() +
                                    "' cannot read its sprite's texture: " + failure.Object()->MessageUtf8() +
                                    " The hit is accepted; make the texture readable or turn the test off.";
        Debug::LogError(sr::String::FromUtf8(message).Get(), this);
        return true;
    }
}

// Takes a point measured from the rectangle's lower-left corner to a place in the sprite. The base
// sprite must not be null, which the caller has checked.
Vector2 Image::MapHitPoint(Vector2 local, const Rect& rect)
{
    Rect pixels;
    InternalCalls::Sprite_INTERNAL_get_rect(m_Sprite.Get(), &pixels);
    // These types map in proportion: 50 units into a rectangle 200 wide is 16 pixels into a sprite
    // 64 wide.
    if (m_Type == ImageType::Simple || m_Type == ImageType::Filled)
        return Vector2(local.x * pixels.width / rect.width, local.y * pixels.height / rect.height);
    Vector4 border;
    InternalCalls::Sprite_INTERNAL_get_border(m_Sprite.Get(), &border);
    // The same scaling and fitting as in the sliced and tiled builders, so the zones below begin
    // and end where the borders are drawn.
    const Vector4 fitted = FitBorders(Scaled(border, get_pixelsPerUnit()), rect);
    const auto axis = [&](float value, float size, float spriteSize, float near, float far, float fittedNear,
                          float fittedFar) {
        if (value <= fittedNear)
            return value;
        // In the far border the distance to the far edge is kept: 195 of 200 on a sprite of 64
        // becomes 59, in both cases 5 from the end.
        if (size - value <= fittedFar)
            return value - (size - spriteSize);
        // The stretched middle maps linearly between the borders. With borders of 8 on both sides,
        // 100 of 200 is halfway between 8 and 192, which is 32 in a sprite of 64.
        if (m_Type == ImageType::Sliced)
            return Mathf::Lerp(near, spriteSize - far, Mathf::InverseLerp(fittedNear, size - fittedFar, value));
        // The tiled middle repeats: with the same numbers the length is 48, 100 - 8 = 92 wraps to
        // 44, and adding the border gives 52. Borders that cover the sprite leave no length to
        // repeat, so the point goes to the edge of the near border.
        const float length = spriteSize - near - far;
        return length > 0 ? Mathf::Repeat(value - fittedNear, length) + near : near;
    };
    // The axes are independent, so a point can lie in a border along x and in the middle along y.
    return Vector2(axis(local.x, rect.width, pixels.width, border.x, border.z, fitted.x, fitted.z),
                   axis(local.y, rect.height, pixels.height, border.y, border.w, fitted.y, fitted.w));
}

} // namespace KolviEngine::UI
