#pragma once
// What binding a texture to a shader property reads of a texture object. Every engine texture
// implements it, so that property sheets and materials take textures without knowing the
// texture classes.
#include <cstdint>

#include "Runtime/GfxDevice/RenderSurface.h"

class ShaderTexture
{
public:
    virtual ~ShaderTexture() = default;
    virtual TextureID GetTextureID() const = 0;
    // The texture the object wants bound (the main one unless it substitutes another).
    virtual TextureID GetBindTextureID() const { return GetTextureID(); }
    virtual int32_t GetDimension() const = 0;
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual int32_t GetDeviceWidth() const { return GetDataWidth(); }
    virtual int32_t GetDeviceHeight() const { return GetDataHeight(); }
    virtual int32_t GetUsageMode() const { return 0; }
    virtual int32_t GetStoredColorSpace() const { return 0; }
};
