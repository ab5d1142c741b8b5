/*
 * Copies, scales and reshapes pixels for callers that describe them with ImageReference records.
 * BlitImage is the gate for size and format changes: it drops empty sides and unknown modes, then
 * hands the pair to ImageBlitter or to BlitResampled, which brings both sides to one working
 * format around stbir_resize. PixelImage owns a buffer and builds Assign and Convert on that same
 * BlitImage. CreateMipMap walks down one buffer, using the level just written as the source of the
 * next. The block functions move whole compressed blocks and never decode them. No function keeps
 * state between calls.
 */
#include "Runtime/Textures/ImageOperations.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/ImageBlitter.h"

// The resampler's working memory comes from the engine's temporary allocator.
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
// Both macros must be defined before the header below is included, or its implementation falls
// back to malloc and free. The comma expression evaluates the otherwise unused context and yields
// the block. Allocation and release have to name the same label.
#define STBIR_MALLOC(size, context) ((void)(context), KV_MALLOC_ALIGNED(kMemTempAlloc, (size), 16))
#define STBIR_FREE(block, context) ((void)(context), KV_FREE(kMemTempAlloc, (block)))
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image_resize.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace
{
// Bytes added after the last row of a PixelImage buffer. ImageByteCount does not rely on all of
// them, it counts a single pixel beyond the rows.
constexpr int32_t kImageAllocationSpare = 16;
constexpr int32_t kImageAllocationAlignment = 16;

uint8_t* AllocateImageBytes(int32_t width, int32_t height, int32_t format, int32_t& rowBytes)
{
    // Written before the checks, so the caller gets a row size even when no block is returned.
    rowBytes = width * GetBytesFromTextureFormat(format);
    if (width <= 0 || height <= 0 || !IsValidImageFormat(format))
        return nullptr;
    // The product is taken in 64 bits: 40000 x 40000 pixels of 4 bytes are 6.4 billion bytes, more
    // than 32 bits hold.
    return static_cast<uint8_t*>(KV_MALLOC_ALIGNED(
        kMemNewDelete, uint64_t(rowBytes) * uint64_t(height) + kImageAllocationSpare, kImageAllocationAlignment));
}

// Rows x rowBytes plus one pixel: what a buffer of that layout is taken to hold.
uint64_t ImageByteCount(int32_t height, int32_t rowBytes, int32_t format)
{
    // Negative sizes count as 0, so a bad shape cannot turn into a huge unsigned count. A 4 x 4
    // RGBA32 image gives 4 x 16 + 4 = 68.
    return uint64_t(std::max(height, 0)) * uint64_t(std::max(rowBytes, 0)) + uint64_t(GetBytesFromTextureFormat(format));
}

// How stb_image_resize sees pixels of a working format.
struct ResampleLayout
{
    stbir_datatype type;
    int32_t channels;
    int32_t alphaChannel;
};

// Takes a format chosen by GetResampleWorkingFormat; any other would fall into the default and be
// read as four floats. The alpha position matters because the resizer weights colours by alpha
// while filtering and keeps alpha linear when the colours are sRGB.
ResampleLayout GetResampleLayout(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return {STBIR_TYPE_UINT8, 1, 0};
    case kTexFormatRGB24:
    case kTexFormatBGR24: return {STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE};
    case kTexFormatRGBFloat: return {STBIR_TYPE_FLOAT, 3, STBIR_ALPHA_CHANNEL_NONE};
    case kTexFormatRGBA32:
    case kTexFormatBGRA32: return {STBIR_TYPE_UINT8, 4, 3};
    case kTexFormatARGB32: return {STBIR_TYPE_UINT8, 4, 0};
    case kTexFormatARGBFloat: return {STBIR_TYPE_FLOAT, 4, 0};
    default: return {STBIR_TYPE_FLOAT, 4, 3}; // RGBAFloat
    }
}

