/*
 * Turns a render texture's settings into device surfaces, binds them as render targets and gives
 * them back. Setters work only until Create has made the surfaces; Create then checks the settings
 * against the device, lowers what it can and registers the colour and depth surfaces under their
 * texture. Activation goes through ActivateTargets, which resolves multisampled targets being
 * left, sets the new ones and chooses viewport and projection flip. The surface registry leads
 * from the device's active surfaces back to their texture, so Release must unbind before it
 * unregisters and destroys. A process-wide list of loaded textures lets ReleaseAll reach them.
 */
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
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
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/TextureIdMap.h"

namespace {

// Indexed by colour format. The order must follow the format numbers; an entry left out at the end
// would be zero and count as no memory.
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

// Holds the colour and depth surfaces of created textures, not the resolve surfaces. The pointers
// are not owned, so an entry has to go before its surface is destroyed; otherwise a new surface at
// the same address would find the old texture.
std::unordered_map<const RenderSurfaceBase*, RenderTexture*>& SurfaceOwners()
{
    static std::unordered_map<const RenderSurfaceBase*, RenderTexture*> owners;
    return owners;
}

// Device creation's last step: the registries are made before anything draws, rather than by
// whichever render first asks.
void SetUpForNewGfxDevice()
{
    GetActiveColorSpace();
    AllRenderTextures();
    SurfaceOwners();
    // A null texture stands for the back buffer, so a new device starts with its own surfaces
    // bound.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
}

// The list is made on first use, so code that registers during static initialisation does not
// depend on the order in which source files are initialised.
std::vector<RenderTexture::CleanupCallback>& CleanupCallbacks()
{
    static std::vector<RenderTexture::CleanupCallback> callbacks;
    return callbacks;
}

std::vector<RenderTexture::SurfaceReleasedCallback>& SurfaceReleasedCallbacks()
{
    static std::vector<RenderTexture::SurfaceReleasedCallback> callbacks;
    return callbacks;
}

std::vector<RenderTexture::BackBufferViewportCallback>& BackBufferViewportCallbacks()
{
    static std::vector<RenderTexture::BackBufferViewportCallback> callbacks;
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
    // A callback removed during the run is still called from the copy, and one added during it
    // waits for the next run.
    for (RenderTexture::CleanupCallback callback : std::vector<RenderTexture::CleanupCallback>(callbacks))
        callback(texture);
}

} // namespace

// Estimates the bytes for one sample per pixel; GetRuntimeMemorySize multiplies by the sample
// count. For 256 x 256 with 4 colour bytes, 4 depth bytes and mipmaps, colour is 262144 + 87381
// and depth 262144, together 611669. Formats outside the tables count as zero bytes.
int64_t CalculateRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                         int32_t depthFormat, int32_t dimension, bool mipmapped)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int64_t bytesPerPixel = colorFormat >= 0 && colorFormat < kRenderTextureFormatCount
                                ? kColorBytesPerPixel[colorFormat]
                                : 0;
    // With these capabilities the texture's data lives in the depth surface, so only the depth
    // bytes below count.
    if ((colorFormat == kDepthColorFormat && caps.hasDepthTexture) ||
        (colorFormat == RenderTexture::kColorFormatShadowMap && caps.hasNativeShadowMap))
        bytesPerPixel = 0;
    // Widened before multiplying: 65536 x 65536 would overflow 32 bits.
    const int64_t pixels = int64_t(width) * int64_t(height);
    int64_t colorBytes = bytesPerPixel * pixels;
    if (dimension == kCubeDimension)
        colorBytes *= 6;
    else if (dimension == kVolumeDimension)
        colorBytes *= volumeDepth;
    // Each level has a quarter of the pixels of the one before, so the whole chain below the top
    // level adds close to a third.
    if (mipmapped && caps.hasRenderTextureMipmaps)
        colorBytes += colorBytes / 3;
    const int64_t depthBytes = depthFormat >= 0 && depthFormat <= RenderTexture::kDepthFormat24
                                   ? kDepthBytesPerPixel[depthFormat]
                                   : 0;
    // Depth is counted once: cube faces, volume slices and mip levels multiply the colour bytes
    // only.
    return colorBytes + pixels * depthBytes;
}

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_TextureSettings.m_WrapMode = 1;
    // The second identifier serves the readable depth surface. It lives as long as the object, so
    // Release and a later Create keep using the same one.
    m_SecondaryTextureID = IsGfxDevice() ? GetGfxDevice().CreateTextureID() : ::CreateTextureID();
}

