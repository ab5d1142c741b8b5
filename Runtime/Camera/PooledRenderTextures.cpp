/*
 * Creates, resets, looks up and destroys render textures for the temporary pool, and answers its
 * questions about formats, colour space and camera size. The class holds no data of its own:
 * textures are named by instance identifier and looked up afresh in each call, so one that was
 * destroyed elsewhere simply counts as missing.
 */
#include "Runtime/Camera/PooledRenderTextures.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Hidden and never saved.
constexpr uint32_t kPooledHideFlags = 61;
constexpr int32_t kPooledAwakeMode = 4;

// Pooled textures are made at run time: only live objects count, nothing is loaded.
RenderTexture* FindPooled(int32_t instanceID)
{
    // An identifier that now belongs to an object of another type gives null as well.
    return dynamic_cast<RenderTexture*>(LookUpLiveObjectLocked(instanceID));
}
} // namespace

int32_t PooledRenderTextures::CreateRenderTexture(const TemporaryTextureDescription& description,
                                                  const std::string& name, uint32_t flags)
{
    RenderTexture* texture = CreateObject<RenderTexture>(kMemBaseObject);
    // 0 is returned in place of an instance identifier when no texture could be made.
    if (texture == nullptr)
        return 0;
    // Reset comes before the setters, which it would otherwise undo; the setters come before the
    // wake-up and Create, which work from the finished description.
    texture->Reset();
    texture->SetHideFlags(kPooledHideFlags);
    texture->SetName(name.c_str());
    texture->SetWidth(description.width);
    texture->SetHeight(description.height);
    texture->SetColorFormat(description.colorFormat);
    texture->SetDepthFormat(description.depthFormat);
    texture->SetDimension(description.dimension);
    texture->SetSRGBReadWrite(description.sRGB);
    texture->SetAntiAliasing(description.antiAliasing);
    texture->AwakeFromLoad(AwakeFromLoadMode(kPooledAwakeMode));
    if ((flags & kTemporaryNoCreate) == 0)
        texture->Create();
    return texture->GetInstanceID();
}

void PooledRenderTextures::PrepareForReuse(int32_t instanceID, uint32_t flags)
{
    RenderTexture* texture = FindPooled(instanceID);
    if (texture == nullptr)
        return;
    // The previous user may have changed the sampling, so all four settings are put back before
    // ApplySettings passes them on together.
    texture->SetFilterMode(1);
    texture->SetAnisoLevel(0);
    texture->SetMipMapBias(0.0f);
    texture->SetWrapMode(1);
    texture->ApplySettings();
    if ((flags & kTemporaryNoCreate) != 0)
        texture->DiscardContents();
}

bool PooledRenderTextures::RenderTextureExists(int32_t instanceID) const
{
    return FindPooled(instanceID) != nullptr;
}

void PooledRenderTextures::DestroyRenderTexture(int32_t instanceID)
{
    // Destroying an identifier twice is harmless: the second lookup finds nothing.
    if (RenderTexture* texture = FindPooled(instanceID))
        Object::DestroySingle(texture);
}

int32_t PooledRenderTextures::GetDefaultFormat() const
{
    // The device is asked only if one exists; otherwise a fixed format value stands in, here and
    // in the HDR variant.
    return IsGfxDevice() ? GetGfxDevice().GetDefaultRTFormat() : 0;
}

int32_t PooledRenderTextures::GetDefaultHDRFormat() const
{
    return IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : 2;
}

bool PooledRenderTextures::IsLinearColorSpace() const
{
    return GetActiveColorSpace() == 1;
}

bool PooledRenderTextures::GetCurrentCameraPixelSize(int32_t& width, int32_t& height) const
{
    const Camera* camera = GetCameraManager().GetCurrentCamera();
    // On false, width and height are left untouched, so the caller must check the result before
    // using them.
    if (camera == nullptr)
        return false;
    const RectInt rect = camera->GetPixelRect();
    width = rect.width;
    height = rect.height;
    return true;
}

PooledRenderTextures& GetPooledRenderTextures()
{
    // Built on the first call and shared by all callers; C++ guarantees that concurrent first
    // calls construct it once.
    static PooledRenderTextures s_Textures;
    return s_Textures;
}