// The format both sides are resampled in, or 0 when the pair has none.
int32_t GetResampleWorkingFormat(int32_t sourceFormat, int32_t destinationFormat)
{
    // The order decides when both sides are listed but differ, since the first entry matching
    // either side wins. RGBA32 with RGB24 works in RGB24, and RGBAFloat with RGBA32 works in
    // RGBA32.
    static constexpr int32_t kWorkingFormats[] = {kTexFormatAlpha8,  kTexFormatRGB24,     kTexFormatBGR24,
                                                  kTexFormatRGBA32,  kTexFormatBGRA32,    kTexFormatARGB32,
                                                  kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    for (int32_t format : kWorkingFormats)
        if (format == sourceFormat || format == destinationFormat)
            return format;
    // Reached only when neither side is in the table, so the 16-bit packed formats are widened to
    // 8-bit channels here. ARGB4444 is asked first, so RGB565 paired with it keeps an alpha
    // channel: the pair works in ARGB32, not RGB24.
    const auto either = [&](int32_t format) { return sourceFormat == format || destinationFormat == format; };
    if (either(kTexFormatARGB4444))
        return kTexFormatARGB32;
    if (either(kTexFormatRGBA4444))
        return kTexFormatRGBA32;
    if (either(kTexFormatRGB565))
        return kTexFormatRGB24;
    return 0;
}

// Called once per axis, as one side may shrink while the other grows: 256 x 64 to 100 x 128 uses
// Mitchell across and the cubic B-spline down. An unchanged side counts as not shrinking.
stbir_filter ResampleFilter(int32_t from, int32_t to)
{
    return to < from ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
}

// Both images in the same working format.
void ResampleImage(const ImageReference& destination, const ImageReference& source, bool sRGB)
{
    // The layout is read from the source alone and applied to both images, which is why the caller
    // must have matched the formats first.
    const ResampleLayout layout = GetResampleLayout(source.format);
    // Both row sizes are passed on, so references into larger images with gaps between their rows
    // work too.
    stbir_resize(source.data, source.width, source.height, source.rowBytes, destination.data, destination.width,
                 destination.height, destination.rowBytes, layout.type, layout.channels, layout.alphaChannel, 0,
                 STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, ResampleFilter(source.width, destination.width),
                 ResampleFilter(source.height, destination.height),
                 sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr);
}

// Takes the path with the fewest temporaries. Copy mode does not scale, so a temporary has the
// size of the side it stands in for: the source's before resampling, the destination's after it.
void BlitResampled(const ImageReference& destination, const ImageReference& source, bool sRGB)
{
    const int32_t working = GetResampleWorkingFormat(source.format, destination.format);
    if (working == 0)
        return;
    if (source.format == working && destination.format == working)
    {
        ResampleImage(destination, source, sRGB);
        return;
    }
    // Only the destination differs: resample at its size in the working format, then convert the
    // result into it.
    if (source.format == working)
    {
        PixelImage resampled(destination.width, destination.height, working);
        ResampleImage(resampled, source, sRGB);
        ImageBlitter::Blit(resampled, destination, ImageBlitter::kBlitCopy);
        return;
    }
    // From here the source has to be converted, at its own size. If the destination is in the
    // working format, the resizer can write straight into it.
    PixelImage converted(source.width, source.height, working);
    ImageBlitter::Blit(source, converted, ImageBlitter::kBlitCopy);
    if (destination.format == working)
    {
        ResampleImage(destination, converted, sRGB);
        return;
    }
    // Neither side is in the working format, which happens only for the packed 16-bit choices.
    // RGB565 at 40 x 30 to ARGB4444 at 17 x 45 goes through ARGB32 images of 40 x 30 and 17 x 45.
    PixelImage resampled(destination.width, destination.height, working);
    ResampleImage(resampled, converted, sRGB);
    ImageBlitter::Blit(resampled, destination, ImageBlitter::kBlitCopy);
}

// Describes one slice with tightly packed rows, the layout CreateMipMap reads and writes.
ImageReference MipLevelSlice(uint8_t* data, int32_t width, int32_t height, int32_t format)
{
    return ImageReference(format, width, height, GetRowBytesFromWidthAndFormat(width, format), data);
}
// The bytes of a pixel whose channels are all 8 bits wide; 0 for any other format.
int32_t EightBitChannelBytes(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return 1;
    case kTexFormatRGB24:
    case kTexFormatBGR24: return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case kTexFormatABGR32: return 4;
    default: return 0;
    }
}