// Gives back the identifier only. Surfaces, registry entries and the list link are Cleanup's work,
// which has to come before destruction.
RenderTexture::~RenderTexture()
{
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_SecondaryTextureID);
}

// Names and order make up the stored form. Dimension, volume depth and the surface options are not
// transferred here.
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
    // The flags before this are smaller than the settings that follow, so the stream is padded
    // back to its alignment first.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
KV_IMPLEMENT_OBJECT_TRANSFER(RenderTexture)

bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    // The surfaces are built from the fields once, in Create. A later change would leave the
    // fields describing something other than the surfaces, so setters stop when this returns true.
    if (!IsCreated())
        return false;
    KV_LOG_ERROR_OBJECT(message, GetInstanceID());
    return true;
}

// Also makes the texel height positive again, which undoes an earlier SetTexelHeightSign(false).
void RenderTexture::UpdateMipInfo(bool mipmapped)
{
    m_MipCount = 1;
    // Leaves the old texel sizes in place rather than dividing by zero; the mip count is already
    // 1.
    if (m_Width == 0 || m_Height == 0)
        return;
    m_TexelSizeX = 1.0f / float(m_Width);
    m_TexelSizeY = 1.0f / float(m_Height);
    if (mipmapped)
        m_MipCount = CalculateMipMapCount(m_Width, m_Height, 1);
}

// The answer depends on the current dimension. SetDimension does not ask again, but Create does,
// so a combination that became unsupported ends up without mipmaps.
bool RenderTexture::SupportsMipMaps(bool requested) const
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
    UpdateMipInfo(m_MipMap);
}

void RenderTexture::SetHeight(int32_t height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Height = height;
    UpdateMipInfo(m_MipMap);
}

void RenderTexture::SetDimension(int32_t dimension)
{
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    // Tested before the created check, so a bad value is reported as such in either state. Whether
    // the device can do the count is settled later, by SupportedSampleCount.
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
    // What is stored is what the device can do, so m_MipMap may stay false after a request for
    // true.
    m_MipMap = SupportsMipMaps(mipmapped);
    UpdateMipInfo(m_MipMap);
}

