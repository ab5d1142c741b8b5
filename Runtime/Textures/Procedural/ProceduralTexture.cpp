/*
 * Keeps one output texture of a procedural material on the graphics device and tracks which image
 * it shows: none, a placeholder, a baked image from stored data or a generated one. Waking picks
 * the placeholder or the baked image, and UploadGeneratedImage later replaces it with the engine's
 * result. The content state, the uploaded flag and m_CurrentImage have to follow each upload,
 * because later calls use them to decide whether to replace, overwrite or leave the image. Clones
 * take the place of their source in the material's texture properties at their first generated
 * image. Pixels can be read back just from the baked bytes kept in memory.
 */
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/AlignedByteArray.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureIdMap.h"

namespace
{
// Highest output format accepted from stored data; Transfer turns anything above it into 0.
constexpr int32_t kMaxProceduralOutputFormat = 3;
constexpr uint32_t kProceduralUploadInPlace = 0;
constexpr uint32_t kProceduralUploadCreate = 2;
constexpr uint32_t kProceduralUploadPlaceholder = 1;

// The texture format an image of the kit's pixel format is uploaded in; -1 for none of the kit's.
int32_t TextureFormatOfKitPixelFormat(uint32_t kitFormat)
{
    switch (kitFormat)
    {
        case 0: return kTexFormatRGBA32;
        case 1: return kTexFormatDXT1;
        case 7: return kTexFormatPVRTC_RGBA4;
        case 11: return kTexFormatETC_RGB4;
        case 17: return kTexFormatDXT5;
        // The caller has to handle -1; UploadGeneratedImage logs an error and goes on as RGBA32.
        default: return -1;
    }
}
} // namespace

// Picks the device format for the Format setting of an output. Settings 1 and 3 both end in the
// default, RGBA32.
int32_t GetProceduralOutputFormat(int32_t outputFormat)
{
    switch (outputFormat)
    {
        case 0: return kTexFormatPVRTC_RGBA4;
        case 2: return kTexFormatPVRTC_RGB4;
        default: return kTexFormatRGBA32;
    }
}

KV_IMPLEMENT_OBJECT_TRANSFER(ProceduralTexture)

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

// One function reads, writes and describes the stored form, so the order and the names of the
// fields are the file layout. Changing either changes what existing data means.
template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ProceduralMaterial, "m_ProceduralMaterial");
    // Remapping deals with object references alone. The material reference above is the one that
    // this class adds, so the plain values are skipped.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Output.m_ProceduralTextureUID, "m_ProceduralTextureUID");
        transfer.Transfer(m_Output.Type, "Type");
        transfer.Transfer(m_Output.AlphaSource, "AlphaSource");
        transfer.Transfer(m_Output.m_AlphaSourceUID, "m_AlphaSourceUID");
        // These two are integers in memory but bools in the stored form, so they pass through
        // locals. Copying them back also turns any nonzero value into 1, even when writing.
        bool grayscale = m_Output.AlphaSourceIsGrayscale != 0;
        bool inverted = m_Output.m_AlphaSourceIsInverted != 0;
        transfer.Transfer(grayscale, "AlphaSourceIsGrayscale");
        transfer.Transfer(inverted, "m_AlphaSourceIsInverted");
        m_Output.AlphaSourceIsGrayscale = grayscale ? 1 : 0;
        m_Output.m_AlphaSourceIsInverted = inverted ? 1 : 0;
        // The two bools take one byte each, so the position is padded before the wider fields that
        // follow.
        transfer.Align();
        transfer.Transfer(m_Output.m_Mipmaps, "m_Mipmaps");
        transfer.Transfer(m_Output.Format, "Format");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        TransferAlignedBytes(transfer, m_BakedData, "m_BakedData");
        transfer.Transfer(m_BakedParameters, "m_BakedParameters");
        // Stored under a name that differs from the member's; data is matched by the stored name,
        // so it has to stay.
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    }
    // The unsigned comparison catches negative values too: -1 becomes 0xFFFFFFFF, which is above
    // 3, and the format falls back to 0.
    if (uint32_t(m_Output.Format) > uint32_t(kMaxProceduralOutputFormat))
        m_Output.Format = 0;
}

