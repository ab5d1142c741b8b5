/*
 * Keeps the sampler state and device identifier that the texture kinds share, and carries changes
 * of them to the graphics device. A setter stores its value and calls the virtual ApplySettings,
 * which goes through GLTextureSettings::Apply to the device. A process-wide change is written to
 * gTextureSettings first and then walks the textures, because GetActualAniso and the uploads read
 * it from there. The callbacks registered with Texture2D connect the identifier map, the
 * asynchronous upload hooks and the quality settings at start-up, and disconnect them at clean-up.
 */
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/AsyncUploadConversion.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Persistent/LoadOperation.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialReload.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureIdMap.h"

namespace {

// The limits of mode 2: a bilinear texture at level 2 is raised to 9, one at level 12 keeps 12.
constexpr int32_t kForcedOnMinAniso = 9;
constexpr int32_t kForcedOnMaxAniso = 16;

// The process-wide texture settings; main thread only.
struct GlobalTextureSettings
{
    // The mode and the two limits below must agree: mode 1 stands for 1 to 16, and a fresh start
    // relies on that without calling SetGlobalAnisoLimits.
    int32_t anisoFilteringMode = 1;
    int32_t userMinAniso = 1;
    int32_t userMaxAniso = 16;
    int32_t masterTextureLimit = 0;
    // Run in the order added; a callback added twice runs twice.
    std::vector<Texture::ReloadCallback> reloadCallbacks;
};
GlobalTextureSettings gTextureSettings;

// The smallest exponent whose power of two reaches the value: 5 and 8 give 3, 9 gives 4, and 1 or
// less gives 0.
int32_t CeilLog2(int32_t value)
{
    int32_t log = 0;
    while (log < 31 && (int64_t(1) << log) < int64_t(value))
        ++log;
    return log;
}

// Callers cast the results to Texture unchecked, so the search must yield nothing but that class
// and those derived from it.
void CollectTextures(dynamic_array<Object*>& textures)
{
    FindObjectsOfClass(Texture::kClassID, textures, true);
}

// The procedural materials and the reload callbacks after every texture was reloaded.
void FinishTextureReload(bool unload, bool load)
{
    // The reload loops skip procedural textures; they are handled here through their materials,
    // before a callback can look at them.
    ReloadProceduralMaterials(unload, load);
    // A callback may remove itself; a copy keeps the walk valid.
    const std::vector<Texture::ReloadCallback> callbacks = gTextureSettings.reloadCallbacks;
    for (Texture::ReloadCallback callback : callbacks)
        callback();
}

// Fits the one-argument entry in QualityTargets; with the reload, a new limit also reaches
// textures already on the device.
void SetMasterTextureLimitWithReload(int32_t limit)
{
    Texture::SetMasterTextureLimit(limit, true);
}

// The pixel work of asynchronous uploads' conversion job.
const AsyncUploadImageServices kAsyncUploadImageServices{
    &CalculateImageSize,
    [](int32_t format) { return uint32_t(GetBytesFromTextureFormat(format)); },
    [](int32_t format, int32_t& blockWidth, int32_t& blockHeight, int32_t& blockBytes) {
        if (!GetCompressedBlockLayout(format, blockWidth, blockBytes))
            return false;
        // The layout call gives one side, which serves for both, so blocks are treated as square.
        blockHeight = blockWidth;
        return true;
    },
    [](const ImageReference& destination, const ImageReference& source, int32_t mode) {
        BlitImage(destination, source, false, mode);
    },
    [](int32_t format, int32_t width, int32_t height, const uint8_t* source, uint8_t* destination) {
        // The caller's level holds the format's size; the destination's sides are rounded up to 4.
        DecompressNativeTextureFormat(format, width, height, source, CalculateImageSize(width, height, format),
                                      (width + 3) & ~3, (height + 3) & ~3, destination);
    },
    &PrintDecompressionWarning,
    &DecompressNativeTextureFormat,
    &CopyBlockImage,
    &ExtendImageEdges,
};

void ConvertAsyncUploadTextureData(AsyncUploadCommand& command)
{
    ConvertTextureData(command, kAsyncUploadImageServices);
}

// Loads hold back a texture whose streamed upload is still in flight.
class StreamedTextureUploadQuery : public AsyncUploadQuery
{
public:
    PendingUpload GetPendingUpload(Object& texture) override
    {
        const auto* texture2D = dynamic_cast<Texture2D*>(&texture);
        if (!texture2D)
            return {};
        const Texture2D::AsyncUploadHandle handle = texture2D->GetAsyncUploadHandle();
        // The completion count leaves as the ticket and comes back to IsUploadFinished, which
        // narrows it to the 32 bits IsCommandDone takes.
        return {handle.command, handle.completionCount};
    }
    bool IsUploadFinished(void* upload, uint64_t ticket) override
    {
        return GetAsyncUploadManager().IsCommandDone(*static_cast<const AsyncUploadCommand*>(upload),
                                                     uint32_t(ticket));
    }
};
StreamedTextureUploadQuery gStreamedTextureUploadQuery;

void InitializeTextureClasses()
{
    CreateTextureIdMap();
    SetAsyncUploadConvertFunction(&ConvertAsyncUploadTextureData);
    SetAsyncUploadImageServices(&kAsyncUploadImageServices);
    SetAsyncUploadQuery(&gStreamedTextureUploadQuery);
    // Read, changed and written back, since a fresh struct would lose entries that other code has
    // set.
    QualityTargets targets = GetQualityTargets();
    targets.setAnisotropicFilteringMode = &Texture::SetAnisoFilteringMode;
    targets.setGlobalTextureLimit = &SetMasterTextureLimitWithReload;
    SetQualityTargets(targets);
}

// Takes the entry points back first, so that the quality settings and uploads no longer call in
// while the builtin textures and the map go. The map goes after the builtin textures, because a
// texture's Cleanup looks itself up in it.
void CleanupTextureClasses()
{
    QualityTargets targets = GetQualityTargets();
    targets.setAnisotropicFilteringMode = nullptr;
    targets.setGlobalTextureLimit = nullptr;
    SetQualityTargets(targets);
    SetAsyncUploadConvertFunction(nullptr);
    SetAsyncUploadImageServices(nullptr);
    SetAsyncUploadQuery(nullptr);
    CleanupBuiltinTextures();
    DestroyTextureIdMap();
    Texture::ResetGlobalSettings();
}

} // namespace

