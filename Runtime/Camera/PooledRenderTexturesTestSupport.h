#pragma once
// A stand-in for the temporary pool's render textures in the rendering tests: the product's
// textures, except those of one colour format, which it cannot make (a device or memory that
// refuses them).
#include <string>

#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

class RenderTexturesWithoutFormat final : public RenderTextureProvider
{
public:
    RenderTexturesWithoutFormat(RenderTextureProvider& textures, int32_t missingFormat)
        : m_Textures(textures), m_MissingFormat(missingFormat)
    {
    }
    int32_t CreateRenderTexture(const TemporaryTextureDescription& description, const std::string& name,
                                uint32_t flags) override
    {
        return description.colorFormat == m_MissingFormat ? 0 : m_Textures.CreateRenderTexture(description, name, flags);
    }
    void PrepareForReuse(int32_t instanceID, uint32_t flags) override { m_Textures.PrepareForReuse(instanceID, flags); }
    bool RenderTextureExists(int32_t instanceID) const override { return m_Textures.RenderTextureExists(instanceID); }
    void DestroyRenderTexture(int32_t instanceID) override { m_Textures.DestroyRenderTexture(instanceID); }
    int32_t GetDefaultFormat() const override { return m_Textures.GetDefaultFormat(); }
    int32_t GetDefaultHDRFormat() const override { return m_Textures.GetDefaultHDRFormat(); }
    bool IsLinearColorSpace() const override { return m_Textures.IsLinearColorSpace(); }
    bool GetCurrentCameraPixelSize(int32_t& width, int32_t& height) const override
    {
        return m_Textures.GetCurrentCameraPixelSize(width, height);
    }

private:
    RenderTextureProvider& m_Textures;
    int32_t m_MissingFormat;
};