void RenderTexture::SetGenerateMips(bool generate)
{
    // A request for manual mips is turned into automatic ones here, not refused. The test reads
    // the present mip and depth settings, so those should be set first.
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
    // Depends on the colour format at this moment, so the format is set before the sRGB mode.
    // Without a device there is no default HDR format to compare with, and that condition is
    // passed over.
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
    // The default is replaced by a concrete format at once, so m_ColorFormat does not follow a
    // later change of the device's default. Without a device it becomes format 0.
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
    // ApplySettings repeats this, since a readable depth surface, which also rules out anisotropic
    // filtering, is known only after Create.
    if (IsDepthRenderTextureFormat(format) || m_SurfaceOptionA)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthCompareMode(int32_t mode)
{
    // Unlike the creation settings this may change at any time: it affects sampling, not the
    // surfaces, and takes effect at once through ApplySettings. Create puts it back to 0 for
    // shadow maps.
    if (m_ColorFormat != kColorFormatShadowMap || m_DepthCompareMode == mode)
        return;
    m_DepthCompareMode = mode;
    ApplySettings();
}

void RenderTexture::SetTexelHeightSign(bool positive)
{
    if (GetGraphicsCaps().rendersIntoTexturesUpsideDown)
        return;
    // Taking the magnitude first makes repeated calls harmless: with a height of 128, false gives
    // -1/128 however often it is called, and true gives 1/128.
    const float height = m_TexelSizeY < 0.0f ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = positive ? height : -height;
}

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded values have not passed through the setters, so their ranges are enforced here. The
    // sample count is only clamped: a stored 3 stays 3 until SupportedSampleCount looks at it.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    const bool depthFormat = IsDepthRenderTextureFormat(m_ColorFormat);
    if (depthFormat)
        m_MipMap = false;
    // Create refuses cube maps whose sides differ, so the width decides.
    if (m_Dimension == kCubeDimension)
        m_Height = m_Width;
    if ((!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (depthFormat)
        m_TextureSettings.m_WrapMode = 1;
    // Unlinks first, so an object woken twice still has a single entry, moved to the front.
    LinkFirst();
    // Comes after the corrections above, because size, height and mip flag may all have changed.
    UpdateMipInfo(m_MipMap);
}

int64_t RenderTexture::GetRuntimeMemorySize() const
{
    return int64_t(m_AntiAliasing) * CalculateRenderTextureMemorySize(m_Width, m_Height, m_VolumeDepth,
                                                                      m_ColorFormat, m_DepthFormat, m_Dimension,
                                                                      m_MipMap);
}

// Pushes the sampler settings to the device. Unsupported choices are lowered in m_TextureSettings
// itself, so the lowered values stay with the texture.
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
        // In OpenGL a texture that asks for linear filtering its format lacks counts as incomplete
        // and does not sample properly, so the filter mode drops to 0.
        if ((IsHalfFilteredRenderTextureFormat(m_ColorFormat) && !caps.gles.hasHalfFloatLinearFilter) ||
            (IsFloatFilteredRenderTextureFormat(m_ColorFormat) && !caps.gles.hasFloatLinearFilter) ||
            (m_ColorFormat == kDepthColorFormat && !caps.gles.hasDepthLinearFilter))
            m_TextureSettings.m_FilterMode = 0;
    }
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_HasDepthTexture || m_SurfaceOptionA)
        m_TextureSettings.m_Aniso = 0;
    // One side that is not a power of two is enough: 256 x 100 sets it, 256 x 128 does not.
    const bool clampsToEdge = !IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height);
    m_TextureSettings.Apply(device, m_TextureID, GetDimension(), HasMipMap(), GetActiveColorSpaceValue(),
                            m_DepthCompareMode, clampsToEdge);
    // A readable depth surface is sampled through the secondary identifier with the same settings.
    if (m_HasDepthTexture)
        m_TextureSettings.Apply(device, m_SecondaryTextureID, GetDimension(), HasMipMap(), GetActiveColorSpaceValue(),
                                m_DepthCompareMode, clampsToEdge);
}

void SetRenderTextureProperty(RenderTexture* texture, int32_t name, ShaderPropertySheet& sheet)
{
    // Scale 1 and offset 0 map the whole texture onto the 0 to 1 range.
    sheet.SetTextureWithScaleOffset(name, texture, 1.0f, 1.0f, 0.0f, 0.0f, TextureAssignMode::MainID);
}

// Only logs; the false result lets Create report and leave in one statement.
bool RenderTexture::FailCreate(const char* message)
{
    KV_LOG_ERROR_OBJECT(message, GetInstanceID());
    return false;
}

// Finds the highest sample count, at most the requested one, that both the colour and the depth
// format allow. Bit n of a mask stands for n samples: asked for 8 with only bits 2 and 4 set in
// both masks, the loop fails at 8 and stops at 4.
int32_t RenderTexture::SupportedSampleCount() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int32_t samples = std::clamp(m_AntiAliasing, 1, 8);
    if (!caps.hasMultisampleRenderTexture)
        return 1;
    // Masks: by format, by format in sRGB, then by depth format.
    const int32_t colorIndex = std::clamp(m_ColorFormat, 0, kRenderTextureFormatCount - 1) +
                               (m_SRGB ? kRenderTextureFormatCount : 0);
    const int32_t depthIndex =
        2 * kRenderTextureFormatCount + std::clamp(m_DepthFormat, 0, int32_t(kDepthFormat24));
    const uint32_t colorMask = caps.msaaSampleMask[colorIndex];
    const uint32_t depthMask = caps.msaaSampleMask[depthIndex];
    // Ends at 1 without testing a bit, so a single sample needs no mask entry.
    while (samples >= 2 && ((colorMask & (1u << samples)) == 0 || (depthMask & (1u << samples)) == 0))
        samples /= 2;
    // Cube maps and volumes get one sample whatever the masks say.
    return m_Dimension == kRenderSurfaceDimension2D ? std::max(samples, 1) : 1;
}

