#include "Runtime/Meshes/Sprite.h"

#include <tuple>
#include <utility>

#include "Runtime/Textures/Texture2D.h"

namespace
{
const Vector4f kWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

// 1 / width and 1 / height of the texture's device copy, which has the data's size here.
std::pair<float, float> InverseTextureSize(const Texture2D& texture)
{
    return {1.0f / float(texture.GetDataWidth()), 1.0f / float(texture.GetDataHeight())};
}
} // namespace

Texture2D* SpriteRenderData::GetTexture() const
{
    return texture.Dereference();
}

void SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float p)
{
    const float hw = rect.width * 0.5f;
    const float hh = rect.height * 0.5f;
    uvTransform = Vector4f(p, hw + rect.x + offset.x, p, hh + rect.y + offset.y);
    const float left = (-hw - offset.x) / p, right = (hw - offset.x) / p;
    const float top = (hh - offset.y) / p, bottom = (-hh - offset.y) / p;
    vertices = {{Vector3f(left, top, 0.0f), Vector2f()},
                {Vector3f(right, top, 0.0f), Vector2f()},
                {Vector3f(left, bottom, 0.0f), Vector2f()},
                {Vector3f(right, bottom, 0.0f), Vector2f()}};
    indices = {0, 1, 2, 2, 1, 3};
}

void SpriteRenderData::UpdateUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    const Texture2D* image = GetTexture();
    if (!(uvsDirty || force) || !image)
        return;
    const uint32_t rotation = (settingsRaw & kRotationMask) >> kRotationShift;
    uvsDirty = false;
    if (rotation > 4)
        return;
    const float w = float(image->GetDataWidth());
    const float h = float(image->GetDataHeight());
    const Vector4f& t = uvTransform;
    const float right = textureRectOffset.x + (textureRect.width + (t.y - rect.width * pivot.x));
    const float left = right - textureRect.width;
    const float top = textureRectOffset.y + (textureRect.height + (t.w - rect.height * pivot.y));
    const float bottom = top - textureRect.height;
    for (SpriteVertex& vertex : vertices)
    {
        const float u = (vertex.pos.x * t.x + t.y) / w;
        const float v = (vertex.pos.y * t.z + t.w) / h;
        const float mirroredU = left / w + (right / w - u);
        const float mirroredV = bottom / h + (top / h - v);
        switch (rotation)
        {
        case 0: vertex.uv = Vector2f(u, v); break;
        case 1: vertex.uv = Vector2f(mirroredU, v); break;
        case 2: vertex.uv = Vector2f(u, mirroredV); break;
        case 3: vertex.uv = Vector2f(mirroredU, mirroredV); break;
        default: vertex.uv = Vector2f((vertex.pos.y * t.x + t.y) / w, (vertex.pos.x * t.z + t.w) / h); break;
        }
    }
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude,
                        SpriteMeshType meshType, const Vector4f& border, float pixelsPerUnit)
{
    m_Rect = rect;
    m_Offset = Vector2f((rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5f),
                        (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5f));
    m_PixelsToUnits = pixelsPerUnit;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = PPtr<Texture2D>(texture);
    m_RD.GenerateQuadMesh(m_Rect, m_Offset, pixelsPerUnit);
    m_RD.textureRect = m_Rect;
    m_RD.settingsRaw = (m_RD.settingsRaw & ~SpriteRenderData::kTightMesh) |
                       ((meshType & 1u) ? SpriteRenderData::kTightMesh : 0u);
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    m_RD.uvsDirty = true;
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The pivot normalised to the rectangle, so mirrored coordinates fall on the texture
    // rectangle's edges.
    const Vector2f pivot(m_Rect.width ? (m_Rect.width * 0.5f + m_Offset.x) / m_Rect.width : 0.5f,
                         m_Rect.height ? (m_Rect.height * 0.5f + m_Offset.y) / m_Rect.height : 0.5f);
    m_RD.UpdateUVs(false, pivot, m_Rect);
}

AABB Sprite::GetBounds(const Vector2f& offset, bool flipX, bool flipY) const
{
    const float p = m_PixelsToUnits;
    float minX = (m_Rect.width / p) * -0.5f - m_Offset.x / p + offset.x;
    float maxX = (m_Rect.width / p) * 0.5f - m_Offset.x / p + offset.x;
    float minY = (m_Rect.height / p) * -0.5f - m_Offset.y / p + offset.y;
    float maxY = (m_Rect.height / p) * 0.5f - m_Offset.y / p + offset.y;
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
    const Rectf& tr = m_RD.textureRect;
    return Vector4f(tr.x * iw, tr.y * ih, (tr.x + tr.width) * iw, (tr.y + tr.height) * ih);
}

Vector4f Sprite::GetInnerUVs() const
{
    const Texture2D* texture = m_RD.GetTexture();
    if (!texture)
        return kWholeTexture;
    const auto [iw, ih] = InverseTextureSize(*texture);
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& tro = m_RD.textureRectOffset;
    const Vector4f padding = GetPadding();
    const Vector4f& b = m_Border;
    return Vector4f(iw * (tr.x + b.x - tro.x), ih * (tr.y + b.y - tro.y), iw * ((tr.x + tr.width) - (b.z - padding.z)),
                    ih * ((tr.y + tr.height) - (b.w - padding.w)));
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& tro = m_RD.textureRectOffset;
    return Vector4f(tro.x, tro.y, m_Rect.width - (tro.x + tr.width), m_Rect.height - (tro.y + tr.height));
}