// Pulls a value to the nearer end, so a filter mode of 7 becomes 2. Anisotropy is left as stored,
// which is why GetActualAniso has to cope with any level.
void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int32_t GLTextureSettings::GetActualAniso() const
{
    // Tested before the limits, so forced-on mode does not raise a texture that asks for none.
    if (m_FilterMode == 0 || m_Aniso == 0)
        return 1;
    if (m_Aniso < gTextureSettings.userMinAniso)
        return gTextureSettings.userMinAniso;
    return std::min(m_Aniso, gTextureSettings.userMaxAniso);
}

void GLTextureSettings::Apply(GfxDevice& device, TextureID texture, int32_t dimension, bool hasMipmaps,
                              int32_t colorSpace, int32_t depthCompareMode, bool powerOfTwoClamp) const
{
    int32_t wrapMode = m_WrapMode;
    // Changes the value sent, not m_WrapMode: with npotSupport 0 or 1 a repeating 2D texture is
    // sent as clamped when the caller asks for this.
    if (powerOfTwoClamp && dimension == 2 && GetGraphicsCaps().npotSupport < 2)
        wrapMode = 1;
    device.SetTextureParams(texture, dimension, m_FilterMode, wrapMode, GetActualAniso(), hasMipmaps, colorSpace,
                            depthCompareMode, m_MipBias);
}

void GLTextureSettings::Apply(TextureID texture, int32_t dimension, bool hasMipmaps, int32_t colorSpace,
                              int32_t depthCompareMode, bool powerOfTwoClamp) const
{
    Apply(GetGfxDevice(), texture, dimension, hasMipmaps, colorSpace, depthCompareMode, powerOfTwoClamp);
}

// Without a device the identifier comes from the free function, so a texture has one from
// construction onwards.
Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_TextureID = IsGfxDevice() ? GetGfxDevice().CreateTextureID() : ::CreateTextureID();
}

// Stores no fields of its own. Texture2D writes the sampler settings, usage mode and colour space
// at its own place in the layout, so adding them here would shift its stored data.
template <class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(Texture)

void Texture::Cleanup()
{
    // Removed before the identifier is freed, so no identifier the device may hand out again still
    // leads to this texture.
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->RemoveTexture(m_TextureID);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_TextureID);
    m_TextureID = 0;
    Super::Cleanup();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

// Writes the members directly, without a device call, and leaves the sampler settings to the
// derived class.
void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = kTexColorSpaceLinear;
}

int32_t Texture::GetActiveColorSpaceValue() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

// Virtual, so that the setters below also reach a second device texture where a kind has one, as
// Texture2D does.
void Texture::ApplySettings()
{
    // Without a device there is no GPU copy whose sampling could change.
    if (!IsGfxDevice())
        return;
    m_TextureSettings.Apply(GetGfxDevice(), m_TextureID, GetDimension(), HasMipMap(), GetActiveColorSpaceValue(),
                            GetDepthCompareMode(), false);
}