// Copies what the generation needs into the output record: the device format for the current
// setting and the usage mode. Mode 3 is changed to 4 in the member itself, so later uploads use 4
// as well.
void ProceduralTexture::UpdateOutputFormat()
{
    m_Output.textureFormat = GetProceduralOutputFormat(m_Output.Format);
    if (m_UsageMode == 3)
        m_UsageMode = 4;
    m_Output.usageMode = m_UsageMode;
}

// Chooses the first image to show. Baked data wins when there is any; otherwise a texture without
// content gets the placeholder, so that it can be bound before its material has generated
// anything.
void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Output.textureInstanceID = GetInstanceID();
    // The result is dropped on purpose: the call is made to resolve the material reference now.
    // Modes with bit 2 set leave that out.
    if ((int32_t(mode) & 2) == 0)
        (void)m_ProceduralMaterial.Dereference();
    const bool hasBakedData = m_BakedParameters.width != 0 && !m_BakedData.empty();
    if (hasBakedData)
    {
        // A baked or generated image that is already up stays; only an empty texture or the
        // placeholder is replaced.
        if (m_Output.contentState == kProceduralContentNone || m_Output.contentState == kProceduralContentPlaceholder)
            UploadBakedData();
    }
    else if (m_Output.contentState == kProceduralContentNone)
        UploadPlaceholder();
    UpdateOutputFormat();
}

void ProceduralTexture::Cleanup()
{
    // The device texture is deleted before the base class cleans up, while the texture ID is still
    // in use by this object.
    UnloadFromGfxDevice(false);
    Super::Cleanup();
}

// Does nothing unless something was uploaded, so the upload methods can call it first without
// checking. Afterwards the state is "none", which lets the next waking upload again. The texture
// ID itself is kept and used for the next upload.
void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    if ((m_Output.textureFlags & kProceduralTextureUploaded) == 0)
        return;
    // Without a device there is nothing to delete, but the flags below must still be reset.
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TextureID);
    m_Output.textureFlags &= ~uint32_t(kProceduralTextureUploaded);
    m_Output.contentState = kProceduralContentNone;
}

// Puts the baked image on the device again. A texture that has no baked parameters is left alone.
void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
    {
        UploadBakedData();
        return;
    }
    // UploadBakedData drops the bytes once they are uploaded but keeps the parameters. A width
    // without bytes therefore means that the image has to be read from disk again.
    if (PersistentManager* manager = GetPersistentManager())
        manager->ReloadFromDisk(*this);
}

// Bookkeeping after an upload: enters the texture under its ID, marks it as uploaded and applies
// the sampler settings. The content state is left to the caller.
void ProceduralTexture::FinishUpload(bool hasMipmaps)
{
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->UpdateTexture(m_TextureID, this);
    m_Output.textureFlags |= kProceduralTextureUploaded;
    m_TextureSettings.Apply(m_TextureID, 2, hasMipmaps, GetActiveColorSpaceValue(), GetDepthCompareMode(), false);
}

// Shows a single pixel until a real image arrives. Without a device the content state stays
// "none", so a later waking tries again.
void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromGfxDevice(false);
    if (!IsGfxDevice())
        return;
    static const uint8_t kPlaceholder[4] = {0xFF, 0x00, 0x00, 0xFF};
    GetGfxDevice().UploadTexture2D(m_TextureID, 2, kPlaceholder, sizeof(kPlaceholder), 1, 1, kTexFormatARGB32, 1,
                                   kProceduralUploadPlaceholder, m_UsageMode, 0);
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->UpdateTexture(m_TextureID, this);
    m_Output.textureFlags |= kProceduralTextureUploaded;
    m_Output.contentState = kProceduralContentPlaceholder;
    // Settings are applied here and not through FinishUpload, because the placeholder passes 0 as
    // colour space instead of the active one.
    m_TextureSettings.Apply(m_TextureID, 2, false, 0, GetDepthCompareMode(), false);
}

