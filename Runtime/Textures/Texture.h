#pragma once
// Texture (class 27): the abstract base of every texture asset. It holds what every kind has (the
// sampler settings, the usage mode, the stored colour space, the texel size and the mipmap count)
// and the accessors through which other code reaches any texture without knowing its kind. This
// is the texture's least form: the values scripts and the pixel operations use; device uploads
// come with the upload path.
#include <cstdint>

#include "Runtime/Core/Objects/NamedObject.h"

class ClassRegistry;

// The sampler settings of one texture.
struct GLTextureSettings
{
    // 0 point, 1 bilinear, 2 trilinear.
    int32_t m_FilterMode = 1;
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    // 0 repeat, 1 clamp.
    int32_t m_WrapMode = 0;

    // Clamps the filter mode into 0-2 and the wrap mode into 0-1.
    void CheckConsistency();
};

class Texture : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Texture, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    enum ColorSpace : int32_t
    {
        kTexColorSpaceLinear = 0,
        kTexColorSpaceSRGB = 1,
    };

    Texture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void CheckConsistency() override;
    // The usage mode and the colour space go back to 0.
    void Reset() override;

    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    bool HasMipMap() const { return m_MipCount > 1; }
    int32_t CountMipmaps() const { return m_MipCount; }

    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    int32_t GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    void SetFilterMode(int32_t mode) { m_TextureSettings.m_FilterMode = mode; }
    int32_t GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_TextureSettings.m_WrapMode = mode; }
    int32_t GetUsageMode() const { return m_UsageMode; }
    void SetUsageMode(int32_t mode) { m_UsageMode = mode; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    void SetStoredColorSpace(int32_t colorSpace) { m_ColorSpace = colorSpace; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }

protected:
    ~Texture() override = default;

    GLTextureSettings m_TextureSettings;
    int32_t m_UsageMode = 0;
    int32_t m_ColorSpace = kTexColorSpaceLinear;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
};

// Texture2D and RenderTexture (Texture comes with them as their base).
void RegisterTextureClasses(ClassRegistry& registry);
