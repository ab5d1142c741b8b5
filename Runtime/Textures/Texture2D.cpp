/*
 * Holds a two-dimensional texture's pixels in reference-counted main-memory data and brings them
 * to the graphics device under one or two identifiers. Pixels come from InitTexture and the
 * setters, from Transfer, or from a streamed file that QueueStreamedUpload requests and
 * FinishStreamedUpload waits for. Pixels in memory go through UploadTexture, which prepares copies
 * in a size the device takes, uploads them and then drops the memory of an unreadable texture.
 * Code that changes pixels takes its image from GetWriteImageReference, which first makes shared
 * data private. Creation and deletion of device textures follow m_TextureUploaded and
 * m_UnscaledTextureUploaded, so these must stay true to what the device holds.
 */
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/AsyncUploadConversion.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Textures/ImageBlitter.h"
#include "Runtime/Textures/ImageCodecs.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/PixelAccess.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/StreamedTexturePath.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureIdMap.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"

namespace {

constexpr const char* kNotReadableMessage =
    "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
    "readable in the Texture Import Settings.";
// The format read where a texture has none.
constexpr int32_t kDefaultTextureFormat = kTexFormatARGB32;
// Longer chains than a 16384 side has cannot be stored.
constexpr int32_t kMaxStoredMipCount = 15;

// Rounds up: 5 gives 8, 8 stays 8, and 0 or less gives 1. The bound of 2^30 keeps the shift inside
// int32_t.
int32_t NextPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

// Pixel memory lives under the texture cache's label when the texture does, else the texture's.
MemoryLabel PixelMemoryLabel(MemoryLabel objectLabel)
{
    return objectLabel == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

// Byte order of the pixels of a file of the other byte order: 16-bit words for the 16-bit packed
// formats, 32-bit floats for ARGBFloat; bytes stay as they are.
void SwapStoredPixels(uint8_t* data, size_t size, int32_t format)
{
    // Both loops stop before an incomplete last word, so leftover bytes at the end stay as they
    // are and nothing past the size is touched.
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
        for (size_t i = 0; i + 2 <= size; i += 2)
            std::swap(data[i], data[i + 1]);
    else if (format == kTexFormatARGBFloat)
        for (size_t i = 0; i + 4 <= size; i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
}

} // namespace

// Handles one side at a time: first up to whole blocks, then to a power of two where the device
// demands it. With blocks of 4, a side of 10 becomes 12, and 16 on a device that refuses other
// sizes. A result that differs from the data's side is what later calls for a second device
// texture.
int32_t CalculateGLTextureSize(int32_t size, bool mipmapped, int32_t format)
{
    const int32_t block = GetTextureFormatBlockSize(format);
    size = (size + block - 1) / block * block;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A separate test, because a compressed format can need a power of two where a plain one does
    // not: with npotSupport 1 and no mipmaps, IsNPOTTextureAllowed alone would let it pass.
    if (IsCompressedTextureFormat(format) && caps.npotSupport <= 1 && caps.npotCompressedNeedsPowerOfTwo)
        size = NextPowerOfTwo(size);
    if (!IsNPOTTextureAllowed(mipmapped))
        size = NextPowerOfTwo(size);
    return size;
}

// Takes the second identifier up front, whether or not it will be used. Until
// m_UnscaledTextureUploaded is set, GetUnscaledTextureID answers with the main one.
Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_UnscaledTextureID = IsGfxDevice() ? GetGfxDevice().CreateTextureID() : ::CreateTextureID();
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    // A remap pass stops after the base class, so it neither makes shared data private nor walks
    // the pixels.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
        // A read replaces the data whole, so only the other kinds need it private.
        if constexpr (!TransferFunction::kIsReading)
            UnshareTextureData();
        const SharedTextureData* data = m_TexData;
        // A write stores these values and a read overwrites them. Without data they are the zeros
        // that CheckStoredData accepts as a texture written without data.
        int32_t width = data ? data->GetWidth() : 0;
        int32_t height = data ? data->GetHeight() : 0;
        int32_t imageSize = data ? data->GetImageSize() : 0;
        int32_t format = data ? data->GetFormat() : 0;
        int32_t mipCount = data ? data->GetMipCount() : 1;
        int32_t imageCount = data ? data->GetImageCount() : 0;
        // The order and names of these calls are the stored layout; moving or dropping one makes
        // existing data unreadable to the readers that do not look at names.
        transfer.Transfer(width, "m_Width", 16);
        transfer.Transfer(height, "m_Height", 16);
        transfer.Transfer(imageSize, "m_CompleteImageSize", 16);
        transfer.Transfer(format, "m_TextureFormat", 1);
        bool storedMipMap = false;
        bool hasStoredMipMap = false;
        if constexpr (kChecked)
        {
            // Version 1 stored just whether there are mipmaps. The count is worked out further
            // down, from the sides and format read above.
            if (transfer.IsVersionAtMost(1))
            {
                transfer.Transfer(storedMipMap, "m_MipMap");
                hasStoredMipMap = true;
            }
            else
                transfer.Transfer(mipCount, "m_MipCount", 16);
        }
        else
            transfer.Transfer(mipCount, "m_MipCount", 16);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", 16);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        // Data without pixel memory (given up) and streamed data store an empty block.
        // A streamed texture's pixels lie in its side resource.
        void* pixels = data && !data->GetData().empty() && m_StreamData.path.empty()
                           ? const_cast<uint8_t*>(data->GetData().data())
                           : nullptr;
        // Zero without a pixel pointer, although the image size and count have been stored as they
        // are. That is why CheckStoredData lets an empty block stand beside any image size.
        int32_t dataSize = pixels ? int32_t(int64_t(imageSize) * imageCount) : 0;
        transfer.TransferTypelessHeader(dataSize, "image data", 1);
        if constexpr (TransferFunction::kIsReading)
        {
            // The chain is that of the rounded size: an old mipmapped 64x32 texture gets 7 levels.
            if (hasStoredMipMap)
                mipCount = storedMipMap ? CalculateMipMapCount(CalculateGLTextureSize(width, true, format),
                                                               CalculateGLTextureSize(height, true, format), 1)
                                        : 1;
            // The pointer still aims at the old data, which AdoptStoredData releases. Cleared
            // here, it stays null when the stored numbers are refused.
            pixels = nullptr;
            // A count the data cannot hold has already been reported by the reader.
            bool blockFits = true;
            // Readers without a cached reader cannot tell that they ran past the end; for them the
            // block counts as fitting and CheckStoredData alone decides.
            if constexpr (requires { transfer.GetCachedReader(); })
                blockFits = !transfer.GetCachedReader().IsOutOfBounds();
            // AdoptStoredData allocates from these numbers without testing them, so both
            // conditions must hold first.
            if (blockFits && CheckStoredData(width, height, format, imageSize, imageCount, mipCount, dataSize))
            {
                const bool stored = dataSize > 0;
                // Memory is made for stored pixels, for a readable texture and for builtin
                // resources. Otherwise the data is a description without bytes, as for an
                // unreadable streamed texture.
                const bool allocate = stored || m_IsReadable || transfer.HasFlag(kTransferBuiltinResources);
                // Stored pixels are overwritten at once: only memory nothing fills gets 0xCD.
                AdoptStoredData(width, height, format, imageSize, imageCount, mipCount, allocate, !stored);
                if (m_TexData && !m_TexData->GetData().empty())
                    pixels = m_TexData->GetData().data();
            }
        }
        transfer.TransferTypelessBytes(dataSize, pixels);
        if constexpr (TransferFunction::kIsReading)
        {
            bool swapped = std::is_same_v<TransferFunction, SwappedReadTransfer>;
            if constexpr (kChecked)
                swapped = transfer.HasFlag(kTransferSwapEndian);
            // The block is read as raw bytes, so swapping has to follow the read. One reader shows
            // the other byte order by its type, the checked one by a flag at run time.
            if (pixels && swapped)
                SwapStoredPixels(static_cast<uint8_t*>(pixels), size_t(dataSize), format);
        }
        // Comes after the pixel block in the layout, so while the block is judged above, the new
        // stream path is not known yet.
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Texture2D)

bool Texture2D::CheckStoredData(int32_t width, int32_t height, int32_t format, int32_t imageSize,
                                int32_t imageCount, int32_t mipCount, int32_t dataSize) const
{
    // A texture written without data stores only zeros.
    if (width == 0 && height == 0 && format == 0 && imageSize == 0 && dataSize == 0)
        return true;
    // The order of the tests matters: sides and format are in range before
    // CalculateImageMipMapSize64 uses them, and the image size and count are known not to be
    // negative before they are cast to unsigned. The first fault found is the one reported.
    const char* fault = nullptr;
    if (width < 0 || height < 0 || width > kMaxTextureSize || height > kMaxTextureSize)
        fault = "a side outside 0 to 16384";
    else if (!IsValidTextureFormat(format))
        fault = "an invalid format";
    // Streamed pixels lie in the side resource: their block is empty.
    else if (imageSize < 0 || imageCount < 0 ||
             (dataSize != 0 && int64_t(dataSize) != int64_t(imageSize) * imageCount))
        fault = "an image data size other than image size x image count";
    else if (mipCount < 1 || mipCount > kMaxStoredMipCount)
        fault = "a mipmap count outside 1 to 15";
    // The size and count size an allocation even when no pixels are stored: the size must be the
    // chain's, and the block must fit the stored 32-bit data size.
    else if (uint64_t(imageSize) != CalculateImageMipMapSize64(width, height, format, mipCount))
        fault = "an image size other than its mipmap chain's";
    else if (uint64_t(imageSize) * uint64_t(imageCount) > uint64_t(INT32_MAX))
        fault = "an image size x image count past 2 GiB";
    if (!fault)
        return true;
    const std::string message = FormatString("Texture2D '%s' has corrupt stored data (%s); it is left without pixels",
                                             GetName(), fault);
    KV_LOG_ERROR_OBJECT(message.c_str(), GetInstanceID());
    return false;
}

// Expects numbers that have passed CheckStoredData. The old pixels and device textures go first,
// which also clears the uploaded flags, so the next upload creates its device texture anew.
void Texture2D::AdoptStoredData(int32_t width, int32_t height, int32_t format, int32_t imageSize,
                                int32_t imageCount, int32_t mipCount, bool allocate, bool fill)
{
    ReleaseTextureData();
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_GLWidth = CalculateGLTextureSize(width, mipCount > 1, format);
    m_GLHeight = CalculateGLTextureSize(height, mipCount > 1, format);
    m_MipCount = mipCount;
    // A texture stored without data keeps m_TexData null, and AwakeFromLoad then has nothing to
    // upload.
    if (width == 0 && height == 0 && imageSize == 0)
        return;
    const MemoryLabel label = PixelMemoryLabel(GetMemoryLabel());
    const uint32_t allocation = !allocate ? kSharedTextureNoStorage
                                : fill    ? kSharedTextureAllocateAndFillStorage
                                          : kSharedTextureAllocateStorage;
    // Without storage the object still carries the image size and count, which QueueStreamedUpload
    // needs to describe the streamed pixels.
    m_TexData = KV_NEW(SharedTextureData, label, label, width, height, format, imageSize, imageCount, mipCount,
                       allocation);
    if (allocate && !fill)
    {
        // The padding after the pixels, which the stored bytes do not cover.
        dynamic_array<uint8_t>& bytes = m_TexData->GetData();
        const size_t stored = size_t(imageSize) * size_t(imageCount);
        // The subtraction relies on a block no smaller than image size x image count; a smaller
        // one would wrap size_t.
        std::memset(bytes.data() + stored, 0xCD, bytes.size() - stored);
    }
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f;
    UpdatePowerOfTwo();
}

// After Cleanup this finds null data and cleared flags and does nothing.
Texture2D::~Texture2D()
{
    ReleaseTextureData();
}

void Texture2D::Cleanup()
{
    // The upload manager would otherwise upload into an identifier handed back below.
    WaitForStreamedUpload();
    // Deletes the device textures while both identifiers are still held. The second identifier is
    // handed back below, the main one by the base class at the end.
    ReleaseTextureData();
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->RemoveTexture(m_UnscaledTextureID);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_UnscaledTextureID);
    m_UnscaledTextureID = 0;
    Super::Cleanup();
}