// The bilinear scaler's result at exactly half a side (or a side of 1 kept): the truncated mean of
// the truncated means of each row's pair, without the scaler's fixed-point steps.
template <int32_t Bytes>
void HalveEightBitImage(uint8_t* next, const uint8_t* level, int32_t width, int32_t height)
{
    const int32_t nextWidth = std::max(1, width / 2);
    const int32_t nextHeight = std::max(1, height / 2);
    const size_t rowBytes = size_t(width) * Bytes;
    // A step of 0 on a side of 1 pairs the pixel with itself, and (v + v) >> 1 gives v back.
    // Without it the loop would read past the level's end. The row step below does the same for a
    // height of 1.
    const size_t columnStep = width > 1 ? Bytes : 0;
    const size_t rowStep = height > 1 ? rowBytes : 0;
    for (int32_t y = 0; y < nextHeight; ++y)
    {
        const uint8_t* top = level + size_t(y) * 2 * rowStep;
        const uint8_t* bottom = top + rowStep;
        uint8_t* out = next + size_t(y) * size_t(nextWidth) * Bytes;
        for (int32_t x = 0; x < nextWidth; ++x)
        {
            const size_t left = size_t(x) * 2 * columnStep;
            for (int32_t c = 0; c < Bytes; ++c)
            {
                // The fraction is dropped at each of the three means, not once at the end. A row
                // pair 10, 13 gives 11 and the pair below, 20, 21, gives 20, so the pixel becomes
                // 31 >> 1 = 15, while the plain mean of the four is 16.
                const uint32_t upper = (uint32_t(top[left + c]) + top[left + columnStep + c]) >> 1;
                const uint32_t lower = (uint32_t(bottom[left + c]) + bottom[left + columnStep + c]) >> 1;
                out[size_t(x) * Bytes + c] = uint8_t((upper + lower) >> 1);
            }
        }
    }
}

// One mip level from the level above it: the bilinear scaler, or its exact halving for 8-bit
// channels where each side halves or stays 1.
void ScaleToNextLevel(uint8_t* next, uint8_t* level, int32_t width, int32_t height, int32_t format)
{
    const int32_t nextWidth = std::max(1, width / 2);
    const int32_t nextHeight = std::max(1, height / 2);
    // A side of 1 stays 1 and counts as halving. A 6 x 5 level does not qualify, as 5 to 2 is no
    // exact halving.
    const bool halves = (width == 1 || width % 2 == 0) && (height == 1 || height % 2 == 0);
    // An inexact halving is sent to the same 0 as a format without 8-bit channels, so both end in
    // the scaler.
    switch (halves ? EightBitChannelBytes(format) : 0)
    {
    case 1: HalveEightBitImage<1>(next, level, width, height); return;
    case 3: HalveEightBitImage<3>(next, level, width, height); return;
    case 4: HalveEightBitImage<4>(next, level, width, height); return;
    default:
        BlitImage(MipLevelSlice(next, nextWidth, nextHeight, format), MipLevelSlice(level, width, height, format),
                  false, ImageBlitter::kBlitBilinear);
    }
}

// Rows of a larger image each start on another page, where the hardware fetches nothing ahead;
// asking for the next row's lines while one row is written keeps its stores from waiting.
void PrefetchForWrite(const uint8_t* begin, size_t bytes)
{
    constexpr size_t kCacheLine = 64;
    // The second argument asks for the line with intent to write. A prefetch is a hint that
    // changes no data and does not fault.
    for (size_t line = 0; line < bytes; line += kCacheLine)
        __builtin_prefetch(begin + line, 1);
}
} // namespace

// Rounds up, so a partly covered block counts as whole: 13 pixels at edge 6 give (13 + 5) / 6 = 3.
// The edge must be positive.
int32_t BlocksAcross(int32_t pixels, int32_t edge)
{
    return pixels <= 0 ? 0 : (pixels + edge - 1) / edge;
}

PixelImage::PixelImage(int32_t width, int32_t height, int32_t format)
{
    // The parameters hide the members of the same names, hence this->. All three must be set
    // before Allocate, which reads them and fills in rowBytes.
    this->width = width;
    this->height = height;
    this->format = format;
    Allocate();
}