void Texture::SetFilterMode(int32_t mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    // Stored before applying, because ApplySettings reads the member. The value is not clamped
    // here; CheckConsistency does that.
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    // Keeps the level asked for. The global limits act when it is sent, so it takes effect again
    // once the mode returns to per texture.
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int32_t mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

// The usage mode is not among the values ApplySettings sends; Texture2D reads it at upload, when
// it chooses between padded and scaled copies.
void Texture::SetUsageMode(int32_t mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetColorSpace(int32_t colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void Texture::SetAnisoFilteringMode(int32_t mode)
{
    SetAnisoFilteringModeForced(mode, false);
}

void Texture::SetAnisoFilteringModeForced(int32_t mode, bool force)
{
    // Without force, repeating the current mode returns before the limits are written, so limits
    // set through SetGlobalAnisoLimits stay.
    if (mode == gTextureSettings.anisoFilteringMode && !force)
        return;
    gTextureSettings.anisoFilteringMode = mode;
    if (mode == 2)
        SetGlobalAnisoLimits(kForcedOnMinAniso, kForcedOnMaxAniso);
    else if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else
        SetGlobalAnisoLimits(1, 16);
    // The walk follows the new limits, which ApplySettings reads through GetActualAniso.
    dynamic_array<Object*> textures(kMemTempAlloc);
    CollectTextures(textures);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int32_t Texture::GetAnisoFilteringMode()
{
    return gTextureSettings.anisoFilteringMode;
}

// Does not touch the textures: new limits reach one when its settings are next applied.
void Texture::SetGlobalAnisoLimits(int32_t minimum, int32_t maximum)
{
    gTextureSettings.userMinAniso = minimum;
    gTextureSettings.userMaxAniso = maximum;
    if (minimum <= 0)
        KV_LOG_ERROR("gUserMinAniso < 1");
    if (maximum > 16)
        KV_LOG_ERROR("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum)
{
    minimum = gTextureSettings.userMinAniso;
    maximum = gTextureSettings.userMaxAniso;
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reload)
{
    if (limit == gTextureSettings.masterTextureLimit)
        return;
    // Stored before the walk, because the uploads ask GetMasterTextureLimit. Without reload, only
    // later uploads see the new limit.
    gTextureSettings.masterTextureLimit = limit;
    if (!reload)
        return;
    dynamic_array<Object*> textures(kMemTempAlloc);
    CollectTextures(textures);
    for (Object* object : textures)
    {
        if (object->GetClassID() == kProceduralTextureClassID)
            continue;
        Texture* texture = static_cast<Texture*>(object);
        // Unforced, so a Texture2D whose pixels exist only on the device ignores both calls and
        // keeps them.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    FinishTextureReload(true, true);
}

int32_t Texture::GetMasterTextureLimit()
{
    return gTextureSettings.masterTextureLimit;
}

void Texture::ReloadAll(bool unload, bool load, bool force)
{
    // Holds identifiers, not pointers, since the walk can load objects; each one is looked up when
    // its turn comes.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    FindInstanceIDsOfClass(kClassID, instanceIDs, true);
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = LookUpLiveObject(instanceID);
        if (!object)
            object = PersistentInstanceIDToObject(instanceID);
        if (!object || object->GetClassID() == kProceduralTextureClassID)
            continue;
        Texture* texture = static_cast<Texture*>(object);
        if (unload)
            texture->UnloadFromGfxDevice(force);
        if (load)
            texture->UploadToGfxDevice();
    }
    FinishTextureReload(unload, load);
}

void Texture::AddReloadCallback(ReloadCallback callback)
{
    gTextureSettings.reloadCallbacks.push_back(callback);
}

void Texture::RemoveReloadCallback(ReloadCallback callback)
{
    auto& callbacks = gTextureSettings.reloadCallbacks;
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
}

void Texture::ResetGlobalSettings()
{
    // Drops the reload callbacks too, so code that needs one must add it again.
    gTextureSettings = GlobalTextureSettings();
}

// The larger step wins, so that both sides fit: 1024x512 into 256x256 gives 10 - 8 = 2 and 9 - 8 =
// 1, hence level 2. A larger destination gives 0.
int32_t CalculateMipLevelForSize(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                                 int32_t destinationHeight)
{
    const int32_t widthLevels = CeilLog2(sourceWidth) - CeilLog2(destinationWidth);
    const int32_t heightLevels = CeilLog2(sourceHeight) - CeilLog2(destinationHeight);
    return std::max({0, widthLevels, heightLevels});
}

bool IsNPOTTextureAllowed(bool mipmapped)
{
    const int32_t support = GetGraphicsCaps().npotSupport;
    // With support 1 a texture without mipmaps passes and one with them does not.
    return mipmapped ? support == 2 : support >= 1;
}

void RegisterTextureClasses(ClassRegistry& registry)
{
    // The start-up and clean-up shared by the texture classes ride on Texture2D's registration.
    RegisterClassCallbacksOf<Texture2D>(registry, &InitializeTextureClasses, &InitializeBuiltinTextures,
                                        &CleanupTextureClasses);
    RegisterClassCallbacksOf<RenderTexture>(registry, &RenderTexture::InitializeClass, nullptr,
                                            &RenderTexture::CleanupClass);
    RegisterClassCallbacksOf<Cubemap>(registry);
    RegisterClassCallbacksOf<Texture3D>(registry);
    RegisterClassCallbacksOf<SparseTexture>(registry);
}
