/*
 * Draws one texture as a single quad over the pixel-adjusted rectangle. The setters compare before
 * they store and mark only what the change affects, and the populate step later builds positions
 * and texture coordinates from the stored fields. Drawing and sizing both fall back to the
 * material when the component has no texture of its own.
 */
#include "UI/Graphics/RawImage.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"
#include "UI/Graphics/VertexHelper.h"

namespace KolviEngine::UI {

KV_REFLECT(RawImage, kUINamespace, "RawImage", kUIAssembly)
{
    KV_F(m_Texture).Private().Attr<SerializeField>();
    KV_F(m_UvRect).Private().Attr<SerializeField>();
    KV_M(get_texture);
    KV_M(set_texture);
}

void RawImage::set_texture(Texture* value)
{
    if (SameObject(m_Texture.Get(), value))
        return;
    m_Texture = sr::Ref<Texture>(value);
    // The mesh depends on the texture too: OnPopulateMesh may draw nothing without one, so gaining
    // or losing a texture can add or remove the quad.
    MarkGeometryDirty();
    MarkMaterialDirty();
}

void RawImage::set_uvRect(const Rect& value)
{
    if (m_UvRect.x == value.x && m_UvRect.y == value.y && m_UvRect.width == value.width &&
        m_UvRect.height == value.height)
        return;
    m_UvRect = value;
    MarkGeometryDirty();
}

sr::Ref<Texture> RawImage::GetMainTexture()
{
    if (KolviEngine::Object::IsTruthy(m_Texture.Get()))
        return m_Texture;
    return GetMaterialOrWhiteTexture();
}

void RawImage::SetNativeSize()
{
    const sr::Ref<Texture> texture = GetMainTexture();
    const sr::Ref<RectTransform> rectangle = get_rectTransform();
    if (!KolviEngine::Object::IsTruthy(texture.Get()) || !rectangle)
        return;
    // A 256 by 128 texture with a uv rectangle 0.5 wide and 1 high gives a size of 128 by 128.
    Vector2 size(Mathf::Round(float(texture->get_width()) * m_UvRect.width),
                 Mathf::Round(float(texture->get_height()) * m_UvRect.height));
    Vector2 anchor;
    InternalCalls::RectTransform_INTERNAL_get_anchorMin(rectangle.Get(), &anchor);
    // With both anchors at one point the size delta is the size itself, not a difference from the
    // parent's size.
    InternalCalls::RectTransform_INTERNAL_set_anchorMax(rectangle.Get(), &anchor);
    InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rectangle.Get(), &size);
}

void RawImage::OnPopulateMesh(VertexHelper* vertices)
{
    vertices->Clear();
    // Only a texture of its own or of its material is drawn: the white stand-in draws nothing.
    if (!KolviEngine::Object::IsTruthy(m_Texture.Get()) && !GetMaterialMainTexture())
        return;
    const Rect r = GetPixelAdjustedRect();
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const float uMin = m_UvRect.x, vMin = m_UvRect.y;
    const float uMax = uMin + m_UvRect.width, vMax = vMin + m_UvRect.height;
    const Color32 color = Color32::FromColor(m_Color);
    vertices->AddVert(Vector3(x0, y0, 0), color, Vector2(uMin, vMin));
    vertices->AddVert(Vector3(x0, y1, 0), color, Vector2(uMin, vMax));
    vertices->AddVert(Vector3(x1, y1, 0), color, Vector2(uMax, vMax));
    vertices->AddVert(Vector3(x1, y0, 0), color, Vector2(uMax, vMin));
    // The corners were added bottom left, top left, top right, bottom right; both triangles share
    // the diagonal from 0 to 2.
    vertices->AddTriangle(0, 1, 2);
    vertices->AddTriangle(2, 3, 0);
}

} // namespace KolviEngine::UI