// References made from this image by ClipImage point into the block freed here, so they must not
// outlive it.
PixelImage::~PixelImage()
{
    Release();
}

void PixelImage::Allocate()
{
    data = AllocateImageBytes(width, height, format, rowBytes);
}

void PixelImage::Release()
{
    KV_FREE(kMemNewDelete, data);
    // Clearing the pointer keeps the released block from being freed or used again; size and
    // format stay as they were.
    data = nullptr;
}

void PixelImage::Reformat(int32_t newWidth, int32_t newHeight, int32_t newFormat, bool exact)
{
    const int32_t newRowBytes = newWidth * GetBytesFromTextureFormat(newFormat);
    // Counted from the present shape, not from what was first allocated. After 4 x 4 RGBA32 (68)
    // shrinks to 2 x 2 (20), growing back to 4 x 4 takes a new block, although the kept one had
    // room.
    const uint64_t oldCount = ImageByteCount(height, rowBytes, format);
    const uint64_t newCount = ImageByteCount(newHeight, newRowBytes, newFormat);
    const bool keep = data != nullptr && (exact ? oldCount == newCount : oldCount >= newCount);
    const bool valid = newWidth > 0 && newHeight > 0 && IsValidImageFormat(newFormat);
    // The new shape goes in before Allocate, which works from the members. For an invalid shape
    // the members still change, the old block is freed and data ends up null.
    width = newWidth;
    height = newHeight;
    format = newFormat;
    rowBytes = newRowBytes;
    if (keep && valid)
        return;
    // The new block is taken before the old one is given back, so a caller holding the old
    // address sees that it moved.
    uint8_t* old = data;
    Allocate();
    KV_FREE(kMemNewDelete, old);
}

void PixelImage::Assign(const ImageReference& source, bool exact)
{
    // Goes by the address of the record only. A clip of this image is not caught and must not be
    // passed, since Reformat may free the pixels it points at.
    if (&source == this)
        return;
    Reformat(source.width, source.height, source.format, exact);
    BlitImage(*this, source, false, ImageBlitter::kBlitCopy);
}

void PixelImage::Convert(const ImageReference& source, int32_t newWidth, int32_t newHeight, int32_t newFormat,
                         int32_t mode)
{
    int32_t newRowBytes = 0;
    // Filled before Release runs, as the source may be this image and its pixels are needed until
    // the blit is done. For an invalid size or format the block is null, the blit does nothing and
    // this image ends without pixels.
    uint8_t* newData = AllocateImageBytes(newWidth, newHeight, newFormat, newRowBytes);
    BlitImage(ImageReference(newFormat, newWidth, newHeight, newRowBytes, newData), source, false, mode);
    Release();
    width = newWidth;
    height = newHeight;
    format = newFormat;
    rowBytes = newRowBytes;
    data = newData;
}

void PixelImage::ReformatAndConvert(int32_t newWidth, int32_t newHeight, int32_t newFormat, int32_t mode)
{
    // An unchanged shape keeps both block and pixels, and the mode is then of no account.
    if (newWidth == width && newHeight == height && newFormat == format)
        return;
    Convert(*this, newWidth, newHeight, newFormat, mode);
}

ImageReference ClipImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (image.IsEmpty())
        return ImageReference(image.format, 0, 0, 0, nullptr);
    // The upper bound is the width itself, so a rectangle wholly to the right collapses to
    // nothing: x = 6 on 4 columns gives left 4 and right 4.
    const int32_t left = std::clamp(x, 0, image.width);
    const int32_t top = std::clamp(y, 0, image.height);
    // Uses the unclamped x, so the part left of the image is cut off: x = -5 with width 7 ends at
    // 2, leaving 2 columns. The 64-bit sum cannot wrap for large positions.
    const int32_t right = int32_t(std::min<int64_t>(int64_t(x) + width, image.width));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(y) + height, image.height));
    const int32_t clippedWidth = std::max(right - left, 0);
    const int32_t clippedHeight = std::max(bottom - top, 0);
    uint8_t* start = clippedWidth > 0 && clippedHeight > 0
                         ? image.data + size_t(top) * size_t(image.rowBytes) +
                               size_t(left) * size_t(GetBytesFromTextureFormat(image.format))
                         : nullptr;
    // The parent's row size is kept, since stepping down a row of the clip means stepping over a
    // whole row of the parent.
    return ImageReference(image.format, clippedWidth, clippedHeight, image.rowBytes, start);
}