// Checks the settings, picks which surface carries the texture identifier, makes the surfaces and
// registers them. Calling it on a created texture succeeds without doing anything. Several
// settings may be changed on the way: the size, the depth format and the depth compare mode.
bool RenderTexture::Create()
{
    if (!IsGfxDevice() || !GetGraphicsCaps().hasRenderToTexture)
        return false;
    if (IsCreated())
        return true;
    Release();
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Width < 1 || m_Height < 1)
        return FailCreate("RenderTexture.Create failed: width & height must be larger than 0");
    const bool powerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    if (m_Dimension == kCubeDimension && (!powerOfTwo || m_Width != m_Height))
        return FailCreate(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height");
    // Halves until the device accepts the size: 8192 x 8192 against a limit of 4096 takes one
    // round. Neither side goes below 4, and halving keeps powers of two, so powerOfTwo stays true.
    // Other sizes fail instead of shrinking.
    while (!device.IsRenderTargetConfigValid(m_Width, m_Height))
    {
        if (!powerOfTwo)
            return FailCreate("RenderTexture.Create failed: requested size is too large.");
        // Sides stop shrinking at 4, so with a limit of 3 or less the loop would not end.
        if (caps.maxRenderTextureSize <= 3)
            return FailCreate("RenderTexture.Create failed: maxRenderTextureSize is too small");
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    // The range test has to come first, since the format is then used as an index.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRenderTextureFormatCount ||
        !caps.renderTextureFormatSupported[m_ColorFormat])
        return FailCreate("RenderTexture.Create failed: format unsupported.");
    if (!powerOfTwo && caps.npotRenderTextureSupport == 0)
        return FailCreate("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    if (m_Dimension == kCubeDimension && (!caps.hasRenderToCubemap || IsDepthRenderTextureFormat(m_ColorFormat)))
        return FailCreate("RenderTexture.Create failed: cubemap not supported.");
    if (m_Dimension == kVolumeDimension && (!caps.has3DTextures || !caps.hasRenderTo3DTexture))
        return FailCreate("RenderTexture.Create failed: volume texture not supported.");
    const bool depthLike = (m_ColorFormat == kDepthColorFormat || m_ColorFormat == kColorFormatShadowMap) &&
                           caps.renderTextureFormatSupported[m_ColorFormat];
    // For these formats the depth surface is the texture, so it needs a real depth format. The
    // change is kept in the field.
    if (depthLike && m_DepthFormat == kDepthFormatNone)
    {
        KV_LOG_WARNING_OBJECT("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth "
                              "buffer. Changing to a 16 bit depth buffer.",
                              GetInstanceID());
        m_DepthFormat = kDepthFormat16;
    }
    bool mipmapped = SupportsMipMaps(m_MipMap) && powerOfTwo;
    // Resolved into a local, so m_ColorFormat keeps the value that was set.
    int32_t format = m_ColorFormat;
    if (format == kColorFormatDefault)
        format = device.GetDefaultRTFormat();
    else if (format == kColorFormatDefaultHDR)
        format = device.GetDefaultHDRRTFormat();
    const int32_t samples = SupportedSampleCount();
    // Multisampled surfaces have no mip chain.
    mipmapped = mipmapped && samples < 2;

    // Which surface samples as the texture: a multisampled one cannot unless the device renders
    // multisampled surfaces into textures directly.
    TextureID colorID = 0;
    TextureID resolveID = 0;
    TextureID depthID = 0;
    m_HasDepthTexture = false;
    if (depthLike)
    {
        // The main identifier goes to the depth surface, so sampling the texture reads depth. A
        // multisampled one gets no identifier.
        if (samples <= 1)
            depthID = m_TextureID;
    }
    else
    {
        // With 4 samples and no direct rendering, the colour surface gets identifier 0 and the
        // single-sample resolve surface gets the texture's, so shaders see the result only after a
        // resolve.
        if (samples < 2 || caps.hasMultisampledRenderToTexture)
            colorID = m_TextureID;
        else
            resolveID = m_TextureID;
        // Depth can be sampled beside colour only for single-sampled 2D textures with a depth
        // buffer.
        if (m_Dimension == kRenderSurfaceDimension2D && samples <= 1 && m_DepthFormat != kDepthFormatNone &&
            caps.hasDepthTexture)
        {
            depthID = m_SecondaryTextureID;
            m_HasDepthTexture = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mipmapped)
        colorFlags |= kRenderSurfaceMipMaps;
    if (m_GenerateMips)
        colorFlags |= kRenderSurfaceGenerateMips;
    if (m_SRGB)
        colorFlags |= kRenderSurfaceSRGB;
    if (m_SurfaceOptionB)
        colorFlags |= kRenderSurfaceOptionB;
    // Depth textures still get a colour surface, only without storage. With none at all,
    // ActivateTargets would put the back buffer's colour surface in its place.
    if ((colorID == 0 && samples < 2) || depthLike)
        colorFlags |= kRenderSurfaceNoStorage;
    if (m_SurfaceOptionA)
        colorFlags |= kRenderSurfaceOptionA;
    const int32_t volumeDepth = m_Dimension == kVolumeDimension ? m_VolumeDepth : 1;
    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, volumeDepth, m_Dimension,
                                                     format, colorFlags);
    if (samples >= 2 && !caps.hasMultisampledRenderToTexture)
        m_ResolvedColorSurface = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, volumeDepth,
                                                                 m_Dimension, format, colorFlags | kRenderSurfaceResolve);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kColorFormatShadowMap)
    {
        depthFlags = kRenderSurfaceShadowMap;
        m_DepthCompareMode = 0;
    }
    if (m_SurfaceOptionC)
        depthFlags |= kRenderSurfaceOptionC;
    // A texture without depth gets an empty depth surface for the same reason: a null one would be
    // replaced by the back buffer's.
    if (depthID == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kRenderSurfaceNoStorage;
    m_DepthSurface =
        device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

    // A surface asked to have storage that came back without it failed on the device.
    const auto failed = [](const RenderSurfaceBase* surface, uint32_t requested) {
        // Missing storage counts as a failure only when it was not asked for, so the empty colour
        // surface of a depth texture passes.
        return !surface || ((surface->flags & kRenderSurfaceNoStorage) != 0 && (requested & kRenderSurfaceNoStorage) == 0);
    };
    // The resolve surface is optional; null means that none was needed, or that none came back.
    const bool resolveFailed = m_ResolvedColorSurface && failed(m_ResolvedColorSurface, colorFlags);
    if (failed(m_ColorSurface, colorFlags) || resolveFailed || failed(m_DepthSurface, depthFlags))
    {
        FailCreate("RenderTexture.Create failed");
        Release();
        return false;
    }
    // The amount is remembered so that Release takes off exactly what was added, even if a field
    // the estimate reads has changed since.
    m_RegisteredMemory = int32_t(std::min<int64_t>(GetRuntimeMemorySize(), INT32_MAX));
    device.AddRenderTextureMemory(m_RegisteredMemory);
    if (TextureIdMap* map = GetTextureIdMapPtr())
    {
        // Lets a lookup by texture identifier reach this object. The secondary one is entered only
        // when a depth surface uses it.
        map->UpdateTexture(m_TextureID, this);
        if (m_HasDepthTexture)
            map->UpdateTexture(m_SecondaryTextureID, this);
    }
    const std::string& name = GetName();
    device.SetRenderSurfaceName(m_ColorSurface, name.c_str());
    device.SetRenderSurfaceName(m_DepthSurface, name.c_str());
    RegisterSurface(m_ColorSurface, this);
    RegisterSurface(m_DepthSurface, this);
    SetStoredColorSpace(m_SRGB ? 1 : 0);
    // Uses the local result, not m_MipMap, so the mip count matches the surfaces when mipmaps were
    // dropped for size or samples.
    UpdateMipInfo(mipmapped);
    // Runs last because it reads m_HasDepthTexture and the mip state settled above.
    ApplySettings();
    return true;
}