// Replaces whatever is on the device with the stored image and then frees the bytes. If there is
// no device or the size is not positive, it returns with the bytes still in memory.
void ProceduralTexture::UploadBakedData()
{
    UnloadFromGfxDevice(false);
    if (!IsGfxDevice() || m_BakedParameters.width <= 0 || m_BakedParameters.height <= 0)
        return;
    m_TexelSizeX = 1.0f / float(m_BakedParameters.width);
    m_TexelSizeY = 1.0f / float(m_BakedParameters.height);
    // A readable generated image keeps its top level only, though its parameters name the whole
    // chain: upload no more levels than the bytes hold.
    int32_t levels = std::max(1, m_BakedParameters.mipLevels);
    // Example: a 4 x 4 RGBA32 image whose parameters say 3 levels needs 64 + 16 + 4 = 84 bytes. If
    // only the 64 bytes of the top level are there, 3 levels (84) and 2 levels (80) are too many
    // and the loop ends at 1.
    while (levels > 1 && CalculateImageMipMapSize64(m_BakedParameters.width, m_BakedParameters.height,
                                                    m_BakedParameters.textureFormat, levels) > m_BakedData.size())
        --levels;
    UploadTexture2DLevels(m_TextureID, m_BakedData.data(), m_BakedData.size(), m_BakedParameters.width,
                          m_BakedParameters.height, levels, m_BakedParameters.textureFormat, kProceduralUploadCreate,
                          m_UsageMode, GetActiveColorSpaceValue(), GetMasterTextureLimit(), GetGfxDevice());
    m_Output.contentState = kProceduralContentBaked;
    FinishUpload(levels != 1);
    m_CurrentImage = m_BakedParameters;
    // Records the number of levels really uploaded, as UploadGeneratedImage compares against this
    // to decide whether it may overwrite in place.
    m_CurrentImage.mipLevels = levels;
    m_BakedData.clear();
}

// Uploads a result of the procedural engine and, for a readable RGBA32 material, keeps a copy of
// the pixels for reading back. The image belongs to the caller, but a level count of 0 is filled
// in there.
void ProceduralTexture::UploadGeneratedImage(ProceduralMaterialKit::ImageData& image)
{
    // Zero stands for the full chain down to 1 x 1; a 4 x 4 image gets 3 levels.
    if (image.levelCount == 0)
        image.levelCount = uint8_t(CalculateMipMapCount(image.width, image.height, 1));
    int32_t format = TextureFormatOfKitPixelFormat(image.pixelFormat);
    if (format < 0)
    {
        KV_LOG_ERROR_OBJECT(
            FormatString("Procedural output format %d is not supposed to be generated by the procedural engine",
                         int32_t(image.pixelFormat)),
            GetInstanceID());
        format = kTexFormatRGBA32;
    }
    const TextureParameters next{image.width, image.height, image.levelCount, format};
    uint32_t uploadFlags = kProceduralUploadInPlace;
    // Same size, level count and format as the image on the device: its storage can be
    // overwritten. Otherwise the old texture is deleted and a new one created.
    if (!(next == m_CurrentImage))
    {
        UnloadFromGfxDevice(false);
        uploadFlags = kProceduralUploadCreate;
    }
    // Must come before the divisions below, as an empty image would divide by zero.
    if (image.width == 0 || image.height == 0 || !image.pixels || !IsGfxDevice())
        return;
    m_TexelSizeX = 1.0f / float(image.width);
    m_TexelSizeY = 1.0f / float(image.height);
    const auto* pixels = static_cast<const uint8_t*>(image.pixels);
    UploadTexture2DLevels(m_TextureID, pixels, CalculateImageMipMapSize(image.width, image.height, format, image.levelCount),
                          image.width, image.height, image.levelCount, format, uploadFlags, m_UsageMode,
                          GetActiveColorSpaceValue(), GetMasterTextureLimit(), GetGfxDevice());
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->UpdateTexture(m_TextureID, this);
    m_Output.textureFlags |= kProceduralTextureUploaded;
    m_CurrentImage = next;
    // m_Material is the direct pointer, when one has been set; otherwise the stored reference is
    // resolved.
    ProceduralMaterial* material = m_Material ? m_Material : GetMaterial();
    if (material && format == kTexFormatRGBA32 && (material->m_Data.m_Flags & kProceduralReadable))
    {
        // Just the top level is kept, 4 bytes a pixel: 64 bytes for 4 x 4. The parameters stored
        // with it still name the whole chain, which the level loop in UploadBakedData allows for.
        const size_t topLevel = size_t(image.width) * size_t(image.height) * 4;
        m_BakedData.assign(pixels, pixels + topLevel);
        m_BakedParameters = next;
    }
    // Waits until the texture holds a generated image, so the material switches from the source
    // texture to one with content.
    if (m_Output.textureFlags & kProceduralTextureRebindProperties)
        RebindMaterialProperties();
    m_TextureSettings.Apply(m_TextureID, 2, image.levelCount != 1, GetActiveColorSpaceValue(), GetDepthCompareMode(),
                            false);
    m_Output.contentState = kProceduralContentGenerated;
}

