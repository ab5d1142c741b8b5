#pragma once
// The pixel storage of a two-dimensional texture: one block holding `imageCount` images, each
// with all its mip levels, shared by reference count between the main thread and the threads
// that upload or read it.
//
// One block holding a texture's images one after another, each with all its mip levels, reference
// counted between the main thread and the upload threads. Allocation flag 256 allocates image count
// x image size plus GetTextureAllocationPadding (one spare pixel of an uncompressed format, none
// for compressed ones); a non-zero low byte (257) fills it with 0xCD. GetImageReference describes
// one image and mip level (size, row bytes, address) for uncompressed formats only; the same
// computation serves the upload manager's plain RawImage records.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/ImageReference.h"


// The plain record of pixel data the asynchronous upload reads from.
struct RawImage
{
    uint8_t* data = nullptr;
    int32_t imageSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t imageCount = 0;
    int32_t mipCount = 0;
};

// Describes mip level `mipLevel` of image `imageIndex`; empty for a compressed format and for an
// image or level outside the stored counts.
ImageReference GetImageReferenceOfRawImage(const RawImage& image, int32_t imageIndex, int32_t mipLevel);
void ClearRawImage(RawImage& image);

// Allocation flags of SharedTextureData: 256 allocates the pixel memory; a non-zero low byte
// (257) also fills every byte with 0xCD, so reads of pixels nobody wrote stand out.
enum SharedTextureAllocation : uint32_t
{
    kSharedTextureNoStorage = 0,
    kSharedTextureAllocateStorage = 256,
    kSharedTextureAllocateAndFillStorage = 257,
};

// Bytes allocated after a texture's pixels: one pixel of an uncompressed format, none for a
// compressed one, so converters may read one pixel past the end.
int32_t GetTextureAllocationPadding(int32_t format);

class SharedTextureData : public ThreadSharedObject
{
public:
    SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format, int32_t imageSize,
                      int32_t imageCount, int32_t mipCount, uint32_t allocation);

    // False, leaving `out` alone, when there are no pixels or the format is compressed.
    bool GetImageReference(ImageReference& out, int32_t imageIndex, int32_t mipLevel) const;
    ImageReference GetImageReference(int32_t imageIndex, int32_t mipLevel) const;

    dynamic_array<uint8_t>& GetData() { return m_Data; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMipCount() const { return m_MipCount; }

private:
    RawImage AsRawImage() const;

    // Mutable so that readers holding a const object still get writable image references,
    // as the upload threads fill what the main thread described.
    mutable dynamic_array<uint8_t> m_Data;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    int32_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;
};
