/*
 * Keeps a volume texture's texels in one CPU buffer, filled from code by InitTexture or from
 * stored data by Transfer, and hands that buffer to the graphics device. Both ways of filling drop
 * the old buffer and the old GPU texture, so the next UploadTexture starts afresh. Stored fields
 * are accepted as they come; HasCompleteData compares them with the byte count before an upload, a
 * rebuild or an extraction reads the texels. The m_Uploaded flag links the two sides: it decides
 * whether there is a GPU texture to delete and which flags the next upload passes.
 */
#include "Runtime/Textures/Texture3D.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/TextureIdMap.h"

namespace {

constexpr size_t kDataAlignment = 32;
constexpr int32_t kMaxVolumeFormat = 9;
constexpr uint64_t kMaxDataSize = uint64_t(1) << 31;

// Zero passes: an empty volume is allowed.
bool IsPowerOfTwoOrZero(int32_t value)
{
    return value == 0 || IsPowerOfTwoSize(value);
}

} // namespace

// A side that has reached 1, or was 0, still counts as one texel. For 4 x 4 x 4 with 3 levels that
// is 64 + 8 + 1 = 73 texels, or 292 bytes at 4 bytes each.
uint64_t GetTexture3DDataSize(int32_t mipCount, int32_t width, int32_t height, int32_t depth, int32_t format)
{
    const uint64_t bytesPerTexel = uint64_t(GetBytesFromTextureFormat(format));
    uint64_t size = 0;
    for (int32_t level = 0; level < mipCount; ++level)
        size += bytesPerTexel * uint64_t(std::max(1, width >> level)) * uint64_t(std::max(1, height >> level)) *
                uint64_t(std::max(1, depth >> level));
    return size;
}

uint8_t* AllocateTexture3DData(uint64_t size, int32_t format, bool fill)
{
    // The spare texel belongs to the allocation only; callers store the plain size in m_DataSize.
    const uint64_t total = size + uint64_t(GetBytesFromTextureFormat(format));
    auto* data = static_cast<uint8_t*>(KV_MALLOC_NULL(kMemTexture, size_t(total), kDataAlignment));
    if (data && fill)
        std::memset(data, 0xCD, size_t(total));
    return data;
}

Texture3D::~Texture3D()
{
    FreeData();
    UnloadFromGfxDevice(true);
}

void Texture3D::FreeData()
{
    if (m_Data)
        KV_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
}

void Texture3D::Cleanup()
{
    UnloadFromGfxDevice(true);
    Super::Cleanup();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings{};
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    // Makes repeated calls harmless: the destructor, Cleanup, Transfer and InitTexture all come
    // through here.
    if (!m_Uploaded)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TextureID);
    // Cleared without a device too, so a later upload passes the first-time flags.
    m_Uploaded = false;
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & ~kInstantiateOrCreateFromCodeAwakeFromLoad) == 0 && !m_Data)
        return;
    UploadTexture(false);
}

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    // A RemapTransfer gets the base class's part only; none of the fields or texels below are
    // handed to it.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width", 16);
        transfer.Transfer(m_Height, "m_Height", 16);
        transfer.Transfer(m_Depth, "m_Depth", 16);
        transfer.Transfer(m_Format, "m_Format");
        // Version 1 stored only a flag, so it is held here and turned into a level count once
        // reading has the three sides.
        bool storedMipMap = false;
        bool hasStoredMipMap = false;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        {
            if (transfer.IsVersionAtMost(1))
            {
                transfer.Transfer(storedMipMap, "m_MipMap");
                hasStoredMipMap = true;
            }
            else
                transfer.Transfer(m_MipCount, "m_MipCount", 16);
        }
        else
            transfer.Transfer(m_MipCount, "m_MipCount", 16);
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize", 16);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        // When writing, this is the size of the block; when reading, the block's own count
        // replaces it and then overrides m_DataSize.
        int32_t byteCount = int32_t(m_DataSize);
        transfer.TransferTypelessHeader(byteCount, "image data", 1);
        if constexpr (TransferFunction::kIsReading)
        {
            if (hasStoredMipMap)
                m_MipCount = storedMipMap ? CalculateMipMapCount(m_Width, m_Height, m_Depth) : 1;
            // Runs after m_Format has been read, because the new allocation needs the format for
            // its spare texel.
            FreeData();
            UnloadFromGfxDevice(true);
            m_DataSize = uint32_t(std::max(byteCount, 0));
            // The reader has refused a count past its bytes already (count 0 then).
            m_Data = byteCount > 0 ? AllocateTexture3DData(m_DataSize, m_Format, false) : nullptr;
            // Size and pointer stay in step: without a buffer, for an empty block or a failed
            // allocation, the size is 0.
            if (!m_Data)
                m_DataSize = 0;
            // Keeps a zero side out of the division; the texel sizes then hold their previous
            // values.
            if (m_Width > 0 && m_Height > 0)
            {
                m_TexelSizeX = 1.0f / float(m_Width);
                m_TexelSizeY = 1.0f / float(m_Height);
            }
            m_ReportedIncompleteData = false;
            transfer.TransferTypelessBytes(byteCount, m_Data);
        }
        else
            transfer.TransferTypelessBytes(byteCount, m_Data);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Texture3D)

bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain)
{
    // The first check that fails picks the single message. Members are written only after the new
    // buffer exists, so a refusal or a failed allocation leaves the old texels in place.
    const char* refusal = nullptr;
    uint64_t size = 0;
    int32_t mipCount = 1;
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height) || !IsPowerOfTwoOrZero(depth))
        refusal = "Texture3D has non-power of two size";
    else if (format > kMaxVolumeFormat || !IsValidTextureFormat(format))
        refusal = "Invalid texture format for Texture3D";
    else if (width > kMaxSize || height > kMaxSize || depth > kMaxSize)
        refusal = "Texture3D has out of range width / height / depth";
    else
    {
        mipCount = mipChain ? CalculateMipMapCount(width, height, depth) : 1;
        size = GetTexture3DDataSize(mipCount, width, height, depth, format);
        // The sides are at most 2048 here, so the 64-bit sum cannot overflow. Staying below 2 GiB
        // also lets the size fit the 32-bit m_DataSize and the signed byte count in Transfer.
        if (size >= kMaxDataSize)
            refusal = "Texture3D is too large";
    }
    if (refusal)
    {
        KV_LOG_ERROR_OBJECT(refusal, GetInstanceID());
        return false;
    }
    uint8_t* data = AllocateTexture3DData(size, format, true);
    if (!data)
        return false;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    FreeData();
    // The GPU texture still has the old size and format, so it goes together with the old buffer.
    UnloadFromGfxDevice(true);
    m_Data = data;
    m_DataSize = uint32_t(size);
    m_ReportedIncompleteData = false;
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    return true;
}

// The order of the tests matters: sides, level count and format are checked before the size
// calculation uses them. An 8 x 8 x 8 volume of one-byte texels with 4 levels needs 512 + 64 + 8 +
// 1 = 585 bytes; more is accepted, less is not.
bool Texture3D::HasCompleteData() const
{
    const bool complete = m_Width >= 0 && m_Height >= 0 && m_Depth >= 0 && m_Width <= kMaxSize &&
                          m_Height <= kMaxSize && m_Depth <= kMaxSize && m_MipCount >= 1 &&
                          m_MipCount <= CalculateMipMapCount(m_Width, m_Height, m_Depth) &&
                          IsValidTextureFormat(m_Format) &&
                          uint64_t(m_DataSize) >=
                              GetTexture3DDataSize(m_MipCount, m_Width, m_Height, m_Depth, m_Format);
    // Upload, rebuild and extraction all ask, so the mutable flag holds the log to one line until
    // new data arrives.
    if (!complete && !m_ReportedIncompleteData)
    {
        m_ReportedIncompleteData = true;
        KV_LOG_ERROR_OBJECT(FormatString("Texture3D data of %u bytes does not hold %d x %d x %d texels of format %d "
                                         "with %d mipmaps",
                                         m_DataSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount)
                                .c_str(),
                            GetInstanceID());
    }
    return complete;
}

void Texture3D::UpdateImageData(bool rebuildMipmaps)
{
    if (rebuildMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    // A single level or an empty texture is no error, so this return is silent, unlike the format
    // refusals below.
    if (m_MipCount == 1 || !m_Data)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        KV_LOG_ERROR_OBJECT("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (!CanCreateMipMap(m_Format, m_Depth))
    {
        KV_LOG_ERROR_OBJECT(
            FormatString("Rebuilding mipmaps of Texture3D format %d is not supported", m_Format).c_str(),
            GetInstanceID());
        return;
    }
    if (!HasCompleteData())
        return;
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format, m_MipCount);
}

void Texture3D::UploadTexture(bool force)
{
    if (!IsGfxDevice() || !GetGraphicsCaps().has3DTextures)
        return;
    if (!m_Data || !HasCompleteData())
        return;
    GfxDevice& device = GetGfxDevice();
    // UpdateImageData passes false, so its repeat uploads send 0 until the GPU texture has been
    // dropped.
    const uint32_t flags = force || !m_Uploaded ? 2u : 0u;
    device.UploadTexture3D(m_TextureID, m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format, CountMipmaps(),
                           flags);
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->UpdateTexture(m_TextureID, this);
    ApplySettings();
    device.SetTextureName(m_TextureID, GetName());
    m_Uploaded = true;
}

bool Texture3D::ExtractImage(const ImageReference& destination, int32_t blitMode, int32_t) const
{
    if (!m_Data || !HasCompleteData())
        return false;
    // Slices lie one after another, so the buffer's start is the first slice, with rows packed
    // without padding.
    const ImageReference slice{m_Format, m_Width, m_Height, m_Width * GetBytesFromTextureFormat(m_Format), m_Data};
    BlitImage(destination, slice, false, blitMode);
    return true;
}
