/*
 * Clips immediate-mode drawing by alpha lookup: the matrix places a rect on the opaque inner
 * texels of a small texture with a transparent edge, and the texture is built through a per-texel
 * callback on first request and then reused.
 */
#include "Runtime/IMGUI/GUIClipTexture.h"

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

Matrix4x4f ComputeClipTextureMatrix(const Rectf& r)
{
    // Texels 1 to 15 of 16: the visible rect spans 14/16 of the texture starting at 1/16.
    constexpr float kSpan = 0.875f;
    constexpr float kStart = 0.0625f;
    Matrix4x4f m;
    if (r.width > 0.0f)
    {
        m.Get(0, 0) = kSpan / r.width;
        // For x = 10 and width = 100 the scale is 0.00875 and the offset -0.025, so x = 10 maps to
        // 0.0625 and x = 110 to 0.9375.
        m.Get(0, 3) = kStart - r.x * m.Get(0, 0);
    }
    if (r.height > 0.0f)
    {
        m.Get(1, 1) = kSpan / r.height;
        m.Get(1, 3) = kStart - r.y * m.Get(1, 1);
    }
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

void GUIClipTexel(uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    *texel = border ? 0 : 255;
}

Texture2D* GetGUIClipTexture()
{
    // Held by instance identifier: the texture goes with the object registry at shutdown.
    static PPtr<Texture2D> clipTexture;
    if (Texture2D* existing = clipTexture)
        return existing;
    Texture2D* texture = CreateBuiltinTexture2D(kGUIClipTextureName, kGUIClipTextureSize, kGUIClipTextureSize,
                                                kTexFormatAlpha8, &GUIClipTexel, Texture::kTexColorSpaceLinear, false);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(kPointFilter);
    // Clamping makes coordinates beyond 0..1 repeat the alpha-0 border, which keeps points far
    // outside the rect clipped as well.
    texture->SetWrapMode(kClampWrap);
    clipTexture = PPtr<Texture2D>(texture);
    return texture;
}
