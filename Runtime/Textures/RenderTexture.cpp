#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Textures/TextureIdMap.h"

namespace {

constexpr int32_t kColorBytesPerPixel[kRenderTextureFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8,
                                                                     16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
constexpr int32_t kDepthBytesPerPixel[] = {0, 2, 4};
constexpr int32_t kCubeDimension = 4;
constexpr int32_t kVolumeDimension = 3;
constexpr int32_t kDepthColorFormat = 1;

// Every render texture, the most recently loaded first.
std::vector<RenderTexture*>& AllRenderTextures()
{
    static std::vector<RenderTexture*> textures;
    return textures;
}

std::unordered_map<const RenderSurfaceBase*, RenderTexture*>& SurfaceOwners()
{
    static std::unordered_map<const RenderSurfaceBase*, RenderTexture*> owners;
    return owners;
}

std::vector<RenderTexture::CleanupCallback>& CleanupCallbacks()
{
    static std::vector<RenderTexture::CleanupCallback> callbacks;
    return callbacks;
}

std::vector<RenderTexture::CleanupCallback>& ReleaseCallbacks()
{
    static std::vector<RenderTexture::CleanupCallback> callbacks;
    return callbacks;
}

// A copy: a callback may add or remove callbacks.
void RunCallbacks(const std::vector<RenderTexture::CleanupCallback>& callbacks, RenderTexture& texture)
{
    for (RenderTexture::CleanupCallback callback : std::vector<RenderTexture::CleanupCallback>(callbacks))
        callback(texture);
}

} // namespace

int64_t CalculateRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                         int32_t depthFormat, int32_t dimension, bool mipmapped)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int64_t bytesPerPixel = colorFormat >= 0 && colorFormat < kRenderTextureFormatCount
                                ? kColorBytesPerPixel[colorFormat]
                                : 0;
    if ((colorFormat == kDepthColorFormat && caps.hasDepthTexture) ||
        (colorFormat == RenderTexture::kColorFormatShadowMap && caps.hasNativeShadowMap))
        bytesPerPixel = 0;
    const int64_t pixels = int64_t(width) * int64_t(height);
    int64_t colorBytes = bytesPerPixel * pixels;
    if (dimension == kCubeDimension)
        colorBytes *= 6;
    else if (dimension == kVolumeDimension)
        colorBytes *= volumeDepth;
    if (mipmapped && caps.hasRenderTextureMipmaps)
        colorBytes += colorBytes / 3;
    const int64_t depthBytes = depthFormat >= 0 && depthFormat <= RenderTexture::kDepthFormat24
                                   ? kDepthBytesPerPixel[depthFormat]
                                   : 0;
    return colorBytes + pixels * depthBytes;
}

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_TextureSettings.m_WrapMode = 1;
    m_SecondaryTextureID = IsGfxDevice() ? GetGfxDevice().CreateTextureID() : ::CreateTextureID();
}

RenderTexture::~RenderTexture()
{
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_SecondaryTextureID);
}

template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
KV_IMPLEMENT_OBJECT_TRANSFER(RenderTexture)

bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    if (!IsCreated())
        return false;
    KV_LOG_ERROR_OBJECT(message, GetInstanceID());
    return true;
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool mipmapped)
{
    m_MipCount = 1;
    if (m_Width == 0 || m_Height == 0)
        return;
    m_TexelSizeX = 1.0f / float(m_Width);
    m_TexelSizeY = 1.0f / float(m_Height);
    if (mipmapped)
        m_MipCount = CalculateMipMapCount(m_Width, m_Height, 1);
}

bool RenderTexture::ResolveMipMap(bool requested) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!requested || !caps.hasRenderTextureMipmaps)
        return false;
    if (m_Dimension == kCubeDimension && !caps.hasRenderToCubemap)
        return false;
    return m_Dimension != kVolumeDimension || caps.hasRenderTo3DTexture;
}

