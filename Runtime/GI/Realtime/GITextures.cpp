/*
 * Builds RGBA32 textures with zeroed pixels for the GI results. Both public functions go through
 * one template, which creates, sizes, names and uploads the object; they differ only in the
 * settings they pass, and the system texture sets its filter afterwards.
 */
#include "Runtime/GI/Realtime/GITextures.h"

#include <cstring>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"

namespace
{
constexpr int32_t kFilterPoint = 0;
constexpr int32_t kFilterTrilinear = 2;
constexpr int32_t kUsageModeGI = 2;

// Made, initialised and named as the steps go; null (and nothing left alive) when refused.
template <typename TextureType>
TextureType* CreateGITexture(int32_t width, int32_t height, bool mipmaps, int32_t imageCount, bool trilinear,
                             const char* name, int32_t usageMode, int32_t colorSpace)
{
    TextureType* texture = CreateObject<TextureType>(kMemTexture);
    texture->Reset();
    texture->SetHideFlags(kGITextureHideFlags);
    if (!texture->InitTexture(width, height, kTexFormatRGBA32, mipmaps ? Texture2D::kMipmapMask : 0u, imageCount))
    {
        // DestroySingle is needed because the object already exists when its size is refused;
        // returning alone would leave it alive.
        Object::DestroySingle(texture);
        return nullptr;
    }
    if (trilinear)
        texture->SetFilterMode(kFilterTrilinear);
    texture->SetName(name);
    texture->SetUsageMode(usageMode);
    texture->SetColorSpace(colorSpace);
    // The clear covers the whole buffer, so each face and mip starts at zero, and it must come
    // before Apply so that the upload carries the zeros.
    if (SharedTextureData* data = texture->GetUnsharedTextureData())
        std::memset(data->GetData().data(), 0, data->GetData().size());
    texture->Apply(false, false);
    return texture;
}
} // namespace

Texture2D* CreateGISystemTexture(int32_t width, int32_t height, int32_t kind, const char* name)
{
    const bool linear = kind == 2 || kind == 3;
    Texture2D* texture = CreateGITexture<Texture2D>(width, height, false, 1, false, name, linear ? kUsageModeGI : 0,
                                                    linear ? Texture::kTexColorSpaceLinear : Texture::kTexColorSpaceSRGB);
    // Kinds outside this list keep the filter mode left by Reset, since no trilinear filter was
    // asked for: kind 3 stays at 1, kind 2 becomes 0.
    if (texture && (kind == 0 || kind == 1 || kind == 2 || kind == 7))
        texture->SetFilterMode(kFilterPoint);
    return texture;
}

Cubemap* CreateGICubemapTexture(int32_t size, bool mipmaps)
{
    return CreateGITexture<Cubemap>(size, size, mipmaps, Cubemap::kFaceCount, true, "Kolvi GI cubemap", kUsageModeGI,
                                    Texture::kTexColorSpaceLinear);
}
