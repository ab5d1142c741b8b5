#pragma once
// Texture2D (class 28): a texture that keeps its pixels in CPU memory, in a SharedTextureData
// that other holders may share (every write first makes the data the texture's own), and decides
// the size of its GPU copy (power-of-two rounding where the device needs it). Scripts and engine
// code read and change the pixels here, decode PNG and JPEG files into it and encode it as
// either. It reads and writes its stored form in every transfer kind (version 2; version 1 by
// the checked read). It uploads itself to the device on apply and on load.
//
// Texture2D (class 28): CPU pixels in a SharedTextureData, made private before every write and
// every transfer. InitTexture (size limit 16384, every valid format, compressed ones included; with
// flag 1 and mip count -1 the full chain of the GL size, and the block holds every level described;
// a byte count beyond 32 bits fails silently), the GPU size (CalculateGLTextureSize: block size,
// then power-of-two rounding where the device's non-power-of-two support asks for it) and the
// power-of-two flag (clamped wrap for a non-power-of-two texture without mipmaps under restricted
// support), a second (unscaled) identifier, SetPixel, SetPixels, GetPixelBilinear (the data check
// reports once per text), ReadPixels through the device's ReadbackImage (RGB24, ARGB32, ARGBFloat,
// RGBAHalf, RGBAFloat, and Alpha8 on the OpenGL ES and Metal devices; nothing is uploaded; read
// back from the software driver's back buffer in Texture2DReadPixelsGLESTests.cpp), RebuildMipMap
// (2 x 2 box), Apply (making it unreadable marks it GPU only first; then mipmaps unless compressed,
// and the upload), GetPixels and GetPixels32 (byte colours of a block or a whole level; a
// compressed level is decoded at least at its minimum size, so a 1 x 1 level needs room for 16),
// SetPixels32 (a whole level, only with exactly its pixel count), Resize (uncompressed, readable
// only), ExtractImage (the top level, or with fit the level nearest the destination, blitted into
// an image; compressed levels decoded first), EncodeToPNG (RGBA for formats with alpha, else RGB)
// and EncodeToJPG (RGB). Stored form version 2 in every kind (version 1's mipmap flag by the
// checked read; the pixels of a file of the other byte order swap in 16-bit units for the packed
// 16-bit formats and 32-bit units for ARGBFloat). Stored sizes are checked before anything is
// allocated: a side outside 0 to 16384, an invalid format, a block other than image size x image
// count (an empty block is a streamed texture's), a mip count outside 1 to 15 or an image smaller
// than its chain leave the texture without pixels and log one error; a streamed unreadable texture
// gets no pixel memory. Uploads (UploadTexture, on Apply, AwakeFromLoad unless mode bit 0x20, and
// UploadToGfxDevice): the texture's own block when the data size is whole blocks and a power of two
// or usable as it is, with no copy; otherwise PrepareUploadData runs the conversion job
// (ConvertTextureData over the installed services) into a scaled main copy (RGBA32 for compressed
// formats) and a padded unscaled copy at the GL size, or with usage mode 6 the padded copy alone as
// the main data. UploadTexture2DLevels skips the master limit's top levels (not below 8 pixels a
// side) and the levels above the device's maximum size by moving the pixel pointer, and uploads the
// placeholder pixel (ARGB32 255, 128, 128, 255) when none fits, handing the device the usage mode
// and the colour-space value (the stored one in a linear project). Flags: 1, plus 2 when forced or
// not yet uploaded, 4 with creation flag 8, 16 when readable (main copy only). The IDs enter
// TextureIdMap, the sampler settings follow (has-mipmaps from the uploaded chain, the power-of-two
// clamp for a main copy that is not one), the GPU texture is named, and an unreadable texture then
// drops its CPU copy. UploadToGfxDevice does nothing for GPU-only textures, uploads (forced) when
// there is CPU data or the texture is readable, else reloads a persistent texture from its file
// (PersistentManager::ReloadFromDisk) keeping the sampler settings. Streamed textures (m_StreamData
// names a side resource; written, such a texture stores an empty block, and SetStreamData is the
// content writer's): AwakeAfterRead (QueueStreamedUpload) refuses a side size other than the image
// data's with one error, takes a command from the upload manager and fills it (kind 3, or 1 once
// uploaded, plus 4 with creation flag 8; format, absolute path and offset, name, packed settings in
// bits 0-28 with bit 31 for stored data of more than one level, mip bias, the IDs);
// FillAsyncUploadSizes adds the sizes and, where the device cannot sample the data size, the
// conversion targets (padded copy first, scaled copy second, or the padded one alone with usage
// mode 6) and the second ID. The texture classes' start-up installs the AsyncUploadQuery that
// answers GetAsyncUploadHandle, so a load operation holds the texture back until its command is
// done; AwakeFromLoad registers the IDs, waits through the device's AsyncResourceUpload with the
// quality level's buffer size and drops the CPU copy, readable or not. Benchmark
// (Benchmarks/HeapCounted/Texture2DUploadBenchmarks.cpp): Apply of a 2048 x 2048 RGBA32 full chain
// on the OpenGL ES device beside the same glTexImage2D calls through the function table (goal 1.1x
// or less, no large heap block per upload), with master limits 1 and 2, and the power-of-two copies
// of a 1000 x 1000 texture beside them.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/Serialize/Transfer/StreamingInfo.h"
#include "Runtime/Textures/Texture.h"