void RenderTexture::SetWidth(int32_t width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Width = width;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int32_t height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetDimension(int32_t dimension)
{
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        KV_LOG_ERROR_OBJECT("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipmapped)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    m_MipMap = ResolveMipMap(mipmapped);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate)
    {
        KV_LOG_WARNING_OBJECT("Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                              GetInstanceID());
        generate = true;
    }
    if (RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool on)
{
    const bool stored = on && GetActiveColorSpace() == 1 &&
                        (!IsGfxDevice() || m_ColorFormat != GetGfxDevice().GetDefaultHDRRTFormat());
    if (RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    m_SRGB = stored;
}

void RenderTexture::SetDepthFormat(int32_t format)
{
    if (format < kDepthFormatNone || format > kDepthFormat24)
    {
        KV_LOG_ERROR("Invalid DepthBufferFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int32_t format)
{
    if (format == kColorFormatDefault)
        format = IsGfxDevice() ? GetGfxDevice().GetDefaultRTFormat() : 0;
    if (format < 0 || format >= kRenderTextureFormatCount)
    {
        KV_LOG_ERROR("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_ColorFormat = format;
    if (IsDepthRenderTextureFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthCompareMode(int32_t mode)
{
    if (m_ColorFormat != kColorFormatShadowMap || m_DepthCompareMode == mode)
        return;
    m_DepthCompareMode = mode;
    ApplySettings();
}

void RenderTexture::SetTexelHeightSign(bool positive)
{
    if (GetGraphicsCaps().rendersIntoTexturesUpsideDown)
        return;
    const float height = m_TexelSizeY < 0.0f ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = positive ? height : -height;
}

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    const bool depthFormat = IsDepthRenderTextureFormat(m_ColorFormat);
    if (depthFormat)
        m_MipMap = false;
    if (m_Dimension == kCubeDimension)
        m_Height = m_Width;
    if ((!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (depthFormat)
        m_TextureSettings.m_WrapMode = 1;
    LinkFirst();
    UpdateTexelSizeAndMipCount(m_MipMap);
}

int64_t RenderTexture::GetRuntimeMemorySize() const
{
    return int64_t(m_AntiAliasing) * CalculateRenderTextureMemorySize(m_Width, m_Height, m_VolumeDepth,
                                                                      m_ColorFormat, m_DepthFormat, m_Dimension,
                                                                      m_MipMap);
}

void RenderTexture::ApplySettings()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxDeviceRenderer renderer = device.GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
        renderer == kGfxRendererOpenGLCore)
    {
        if ((IsHalfFilteredRenderTextureFormat(m_ColorFormat) && !caps.gles.hasHalfFloatLinearFilter) ||
            (IsFloatFilteredRenderTextureFormat(m_ColorFormat) && !caps.gles.hasFloatLinearFilter) ||
            (m_ColorFormat == kDepthColorFormat && !caps.gles.hasDepthLinearFilter))
            m_TextureSettings.m_FilterMode = 0;
    }
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_TextureSettings.m_Aniso = 0;
    m_TextureSettings.Apply(device, m_TextureID, GetDimension(), HasMipMap(), GetActiveColorSpaceValue(),
                            m_DepthCompareMode, !IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height));
}

bool RenderTexture::Create()
{
    if (IsCreated())
        return true;
    if (!IsGfxDevice())
    {
        KV_LOG_ERROR_OBJECT("RenderTexture.Create failed: no graphics device", GetInstanceID());
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    if (m_Width <= 0 || m_Height <= 0)
    {
        KV_LOG_ERROR_OBJECT(FormatString("RenderTexture.Create failed: width & height must be larger than 0 (%d x %d)",
                                         m_Width, m_Height)
                                .c_str(),
                            GetInstanceID());
        return false;
    }
    // A size the device cannot render into is halved until it can.
    while (!device.IsRenderTargetConfigValid(m_Width, m_Height) && (m_Width > 1 || m_Height > 1))
    {
        m_Width = std::max(m_Width / 2, 1);
        m_Height = std::max(m_Height / 2, 1);
    }
    m_MipMap = ResolveMipMap(m_MipMap);
    UpdateTexelSizeAndMipCount(m_MipMap);

    uint32_t flags = 0;
    if (m_MipMap)
        flags |= kRenderSurfaceMipMaps;
    if (m_SRGB)
        flags |= kRenderSurfaceSRGB;
    const int32_t depth = m_Dimension == kVolumeDimension ? m_VolumeDepth : 1;
    const int32_t surfaceFormat =
        m_ColorFormat == kColorFormatDefaultHDR ? device.GetDefaultHDRRTFormat() : m_ColorFormat;
    // An anti-aliased texture renders into a multisampled surface and samples its resolved copy.
    const bool multisampled = m_AntiAliasing > 1;
    m_ColorSurface = device.CreateRenderColorSurface(multisampled ? 0 : m_TextureID, m_Width, m_Height,
                                                     m_AntiAliasing, depth, m_Dimension, surfaceFormat, flags);
    if (multisampled)
        m_ResolvedColorSurface = device.CreateRenderColorSurface(m_TextureID, m_Width, m_Height, 1, depth,
                                                                 m_Dimension, surfaceFormat, flags);
    m_DepthSurface = device.CreateRenderDepthSurface(0, m_Width, m_Height, m_AntiAliasing, m_Dimension,
                                                     m_DepthFormat, 0);
    const auto failed = [](const RenderSurfaceBase* surface) {
        return surface && (surface->flags & kRenderSurfaceNoStorage) != 0;
    };
    // A depth format's colour surface may have no storage of its own.
    const bool colorFailed =
        !IsDepthRenderTextureFormat(m_ColorFormat) && (failed(m_ColorSurface) || failed(m_ResolvedColorSurface));
    if (colorFailed || (m_DepthFormat != kDepthFormatNone && failed(m_DepthSurface)))
    {
        KV_LOG_ERROR_OBJECT(FormatString("RenderTexture.Create failed: the device could not make the surfaces of "
                                         "%d x %d, format %d",
                                         m_Width, m_Height, m_ColorFormat)
                                .c_str(),
                            GetInstanceID());
        device.DestroyRenderSurface(m_ColorSurface);
        device.DestroyRenderSurface(m_ResolvedColorSurface);
        device.DestroyRenderSurface(m_DepthSurface);
        return false;
    }
    RegisterSurface(m_ColorSurface, this);
    RegisterSurface(m_DepthSurface, this);
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->UpdateTexture(m_TextureID, this);
    m_RegisteredMemory = int32_t(std::min<int64_t>(GetRuntimeMemorySize(), INT32_MAX));
    device.AddRenderTextureMemory(m_RegisteredMemory);
    ApplySettings();
    return true;
}

void RenderTexture::Release()
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    // Whoever draws into the surfaces lets go of them while they still exist.
    RunCallbacks(ReleaseCallbacks(), *this);
    if (GetActive() == this)
    {
        KV_LOG_ERROR_OBJECT("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr, 0, -1);
    }
    GfxDevice& device = GetGfxDevice();
    UnregisterSurface(m_ColorSurface);
    UnregisterSurface(m_DepthSurface);
    device.AddRenderTextureMemory(-int64_t(m_RegisteredMemory));
    m_RegisteredMemory = 0;
    device.DestroyRenderSurface(m_ColorSurface);
    device.DestroyRenderSurface(m_ResolvedColorSurface);
    device.DestroyRenderSurface(m_DepthSurface);
}

void RenderTexture::GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!IsCreated() && !Create())
        return;
    RenderSurfaceBase* target = m_AntiAliasing > 1 ? m_ResolvedColorSurface : m_ColorSurface;
    if (!target)
        return;
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
    device.IncrementGrabCount();
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        device.DiscardContents(m_ColorSurface);
        device.DiscardContents(m_ResolvedColorSurface);
    }
    if (depth)
        device.DiscardContents(m_DepthSurface);
}

void RenderTexture::DiscardContents(RenderTexture* texture, bool color, bool depth)
{
    if (texture)
    {
        texture->DiscardContents(color, depth);
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* backColor = device.GetBackBufferColorSurface();
    RenderSurfaceBase* backDepth = device.GetBackBufferDepthSurface();
    if (color)
        device.DiscardContents(backColor);
    if (depth)
        device.DiscardContents(backDepth);
}

void RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, uint32_t flags)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (texture && !texture->IsCreated() && !texture->Create())
        return;
    RenderTargetSet targets;
    targets.color[0] = texture ? texture->m_ColorSurface : device.GetBackBufferColorSurface();
    targets.colorCount = targets.color[0] ? 1 : 0;
    targets.depth = texture ? texture->m_DepthSurface : device.GetBackBufferDepthSurface();
    targets.mipLevel = mipLevel;
    targets.cubeFace = cubeFace;
    targets.flags = flags;
    device.SetRenderTargets(targets);
}

RenderTexture* RenderTexture::GetActive()
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    if (RenderTexture* owner = FindBySurface(device.GetActiveRenderColorSurface(0)))
        return owner;
    return FindBySurface(device.GetActiveRenderDepthSurface());
}

void RenderTexture::ReleaseAll()
{
    SetActive(nullptr, 0, -1);
    // Release changes no list entry, so the list is walked as it stands.
    for (RenderTexture* texture : AllRenderTextures())
        texture->Release();
}

void RenderTexture::RegisterSurface(RenderSurfaceBase* surface, RenderTexture* texture)
{
    if (surface)
        SurfaceOwners()[surface] = texture;
}

void RenderTexture::UnregisterSurface(RenderSurfaceBase* surface)
{
    SurfaceOwners().erase(surface);
}

RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface)
{
    if (!surface)
        return nullptr;
    const auto found = SurfaceOwners().find(surface);
    return found == SurfaceOwners().end() ? nullptr : found->second;
}

void RenderTexture::AddCleanupCallback(CleanupCallback callback)
{
    CleanupCallbacks().push_back(callback);
}

void RenderTexture::RemoveCleanupCallback(CleanupCallback callback)
{
    std::erase(CleanupCallbacks(), callback);
}

void RenderTexture::AddReleaseCallback(CleanupCallback callback)
{
    ReleaseCallbacks().push_back(callback);
}

void RenderTexture::RemoveReleaseCallback(CleanupCallback callback)
{
    std::erase(ReleaseCallbacks(), callback);
}

void RenderTexture::LinkFirst()
{
    Unlink();
    AllRenderTextures().insert(AllRenderTextures().begin(), this);
    m_Linked = true;
}

void RenderTexture::Unlink()
{
    if (m_Linked)
        std::erase(AllRenderTextures(), this);
    m_Linked = false;
}

void RenderTexture::Cleanup()
{
    Release();
    RunCallbacks(CleanupCallbacks(), *this);
    Unlink();
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->RemoveTexture(m_SecondaryTextureID);
    Super::Cleanup();
}
