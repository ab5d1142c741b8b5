#pragma once
// ProceduralTexture (class 186): one output image of a ProceduralMaterial. Its pixels are made by
// the procedural-material kit on the generation thread and put on the GPU here, on the main
// thread. Until a generated image arrives it shows the baked pixels stored with the asset or a
// one-pixel placeholder; it answers the texture queries from the image it last uploaded and keeps
// a CPU copy of that image only for a readable material.
//
// ProceduralTexture (class 186, under Texture): one output image. Stored form after Texture's:
// m_ProceduralMaterial, m_ProceduralTextureUID, Type, AlphaSource, m_AlphaSourceUID, the two alpha
// flags (aligned), m_Mipmaps, Format, m_TextureSettings, m_BakedData (aligned), m_BakedParameters
// ("TextureParameters"), m_LightmapFormat, m_ColorSpace; every transfer turns a Format above 3 into
// 0, reading makes usage mode 3 into 4 and works out the engine format (0 PVRTC_RGBA4, 2
// PVRTC_RGB4, else RGBA32). It shows the placeholder (one ARGB32 pixel FF 00 00 FF, state 1), its
// baked data (state 3; no more levels than the bytes hold, then emptied) or a generated image
// (state 4): the same shape updates in place (flags 0), another deletes first (flags 2), a kit
// format outside 0, 1, 7, 11, 17 is reported and uploaded as RGBA32; a readable material's RGBA32
// image keeps its top level for pixel reads, which need Format 1 and a readable material (each
// refusal warns). A clone (CloneForMaterial) points its material's properties naming the source's
// texture at itself at its first image only. Uploads go through UploadTexture2DLevels.
#include <cstdint>
#include <vector>

#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Texture.h"

struct ImageReference;

// Width, height, mip level count and format of an image (stored as "TextureParameters"); format
// 62 lies outside the format table and stands for no image yet.
struct TextureParameters
{
    static constexpr int32_t kNoImageFormat = 62;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = kNoImageFormat;

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
    friend bool operator==(const TextureParameters&, const TextureParameters&) = default;
};

// Bits of the output record's texture flags word.
enum ProceduralTextureFlags : uint32_t
{
    kProceduralTextureUploaded = 0x2,
    kProceduralTextureRebindProperties = 0x4,
    kProceduralTextureCloned = 0x8,
};

// The output record's content state.
enum ProceduralTextureContent : int32_t
{
    kProceduralContentNone = 0,
    kProceduralContentPlaceholder = 1,
    kProceduralContentBaked = 3,
    kProceduralContentGenerated = 4,
};

// The engine texture format a material asks for an output `Format` (0-3) in.
int32_t GetProceduralOutputFormat(int32_t outputFormat);

class ProceduralTexture : public Texture
{
    KV_DECLARE_OBJECT_CLASS(ProceduralTexture, Texture)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // The `Format` pixel reads need.
    static constexpr int32_t kRawFormat = 1;

    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeAfterRead() override { UpdateOutputFormat(); }

    int32_t GetDimension() const override { return 2; }
    int32_t GetDataWidth() const override { return m_CurrentImage.width; }
    int32_t GetDataHeight() const override { return m_CurrentImage.height; }
    bool HasMipMap() const override { return m_CurrentImage.mipLevels != 1; }
    int32_t CountMipmaps() const override { return m_CurrentImage.mipLevels; }
    void UnloadFromGfxDevice(bool force) override;
    // The baked data again; without it the object is read back from its file, which brings it.
    void UploadToGfxDevice() override;

    // Puts an image of the kit on the GPU (main thread); the pixels stay the caller's. A level
    // count of 0 is replaced by the full chain's, in the record too.
    void UploadGeneratedImage(ProceduralMaterialKit::ImageData& image);
    void UploadBakedData();
    void UploadPlaceholder();
    // The format worked out from `Format`, and usage mode 3 turned into 4.
    void UpdateOutputFormat();
    void InvalidateUploadParameters() { m_CurrentImage = TextureParameters(); }
    // The material's record, keeping this texture's content state and flags word.
    void SetOutputInfo(const ProceduralOutputInfo& output);
    const ProceduralOutputInfo& GetOutputInfo() const { return m_Output; }
    ProceduralOutputInfo& GetOutputInfo() { return m_Output; }

    // A texture of its own for a material that must not share the source's outputs; it starts
    // with the placeholder and points the material's properties naming the source at itself when
    // its first generated image arrives.
    static ProceduralTexture* CloneForMaterial(const ProceduralTexture& source, ProceduralMaterial* material);
    void SetMaterialIfUnset(ProceduralMaterial* material);
    // Resolves the stored material reference (loading it when needed); null for none.
    ProceduralMaterial* GetMaterial() const;
    int32_t GetMaterialInstanceID() const { return m_ProceduralMaterial.GetInstanceID(); }
    void SetMaterialReference(const ProceduralMaterial* material) { m_ProceduralMaterial = PPtr<ProceduralMaterial>(material); }

    // The baked top level blitted into the destination (converted when it is not RGBA32); false
    // with the reasons of ReadBakedPixels, or "Texture data not accessible.".
    bool ExtractImage(const ImageReference& destination, int32_t blitMode);
    // The checks and the copy behind ExtractImage, into an RGBA32 image of the baked size.
    bool ReadBakedPixels(const ImageReference& target);

    const TextureParameters& GetCurrentImage() const { return m_CurrentImage; }
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    // Building a texture in code (the content writer): baked pixels as a file would hold them.
    void SetBakedData(std::vector<uint8_t> data, const TextureParameters& parameters);
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }

protected:
    ~ProceduralTexture() override = default;
    void Cleanup() override;

private:
    void RebindMaterialProperties();
    // The colour-space value and the device uploads are shared by the three upload kinds.
    void FinishUpload(bool hasMipmaps);

    PPtr<ProceduralMaterial> m_ProceduralMaterial;
    ProceduralMaterial* m_Material = nullptr;
    TextureParameters m_CurrentImage;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_SourceTextureID = 0;
    ProceduralOutputInfo m_Output;
};