class GfxDevice;
class SharedTextureData;
struct AsyncUploadCommand;

class Texture2D : public Texture
{
    KV_DECLARE_OBJECT_CLASS(Texture2D, Texture)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // Flags of InitTexture.
    enum CreationFlags : uint32_t
    {
        kMipmapMask = 1u << 0,
        // Handed to the device with every upload.
        kUploadFlagPassThrough = 1u << 3,
        // The pixel memory is allocated without the 0xCD fill.
        kNoInitializeData = 1u << 4,
        // When replacing data: release the CPU copy only, keep the GPU copies.
        kKeepGPUTexturesOnReplace = 1u << 5,
        // No pixel memory (a native texture holds the pixels).
        kNoPixelData = 1u << 6,
    };
    static constexpr int32_t kMaxTextureSize = 16384;
    static constexpr int32_t kStoredVersion = 2;

    // Asks the device for the second (unscaled) texture identifier too.
    Texture2D(MemoryLabel label, ObjectCreationMode mode);

    // Sampler settings back to their defaults too.
    void Reset() override;
    // The instance alone; pixel memory is not counted.
    int64_t GetRuntimeMemorySize() const override;

    int32_t GetDimension() const override { return m_TextureDimension; }
    // The second identifier while a padded unscaled copy exists.
    TextureID GetUnscaledTextureID() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    bool IsNonPowerOfTwoUsable() const override;
    int32_t GetGLWidth() const override { return m_GLWidth; }
    int32_t GetGLHeight() const override { return m_GLHeight; }
    // Also the unscaled copy's sampling, while it exists.
    void ApplySettings() override;
    // Deletes the GPU copies, unless the texture is GPU only and the unload is not forced.
    void UnloadFromGfxDevice(bool force) override;
    // Nothing for a GPU-only texture; uploads the CPU pixels (a readable texture made in code
    // without them reports it); otherwise a stored texture, streamed ones too, is reloaded from
    // its file keeping its sampler settings.
    void UploadToGfxDevice() override;
    // The stored format number; -1 before the first InitTexture or read.
    int32_t GetTextureFormat() const { return m_TextureFormat; }
    // The format where one is needed: ARGB32 stands in for none.
    int32_t GetTextureFormatOrDefault() const;
    int32_t GetImageCount() const;
    // The full chain of the data size with mipmaps, else 1.
    int32_t CountDataMipmaps() const;
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    uint32_t GetCreationFlags() const { return m_CreationFlags; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    // The content writer's: the pixels lie in this side resource, so the stored block stays empty.
    void SetStreamData(const StreamingInfo& streamData) { m_StreamData = streamData; }
    bool GetReadAllowed() const { return m_ReadAllowed; }

    // Replaces the pixels with width x height of the format (mipCount -1: the full chain of the
    // GL size with kMipmapMask, else one level). Logs "Texture has out of range width / height"
    // or "TextureFormat is invalid!" and returns false, leaving the texture as it was; a size
    // whose byte count overflows 32 bits also gives false, silently.
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags = kMipmapMask,
                             int32_t imageCount = 1, int32_t mipCount = -1, void* nativeTexture = nullptr);

    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // The CPU copy was given up: nothing can re-create the texture from data.
    bool IsGPUOnly() const { return m_GPUOnly; }
    void MarkGPUOnly() { m_GPUOnly = true; }

