#pragma once
// RenderTexture (class 84): a texture cameras and command buffers render into. It keeps its
// description (size, anti-aliasing, colour and depth formats, dimension, mipmap and sRGB modes),
// refuses changes to it while its surfaces exist, checks it after load and estimates its memory.
// Create checks the description against the device before it makes the surfaces; SetActive
// makes a render texture (or the back buffer) the target, resolving anti-aliased targets that
// are left. The process keeps a list of every render texture and a map from surface to owner.
// Main thread only.
//
// RenderTexture (class 84): the description (size 256 x 256, anti-aliasing, colour and depth
// formats, dimension, volume depth, mipmap, generation and sRGB modes, depth compare mode; wrap
// mode clamp) with setters that report invalid values first and refuse every change while the
// texture is created, the checks after load (sizes at least 1, square cubes, clamping of
// non-power-of-two sizes and depth formats, first in the process-wide list), the memory estimate
// (CalculateRenderTextureMemorySize) and the sampler fallbacks to point filtering on the OpenGL
// kinds. Create checks the description first, each refusal one "RenderTexture.Create failed: ..."
// error: sizes below 1, cubes not square powers of two, sizes the device refuses (powers of two
// halved down to it, never below 4; others too large), unsupported formats, non-power-of-two, cube
// and volume targets the device lacks. A depth or shadow-map format without depth buffer gets 16
// bits with a warning; samples (clamped to 1..8) halve until the format's mask
// (GraphicsCaps::msaaSampleMask: by format, by sRGB format, by depth format) and the depth format's
// both allow them, and only 2D keeps more than 1. It then makes the colour surface (multisampled
// with a resolve surface under the texture ID, unless the device renders multisampled surfaces into
// textures), the depth surface (a depth texture under the second ID for a single-sampled 2D
// target), registers both surfaces in the surface map, the IDs in TextureIdMap and the estimate in
// the device's render-texture memory. Release first makes the back buffer active, with an error,
// when the texture is the active one, then tells the surface-released callbacks (the cameras) of
// each surface it destroys; ReleaseAll makes the back buffer active first and releases every listed
// texture. EnsureCreated, SetActive and SetActiveTargets (flag 0x1 keeps the viewport, 0x4 and 0x8
// skip the colour and depth load for that activation only, the device's setup flags moved from
// them; a volume texture is refused once with "3D RenderTexture cannot be set as active render
// target"; anti-aliased targets that are left are resolved; the viewport covers the target's mip
// level, or for the back buffer what the back-buffer viewport callbacks (the rendering camera)
// give, else the whole back buffer), GetActive(index) (the owner of the active colour, else depth,
// surface), GrabPixels (negative corners shrink the rectangle, cut to the texture; the device's
// grab count), DiscardContents (of a created texture, or for null the back buffer),
// SetTexelHeightSign (unless the device renders into textures upside down). Cleanup runs the
// cleanup callbacks (the cameras' notice) after the release. Benchmarks
// (Benchmarks/RenderTextureBenchmarks.cpp): create, activate and release of a 512 x 512 render
// texture with depth beside the raw texture, renderbuffer and framebuffer calls (goal 1.5x),
// SetActive between two render textures beside GfxDevice::SetRenderTargets of the same setups (goal
// 1.5x), and a six-face 512 x 512 cube upload beside six glTexImage2D calls (goal 1.1x).
#include <cstdint>

#include "Runtime/Textures/Texture.h"

struct GfxRect;
class ShaderPropertySheet;

class RenderTexture : public Texture
{
    KV_DECLARE_OBJECT_CLASS(RenderTexture, Texture)
    KV_DECLARE_OBJECT_TRANSFER
public:
    enum DepthFormat : int32_t
    {
        kDepthFormatNone = 0,
        kDepthFormat16 = 1,
        kDepthFormat24 = 2,
    };
    // The formats standing for the device's default and default HDR formats.
    static constexpr int32_t kColorFormatDefault = 7;
    static constexpr int32_t kColorFormatDefaultHDR = 9;
    static constexpr int32_t kColorFormatShadowMap = 3;
    // SetActive flags: keep the viewport; the colour, then the depth contents need not be loaded.
    static constexpr uint32_t kActiveKeepViewport = 0x1;
    static constexpr uint32_t kActiveDontLoadColor = 0x4;
    static constexpr uint32_t kActiveDontLoadDepth = 0x8;

