#pragma once
// The temporary pool's engine side: real render textures made and destroyed for the pool, the
// device's default formats, the project's colour space and the current camera's size.
//
// Render textures made for it (label 50, hide flags 61, its name, awake mode 4, surfaces made
// unless deferred), reuse with bilinear, clamped sampling and no anisotropy or bias (contents
// discarded when deferred), the device's default formats, the colour space and the camera manager's
// current camera's pixel size. The random-write and deferred-creation markers of a render texture
// are not kept yet (no device here binds random-write targets).
#include <cstdint>
#include <string>

#include "Runtime/Textures/TemporaryRenderTexturePool.h"

class PooledRenderTextures final : public RenderTextureProvider
{
public:
    // Label 50, hide flags 61, the pool's name, the description's settings, woken with mode 4;
    // the device surfaces are made at once unless the flags defer them.
    int32_t CreateRenderTexture(const TemporaryTextureDescription& description, const std::string& name,
                                uint32_t flags) override;
    // Bilinear, no anisotropy, no bias, clamped, applied; contents discarded when deferred.
    void PrepareForReuse(int32_t instanceID, uint32_t flags) override;
    bool RenderTextureExists(int32_t instanceID) const override;
    void DestroyRenderTexture(int32_t instanceID) override;
    int32_t GetDefaultFormat() const override;
    int32_t GetDefaultHDRFormat() const override;
    bool IsLinearColorSpace() const override;
    // The pixel rectangle of the camera manager's current camera.
    bool GetCurrentCameraPixelSize(int32_t& width, int32_t& height) const override;
};

// The engine's provider, which the process-wide pool is made over.
PooledRenderTextures& GetPooledRenderTextures();