    const SharedTextureData* GetTextureData() const { return m_TexData; }
    // Replaces shared data by a private copy.
    void UnshareTextureData();
    // The data made private first, for writers of raw (also compressed) bytes; null without data.
    SharedTextureData* GetUnsharedTextureData()
    {
        UnshareTextureData();
        return m_TexData;
    }
    // False without data or for a compressed format; otherwise the data is made private first.
    bool GetWriteImageReference(ImageReference& out, int32_t imageIndex, int32_t mipLevel);
    // Releases the pixels and deletes the GPU copies.
    void ReleaseTextureData();

    // The pixel operations report their failures in fixed words (the data check once per text)
    // and change nothing then.
    void SetPixel(int32_t imageIndex, int32_t x, int32_t y, const ColorRGBAf& color);
    // White on failure.
    ColorRGBAf GetPixelBilinear(int32_t imageIndex, float u, float v);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t colorCount,
                   const ColorRGBAf* colors, int32_t mipLevel, int32_t imageIndex);
    // Reads the block of the level as byte colours; true at once for an empty block, false (and
    // the output untouched) after a failed check.
    bool GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mipLevel,
                   ColorRGBA32* colors, int32_t imageIndex);
    // The whole level of image 0 as RGBA32 into `colors`, which holds `capacity` pixels; a
    // compressed level is decoded at least at the format's minimum size. False when the data is
    // missing or degenerate, the capacity is short or the level cannot be read.
    bool GetPixels32(int32_t mipLevel, ColorRGBA32* colors, int32_t capacity);
    // Writes the whole level of image 0 when `colorCount` is its pixel count; else nothing.
    void SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t colorCount);
    // New pixels of the size and format (uncompressed only, readable textures only); the old
    // pixels are not kept.
    bool Resize(int32_t width, int32_t height, int32_t format, bool mipmaps);
    // The top level (with fit: the level nearest the destination's size) blitted into the
    // destination by the mode; mode 0 repeats the last column and row into the rest.
    bool ExtractImage(const ImageReference& destination, int32_t blitMode, bool fitLevel, int32_t imageIndex);
    // Copies the rectangle (sx, sy, width, height) of the device's current target to (dx, dy) of
    // the top level, the rectangle cut to what lies inside both; with flip the copied block is
    // turned upside down, with recalculateMipmaps the levels below are rebuilt. Reports
    // "Trying to read pixels out of bounds", "Negative read pixels rectangle width|height", an
    // undefined image, "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24,
    // RGBAFloat or RGBAHalf" (ARGBFloat is read too, and Alpha8 on the OpenGL ES and Metal
    // devices) and "Unable to retrieve image reference" and reads nothing then;
    // a read of the back buffer outside a frame is reported and still made.
    void ReadPixels(GfxDevice& device, int32_t imageIndex, int32_t sx, int32_t sy, int32_t width, int32_t height,
                    int32_t dx, int32_t dy, bool flip, bool recalculateMipmaps);
    // Recomputes every level below the top from the top level (2 x 2 box filter).
    virtual void RebuildMipMap();
    // The script's apply: making the texture no longer readable marks it GPU only first, then the
    // pixels upload (compressed formats without rebuilding the mipmaps).
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);

    // Uploads. The device gets the texture's own block when it can sample the data size, else a
    // scaled main copy and a padded unscaled copy (usage mode 6: the padded copy alone); force
    // re-creates the GPU storage. Without CPU data it logs "No texture data available to upload".
    // An unreadable texture gives its CPU copy up afterwards.
    virtual void UploadTexture(bool force);
    void UpdateImageData();
    void UpdateImageDataDontTouchMipmap();
    // The main and the unscaled data to upload, each with one reference of its own; null for both
    // when the copies cannot be made.
    void PrepareUploadData(SharedTextureData*& mainData, SharedTextureData*& unscaledData);
    // Uploads unless the mode asks textures to skip their upload: a streamed texture waits for its
    // queued upload and then gives its CPU copy up, any other uploads its CPU data.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Queues the streamed upload (QueueStreamedUpload).
    void AwakeAfterRead() override;

    // Streamed pixels (m_StreamData names a side resource) go to the device through the
    // asynchronous upload manager, which reads them from the file itself. Nothing without a
    // side resource; a side resource whose size differs from the image data's, one outside the
    // player's data folder and the texture's own archive, or copies too large to describe, are
    // refused with one error and nothing queued.
    void QueueStreamedUpload();
    // The path of the serialized file the texture was read from; empty for one made at run time.
    std::string GetOwnFilePath() const;
    // The command's sizes, and the power-of-two copies the conversion job makes where the device
    // cannot sample the data size; marks the unscaled copy. False (and one error) when refused.
    virtual bool FillAsyncUploadSizes(AsyncUploadCommand& command);
    struct AsyncUploadHandle
    {
        AsyncUploadCommand* command = nullptr;
        // The completion count to wait with; 0 when nothing is pending.
        uint32_t completionCount = 0;
    };
    // The streamed upload queued and not yet waited for.
    AsyncUploadHandle GetAsyncUploadHandle() const { return m_PendingUpload; }

    // The top level as PNG (RGBA with alpha, else RGB) or JPEG (RGB), appended to `output`.
    // Logs and returns false for a compressed format, no data or an encoder failure.
    bool EncodeToPNG(std::vector<uint8_t>& output);
    bool EncodeToJPG(std::vector<uint8_t>& output, int32_t quality);

