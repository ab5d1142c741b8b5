#pragma once
// Texture3D (class 117): a volume of width x height x depth texels in one uncompressed format,
// with an optional mipmap chain, in a CPU buffer the texture keeps for its whole life and uploads
// as one 3D texture where the device has them. Stored form version 2 (version 1's mipmap flag by
// the checked read). Main thread only.
//
// Texture3D (class 117): a volume in one of the formats 1 to 9 with an optional chain, in a buffer
// of the data size plus one texel (label "Texture", alignment 32) kept for the texture's life.
// InitTexture refuses non-power-of-two sides, other formats, sides above 2048 and 2 GiB or more,
// changing nothing; a new buffer is 0xCD throughout. Stored form version 2 (version 1's mipmap flag
// by the checked read); the block's byte count is the data size. Data shorter than its description
// (or a description out of range) is kept but never uploaded or rebuilt, with one error.
// UploadTexture hands the whole buffer to UploadTexture3D (flags 2 forced or first, else 0) only
// where the caps have volume textures; ExtractImage blits the first slice (not of incomplete data).
#include <cstdint>

#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/Textures/Texture.h"

class Texture3D : public Texture
{
    KV_DECLARE_OBJECT_CLASS(Texture3D, Texture)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kMaxSize = 2048;
    static constexpr int32_t kStoredVersion = 2;

    Texture3D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Sampler settings back to their defaults too.
    void Reset() override;
    // Uploads unless the mode is 0 or 4 and there are no pixels.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int64_t GetRuntimeMemorySize() const override { return m_DataSize; }

    int32_t GetDimension() const override { return 3; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDepth() const { return m_Depth; }
    int32_t GetTextureFormat() const { return m_Format; }
    // Deletes the GPU texture whatever the force.
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override { UploadTexture(true); }

    // New pixels of the size and format (1 to 9), every byte 0xCD. Logs "Texture3D has non-power
    // of two size", "Invalid texture format for Texture3D", "Texture3D has out of range width /
    // height / depth" or "Texture3D is too large" and leaves the texture as it was.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain);
    // Mipmaps from the top level when asked, then the upload; the caller fills the pixels between.
    void UpdateImageData(bool rebuildMipmaps);
    void RebuildMipMap();
    // The whole buffer, every level; nothing on a device without volume textures.
    void UploadTexture(bool force);
    // The first slice of the top level blitted into the destination; false without pixels or
    // with fewer than the description holds.
    bool ExtractImage(const ImageReference& destination, int32_t blitMode, int32_t imageIndex) const;

    uint8_t* GetImageDataPointer() { return m_Data; }
    const uint8_t* GetImageDataPointer() const { return m_Data; }
    uint32_t GetImageDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }

protected:
    ~Texture3D() override;
    void Cleanup() override;

private:
    // Stored data shorter than its description is kept but never uploaded or rebuilt.
    bool HasCompleteData() const;
    void FreeData();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
    // The incomplete stored data was reported.
    mutable bool m_ReportedIncompleteData = false;
};

// The bytes of `mipCount` levels of a volume, each side halved per level but not below 1.
uint64_t GetTexture3DDataSize(int32_t mipCount, int32_t width, int32_t height, int32_t depth, int32_t format);
// size + one texel under the label "Texture", alignment 32; with fill every byte 0xCD.
uint8_t* AllocateTexture3DData(uint64_t size, int32_t format, bool fill);