// Takes the pointer by reference so that the caller's field becomes null. The callbacks run while
// the surface still exists, on a copy of the list so that they may change it.
void RenderTexture::DestroySurface(RenderSurfaceBase*& surface)
{
    if (!surface)
        return;
    for (SurfaceReleasedCallback callback : std::vector<SurfaceReleasedCallback>(SurfaceReleasedCallbacks()))
        callback(surface);
    GetGfxDevice().DestroyRenderSurface(surface);
    surface = nullptr;
}

void RenderTexture::Release()
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    // Whoever draws into the surfaces lets go of them while they still exist.
    RunCallbacks(ReleaseCallbacks(), *this);
    // GetActive finds the texture through the surface registry, so this has to run before the
    // surfaces are unregistered; afterwards a bound texture would go unnoticed and its bound
    // surfaces would be destroyed.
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
    DestroySurface(m_ColorSurface);
    DestroySurface(m_ResolvedColorSurface);
    DestroySurface(m_DepthSurface);
}

// Returns the texture once it has surfaces, or null when there is none, when creation fails or
// when the device cannot render to textures. SetActive takes that null as the back buffer.
RenderTexture* RenderTexture::EnsureCreated(RenderTexture* texture)
{
    if (!texture || !IsGfxDevice() || !GetGraphicsCaps().hasRenderToTexture)
        return nullptr;
    // Activation asks this every switch: a created texture skips the creation's own checks.
    if (!texture->IsCreated())
        texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Does nothing without a resolve surface, so single-sampled textures may be passed too.
    if (m_ResolvedColorSurface && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolvedColorSurface);
}