protected:
    ~Texture2D() override;
    void Cleanup() override;
    // For the kinds that upload their data their own way.
    bool IsTextureUploaded() const { return m_TextureUploaded; }
    void MarkTextureUploaded() { m_TextureUploaded = true; }
    // Releases the pixel block only.
    void ReleaseCPUData();

private:
    // Power-of-two flag from the data size; a non-power-of-two texture without mipmaps clamps on
    // a device with restricted support.
    void UpdatePowerOfTwo();
    void DeleteGPUTextures();
    // The main copy under the texture ID, the unscaled one (when it differs) under the second ID.
    void UploadCopies(GfxDevice& device, bool force);
    // The sizes of the power-of-two copies at the GL size; false (and one error) when the
    // conversion's 32-bit sizes cannot describe them.
    struct PowerOfTwoCopies
    {
        int32_t levels = 1;
        int32_t scaledFormat = 0;
        uint32_t paddedImageSize = 0;
        uint32_t scaledImageSize = 0;
    };
    bool NeedsPowerOfTwoCopies() const;
    bool DescribePowerOfTwoCopies(PowerOfTwoCopies& copies) const;
    // Registers the IDs, waits for the queued streamed upload and drops the CPU copy.
    void FinishStreamedUpload();
    // Waits (through the device) until the queued streamed upload is done; nothing when none is.
    void WaitForStreamedUpload();
    // The data read from a stored form, checked; false (and one error) when it cannot be trusted.
    bool CheckStoredData(int32_t width, int32_t height, int32_t format, int32_t imageSize, int32_t imageCount,
                         int32_t mipCount, int32_t dataSize) const;
    // Takes over a stored form's sizes with a new block (pixels when stored, readable or asked).
    void AdoptStoredData(int32_t width, int32_t height, int32_t format, int32_t imageSize, int32_t imageCount,
                         int32_t mipCount, bool allocate, bool fill);
    // True when there are pixels to work on; otherwise logs why once per text.
    bool CheckHasPixelData() const;
    bool IsValidImageIndex(int32_t imageIndex) const;
    // Logs "<operation> called on an undefined image (valid values are 0 - <last>" when invalid.
    bool CheckImageIndex(const char* operation, int32_t imageIndex) const;
    bool EncodeImage(std::vector<uint8_t>& output, bool jpeg, int32_t quality);
    // The raw bytes of a level (any format) and their count; null outside the data.
    const uint8_t* GetLevelBytes(int32_t imageIndex, int32_t mipLevel, uint32_t& byteCount) const;

    SharedTextureData* m_TexData = nullptr;
    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_GPUOnly = false;
    TextureID m_UnscaledTextureID = 0;
    StreamingInfo m_StreamData;
    AsyncUploadHandle m_PendingUpload;
};

// The GPU size along one axis: the size rounded to the format's block size, then to a power of
// two where the device needs one (compressed formats on restricted devices that ask for it).
int32_t CalculateGLTextureSize(int32_t size, bool mipmapped, int32_t format);

// Uploads one chain of levels, first skipping the master texture limit's top levels (never below
// 8 pixels a side) and then every level larger than the device's maximum size; when none fits, the
// placeholder pixel (ARGB32 255, 128, 128, 255). False when the device rejects the upload or the
// bytes end before a skipped level.
bool UploadTexture2DLevels(TextureID texture, const uint8_t* pixels, size_t byteSize, int32_t width, int32_t height,
                           int32_t mipCount, int32_t format, uint32_t uploadFlags, int32_t usageMode,
                           int32_t colorSpace, int32_t masterTextureLimit, GfxDevice& device);