    // Asks the device for the secondary identifier; render textures clamp by default.
    RenderTexture(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetDimension() const override { return m_Dimension; }
    int32_t GetDepthCompareMode() const override { return m_DepthCompareMode; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    void ApplySettings() override;
    // Render textures keep their surfaces through reloads of the textures.
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    // Sizes at least 1, anti-aliasing into 1-8, no mipmaps for depth formats, square cubes,
    // clamping for non-power-of-two sizes and depth formats; then first in the list.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Anti-aliasing x the estimate of the description.
    int64_t GetRuntimeMemorySize() const override;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetAntiAliasing() const { return m_AntiAliasing; }
    int32_t GetColorFormat() const { return m_ColorFormat; }
    int32_t GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTextureID; }

    // The setters refuse, with an error naming the texture, while it is created; invalid values
    // are reported first.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetDimension(int32_t dimension);
    void SetAntiAliasing(int32_t samples);
    void SetMipMap(bool mipmapped);
    // Manual mip generation of a mipmapped texture with depth is turned into generation, with a
    // warning.
    void SetGenerateMips(bool generate);
    // On only in a linear project and for a format other than the device's default HDR one.
    void SetSRGBReadWrite(bool on);
    void SetDepthFormat(int32_t format);
    // 7 stands for the device's default format.
    void SetColorFormat(int32_t format);
    // Applies only for the shadow-map format.
    void SetDepthCompareMode(int32_t mode);
    // Unless the device renders into textures upside down: the texel height positive or negative.
    void SetTexelHeightSign(bool positive);

    // Created while a colour or depth surface exists.
    bool IsCreated() const { return m_ColorSurface || m_DepthSurface; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }

    // Checks the description against the device (sizes halved down to its limit, samples down to
    // what the format and depth format allow) and makes the surfaces, registers them and the
    // identifiers and counts the memory. Logs "RenderTexture.Create failed..." and returns false
    // when the description or the device refuses; true at once when already created.
    bool Create();
    // Destroys the surfaces; the active texture first logs and makes the back buffer active.
    void Release();
    // The texture when render textures are supported and it has, or now makes, its surfaces.
    static RenderTexture* EnsureCreated(RenderTexture* texture);
    // Requested mipmaps the device can give this dimension.
    bool SupportsMipMaps(bool requested) const;
    // Mip count 1; for non-zero sizes the texel size and, mipmapped, the full chain's count.
    void UpdateMipInfo(bool mipmapped);
    // Copies the multisampled colour surface into the resolved one, when there is one.
    void ResolveAntiAliasedSurface();
    // The depth surface is readable: bound to the secondary texture identifier.
    bool HasDepthTexture() const { return m_HasDepthTexture; }
    // Set while the device renders it upside down unless the projection is inverted.
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipY(bool flip) { m_FlipY = flip; }
    // Surface options the engine sets for special targets: option A and B mark the colour
    // surface (0x400, 0x10), option C the depth surface (0x20).
    void SetSurfaceOptions(bool optionA, bool optionB, bool optionC);
    // Copies the rectangle of the current target into the colour surface (the resolved one when
    // anti-aliased), creating the surfaces first; negative corners shrink the size, which is cut
    // to the texture's.
    void GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height);
    // The colour and/or depth contents need not be kept; nothing unless created.
    void DiscardContents(bool color, bool depth);
    void DiscardContents() { DiscardContents(true, true); }
    // The same for a render texture or, for null, the back buffer.
    static void DiscardContents(RenderTexture* texture, bool color, bool depth);