void RenderTexture::SetSurfaceOptions(bool optionA, bool optionB, bool optionC)
{
    if (RefuseWhenCreated("Setting surface options of already created render texture is not supported!"))
        return;
    // These end up as surface flags in Create; option A also turns anisotropic filtering off.
    m_SurfaceOptionA = optionA;
    m_SurfaceOptionB = optionB;
    m_SurfaceOptionC = optionC;
}

void RenderTexture::GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!IsCreated() && !Create())
        return;
    // The resolve surface is the one that is sampled, so grabbed pixels go there when
    // anti-aliasing is on.
    RenderSurfaceBase* target = m_AntiAliasing > 1 ? m_ResolvedColorSurface : m_ColorSurface;
    if (!target)
        return;
    // The part left of the origin is cut off: x = -10 with width 100 becomes x = 0 with width 90.
    // The same goes for y.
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
        // The multisampled surface and its resolved copy hold the same picture, so both are
        // dropped together.
        device.DiscardContents(m_ColorSurface);
        device.DiscardContents(m_ResolvedColorSurface);
    }
    if (depth)
        device.DiscardContents(m_DepthSurface);
}

void RenderTexture::DiscardContents(RenderTexture* texture, bool color, bool depth)
{
    // A null texture means the back buffer, as in SetActive.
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

// Makes the texture first if needed. A texture that cannot be created leaves the back buffer
// active rather than the previous target.
bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    const bool supported = GetGraphicsCaps().hasRenderToTexture;
    // Switching between created textures is the common case: it needs no creation look-ups.
    RenderTexture* target = supported && texture && texture->IsCreated() ? texture : EnsureCreated(texture);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = target ? target->m_ColorSurface : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = target ? target->m_DepthSurface : device.GetBackBufferDepthSurface();
    // A texture with a single level is drawn at level 0 whatever the caller asks.
    const int32_t level = target && target->CountMipmaps() > 1 ? mipLevel : 0;
    return ActivateTargets(device, supported, 1, &color, depth, &target, level, cubeFace, flags);
}

// Takes the surfaces as they are and creates none, so the textures must have been created before.
// Only the first entry of textures is read, and the array may be null.
bool RenderTexture::SetActiveTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                     RenderTexture* const* textures, int32_t mipLevel, int32_t cubeFace,
                                     uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    return ActivateTargets(GetGfxDevice(), GetGraphicsCaps().hasRenderToTexture, count, colors, depth, textures,
                           mipLevel, cubeFace, flags);
}