void BlitImage(const ImageReference& destination, const ImageReference& source, bool sRGB, int32_t mode)
{
    // The emptiness test covers the callers above as well, such as Convert with a null new block.
    if (destination.IsEmpty() || source.IsEmpty() || mode < 0 || mode > kBlitResample)
        return;
    // Destination comes first here, but source comes first in ImageBlitter::Blit. sRGB has an
    // effect in the resampling mode only.
    if (mode == kBlitResample)
        BlitResampled(destination, source, sRGB);
    else
        ImageBlitter::Blit(source, destination, mode);
}

void FlipImageY(const ImageReference& image)
{
    if (!image.IsEmpty())
        ImageBlitter::FlipY(image);
}

void BlitSubImage(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y)
{
    if (!source.IsEmpty() && !destination.IsEmpty())
        ImageBlitter::BlitAt(source, destination, x, y);
}

void ClearImage(const ImageReference& image, const ColorRGBA32& color, uint32_t flags)
{
    if (image.IsEmpty())
        return;
    // The order is r, g, b, a whatever the image's format; placing the channels is left to the
    // blitter.
    const uint8_t bytes[4] = {color.r, color.g, color.b, color.a};
    ImageBlitter::Clear(image, bytes, flags);
}

bool CanCreateMipMap(int32_t format, int32_t depth)
{
    // Eight-bit channels pass at any depth because averaging slices byte by byte is then averaging
    // channels. In a 565 pixel or a float the bytes are not separate channels, hence the depth
    // limit below.
    if (EightBitChannelBytes(format) > 0)
        return true;
    // The bilinear scaler's other formats; of the float ones it scales four-channel floats only.
    switch (format)
    {
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    case kTexFormatRGB565:
    case kTexFormatRGBAFloat:
    case kTexFormatARGBFloat: return depth < 2;
    default: return false;
    }
}

void CreateMipMap(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format,
                  int32_t levelCount)
{
    const bool acceptable =
        pixels != nullptr && width > 0 && height > 0 && depth > 0 && CanCreateMipMap(format, depth);
    assert(acceptable);
    if (!acceptable)
        return;
    // Bounds the walk by the chain of this size, so a larger request writes no extra levels. With
    // one level or fewer the loop does not run.
    levelCount = std::min(levelCount, CalculateMipMapCount(width, height, depth));
    uint8_t* scratch = nullptr;
    // Only volumes need the temporary slice. It has the size of a level 1 slice, and later slices
    // are no larger, so one block serves the whole chain.
    if (depth >= 2 && levelCount > 1)
        scratch = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(
            kMemTempAlloc, CalculateImageSize(std::max(1, width / 2), std::max(1, height / 2), format), 16));
    uint8_t* level = pixels;
    for (int32_t index = 1; index < levelCount; ++index)
    {
        const uint32_t sliceSize = CalculateImageSize(width, height, format);
        // The next level starts after all slices of this one: for 4 x 4 x 4 RGBA32 that is 4 x 64
        // = 256 bytes on, followed by two slices of 16 bytes.
        uint8_t* next = level + size_t(sliceSize) * size_t(depth);
        const int32_t nextWidth = std::max(1, width / 2);
        const int32_t nextHeight = std::max(1, height / 2);
        const uint32_t nextSliceSize = CalculateImageSize(nextWidth, nextHeight, format);
        // A volume comes here too once its depth has fallen to 1; its remaining levels are plain
        // images.
        if (depth < 2)
        {
            ScaleToNextLevel(next, level, width, height, format);
        }
        else
        {
            // Each slice of the next level averages the scaled pair it comes from; an odd last
            // slice has no pair and is dropped.
            for (int32_t slice = 0; slice < depth / 2; ++slice)
            {
                uint8_t* target = next + size_t(nextSliceSize) * size_t(slice);
                ScaleToNextLevel(target, level + size_t(sliceSize) * size_t(2 * slice), width, height, format);
                ScaleToNextLevel(scratch, level + size_t(sliceSize) * size_t(2 * slice + 1), width, height, format);
                // The first slice of the pair is already in the target, so the mean is taken in
                // place, again dropping the fraction.
                for (uint32_t i = 0; i < nextSliceSize; ++i)
                    target[i] = uint8_t((uint32_t(target[i]) + uint32_t(scratch[i])) >> 1);
            }
        }
        // The sizes move on only after the level is built, because the offsets above are computed
        // from the level being read.
        level = next;
        width = nextWidth;
        height = nextHeight;
        depth = std::max(1, depth / 2);
    }
    KV_FREE(kMemTempAlloc, scratch);
}