// Points the material's texture properties from the cloned source to this texture. A property
// counts when it holds the source's texture ID, either in the live sheet or in the saved values.
void ProceduralTexture::RebindMaterialProperties()
{
    // Cleared before the checks, so the search runs once for a clone even if it finds no material
    // or source.
    m_Output.textureFlags &= ~uint32_t(kProceduralTextureRebindProperties);
    ProceduralMaterial* material = m_Material ? m_Material : GetMaterial();
    if (!material || m_SourceTextureID == 0)
        return;
    // Acquiring builds the live properties; the extra reference is handed back at once.
    material->AcquireSharedMaterialData()->Release(kMemMaterial);
    material->UnshareMaterialData();
    // Names are collected first and set afterwards, because SetTexture may change the very tables
    // being walked.
    std::vector<int32_t> names;
    // The entries of one kind lie together, from its own start up to the start of the next kind.
    if (const ShaderPropertySheet* sheet = material->GetSharedMaterialData().properties)
        for (int32_t i = sheet->GetKindStart(kShaderPropTexture); i < sheet->GetKindStart(kShaderPropTexture + 1); ++i)
            if (sheet->GetTexture(sheet->GetOffsetAt(i)).textureID == m_SourceTextureID)
                names.push_back(sheet->GetNameAt(i));
    // Saved values can hold properties that the live sheet does not. Only textures already in
    // memory are looked at, and a name found in the sheet is not added twice.
    for (const auto& [name, texEnv] : material->GetSavedTexEnvs())
        if (const auto* texture = dynamic_cast<const Texture*>(LookUpLiveObject(texEnv.texture.GetInstanceID())))
            if (texture->GetTextureID() == m_SourceTextureID &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    for (int32_t name : names)
        material->SetTexture(name, this);
}

// Takes over a new output description but keeps the content state and the flags, since those two
// tell what this texture has on the device and not what the description says.
void ProceduralTexture::SetOutputInfo(const ProceduralOutputInfo& output)
{
    const int32_t contentState = m_Output.contentState;
    const uint32_t flags = m_Output.textureFlags;
    m_Output = output;
    m_Output.contentState = contentState;
    m_Output.textureFlags = flags;
    // Derived again from this texture's own image, so the incoming value does not count.
    m_Output.present = m_CurrentImage.width != 0 ? 1 : 0;
}

// Makes a texture for a cloned material. It starts from the source's output description but has
// its own ID, and it remembers the source's texture ID so that RebindMaterialProperties can find
// what to replace.
ProceduralTexture* ProceduralTexture::CloneForMaterial(const ProceduralTexture& source, ProceduralMaterial* material)
{
    ProceduralTexture* clone = CreateObject<ProceduralTexture>(kMemBaseObject);
    clone->Reset();
    // Has to run before the output record is copied: waking writes this texture's state and ID
    // into that record, and the copy then replaces them.
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->m_ProceduralMaterial = PPtr<ProceduralMaterial>(material);
    clone->m_Material = material;
    clone->m_Output = source.m_Output;
    // The copy brought in the source's ID, so the clone's own must be put back.
    clone->m_Output.textureInstanceID = clone->GetInstanceID();
    clone->m_SourceTextureID = source.GetTextureID();
    clone->SetName(source.GetName());
    // The rebind flag makes the first generated upload switch the material's properties over to
    // this texture.
    clone->m_Output.textureFlags =
        (clone->m_Output.textureFlags & ~uint32_t(kProceduralTextureCloned)) | kProceduralTextureRebindProperties;
    clone->SetUsageMode(source.GetUsageMode());
    clone->m_ColorSpace = source.m_ColorSpace;
    return clone;
}

// The first material to be set stays; later calls change nothing.
void ProceduralTexture::SetMaterialIfUnset(ProceduralMaterial* material)
{
    if (!m_Material)
        m_Material = material;
}

ProceduralMaterial* ProceduralTexture::GetMaterial() const
{
    return m_ProceduralMaterial.Dereference();
}

// Only stores the image; nothing reaches the device until an upload or a waking. The parameters
// must describe the bytes given, as readers work out rows and levels from them.
void ProceduralTexture::SetBakedData(std::vector<uint8_t> data, const TextureParameters& parameters)
{
    m_BakedData = std::move(data);
    m_BakedParameters = parameters;
}

// Copies the top level of the baked image into target as RGBA32. The target must have room for the
// baked size, because width and height are taken from the baked parameters and not from target;
// ExtractImage sees to that.
bool ProceduralTexture::ReadBakedPixels(const ImageReference& target)
{
    ProceduralMaterial* material = m_Material ? m_Material : GetMaterial();
    const char* materialName = material ? material->GetName() : GetName();
    if (m_Output.Format != kRawFormat)
    {
        KV_LOG_WARNING_OBJECT(FormatString("Procedural material %s should be set to RAW in order to use GetPixels32 "
                                           "on its texture outputs.",
                                           materialName),
                              GetInstanceID());
        return false;
    }
    // Without a material there is no flag to ask, so the check is skipped and the bytes themselves
    // decide.
    if (material && (material->m_Data.m_Flags & kProceduralReadable) == 0)
    {
        KV_LOG_WARNING_OBJECT(FormatString("The isReadable property of procedural material %s should be set to true "
                                           "in order to use GetPixels32 on its texture outputs.",
                                           materialName),
                              GetInstanceID());
        return false;
    }
    const int32_t format = m_BakedParameters.textureFormat;
    // The bytes are also gone after UploadBakedData has used them, so a stored image cannot be
    // read in that state.
    if (m_BakedData.empty() || (format != kTexFormatRGBA32 && format != kTexFormatARGB32))
        return false;
    const int32_t width = m_BakedParameters.width;
    const int32_t height = m_BakedParameters.height;
    const int32_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    // Guards against parameters that claim more than is stored: 4 x 4 RGBA32 needs 16 x 4 = 64
    // bytes. The product is taken in 64 bits so that large sizes do not wrap.
    if (width <= 0 || height <= 0 || uint64_t(rowBytes) * uint64_t(height) > m_BakedData.size())
        return false;
    const ImageReference source(format, width, height, rowBytes, m_BakedData.data());
    const ImageReference destination(kTexFormatRGBA32, width, height, target.rowBytes, target.data);
    // Also reorders the channels when the baked image is ARGB32.
    BlitImage(destination, source, false, 0);
    return true;
}

// Hands the baked image to a caller's image of any size or format. When both already fit, the
// pixels are written straight into it; otherwise they are read into a temporary one and converted
// from there, and blitMode matters in that case alone.
bool ProceduralTexture::ExtractImage(const ImageReference& destination, int32_t blitMode)
{
    // The baked size is what is read: a destination of another size goes through a temporary
    // image, so a smaller RGBA32 destination is never written past its end.
    const bool direct = destination.format == kTexFormatRGBA32 && destination.width == m_BakedParameters.width &&
                        destination.height == m_BakedParameters.height;
    std::unique_ptr<PixelImage> temporary;
    if (!direct)
        temporary = std::make_unique<PixelImage>(m_BakedParameters.width, m_BakedParameters.height, kTexFormatRGBA32);
    const ImageReference& target = direct ? destination : *temporary;
    // Covers a destination without memory as well as a temporary image that got none.
    if (!target.data)
        return false;
    // On failure the destination has not been written, as the checks in ReadBakedPixels come
    // before its copy. The error logged here is added to any warning given there.
    if (!ReadBakedPixels(target))
    {
        KV_LOG_ERROR_OBJECT("Texture data not accessible.", GetInstanceID());
        return false;
    }
    if (temporary)
        BlitImage(destination, *temporary, false, blitMode);
    return true;
}