// Puts the sampler settings back to their defaults without telling the device.
void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
}

// Counts the object alone; pixels in main memory or on the device are not included.
int64_t Texture2D::GetRuntimeMemorySize() const
{
    return int64_t(sizeof(Texture2D));
}

TextureID Texture2D::GetUnscaledTextureID() const
{
    return m_UnscaledTextureUploaded ? m_UnscaledTextureID : m_TextureID;
}

// Answers for the format and mipmaps at hand. With npotSupport 1 and no mipmaps an uncompressed
// texture passes, while a compressed one fails if the caps demand powers of two for it.
// NeedsPowerOfTwoCopies builds on the answer.
bool Texture2D::IsNonPowerOfTwoUsable() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotSupport == 0)
        return false;
    if (caps.npotSupport == 1 && caps.npotCompressedNeedsPowerOfTwo && IsCompressedTextureFormat(m_TextureFormat))
        return false;
    return IsNPOTTextureAllowed(HasMipMap());
}

void Texture2D::ApplySettings()
{
    Super::ApplySettings();
    // The second device texture gets the same settings, but only once something has been uploaded
    // under its identifier.
    if (m_UnscaledTextureUploaded && IsGfxDevice())
        m_TextureSettings.Apply(GetGfxDevice(), m_UnscaledTextureID, GetDimension(), HasMipMap(),
                                GetActiveColorSpaceValue(), GetDepthCompareMode(), false);
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    // A GPU-only texture has no pixels left in main memory to upload again, so it is dropped only
    // when forced.
    if (m_GPUOnly && !force)
        return;
    DeleteGPUTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_GPUOnly)
        return;
    // A streamed texture, readable or not, has given its pixels up: they come back from the file.
    const bool hasPixels = m_TexData && !m_TexData->GetData().empty();
    // A readable texture made at run time goes this way even without pixels, and UploadTexture
    // then reports the missing data. One that comes from a file is read again further down.
    if (hasPixels || (m_IsReadable && !IsPersistent()))
    {
        // Forced, so the device textures are created anew whatever the uploaded flags say.
        UploadTexture(true);
        return;
    }
    if (!IsPersistent())
        return;
    // The pixels come back from the file; the sampler settings stay as they are now.
    const GLTextureSettings settings = m_TextureSettings;
    // Reading the object again overwrites m_TextureSettings with the stored values. Without the
    // copy, whatever the setters changed since loading would be lost; the device needs the
    // restored values as well.
    if (PersistentManager* manager = GetPersistentManager())
        manager->ReloadFromDisk(*this);
    m_TextureSettings = settings;
    ApplySettings();
}

// Deletes what lies under the identifiers and their map entries, but keeps the identifiers
// themselves for the next upload; Cleanup is what frees them.
void Texture2D::DeleteGPUTextures()
{
    if (!m_TextureUploaded && !m_UnscaledTextureUploaded)
        return;
    TextureIdMap* map = GetTextureIdMapPtr();
    if (m_TextureUploaded)
    {
        if (IsGfxDevice())
            GetGfxDevice().DeleteTexture(m_TextureID);
        if (map)
            map->RemoveTexture(m_TextureID);
    }
    if (m_UnscaledTextureUploaded)
    {
        if (IsGfxDevice())
            GetGfxDevice().DeleteTexture(m_UnscaledTextureID);
        if (map)
            map->RemoveTexture(m_UnscaledTextureID);
    }
    // Cleared so that the next upload passes the create flag again, and so that a second call
    // returns at once.
    m_TextureUploaded = false;
    m_UnscaledTextureUploaded = false;
}