    // The render texture (null: the back buffer) as the active target; flags as above, 0x10
    // passed on to the device. False when refused (a volume texture).
    static bool SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t cubeFace = -1, uint32_t flags = 0);
    // Hooks the last step of device creation: the colour space cached, the registries made and
    // the back buffer the active target.
    static void InitializeClass();
    static void CleanupClass();
    // Up to eight colour surfaces (null: the back buffer's) and a depth surface made active;
    // textures[0] is the render texture they belong to, or null.
    static bool SetActiveTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                 RenderTexture* const* textures, int32_t mipLevel, int32_t cubeFace,
                                 uint32_t flags);
    // The owner of the active colour surface of the index, else of the active depth surface;
    // null for the back buffer.
    static RenderTexture* GetActive(int32_t index = 0);
    // The back buffer active, then every render texture released.
    static void ReleaseAll();
    static void RegisterSurface(RenderSurfaceBase* surface, RenderTexture* texture);
    static void UnregisterSurface(RenderSurfaceBase* surface);
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);

    // Runs when a render texture is cleaned up (the cameras drop it as their target).
    using CleanupCallback = void (*)(RenderTexture& texture);
    static void AddCleanupCallback(CleanupCallback callback);
    static void RemoveCleanupCallback(CleanupCallback callback);
    // Runs for each surface a render texture destroys (the cameras forget it).
    using SurfaceReleasedCallback = void (*)(RenderSurfaceBase* surface);
    static void AddSurfaceReleasedCallback(SurfaceReleasedCallback callback);
    static void RemoveSurfaceReleasedCallback(SurfaceReleasedCallback callback);
    // The back buffer's viewport while a camera renders, rounded and flipped for the device;
    // false when no camera is rendering. The camera module joins here.
    using BackBufferViewportCallback = bool (*)(GfxRect& viewport);
    static void AddBackBufferViewportCallback(BackBufferViewportCallback callback);
    static void RemoveBackBufferViewportCallback(BackBufferViewportCallback callback);
    // Runs when a created render texture is about to release its surfaces (the cameras drop it
    // and its surfaces as their target).
    static void AddReleaseCallback(CleanupCallback callback);
    static void RemoveReleaseCallback(CleanupCallback callback);

protected:
    ~RenderTexture() override;
    void Cleanup() override;

private:
    // SetActiveTargets past the device and capability look-ups, which its callers made already.
    static bool ActivateTargets(GfxDevice& device, bool supported, int32_t count, RenderSurfaceBase* const* colors,
                                RenderSurfaceBase* depth, RenderTexture* const* textures, int32_t mipLevel,
                                int32_t cubeFace, uint32_t flags);
    // Logs the refusal and returns true while created.
    bool RefuseWhenCreated(const char* message) const;
    // Logs the error with the texture's instance and returns false.
    bool FailCreate(const char* message);
    // The sample count the device allows for this texture's formats and dimension.
    int32_t SupportedSampleCount() const;
    void DestroySurface(RenderSurfaceBase*& surface);
    void LinkFirst();
    void Unlink();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = kDepthFormat24;
    int32_t m_Dimension = 2;
    int32_t m_DepthCompareMode = kDepthCompareDeviceDefault;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_SurfaceOptionA = false;
    bool m_SurfaceOptionB = false;
    bool m_SurfaceOptionC = false;
    bool m_HasDepthTexture = false;
    bool m_FlipY = true;
    TextureID m_SecondaryTextureID = 0;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolvedColorSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    int32_t m_RegisteredMemory = 0;
    bool m_Linked = false;
};

// The bytes a render texture of the description takes: colour by the format's bytes per pixel
// (none for native depth and shadow-map formats), x 6 for a cube, x the depth for a volume, one
// third more with mipmaps where the device has them; plus the depth buffer.
int64_t CalculateRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                         int32_t depthFormat, int32_t dimension, bool mipmapped);

// Sets the sheet's texture property to the render texture, scale (1, 1) and offset (0, 0).
void SetRenderTextureProperty(RenderTexture* texture, int32_t name, ShaderPropertySheet& sheet);