bool RenderTexture::ActivateTargets(GfxDevice& device, bool supported, int32_t count,
                                    RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                    RenderTexture* const* textures, int32_t mipLevel, int32_t cubeFace,
                                    uint32_t flags)
{
    // Without render-to-texture support one target remains, and the choices below then fall back
    // to the back buffer.
    count = supported ? std::clamp(count, 1, kMaxRenderTargetColorSurfaces) : 1;
    RenderTargetSet setup;
    setup.colorCount = count;
    // Load and store actions apply to one activation; the surfaces go back to their defaults.
    for (int32_t i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = supported && colors[i] ? colors[i] : device.GetBackBufferColorSurface();
        setup.color[i] = surface;
        if (!surface)
            continue;
        // The actions are read before the reset that follows. A don't-load flag overrides the
        // surface's own action for this activation.
        setup.colorLoadAction[i] = (flags & kActiveDontLoadColor) ? uint8_t(kRenderSurfaceDontCare) : surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        surface->loadAction = kRenderSurfaceLoad;
        surface->storeAction = 0;
    }
    RenderSurfaceBase* depthSurface = supported && depth ? depth : device.GetBackBufferDepthSurface();
    setup.depth = depthSurface;
    if (depthSurface)
    {
        setup.depthLoadAction = (flags & kActiveDontLoadDepth) ? uint8_t(kRenderSurfaceDontCare) : depthSurface->loadAction;
        setup.depthStoreAction = depthSurface->storeAction;
        depthSurface->loadAction = kRenderSurfaceLoad;
        depthSurface->storeAction = 0;
    }
    setup.cubeFace = cubeFace;
    const RenderSurfaceBase* first = setup.color[0];
    // The back buffer has only level 0. Elsewhere a level that is too high is held at the last
    // one, the count minus one.
    if (mipLevel <= 0 || !first || first->backBuffer)
        setup.mipLevel = 0;
    else
        setup.mipLevel = std::min(mipLevel, CalculateMipMapCount(first->width, first->height, 1) - 1);
    // Moves the caller's bits to the device's: 0x10 stays, 0x4 and 0x8 become 0x1 and 0x2, and 0x2
    // becomes 0x8. So 0x16 turns into 0x19, and a caller asks for the resolve below with 0x8.
    setup.flags = (flags & 0x10) | ((flags >> 2) & 3) | ((flags << 2) & 8);

    RenderTexture* texture = textures ? textures[0] : nullptr;
    if (texture && texture->GetDimension() == kVolumeDimension)
    {
        LogMessageOnce("3D RenderTexture cannot be set as active render target", kLogModeScriptError,
                       texture->GetInstanceID());
        return false;
    }
    // Anti-aliased targets that are left (or asked to resolve with setup flag 0x2) are resolved.
    const int32_t activeCount = device.GetActiveRenderTargetCount();
    for (int32_t i = 0; i < activeCount; ++i)
    {
        RenderSurfaceBase* active = device.GetActiveRenderColorSurface(i);
        // Only a multisampled surface has anything to resolve; the owner look-up waits for one.
        if (!active || active->samples < 2)
            continue;
        // A target that stays bound is still being drawn into, so it is resolved only on request.
        const bool kept = std::find(setup.color, setup.color + count, active) != setup.color + count;
        if (kept && (setup.flags & 0x2) == 0)
            continue;
        RenderTexture* owner = GetActive(i);
        if (owner && owner->m_AntiAliasing >= 2)
            owner->ResolveAntiAliasedSurface();
    }
    device.SetRenderTargets(setup);

    // A missing first surface counts as the back buffer, which gives an empty viewport if no
    // callback supplies one.
    const bool backBuffer = !first || first->backBuffer;
    // The viewport covers the whole target unless the caller keeps its own. For a texture it
    // shrinks with the level: 256 x 128 at level 2 gives 64 x 32.
    if ((flags & kActiveKeepViewport) == 0)
    {
        GfxRect viewport;
        if (backBuffer)
        {
            bool fromCamera = false;
            // The first callback that returns true decides. The list itself is walked, not a copy,
            // so these callbacks must not add or remove viewport callbacks.
            for (BackBufferViewportCallback callback : BackBufferViewportCallbacks())
                if (callback(viewport))
                {
                    fromCamera = true;
                    break;
                }
            if (!fromCamera)
                viewport = {0, 0, first ? first->width : 0, first ? first->height : 0};
        }
        else
            viewport = {0, 0, first->width >> setup.mipLevel, first->height >> setup.mipLevel};
        device.SetViewport(viewport);
    }
    // Devices that never need it ignore the inverted projection.
    if (backBuffer)
        device.SetInvertProjectionMatrix(first && (first->flags & kRenderSurfaceInvertProjection) != 0);
    else
        device.SetInvertProjectionMatrix(texture ? texture->m_FlipY : false);
    return true;
}