int32_t Texture2D::GetTextureFormatOrDefault() const
{
    return m_TextureFormat == -1 ? kDefaultTextureFormat : m_TextureFormat;
}

int32_t Texture2D::GetImageCount() const
{
    return m_TexData ? m_TexData->GetImageCount() : 0;
}

// Counts from the data's own sides, which can give fewer levels than the rounded size: 5x5 has 3,
// while 8x8 has 4.
int32_t Texture2D::CountDataMipmaps() const
{
    return HasMipMap() ? CalculateMipMapCount(m_Width, m_Height, 1) : 1;
}

// HasMipMap reads m_MipCount, so callers set the sides and the count before calling.
void Texture2D::UpdatePowerOfTwo()
{
    m_PowerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    // Changes the stored wrap mode itself, so GetWrapMode and the pixel functions see clamping
    // too, unlike the passing clamp in GLTextureSettings::Apply.
    if (!m_PowerOfTwo && !HasMipMap() && GetGraphicsCaps().npotSupport == 1)
        m_TextureSettings.m_WrapMode = 1;
}

// Makes the checks that can fail before it lets go of the old pixels, so a false return leaves the
// texture as it was. On success the previous contents are gone; they are not scaled or copied.
bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                            int32_t mipCount, void* nativeTexture)
{
    if (width < 0 || height < 0 || width > kMaxTextureSize || height > kMaxTextureSize)
    {
        KV_LOG_ERROR_OBJECT("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format) || imageCount <= 0)
    {
        KV_LOG_ERROR_OBJECT("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipmapped = (flags & kMipmapMask) != 0;
    const int32_t glWidth = CalculateGLTextureSize(width, mipmapped, format);
    const int32_t glHeight = CalculateGLTextureSize(height, mipmapped, format);
    const int32_t glChain = CalculateMipMapCount(glWidth, glHeight, 1);
    int32_t levels = 1;
    // A count of -1 asks for the full chain if the mipmap flag is set. A positive count up to the
    // full chain is taken as given; 0, or one beyond the chain, ends up as a single level.
    if (mipCount == -1)
        levels = mipmapped ? glChain : 1;
    else if (mipCount > 0 && mipCount <= glChain)
        levels = mipCount;
    // The block holds every level the texture describes: with mipmaps at least the data's full
    // chain, and the levels a GL size rounded past the data's adds.
    const int32_t storedLevels = mipmapped ? std::max(levels, CalculateMipMapCount(width, height, 1)) : levels;
    // With mipmaps, a 5x5 texture rounded to 8x8 has 4 levels and a data chain of 3, so 4 are
    // stored. If 2 levels are asked for, the data's 3 are still stored.
    const uint64_t imageSize = CalculateImageMipMapSize64(width, height, format, storedLevels);
    const uint64_t totalSize = imageSize * uint64_t(imageCount);
    // Once the first test passes, the 64-bit product with a 32-bit count cannot have wrapped, so
    // the later tests compare true sizes. Unlike the failures above, this one returns without a
    // message.
    if (imageSize > std::numeric_limits<uint32_t>::max() || totalSize > std::numeric_limits<uint32_t>::max() ||
        totalSize + uint64_t(GetTextureAllocationPadding(format)) > std::numeric_limits<uint32_t>::max())
        return false;
    if (nativeTexture)
    {
        if (IsGfxDevice())
            GetGfxDevice().RegisterNativeTexture(m_TextureID, nativeTexture, 2);
        // The native texture brings its own contents, so no main-memory block is made for it.
        flags |= kNoPixelData;
    }

    // Keeping the device textures keeps their uploaded flags set, so the next unforced upload
    // writes into them instead of creating new ones.
    if (flags & kKeepGPUTexturesOnReplace)
        ReleaseCPUData();
    else
        ReleaseTextureData();
    m_CreationFlags = flags;
    m_TextureDimension = 2;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_GLWidth = glWidth;
    m_GLHeight = glHeight;
    m_MipCount = levels;
    if ((flags & kNoPixelData) == 0)
    {
        const MemoryLabel label = PixelMemoryLabel(GetMemoryLabel());
        // With kNoInitializeData the bytes are left unfilled, and the caller has to write them
        // before they are read.
        const uint32_t allocation =
            (flags & kNoInitializeData) ? kSharedTextureAllocateStorage : kSharedTextureAllocateAndFillStorage;
        m_TexData = KV_NEW(SharedTextureData, label, label, width, height, format, int32_t(imageSize), imageCount,
                           levels, allocation);
    }
    m_TexelSizeX = glWidth > 0 ? 1.0f / float(glWidth) : 1.0f;
    m_TexelSizeY = glHeight > 0 ? 1.0f / float(glHeight) : 1.0f;
    UpdatePowerOfTwo();
    return true;
}

// Gives up this texture's reference; the data lives on while another holder, such as an upload in
// progress, still has one.
void Texture2D::ReleaseCPUData()
{
    if (!m_TexData)
        return;
    m_TexData->Release(kMemTexture);
    m_TexData = nullptr;
}

void Texture2D::ReleaseTextureData()
{
    ReleaseCPUData();
    DeleteGPUTextures();
}

// Copies on write. A count of 1 means no one else sees the data, so it can be changed in place.
// Otherwise this texture moves to a copy and the other holders keep the pixels they had.
void Texture2D::UnshareTextureData()
{
    if (!m_TexData || m_TexData->GetRefCount() == 1)
        return;
    const dynamic_array<uint8_t>& pixels = m_TexData->GetData();
    SharedTextureData* copy = KV_NEW(SharedTextureData, kMemTexture, pixels.get_memory_label(),
                                     m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
                                     m_TexData->GetImageSize(), m_TexData->GetImageCount(), m_TexData->GetMipCount(),
                                     kSharedTextureNoStorage);
    // The copy was made without storage because this sets both size and bytes. The old reference
    // is released afterwards, since pixels refers into it.
    copy->GetData().assign(pixels.begin(), pixels.end());
    m_TexData->Release(kMemTexture);
    m_TexData = copy;
}

// The way to an image that may be written. Making the data private can move it to a new block, so
// references taken while it was shared must not be used for writing. The callers report a false
// result in their own words.
bool Texture2D::GetWriteImageReference(ImageReference& out, int32_t imageIndex, int32_t mipLevel)
{
    if (!m_TexData)
        return false;
    UnshareTextureData();
    return m_TexData->GetImageReference(out, imageIndex, mipLevel);
}

bool Texture2D::CheckHasPixelData() const
{
    std::string failure;
    // Data with a real size is enough to pass, even on a texture marked unreadable; m_IsReadable
    // just chooses between the messages below.
    if (m_TexData && m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
        return true;
    if (m_TexData)
        failure = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                               m_TexData->GetHeight());
    else if (m_IsReadable)
        failure = FormatString("Texture '%s' has no data", GetName());
    else
        failure = FormatString(kNotReadableMessage, GetName());
    LogMessageOnce(failure.c_str(), kLogModeScriptError, GetInstanceID());
    return false;
}

bool Texture2D::IsValidImageIndex(int32_t imageIndex) const
{
    // Without data the image count is 0, so no index is valid.
    return imageIndex >= 0 && imageIndex < GetImageCount();
}

bool Texture2D::CheckImageIndex(const char* operation, int32_t imageIndex) const
{
    if (IsValidImageIndex(imageIndex))
        return true;
    const std::string message =
        FormatString("%s called on an undefined image (valid values are 0 - %d", operation, GetImageCount() - 1);
    KV_LOG_ERROR_OBJECT(message.c_str(), GetInstanceID());
    return false;
}

// Writes level 0 in main memory. Smaller levels and the device texture keep their old contents
// until Apply.
void Texture2D::SetPixel(int32_t imageIndex, int32_t x, int32_t y, const ColorRGBAf& color)
{
    if (!CheckHasPixelData())
        return;
    if (!CheckImageIndex("SetPixel", imageIndex))
        return;
    ImageReference image;
    if (!GetWriteImageReference(image, imageIndex, 0))
    {
        KV_LOG_ERROR_OBJECT(IsCompressedTextureFormat(m_TextureFormat) ? kUnsupportedWriteFormatMessage
                                                                       : "Unable to retrieve image reference",
                            GetInstanceID());
        return;
    }
    // Any wrap mode other than repeat clamps coordinates that lie outside the image.
    SetImagePixel(image, x, y, GetWrapMode() != 0, color);
}

// A failed check gives opaque white, so the caller cannot tell it from a white pixel except by the
// log. Reading leaves shared data shared.
ColorRGBAf Texture2D::GetPixelBilinear(int32_t imageIndex, float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckHasPixelData())
        return white;
    if (!CheckImageIndex("GetPixelBilinear", imageIndex))
        return white;
    ImageReference image;
    if (!m_TexData->GetImageReference(image, imageIndex, 0))
        return white;
    return GetImagePixelBilinear(image, u, v, GetWrapMode() != 0);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t colorCount,
                          const ColorRGBAf* colors, int32_t mipLevel, int32_t imageIndex)
{
    // An empty block returns before the checks, so it is no error even on a texture without
    // pixels.
    if (blockWidth == 0 || blockHeight == 0)
        return;
    if (!CheckHasPixelData())
        return;
    if (mipLevel < 0 || mipLevel >= m_MipCount)
    {
        KV_LOG_ERROR_OBJECT("Invalid mip level", GetInstanceID());
        return;
    }
    if (!CheckImageIndex("SetPixels", imageIndex))
        return;
    ImageReference image;
    if (!GetWriteImageReference(image, imageIndex, mipLevel))
    {
        KV_LOG_ERROR_OBJECT(kUnsupportedWriteFormatMessage, GetInstanceID());
        return;
    }
    SetImagePixels(image, x, y, blockWidth, blockHeight, colorCount, colors);
}

// Finds a level by adding up the images and larger levels before it. In a 16x16 RGBA32 image,
// level 2 starts at 1024 + 256 = 1280 bytes and takes 4 x 4 x 4 = 64. It needs no image reference,
// so it serves compressed formats as well.
const uint8_t* Texture2D::GetLevelBytes(int32_t imageIndex, int32_t mipLevel, uint32_t& byteCount) const
{
    if (!m_TexData || !IsValidImageIndex(imageIndex) || mipLevel < 0 || mipLevel >= m_TexData->GetMipCount())
        return nullptr;
    const int32_t width = m_TexData->GetWidth();
    const int32_t height = m_TexData->GetHeight();
    const int32_t format = m_TexData->GetFormat();
    const uint64_t offset = uint64_t(imageIndex) * uint64_t(m_TexData->GetImageSize()) +
                            CalculateImageMipMapSize64(width, height, format, mipLevel);
    byteCount = CalculateImageSize(std::max(1, width >> mipLevel), std::max(1, height >> mipLevel), format);
    // Also turns away data that describes pixels without holding them, where the block is empty.
    if (offset + byteCount > m_TexData->GetData().size())
        return nullptr;
    return m_TexData->GetData().data() + offset;
}

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mipLevel,
                          ColorRGBA32* colors, int32_t imageIndex)
{
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!CheckHasPixelData())
        return false;
    if (mipLevel < 0 || mipLevel >= m_MipCount)
    {
        KV_LOG_ERROR_OBJECT("Invalid mip level", GetInstanceID());
        return false;
    }
    if (!CheckImageIndex("GetPixels", imageIndex))
        return false;
    uint32_t byteCount = 0;
    const uint8_t* level = GetLevelBytes(imageIndex, mipLevel, byteCount);
    // Sides are halved with a floor of 1, so the small end of a long narrow texture keeps at least
    // one row or column.
    return level && GetImagePixels32(level, std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel),
                                     m_TextureFormat, x, y, blockWidth, blockHeight, colors);
}