bool GetCompressedBlockLayout(int32_t format, int32_t& blockEdge, int32_t& blockBytes)
{
    if (!IsCompressedTextureFormat(format))
        return false;
    // Indexed by the distance from the first format of a run, so both runs must keep their six
    // enum values consecutive and in this order.
    static constexpr int32_t kASTCEdges[] = {4, 5, 6, 8, 10, 12};
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGB_12x12)
        blockEdge = kASTCEdges[format - kTexFormatASTC_RGB_4x4];
    else if (format >= kTexFormatASTC_RGBA_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        blockEdge = kASTCEdges[format - kTexFormatASTC_RGBA_4x4];
    else
        blockEdge = 4;
    // Formats not named here get 16 bytes, the ASTC ones included whatever their edge.
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1: blockBytes = 8; break;
    default: blockBytes = 16; break;
    }
    return true;
}

void CopyBlockImage(int32_t format, const uint8_t* source, size_t sourceBytes, int32_t sourceWidth,
                    int32_t sourceHeight, uint8_t* destination, size_t destinationBytes, int32_t destinationWidth,
                    int32_t destinationHeight, bool clear)
{
    int32_t edge = 0, blockBytes = 0;
    if (!source || !destination || !GetCompressedBlockLayout(format, edge, blockBytes))
        return;
    const size_t sourceRow = size_t(BlocksAcross(sourceWidth, edge)) * size_t(blockBytes);
    const size_t destinationRow = size_t(BlocksAcross(destinationWidth, edge)) * size_t(blockBytes);
    // DXT1 from 8 x 8 into 16 x 16: source rows are 16 bytes, destination rows 32, so 16 are
    // copied. A narrower destination cuts the row instead.
    const size_t copied = std::min(sourceRow, destinationRow);
    const int32_t sourceRows = BlocksAcross(sourceHeight, edge);
    const int32_t destinationRows = BlocksAcross(destinationHeight, edge);
    // Without clearing only the copied bytes of a row must fit: a destination that starts inside a
    // larger image (an atlas position) has less than a whole row left after its last row's start.
    const int32_t rows = clear ? destinationRows : std::min(destinationRows, sourceRows);
    const size_t written = clear ? destinationRow : copied;
    for (int32_t row = 0; row < rows && size_t(row) * destinationRow + written <= destinationBytes; ++row)
    {
        uint8_t* target = destination + size_t(row) * destinationRow;
        // Asks only for a row the loop will really write, using the same two conditions as the
        // loop.
        if (row + 1 < rows && size_t(row + 1) * destinationRow + written <= destinationBytes)
            PrefetchForWrite(target + destinationRow, written);
        // Stays 0 when the source row is missing, so clearing then covers the whole row. Without
        // clearing such a row keeps its old content.
        size_t kept = 0;
        if (row < sourceRows && size_t(row + 1) * sourceRow <= sourceBytes)
        {
            std::memcpy(target, source + size_t(row) * sourceRow, copied);
            kept = copied;
        }
        if (clear)
            std::memset(target + kept, 0, destinationRow - kept);
    }
}