RenderTexture* RenderTexture::GetActive(int32_t index)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // Back buffer surfaces are not entered in the registry, so null comes back while they are
    // bound. The depth surface is tried when the colour surface has no owner.
    if (RenderTexture* owner = FindBySurface(device.GetActiveRenderColorSurface(index)))
        return owner;
    return FindBySurface(device.GetActiveRenderDepthSurface());
}

void RenderTexture::ReleaseAll()
{
    // Unbinding first keeps Release from finding a texture still active and logging an error for
    // it.
    SetActive(nullptr, 0, -1);
    // Release changes no list entry, so the list is walked as it stands.
    for (RenderTexture* texture : AllRenderTextures())
        texture->Release();
}

void RenderTexture::RegisterSurface(RenderSurfaceBase* surface, RenderTexture* texture)
{
    // Registering a surface again replaces its owner.
    if (surface)
        SurfaceOwners()[surface] = texture;
}

void RenderTexture::UnregisterSurface(RenderSurfaceBase* surface)
{
    // Erasing a surface that was not entered, or null, has no effect.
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
    // Duplicates are kept: a callback added twice runs twice, and removing it takes out both
    // entries.
    CleanupCallbacks().push_back(callback);
}

void RenderTexture::RemoveCleanupCallback(CleanupCallback callback)
{
    std::erase(CleanupCallbacks(), callback);
}

void RenderTexture::AddSurfaceReleasedCallback(SurfaceReleasedCallback callback)
{
    SurfaceReleasedCallbacks().push_back(callback);
}

void RenderTexture::RemoveSurfaceReleasedCallback(SurfaceReleasedCallback callback)
{
    std::erase(SurfaceReleasedCallbacks(), callback);
}

void RenderTexture::AddBackBufferViewportCallback(BackBufferViewportCallback callback)
{
    // Order matters here, because the earliest callback that supplies a viewport wins.
    BackBufferViewportCallbacks().push_back(callback);
}

void RenderTexture::RemoveBackBufferViewportCallback(BackBufferViewportCallback callback)
{
    std::erase(BackBufferViewportCallbacks(), callback);
}

void RenderTexture::AddReleaseCallback(CleanupCallback callback)
{
    // These run at the start of Release, with the surfaces still alive; cleanup callbacks run once
    // they are gone.
    ReleaseCallbacks().push_back(callback);
}

void RenderTexture::RemoveReleaseCallback(CleanupCallback callback)
{
    std::erase(ReleaseCallbacks(), callback);
}

void RenderTexture::LinkFirst()
{
    // Without this a second call would leave two entries for the same texture.
    Unlink();
    AllRenderTextures().insert(AllRenderTextures().begin(), this);
    m_Linked = true;
}

void RenderTexture::Unlink()
{
    // The flag spares a search of the whole list for textures that were not linked.
    if (m_Linked)
        std::erase(AllRenderTextures(), this);
    m_Linked = false;
}

void RenderTexture::Cleanup()
{
    // Comes first, so that cleanup callbacks see a texture without surfaces that is still in the
    // list. The base class's cleanup follows once nothing here refers to the texture any more.
    Release();
    RunCallbacks(CleanupCallbacks(), *this);
    Unlink();
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->RemoveTexture(m_SecondaryTextureID);
    Super::Cleanup();
}

void RenderTexture::InitializeClass()
{
    // Registered with the global callback rather than called directly, since no device need exist
    // yet.
    GlobalCallbacks::Get().afterGfxDeviceCreated.Register(&SetUpForNewGfxDevice);
}

void RenderTexture::CleanupClass()
{
    // Must name the same function as InitializeClass, or the registration would stay.
    GlobalCallbacks::Get().afterGfxDeviceCreated.Unregister(&SetUpForNewGfxDevice);
}