// Tries three ways in turn: a blit for formats that give an image reference, decoding straight
// into the caller's buffer for compressed levels of whole blocks, and decoding through a temporary
// image for the rest. The capacity counts colours, not bytes.
bool Texture2D::GetPixels32(int32_t mipLevel, ColorRGBA32* colors, int32_t capacity)
{
    if (!m_TexData)
        return false;
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
    {
        KV_LOG_ERROR_OBJECT(FormatString("GetPixels32 called on a degenerate image (dimensions %dx%d)",
                                         m_TexData->GetWidth(), m_TexData->GetHeight()),
                            GetInstanceID());
        return false;
    }
    const auto reportCapacity = [&](int32_t width, int32_t height) {
        KV_LOG_ERROR_OBJECT(FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                         capacity, width, height),
                            GetInstanceID());
        return false;
    };
    uint8_t* const output = reinterpret_cast<uint8_t*>(colors);
    ImageReference image;
    if (m_TexData->GetImageReference(image, 0, mipLevel))
    {
        if (int64_t(capacity) < int64_t(image.width) * image.height)
            return reportCapacity(image.width, image.height);
        BlitImage(ImageReference(kTexFormatRGBA32, image.width, image.height, image.width * 4, output), image, false,
                  ImageBlitter::kBlitCopy);
        return true;
    }
    uint32_t byteCount = 0;
    const uint8_t* level = GetLevelBytes(0, mipLevel, byteCount);
    if (!level || !IsCompressedTextureFormat(m_TextureFormat))
        return false;
    const int32_t minimum = GetTextureFormatMinimumSize(m_TextureFormat);
    // Small levels are delivered at the format's minimum: with a minimum of 4, a 2x2 level comes
    // out as 4x4, and the caller needs room for 16 colours.
    const int32_t width = std::max(minimum, m_Width >> mipLevel);
    const int32_t height = std::max(minimum, m_Height >> mipLevel);
    if (int64_t(capacity) < int64_t(width) * height)
        return reportCapacity(width, height);
    // A level of 8x4 can be decoded in place. One of 10x6 decodes to 12x8, more than the 60
    // colours the caller must provide, so it goes through a temporary image and is clipped.
    if (width % minimum == 0 && height % minimum == 0)
        return DecompressNativeTextureFormat(m_TextureFormat, width, height, level, byteCount, width, height, output);
    // Decoded whole blocks, then the level's part of them.
    const int32_t blockWidth = (width + minimum - 1) / minimum * minimum;
    const int32_t blockHeight = (height + minimum - 1) / minimum * minimum;
    PixelImage decoded(blockWidth, blockHeight, kTexFormatRGBA32);
    if (decoded.IsEmpty() || !DecompressNativeTextureFormat(m_TextureFormat, width, height, level, byteCount,
                                                            blockWidth, blockHeight, decoded.data))
        return false;
    BlitImage(ImageReference(kTexFormatRGBA32, width, height, width * 4, output), ClipImage(decoded, 0, 0, width, height),
              false, ImageBlitter::kBlitCopy);
    return true;
}

// The count must match the level exactly; with another count nothing is written and nothing
// logged. The cast drops const because ImageReference takes a writable pointer, while the image
// built from it serves as the blit's source.
void Texture2D::SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t colorCount)
{
    ImageReference image;
    if (!GetWriteImageReference(image, 0, mipLevel) || int64_t(colorCount) != int64_t(image.width) * image.height)
        return;
    BlitImage(image,
              ImageReference(kTexFormatRGBA32, image.width, image.height, image.width * 4,
                             reinterpret_cast<uint8_t*>(const_cast<ColorRGBA32*>(colors))),
              false, ImageBlitter::kBlitCopy);
}

