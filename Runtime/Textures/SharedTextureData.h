#pragma once
// The pixel storage of a two-dimensional texture: one block holding `imageCount` images, each
// with all its mip levels, shared by reference count between the main thread and the threads
// that upload or read it.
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
};

// Describes mip level `mipLevel` of image `imageIndex`; empty for a compressed format.
ImageReference GetImageReferenceOfRawImage(const RawImage& image, int32_t imageIndex, int32_t mipLevel);
void ClearRawImage(RawImage& image);

enum SharedTextureAllocation : uint32_t
{
    kSharedTextureNoStorage = 0,
    kSharedTextureAllocateStorage = 1 << 0,
    // With storage: every byte starts as 0xCD, so reads of pixels nobody wrote stand out.
    kSharedTextureInitializeStorage = 1 << 1,
};

class SharedTextureData : public ThreadSharedObject
{
public:
    SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format, int32_t imageSize,
                      int32_t imageCount, int32_t extra, uint32_t allocation);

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
    int32_t GetExtra() const { return m_Extra; }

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
    int32_t m_Extra;
};