const uint8_t* ExpandDXT1Blocks(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                                int32_t destinationWidth)
{
    const int32_t blocksAcross = BlocksAcross(width, 4);
    // The row size comes from the destination's own width, so the blocks can be placed in a wider
    // image; blocks beyond the expanded ones are not touched.
    const size_t destinationRow = size_t(BlocksAcross(destinationWidth, 4)) * 16;
    const int32_t rows = BlocksAcross(height, 4);
    for (int32_t row = 0; row < rows; ++row)
    {
        uint8_t* target = destination + size_t(row) * destinationRow;
        if (row + 1 < rows)
            PrefetchForWrite(target + destinationRow, size_t(blocksAcross) * 16);
        // The target is set anew for each row, while the source runs on without a gap. The source
        // must therefore be tightly packed and hold 8 bytes for each block covered.
        for (int32_t block = 0; block < blocksAcross; ++block, target += 16, source += 8)
        {
            // Eight bytes of 0xFF decode to full alpha both as DXT3's 4-bit values and as a DXT5
            // alpha block, where both endpoints are 255 and index 7 means 255.
            std::memset(target, 0xFF, 8);
            std::memcpy(target + 8, source, 8);
        }
    }
    return source;
}

void ExtendImageEdges(const ImageReference& image, size_t imageBytes, int32_t contentWidth, int32_t contentHeight)
{
    // At least one content column and row are needed, since the last of each is what gets
    // repeated.
    const bool acceptable = !image.IsEmpty() && contentWidth >= 1 && contentWidth <= image.width &&
                            contentHeight >= 1 && contentHeight <= image.height;
    assert(acceptable);
    if (!acceptable)
        return;
    const size_t pixelBytes = size_t(GetBytesFromTextureFormat(image.format));
    const size_t usedRowBytes = size_t(image.width) * pixelBytes;
    // The last row ends usedRowBytes after its start; rows reaching past the bytes are refused.
    if (size_t(image.rowBytes) < usedRowBytes ||
        size_t(image.height - 1) * size_t(image.rowBytes) + usedRowBytes > imageBytes)
        return;
    // Only content rows are widened here; the rows below are overwritten as a whole afterwards.
    // The copy stops at the used bytes, so padding between rows stays as it was.
    for (int32_t y = 0; y < contentHeight; ++y)
    {
        uint8_t* row = image.data + size_t(y) * size_t(image.rowBytes);
        const uint8_t* last = row + size_t(contentWidth - 1) * pixelBytes;
        for (int32_t x = contentWidth; x < image.width; ++x)
            std::memcpy(row + size_t(x) * pixelBytes, last, pixelBytes);
    }
    // The last content row is now extended too, so whole rows repeat it.
    const uint8_t* lastRow = image.data + size_t(contentHeight - 1) * size_t(image.rowBytes);
    for (int32_t y = contentHeight; y < image.height; ++y)
        std::memcpy(image.data + size_t(y) * size_t(image.rowBytes), lastRow, usedRowBytes);
}

void UnpackNormalMap(const ImageReference& image)
{
    // Only the pixel size is tested. The byte positions below are fixed, whatever the format's
    // channel order.
    if (image.IsEmpty() || GetBytesFromTextureFormat(image.format) != 4)
        return;
    for (int32_t y = 0; y < image.height; ++y)
    {
        uint8_t* pixel = image.data + size_t(y) * size_t(image.rowBytes);
        for (int32_t x = 0; x < image.width; ++x, pixel += 4)
        {
            // Maps 0..255 to -1..1. The byte 128 gives about 0.004, as no byte lands exactly on 0.
            const float nx = pixel[3] / 255.0f * 2.0f - 1.0f;
            const float ny = pixel[1] / 255.0f * 2.0f - 1.0f;
            const float underRoot = 1.0f - nx * nx - ny * ny;
            // Rounding can make x and y longer than a unit vector, and the root of a negative
            // number would be NaN, so z becomes 0. Unlike x and y, z is stored as 0..1 times 255
            // and truncated: bytes 128 and 128 give 254.996, stored as 254.
            const float z = underRoot < 0.0f ? 0.0f : std::min(std::sqrt(underRoot) * 255.0f, 255.0f);
            // Must come before the fourth byte is overwritten with 255, as x is still stored
            // there.
            pixel[0] = pixel[3];
            pixel[2] = uint8_t(z);
            pixel[3] = 255;
        }
    }
}