bool Texture2D::Resize(int32_t width, int32_t height, int32_t format, bool mipmaps)
{
    if (!m_IsReadable)
    {
        KV_LOG_ERROR_OBJECT("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        KV_LOG_ERROR_OBJECT("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // Starts over with a new block of one image, so the old pixels and device textures are gone
    // afterwards.
    return InitTexture(width, height, format, mipmaps ? kMipmapMask : 0u, 1, -1);
}

bool Texture2D::ExtractImage(const ImageReference& destination, int32_t blitMode, bool fitLevel, int32_t imageIndex)
{
    if (!m_TexData)
    {
        KV_LOG_ERROR_OBJECT("Texture is not accessible.", GetInstanceID());
        return false;
    }
    // Reads a smaller level when the destination is smaller: 1024x1024 into 128x128 asks for level
    // 3. A texture with fewer levels gives its last one.
    const int32_t level =
        fitLevel ? std::min(CalculateMipLevelForSize(m_Width, m_Height, destination.width, destination.height),
                            m_TexData->GetMipCount() - 1)
                 : 0;
    const int32_t width = std::max(1, m_Width >> level);
    const int32_t height = std::max(1, m_Height >> level);
    ImageReference source;
    PixelImage decoded(0, 0, kTexFormatRGBA32);
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        uint32_t byteCount = 0;
        const uint8_t* bytes = GetLevelBytes(imageIndex, level, byteCount);
        // Decoding yields whole blocks, so a 6x6 level needs an 8x8 image, from which the 6x6 part
        // is then taken.
        decoded.Reformat((width + 3) / 4 * 4, (height + 3) / 4 * 4, kTexFormatRGBA32, true);
        if (!bytes || decoded.IsEmpty() ||
            !DecompressNativeTextureFormat(m_TextureFormat, width, height, bytes, byteCount, decoded.width,
                                           decoded.height, decoded.data))
            return false;
        source = ClipImage(decoded, 0, 0, width, height);
    }
    else if (!m_TexData->GetImageReference(source, imageIndex, level))
        return false;
    BlitImage(destination, source, false, blitMode);
    // A plain copy does not scale, so a destination larger than the level has columns and rows it
    // did not reach. The covered width and height tell ExtendImageEdges where they begin.
    if (blitMode == ImageBlitter::kBlitCopy && !destination.IsEmpty())
        ExtendImageEdges(destination, size_t(destination.rowBytes) * size_t(destination.height),
                         std::min(width, destination.width), std::min(height, destination.height));
    return true;
}

void Texture2D::ReadPixels(GfxDevice& device, int32_t imageIndex, int32_t sx, int32_t sy, int32_t width,
                           int32_t height, int32_t dx, int32_t dy, bool flip, bool recalculateMipmaps)
{
    // The destination corner must lie inside the texture. A rectangle that merely reaches past the
    // far edges is trimmed further down.
    if (dx < 0 || dy < 0 || dx >= m_Width || dy >= m_Height)
    {
        KV_LOG_ERROR_OBJECT("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        KV_LOG_ERROR_OBJECT("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    // Reported, but the read still goes on.
    if (!device.IsInsideFrame() && device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface())
        KV_LOG_ERROR_OBJECT("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                            "frame.",
                            GetInstanceID());
    if (!IsValidImageIndex(imageIndex))
    {
        KV_LOG_ERROR_OBJECT(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d",
                                         imageIndex, GetImageCount() - 1)
                                .c_str(),
                            GetInstanceID());
        return;
    }
    const int32_t format = m_TextureFormat;
    // The OpenGL ES and Metal devices read the alpha channel alone as well.
    const GfxDeviceRenderer renderer = device.GetRenderer();
    const bool alphaReadable = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                               renderer == kGfxRendererMetal;
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32 && format != kTexFormatARGBFloat &&
        format != kTexFormatRGBAHalf && format != kTexFormatRGBAFloat && !(format == kTexFormatAlpha8 && alphaReadable))
    {
        KV_LOG_ERROR_OBJECT("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or "
                            "RGBAHalf",
                            GetInstanceID());
        return;
    }
    // Taken before the device writes, so pixels shared with another holder are not overwritten.
    ImageReference image;
    if (!GetWriteImageReference(image, imageIndex, 0))
    {
        KV_LOG_ERROR_OBJECT("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // A start before the source's edge shortens the rectangle: sx = -10 with width 50 reads 40
    // columns from 0. The destination corner stays where it was asked for.
    if (sx < 0)
    {
        width += sx;
        sx = 0;
    }
    if (sy < 0)
    {
        height += sy;
        sy = 0;
    }
    // Trims to the room right of and below the corner: dx = 100 in a texture 128 wide leaves at
    // most 28 columns. If nothing is left, the call ends without an error.
    width = std::min(width, m_Width - dx);
    height = std::min(height, m_Height - dy);
    if (width <= 0 || height <= 0)
        return;
    if (!device.ReadbackImage(image, sx, sy, width, height, dx, dy))
    {
        KV_LOG_ERROR_OBJECT(
            FormatString("ReadPixels failed: the device cannot read pixels into format %d", format).c_str(),
            GetInstanceID());
        return;
    }
    if (flip)
    {
        // Narrows the reference to the block just read, with the full image's row stride, so that
        // flipping leaves the pixels around it in place.
        ImageReference block = image;
        block.data = image.data + size_t(dy) * size_t(image.rowBytes) + size_t(dx) * size_t(GetBytesFromTextureFormat(format));
        block.width = width;
        block.height = height;
        ImageBlitter::FlipY(block);
    }
    // The new pixels and levels stay in main memory; Apply brings them to the device.
    if (recalculateMipmaps && HasMipMap())
        RebuildMipMap();
}

// Builds each level from the one before it, so the levels must go in rising order. Level 0 is read
// and never written.
void Texture2D::RebuildMipMap()
{
    if (!HasMipMap() || !m_TexData)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        KV_LOG_ERROR_OBJECT("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    for (int32_t imageIndex = 0; imageIndex < GetImageCount(); ++imageIndex)
        for (int32_t level = 1; level < m_MipCount; ++level)
        {
            ImageReference larger;
            ImageReference smaller;
            // The first call may move the data to a private block; the second then finds a count
            // of 1 and moves nothing, so larger stays valid.
            if (!GetWriteImageReference(larger, imageIndex, level - 1) ||
                !GetWriteImageReference(smaller, imageIndex, level))
                return;
            for (int32_t y = 0; y < smaller.height; ++y)
                for (int32_t x = 0; x < smaller.width; ++x)
                {
                    // Clamped, so a level of width or height 1 averages its one column or row.
                    const ColorRGBAf c00 = GetImagePixel(larger, x * 2, y * 2, true);
                    const ColorRGBAf c10 = GetImagePixel(larger, x * 2 + 1, y * 2, true);
                    const ColorRGBAf c01 = GetImagePixel(larger, x * 2, y * 2 + 1, true);
                    const ColorRGBAf c11 = GetImagePixel(larger, x * 2 + 1, y * 2 + 1, true);
                    // Pixel (1, 0) is the mean of (2, 0), (3, 0), (2, 1) and (3, 1) in the larger
                    // level, alpha included.
                    SetImagePixel(smaller, x, y, true,
                                  ColorRGBAf((c00.r + c10.r + c01.r + c11.r) * 0.25f,
                                             (c00.g + c10.g + c01.g + c11.g) * 0.25f,
                                             (c00.b + c10.b + c01.b + c11.b) * 0.25f,
                                             (c00.a + c10.a + c01.a + c11.a) * 0.25f));
                }
        }
}

// Brings changes made in main memory to the device. The flags change before the upload because
// UploadTexture looks at m_IsReadable at its end and then drops the pixels; from then on m_GPUOnly
// protects the device copy from unforced unloads.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_GPUOnly = true;
    }
    // Compressed levels cannot be rebuilt, and RebuildMipMap would log an error, so they are
    // uploaded as they are.
    if (updateMipmaps && !IsCompressedTextureFormat(m_TextureFormat))
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

// ---- Uploads to the device ----

namespace {
// The awake mode bit that tells textures to skip their upload.
constexpr int32_t kAwakeSkipTextureUpload = 0x20;
// These bits share one word with kGfxUploadCreate, so a new one must overlap neither it nor the
// others.
constexpr uint32_t kUploadFlagAlways = 1u << 0;
constexpr uint32_t kUploadFlagPassThroughToDevice = 1u << 2;
constexpr uint32_t kUploadFlagReadable = 1u << 4;

// The spare pixel the upload manager reserves after an image: none for block-compressed formats.
uint32_t SpareUploadPixelBytes(int32_t format)
{
    return IsCompressedTextureFormat(format) ? 0 : uint32_t(GetBytesFromTextureFormat(format));
}
} // namespace

// Leaves out top levels, first for the master limit and then for the device's largest side, and
// uploads what remains. It returns false if the bytes end before the levels to be skipped do.
bool UploadTexture2DLevels(TextureID texture, const uint8_t* pixels, size_t byteSize, int32_t width, int32_t height,
                           int32_t mipCount, int32_t format, uint32_t uploadFlags, int32_t usageMode,
                           int32_t colorSpace, int32_t masterTextureLimit, GfxDevice& device)
{
    mipCount = std::max(1, mipCount);
    // At least one level is left: a limit of 3 on a chain of 2 skips 1.
    int32_t skip = std::clamp(masterTextureLimit, 0, mipCount - 1);
    // The limit gives way before a side drops below 8: a 64x16 chain with a limit of 2 would start
    // at 16x4, so it skips 1 and starts at 32x8.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    // Skipping moves the pixel pointer only; the device reads the rest of the chain in place.
    auto stepDown = [&]() {
        const uint64_t bytes = uint64_t(CalculateImageSize(width, height, format));
        // Keeps the unsigned byte count below from wrapping when the data is shorter than its
        // level.
        if (bytes > byteSize)
            return false;
        pixels += bytes;
        byteSize -= size_t(bytes);
        width = std::max(1, width >> 1);
        height = std::max(1, height >> 1);
        --mipCount;
        return true;
    };
    for (int32_t level = 0; level < skip; ++level)
        if (!stepDown())
            return false;
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    // Here the floor of 8 does not apply, since the device cannot take a larger side at all.
    while (width > maxSize || height > maxSize)
    {
        // No smaller level is left. A single pixel goes up instead, so the identifier still names
        // a texture.
        if (mipCount <= 1)
        {
            static const uint8_t kPlaceholder[4] = {255, 128, 128, 255};
            return device.UploadTexture2D(texture, 2, kPlaceholder, sizeof(kPlaceholder), 1, 1, kTexFormatARGB32, 1,
                                          uploadFlags, usageMode, colorSpace);
        }
        if (!stepDown())
            return false;
    }
    return device.UploadTexture2D(texture, 2, pixels, byteSize, width, height, format, mipCount, uploadFlags, usageMode,
                                  colorSpace);
}

void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (int32_t(mode) & kAwakeSkipTextureUpload)
        return;
    // Asked first, because a streamed texture has m_TexData too, as a description. UploadTexture
    // would find no bytes in it and log an error.
    if (m_PendingUpload.command)
        FinishStreamedUpload();
    else if (m_TexData)
        UploadTexture(false);
}

// The upload is queued once the fields are read and waited for in AwakeFromLoad, which leaves time
// in between for reading the file.
void Texture2D::AwakeAfterRead()
{
    Super::AwakeAfterRead();
    QueueStreamedUpload();
}

// Describes the streamed file's pixels to the upload manager and queues them. A refusal releases
// the description, so AwakeFromLoad finds neither a pending command nor data and uploads nothing.
void Texture2D::QueueStreamedUpload()
{
    if (m_StreamData.path.empty() || !m_TexData || m_Width == 0 || m_Height == 0)
        return;
    const uint64_t imageBytes = uint64_t(m_TexData->GetImageSize()) * uint64_t(m_TexData->GetImageCount());
    // The command is sized from the image size and count, so the stream must hold exactly that
    // many bytes.
    if (uint64_t(m_StreamData.size) != imageBytes)
    {
        const std::string message =
            FormatString("Texture2D '%s' names %u streamed bytes for an image data size of %llu; it is not uploaded",
                         GetName(), m_StreamData.size, static_cast<unsigned long long>(imageBytes));
        KV_LOG_ERROR_OBJECT(message.c_str(), GetInstanceID());
        // The pixels never arrive: nothing is uploaded from memory either.
        ReleaseCPUData();
        return;
    }
    const std::string filePath = ResolveStreamedTexturePath(m_StreamData.path, GetOwnFilePath());
    if (filePath.empty())
    {
        const std::string message = FormatString(
            "Texture2D '%s' names the streamed file '%s', outside the player's data and its own archive; it is not "
            "loaded",
            GetName(), m_StreamData.path.c_str());
        KV_LOG_ERROR_OBJECT(message.c_str(), GetInstanceID());
        ReleaseCPUData();
        return;
    }
    PowerOfTwoCopies copies;
    // Tested before a command is allocated, because a refusal after that would leave a command
    // that is never queued.
    if (NeedsPowerOfTwoCopies() && !DescribePowerOfTwoCopies(copies))
    {
        ReleaseCPUData();
        return;
    }
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadCommand& command = *manager.AllocateCommand();
    // Creation is asked for once; a texture already on the device is written into.
    command.uploadFlags = kUploadFlagAlways | (m_TextureUploaded ? 0 : kGfxUploadCreate);
    // Pass-through is for objects of exactly this class, not for ones of a derived class.
    if ((m_CreationFlags & kUploadFlagPassThrough) && GetClassID() == kClassID_Texture2D)
        command.uploadFlags |= kUploadFlagPassThroughToDevice;
    command.format = m_TextureFormat;
    command.filePath = filePath;
    command.fileOffset = m_StreamData.offset;
    command.textureName = GetName();
    command.width = m_Width;
    command.height = m_Height;
    // Each value below is masked to the width of its field before the shift, so one out of range
    // cannot spill into its neighbour. Six bits are enough for an anisotropy of 16.
    const GLTextureSettings& settings = m_TextureSettings;
    // The mip count (bits 0-7) is the uploaded chain's, which FillAsyncUploadSizes decides.
    command.flags = uint32_t(settings.GetActualAniso() & 0x3F) << kAsyncUploadAnisotropyShift |
                    uint32_t(m_TextureDimension & 0xF) << kAsyncUploadDimensionShift |
                    uint32_t(m_UsageMode & 0xF) << kAsyncUploadUsageModeShift |
                    uint32_t(settings.m_FilterMode & 0x7) << kAsyncUploadFilterModeShift |
                    uint32_t(settings.m_WrapMode & 0x3) << kAsyncUploadWrapModeShift |
                    uint32_t(GetActiveColorSpaceValue() & 0x3) << kAsyncUploadColorSpaceShift |
                    (m_MipCount > 1 ? kAsyncUploadDataHasLevels : 0u);
    command.mipBias = settings.m_MipBias;
    command.mainTexture = m_TextureID;
    command.secondTexture = 0;
    command.requester = this;
    // The copies were described above, so the sizes are not refused here.
    FillAsyncUploadSizes(command);
    // Set when queued, not when finished: from here on, deletion has to cover the identifier and a
    // further upload must not ask for creation again.
    m_TextureUploaded = true;
    m_PendingUpload.command = &command;
    // The command and the count together name this upload. WaitForStreamedUpload and the load
    // query pass both on to learn whether it is done.
    m_PendingUpload.completionCount = manager.QueueCommand(command);
}

std::string Texture2D::GetOwnFilePath() const
{
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
        return {};
    // The registry grows under the manager's lock while this may run on the loading thread.
    manager->Lock();
    const int32_t fileIndex = manager->InstanceIDToSerializedObjectIdentifier(GetInstanceID()).serializedFileIndex;
    // Copied into a string under the lock, so the path stays valid after Unlock even if the
    // registry grows.
    const std::string path = manager->GetPathNameRegistry().IndexToPathName(fileIndex);
    manager->Unlock();
    return path.empty() ? path : manager->GetPathRemapTable().RemapPath(path);
}

// Settles the parts of the command that depend on the size, and sets the texel size and the second
// identifier to match. It returns false when the power-of-two copies are too large, by which time
// some fields have already been written.
bool Texture2D::FillAsyncUploadSizes(AsyncUploadCommand& command)
{
    command.imageSize = uint32_t(m_TexData ? m_TexData->GetImageSize() : 0);
    command.imageCount = uint32_t(GetImageCount());
    command.width = m_Width;
    command.height = m_Height;
    command.padding = SpareUploadPixelBytes(m_TextureFormat);
    // Clears the bits and targets this method decides, so filling the same command again leaves
    // nothing behind from the first time.
    command.flags &= ~(kAsyncUploadMipCountMask | kAsyncUploadConvertIntoImages | kAsyncUploadSharesSecondTexture);
    command.conversionTargets[0] = {};
    command.conversionTargets[1] = {};
    const bool paddedOnly = m_UsageMode == kUsageModeAlwaysPadded;
    if (NeedsPowerOfTwoCopies())
    {
        PowerOfTwoCopies copies;
        if (!DescribePowerOfTwoCopies(copies))
            return false;
        auto target = [&](int32_t format, uint32_t imageSize) {
            // Gives sizes without memory: the data pointer is null, unlike the targets
            // PrepareUploadData fills in.
            return AsyncUploadImage{nullptr, imageSize * command.imageCount, m_GLWidth, m_GLHeight, format,
                                    SpareUploadPixelBytes(format)};
        };
        command.flags |= kAsyncUploadConvertIntoImages;
        command.conversionTargets[0] = target(m_TextureFormat, copies.paddedImageSize);
        if (!paddedOnly)
            command.conversionTargets[1] = target(copies.scaledFormat, copies.scaledImageSize);
        // Usage mode 6 samples the padded copy, at the GL size.
        m_TexelSizeX = 1.0f / float(paddedOnly ? m_GLWidth : m_Width);
        m_TexelSizeY = 1.0f / float(paddedOnly ? m_GLHeight : m_Height);
    }
    else
    {
        // The division needs sides above 0; QueueStreamedUpload turns zero sides away before it
        // calls.
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
    // Counted from the rounded size, since that is what is uploaded: 5x5 data rounded to 8x8 has 4
    // levels.
    const int32_t levels = HasMipMap() ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
    command.flags |= uint32_t(levels) & kAsyncUploadMipCountMask;
    // A second device texture is needed when rounding changed a side, except in usage mode 6,
    // which samples the padded copy alone. Setting the flag makes GetUnscaledTextureID answer with
    // the second identifier.
    if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && !paddedOnly)
    {
        m_UnscaledTextureUploaded = true;
        command.secondTexture = m_UnscaledTextureID;
        command.flags |= kAsyncUploadSharesSecondTexture;
    }
    return true;
}

// Ends the load of a streamed texture. The data goes even if the texture is readable, so a later
// UploadToGfxDevice takes the pixels from the file again.
void Texture2D::FinishStreamedUpload()
{
    if (TextureIdMap* map = GetTextureIdMapPtr())
    {
        map->UpdateTexture(m_TextureID, this);
        if (m_UnscaledTextureUploaded)
            map->UpdateTexture(m_UnscaledTextureID, this);
    }
    WaitForStreamedUpload();
    ReleaseCPUData();
}

// Hands the pending command to the device with its count and forgets it. Without a pending upload
// it does nothing, so Cleanup can call it unconditionally.
void Texture2D::WaitForStreamedUpload()
{
    if (!m_PendingUpload.command)
        return;
    if (IsGfxDevice())
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        // Without quality settings, the default of a fresh QualitySetting gives the buffer size.
        const int32_t bufferSizeMB =
            quality ? quality->GetCurrent().asyncUploadBufferSize : QualitySetting().asyncUploadBufferSize;
        GetGfxDevice().AsyncResourceUpload(*m_PendingUpload.command, m_PendingUpload.completionCount, bufferSizeMB);
    }
    m_PendingUpload = {};
}

// True when a side is not whole blocks, or when the sides are no powers of two and the device
// cannot use them so. With blocks of 4, 10x10 needs copies on any device, 12x12 only on one that
// refuses such sizes.
bool Texture2D::NeedsPowerOfTwoCopies() const
{
    const int32_t block = GetTextureFormatBlockSize(m_TextureFormat);
    const bool blockAligned = m_Width % block == 0 && m_Height % block == 0;
    return !blockAligned || !(m_PowerOfTwo || IsNonPowerOfTwoUsable());
}

bool Texture2D::DescribePowerOfTwoCopies(PowerOfTwoCopies& copies) const
{
    copies.levels = HasMipMap() ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
    // A compressed texture's scaled copy is held as RGBA32 while the padded copy keeps its format,
    // so the scaled one can be far larger: 1024x1024 takes 4 MiB for its top level.
    copies.scaledFormat = IsCompressedTextureFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat;
    // The GL size can take more bytes than the data did; a copy the job's 32-bit sizes cannot
    // describe is refused.
    const uint64_t padded = CalculateImageMipMapSize64(m_GLWidth, m_GLHeight, m_TextureFormat, copies.levels);
    const uint64_t scaled = CalculateImageMipMapSize64(m_GLWidth, m_GLHeight, copies.scaledFormat, copies.levels);
    const uint64_t imageCount = uint64_t(std::max(1, GetImageCount()));
    // Testing the larger of the two covers both, and the count is at least 1 here, so the casts
    // below lose nothing.
    if (std::max(padded, scaled) * imageCount > uint64_t(std::numeric_limits<int32_t>::max()))
    {
        KV_LOG_ERROR_OBJECT("Texture is too large for its power-of-two copies", GetInstanceID());
        return false;
    }
    copies.paddedImageSize = uint32_t(padded);
    copies.scaledImageSize = uint32_t(scaled);
    return true;
}

// Hands the caller two references, which it must release one by one. Both stay null when there is
// no data, no conversion service or no room for the copies, and UploadCopies then stops.
void Texture2D::PrepareUploadData(SharedTextureData*& mainData, SharedTextureData*& unscaledData)
{
    mainData = unscaledData = nullptr;
    if (!m_TexData)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;
    if (!NeedsPowerOfTwoCopies())
    {
        // Retained twice, because one object fills both roles and the caller releases each.
        m_TexData->Retain();
        m_TexData->Retain();
        mainData = unscaledData = m_TexData;
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
        return;
    }
    const AsyncUploadImageServices* services = GetAsyncUploadImageServices();
    PowerOfTwoCopies copies;
    if (!services || !DescribePowerOfTwoCopies(copies))
        return;
    // The power-of-two copies come from the conversion job the streamed uploads use.
    const bool paddedOnly = m_UsageMode == kUsageModeAlwaysPadded;
    const int32_t levels = copies.levels;
    const int32_t imageCount = m_TexData->GetImageCount();
    const int32_t scaledFormat = copies.scaledFormat;
    auto makeCopy = [&](int32_t format, uint32_t imageSize) {
        return KV_NEW(SharedTextureData, kMemTexture, kMemTexture, m_GLWidth, m_GLHeight, format, int32_t(imageSize),
                      imageCount, levels, kSharedTextureAllocateAndFillStorage);
    };
    SharedTextureData* padded = makeCopy(m_TextureFormat, copies.paddedImageSize);
    SharedTextureData* scaled = paddedOnly ? nullptr : makeCopy(scaledFormat, copies.scaledImageSize);
    // Lives on the stack and points into m_TexData and the copies. That works because the
    // conversion is called directly below and the command is not queued.
    AsyncUploadCommand command;
    command.width = m_Width;
    command.height = m_Height;
    command.format = m_TextureFormat;
    command.imageSize = uint32_t(m_TexData->GetImageSize());
    command.imageCount = uint32_t(imageCount);
    command.readBuffer = m_TexData->GetData().data();
    command.flags = uint32_t(levels) | uint32_t(m_UsageMode & 0xF) << kAsyncUploadUsageModeShift |
                    kAsyncUploadConvertIntoImages | uint32_t(kAsyncUploadDimension2D) << kAsyncUploadDimensionShift;
    // Gives the whole allocated block as the target's size and no spare pixel, since the memory
    // already exists.
    auto describe = [](SharedTextureData* copy) {
        return AsyncUploadImage{copy->GetData().data(), uint32_t(copy->GetData().size()), copy->GetWidth(),
                                copy->GetHeight(), copy->GetFormat(), 0};
    };
    command.conversionTargets[0] = describe(padded);
    if (scaled)
        command.conversionTargets[1] = describe(scaled);
    ConvertTextureData(command, *services);
    if (paddedOnly)
    {
        // The padded copy is what the device samples; the texture's own data rides along unscaled.
        m_TexData->Retain();
        mainData = padded;
        unscaledData = m_TexData;
        m_TexelSizeX = 1.0f / float(m_GLWidth);
        m_TexelSizeY = 1.0f / float(m_GLHeight);
        return;
    }
    // The scaled copy goes under the main identifier and the padded one under the second. The
    // scaled image fills the whole 0 to 1 range, so a texel is still one part in the data's own
    // width.
    mainData = scaled;
    unscaledData = padded;
    m_TexelSizeX = 1.0f / float(m_Width);
    m_TexelSizeY = 1.0f / float(m_Height);
}

void Texture2D::UploadTexture(bool force)
{
    // Data without pixel memory (streamed) has nothing to upload from memory.
    if (!m_TexData || m_TexData->GetData().empty())
    {
        KV_LOG_ERROR_OBJECT("No texture data available to upload", GetInstanceID());
        return;
    }
    // A texture with a zero side is valid but has nothing to upload; it returns before its data is
    // released.
    if (m_Width == 0 || m_Height == 0)
        return;
    if (IsGfxDevice())
        UploadCopies(GetGfxDevice(), force);
    // Comes after the upload that reads the pixels. Without a device an unreadable texture's
    // pixels are dropped all the same.
    if (!m_IsReadable)
        ReleaseCPUData();
}

// Uploads one or two copies with their settings and map entries. Each reference from
// PrepareUploadData is released once on every path past the null check.
void Texture2D::UploadCopies(GfxDevice& device, bool force)
{
    SharedTextureData* mainData = nullptr;
    SharedTextureData* unscaledData = nullptr;
    PrepareUploadData(mainData, unscaledData);
    if (!mainData)
        return;
    const int32_t limit = GetMasterTextureLimit();
    const int32_t colorSpace = GetActiveColorSpaceValue();
    const uint32_t passThrough = (m_CreationFlags & kUploadFlagPassThrough) ? kUploadFlagPassThroughToDevice : 0;
    auto upload = [&](TextureID id, const SharedTextureData& data, bool create, uint32_t extraFlags) {
        // Counted from the copy's own sides, because a power-of-two copy can have more levels than
        // the data's size would give.
        const int32_t levels = HasMipMap() ? CalculateMipMapCount(data.GetWidth(), data.GetHeight(), 1) : 1;
        const uint32_t flags = kUploadFlagAlways | (create ? kGfxUploadCreate : 0) | passThrough | extraFlags;
        const dynamic_array<uint8_t>& bytes = data.GetData();
        UploadTexture2DLevels(id, bytes.data(), size_t(data.GetImageSize()) * size_t(data.GetImageCount()),
                              data.GetWidth(), data.GetHeight(), levels, data.GetFormat(), flags, m_UsageMode,
                              colorSpace, limit, device);
        return levels;
    };

    // Creates the device texture if none is there or the caller forces it; otherwise the pixels
    // replace those of the existing one.
    const int32_t mainLevels = upload(m_TextureID, *mainData, force || !m_TextureUploaded,
                                      m_IsReadable ? kUploadFlagReadable : 0);
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->UpdateTexture(m_TextureID, this);
    const bool mainPowerOfTwo = IsPowerOfTwoSize(mainData->GetWidth()) && IsPowerOfTwoSize(mainData->GetHeight());
    // Sent after the pixels, to a texture that exists by then. The last argument asks for clamping
    // when the sides uploaded are no powers of two.
    m_TextureSettings.Apply(device, m_TextureID, GetDimension(), mainLevels > 1, colorSpace, GetDepthCompareMode(),
                            !mainPowerOfTwo);
    m_TextureUploaded = true;
    // Compared before the release below, after which mainData may no longer exist.
    const bool ownSize = mainData == unscaledData;
    mainData->Release(kMemTexture);

    // Neither case has a second device texture, yet the second reference must still be given back.
    if (m_UsageMode == kUsageModeAlwaysPadded || ownSize)
        unscaledData->Release(kMemTexture);
    else
    {
        const int32_t unscaledLevels =
            upload(m_UnscaledTextureID, *unscaledData, force || !m_UnscaledTextureUploaded, 0);
        m_UnscaledTextureUploaded = true;
        if (TextureIdMap* map = GetTextureIdMapPtr())
            map->UpdateTexture(m_UnscaledTextureID, this);
        m_TextureSettings.Apply(device, m_UnscaledTextureID, GetDimension(), unscaledLevels > 1, colorSpace,
                                GetDepthCompareMode(), false);
        unscaledData->Release(kMemTexture);
    }
    device.SetTextureName(m_TextureID, GetName());
}

// Encodes level 0 of the first image. The quality matters to JPG alone, so EncodeToPNG passes 0.
bool Texture2D::EncodeImage(std::vector<uint8_t>& output, bool jpeg, int32_t quality)
{
    // Tested before the image is taken, so an unsupported format gets its own message and not the
    // one for missing data.
    if (IsCompressedTextureFormat(m_TextureFormat) || !CanAccessPixelsOfFormat(m_TextureFormat))
    {
        KV_LOG_ERROR_OBJECT(kUnsupportedWriteFormatMessage, GetInstanceID());
        return false;
    }
    ImageReference image;
    if (!GetWriteImageReference(image, 0, 0))
    {
        KV_LOG_ERROR_OBJECT("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    if (!(jpeg ? EncodeImageToJPG(image, output, quality) : EncodeImageToPNG(image, output)))
    {
        KV_LOG_ERROR(FormatString("Failed to encode to %s", jpeg ? "JPG" : "PNG").c_str());
        return false;
    }
    return true;
}

bool Texture2D::EncodeToPNG(std::vector<uint8_t>& output)
{
    return EncodeImage(output, false, 0);
}

bool Texture2D::EncodeToJPG(std::vector<uint8_t>& output, int32_t quality)
{
    return EncodeImage(output, true, quality);
}
