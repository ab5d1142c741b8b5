#pragma once
// Texture (class 27): the abstract base of every texture asset. It holds what every kind has (the
// sampler settings, the texture identifier the device knows the GPU copy by, the usage mode, the
// stored colour space, the texel size and the mipmap count), the operations through which other
// code reaches any texture without knowing its kind, and the process-wide texture settings: the
// anisotropic filtering mode with its limits and the master texture limit.
//
// Texture (class 27, abstract; a ShaderTexture, so materials and property sheets bind it): the
// device's texture identifier (asked for at construction, handed back in Cleanup), sampler settings
// (GLTextureSettings, clamped by the consistency check and applied through the device's nine-value
// SetTextureParams only when a setter changes a value), usage mode, stored colour space (given to
// the device only in a linear project), texel size and mipmap count, and the virtual operations
// every kind names its overrides against; it is the ShaderTexture materials bind (the device size
// is the GL size). Process-wide (main thread): the anisotropic filtering mode with its limits and
// the master texture limit; a new mode re-applies every texture, a new limit (and ReloadAll)
// unloads and uploads every texture but procedural ones (class 186), then reloads the procedural
// materials (ReloadProceduralMaterials) and runs the reload callbacks. The texture classes'
// start-up creates TextureIdMap (ordered identifier to texture, TextureIdMap.h) and hands the
// quality settings' QualityTargets the mode and the limit (with reload); their clean-up takes both
// back and returns the settings to a fresh start's.
#include <cstdint>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ShaderTexture.h"

class ClassRegistry;
class GfxDevice;

// The sampler settings of one texture (stored as "GLTextureSettings").
struct GLTextureSettings
{
    // 0 point, 1 bilinear, 2 trilinear.
    int32_t m_FilterMode = 1;
    // 0 means none.
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    // 0 repeat, 1 clamp.
    int32_t m_WrapMode = 0;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    // Clamps the filter mode into 0-2 and the wrap mode into 0-1.
    void CheckConsistency();
    // The anisotropy that applying gives under the current global limits: 1 for point
    // filtering or none asked, else the level held within the limits.
    int32_t GetActualAniso() const;
    // One SetTextureParams call with the effective wrap mode and anisotropy; with the
    // power-of-two clamp a 2D texture on a device without full non-power-of-two support clamps.
    void Apply(GfxDevice& device, TextureID texture, int32_t dimension, bool hasMipmaps, int32_t colorSpace,
               int32_t depthCompareMode, bool powerOfTwoClamp) const;
    // The same on the main device.
    void Apply(TextureID texture, int32_t dimension, bool hasMipmaps, int32_t colorSpace, int32_t depthCompareMode,
               bool powerOfTwoClamp) const;

    friend bool operator==(const GLTextureSettings&, const GLTextureSettings&) = default;
};

// Property sheets and materials bind any texture through its ShaderTexture side.
class Texture : public NamedObject, public ShaderTexture
{
    KV_DECLARE_OBJECT_CLASS(Texture, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    enum ColorSpace : int32_t
    {
        kTexColorSpaceLinear = 0,
        kTexColorSpaceSRGB = 1,
    };
    // Depth compare modes: compare against the reference, raw depth, leave the device's setting.
    enum DepthCompareMode : int32_t
    {
        kDepthCompareReference = 0,
        kDepthCompareNone = 1,
        kDepthCompareDeviceDefault = 2,
    };
    // The usage mode whose power-of-two copy is always padded, never scaled.
    static constexpr int32_t kUsageModeAlwaysPadded = 6;
    // Procedural textures reload with their materials, not with the textures.
    static constexpr int32_t kProceduralTextureClassID = 186;

    // Asks the device for the texture identifier.
    Texture(MemoryLabel label, ObjectCreationMode mode);

    void CheckConsistency() override;
    // The usage mode and the colour space go back to 0.
    void Reset() override;

    // 2 two-dimensional, 3 volume, 4 cube.
    int32_t GetDimension() const override = 0;
    virtual int32_t GetDepthCompareMode() const { return kDepthCompareDeviceDefault; }
    TextureID GetTextureID() const override { return m_TextureID; }
    virtual TextureID GetUnscaledTextureID() const { return m_TextureID; }
    int32_t GetDataWidth() const override = 0;
    int32_t GetDataHeight() const override = 0;
    virtual bool IsNonPowerOfTwoUsable() const { return false; }
    virtual int32_t GetGLWidth() const { return GetDataWidth(); }
    virtual int32_t GetGLHeight() const { return GetDataHeight(); }
    int32_t GetDeviceWidth() const override { return GetGLWidth(); }
    int32_t GetDeviceHeight() const override { return GetGLHeight(); }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int32_t CountMipmaps() const { return m_MipCount; }
    // Hands the sampler settings of the texture identifier to the device.
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;

    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    int32_t GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int32_t GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    int32_t GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int32_t GetUsageMode() const override { return m_UsageMode; }
    int32_t GetStoredColorSpace() const override { return m_ColorSpace; }
    // Each setter re-applies the sampler settings only when the value changed.
    void SetFilterMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int32_t mode);
    void SetUsageMode(int32_t mode);
    void SetColorSpace(int32_t colorSpace);
    // Stores the colour space without applying.
    void SetStoredColorSpace(int32_t colorSpace) { m_ColorSpace = colorSpace; }
    float GetTexelSizeX() const override { return m_TexelSizeX; }
    float GetTexelSizeY() const override { return m_TexelSizeY; }

    // Process-wide settings (main thread only). Mode 0 off, 1 per texture, 2 forced on; a new
    // mode re-applies every texture.
    static void SetAnisoFilteringMode(int32_t mode);
    static void SetAnisoFilteringModeForced(int32_t mode, bool force);
    static int32_t GetAnisoFilteringMode();
    // Stores both, then reports a minimum below 1 and a maximum above 16.
    static void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum);
    static void GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum);
    // The number of top mipmap levels every upload skips; a new limit with reload unloads and
    // uploads every texture but procedural ones.
    static void SetMasterTextureLimit(int32_t limit, bool reload);
    static int32_t GetMasterTextureLimit();
    // Unloads and/or uploads every live texture, in instance-identifier order.
    static void ReloadAll(bool unload, bool load, bool force);
    // Runs after every reload of all textures (the sprites mark their render data dirty); an
    // added callback stays until removed.
    using ReloadCallback = void (*)();
    static void AddReloadCallback(ReloadCallback callback);
    static void RemoveReloadCallback(ReloadCallback callback);
    // The settings of a fresh start (tests run several starts in one process).
    static void ResetGlobalSettings();

protected:
    ~Texture() override = default;
    // Removes the identifier from the texture identifier map and hands it back to the device.
    void Cleanup() override;
    // The colour-space value the device is given: the stored one in a linear project, else 0.
    int32_t GetActiveColorSpaceValue() const;

    GLTextureSettings m_TextureSettings;
    TextureID m_TextureID = 0;
    int32_t m_UsageMode = 0;
    int32_t m_ColorSpace = kTexColorSpaceLinear;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
};

// The mipmap levels to step down so that a source fits a destination (sides rounded up to
// powers of two).
int32_t CalculateMipLevelForSize(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                                 int32_t destinationHeight);
// Whether the device takes non-power-of-two textures: at all without mipmaps, fully with them.
bool IsNPOTTextureAllowed(bool mipmapped);

// Texture2D, Cubemap, RenderTexture, Texture3D and SparseTexture (Texture comes with them as
// their base); their start-up creates the texture identifier map and hands the quality settings the
// texture settings' entries.
void RegisterTextureClasses(ClassRegistry& registry);
