#pragma once
// The conversion job of an asynchronous texture upload: the read data, image by image and level
// by level, into the command's two conversion targets. The pixel work itself (level sizes, block
// layouts, blits, decompression) is the texture module's; it hands it over as services and
// installs the job with SetAsyncUploadConvertFunction, e.g.
//   SetAsyncUploadConvertFunction([](AsyncUploadCommand& c) { ConvertTextureData(c, services); });
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/ImageReference.h"

struct AsyncUploadCommand;

// The format that decompressed levels are in: 32-bit RGBA.
constexpr int32_t kAsyncUploadDecompressedFormat = 4;

struct AsyncUploadImageServices
{
    // Bytes of one level of the format at that size; levels lie one after another.
    uint32_t (*levelSize)(int32_t width, int32_t height, int32_t format) = nullptr;
    // Bytes of one pixel of an uncompressed format.
    uint32_t (*pixelBytes)(int32_t format) = nullptr;
    // The block width, height and bytes of a block-compressed format; false for any other.
    bool (*compressedBlock)(int32_t format, int32_t& blockWidth, int32_t& blockHeight, int32_t& blockBytes) = nullptr;
    // Mode 0 converts the overlapping top-left area without scaling; mode 2 scales bilinearly.
    void (*blit)(const ImageReference& destination, const ImageReference& source, int32_t mode) = nullptr;
    // One level of a compressed format into RGBA32 pixels whose sides are rounded up to 4.
    void (*decompress)(int32_t format, int32_t width, int32_t height, const uint8_t* source,
                       uint8_t* destination) = nullptr;
    // The console warning a device prints once per upload of a compressed format it lacks.
    void (*printDecompressionWarning)(int32_t format) = nullptr;
    // One level of `sourceBytes` into RGBA32 rows of destinationWidth pixels, the destination at
    // least the level's size; false, writing nothing, for a format without a decoder or data
    // shorter than its blocks.
    bool (*decompressToSize)(int32_t format, int32_t width, int32_t height, const uint8_t* source, size_t sourceBytes,
                             int32_t destinationWidth, int32_t destinationHeight, uint8_t* destination) = nullptr;
    // A block image into a larger one, bounded by both byte sizes, the rest of the destination
    // zero when clear is set.
    void (*copyBlockImage)(int32_t format, const uint8_t* source, size_t sourceBytes, int32_t sourceWidth,
                           int32_t sourceHeight, uint8_t* destination, size_t destinationBytes,
                           int32_t destinationWidth, int32_t destinationHeight, bool clear) = nullptr;
    // Repeats the last content column and row into the rest of an image of imageBytes.
    void (*extendImageEdges)(const ImageReference& image, size_t imageBytes, int32_t contentWidth,
                             int32_t contentHeight) = nullptr;
};

// The texture module's services for the devices' own uploads, installed by the texture classes'
// start-up and removed (null) by their clean-up; null while none is installed. Main thread.
void SetAsyncUploadImageServices(const AsyncUploadImageServices* services);
const AsyncUploadImageServices* GetAsyncUploadImageServices();

// For every image and level: unless the usage mode is 6, the second target's level is scaled
// (mode 2) from the source level that fits it; the first target's level gets the fitting source
// level unscaled (compressed targets by copying whole blocks with zeros around them, others by a
// mode 0 blit whose last column and row are repeated into the rest). The fitting source level is
// the first no larger than the target level in either side, else the last. Compressed sources
// are decompressed before a blit. Nothing happens when the source has no pixels.
void ConvertTextureData(AsyncUploadCommand& command, const AsyncUploadImageServices& services);
