#pragma once
// Operations over image references: sub-rectangles, blits between formats and sizes (the pixel
// work of modes 0-2, flips, sub-image copies and clears is the blitter's; mode 3 resamples),
// mipmap chains of images and volumes, block-image copies, edge extension and the unpacking of
// two-channel normal maps. Empty references are left alone everywhere.
//
// The operations over ImageReference (the device's record, which keeps data only for a positive
// size in an image format) as free functions taking the image first, and PixelImage, the record
// owning its pixels (rowBytes x height + 16 bytes, alignment 16, under the global new's label;
// Reformat keeps a buffer large enough, or of the same byte count when exact, and takes the new
// block before freeing the old). BlitImage modes 0-2, FlipImageY, BlitSubImage and ClearImage hand
// the pixel work to the blitter, whose refusals pass through; mode 3 resamples with
// stb_image_resize (v0.97 header compiled once here, static, its working memory from the temporary
// allocator) in a working format chosen from the pair, converting into and out of temporary
// PixelImages where a side differs; these and the resizer's memory are a blit's only allocations.
// CreateMipMap builds the levels it is asked for in place, never past the chain (an exact halving
// for 8-bit channels, the bilinear scaler otherwise; volumes, of 8-bit channels only as
// CanCreateMipMap says, average scaled slice pairs through one temporary slice), CopyBlockImage
// copies block rows into a larger block image (never past the destination's width or bytes: with
// clearing a whole destination row must fit, without only the copied blocks, so an image placed
// inside another keeps its last row; source rows past the source's bytes count as missing; each row
// asks for the next one's cache lines ahead, as rows of a larger image start on pages the hardware
// does not fetch ahead), BlocksAcross, ExpandDXT1Blocks, ExtendImageEdges (nothing when the rows
// reach past the given bytes) and UnpackNormalMap. CreateMipMap and ExtendImageEdges trust their
// callers (debug assertion, release no-op). The texture classes' start-up installs the asynchronous
// uploads' conversion job with these as its pixel services (the block copy and the edge repeat
// among them, so the job has no copies of its own).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/Textures/ImageBlitter.h"

// Beside the blitter's modes 0-2 (ImageBlitter::BlitMode).
inline constexpr int32_t kBlitResample = 3;

// An image that owns its pixels: rowBytes x height + 16 bytes, aligned to 16, under the label of
// the global new and delete operators (none when the size or format fails the reference's test).
class PixelImage : public ImageReference
{
public:
    PixelImage(int32_t width, int32_t height, int32_t format);
    ~PixelImage();
    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;

    // Keeps the buffer when it is large enough (exact: when its byte count is the same), else
    // allocates anew; the pixels are not converted.
    void Reformat(int32_t width, int32_t height, int32_t format, bool exact);
    // The source's size, format and pixels (mode 0); nothing when the source is this image.
    void Assign(const ImageReference& source, bool exact);
    // A new buffer of the size and format with the source blitted into it by the mode; the source
    // may be this image itself.
    void Convert(const ImageReference& source, int32_t width, int32_t height, int32_t format, int32_t mode);
    void ReformatAndConvert(int32_t width, int32_t height, int32_t format, int32_t mode);

private:
    void Allocate();
    void Release();
};

// The part of the image inside the rectangle (positions clamped into the image); an empty
// reference of the image's format with all sizes 0 on an empty image.
ImageReference ClipImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height);

// Modes 0-2 as the blitter does them; mode 3 resamples the source to the destination size, in the
// sRGB colour space when asked. Nothing for an empty side or a mode above 3.
void BlitImage(const ImageReference& destination, const ImageReference& source, bool sRGB, int32_t mode);
void FlipImageY(const ImageReference& image);
// The source with its top-left corner at (x, y) of the destination, clipped to both.
void BlitSubImage(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y);
// Flags (ImageBlitter::ClearFlags) pick the colour channels, the alpha channel or both.
void ClearImage(const ImageReference& image, const ColorRGBA32& color, uint32_t flags);

// Whether CreateMipMap builds the levels of the format: an image (depth 1) of a format the
// bilinear scaler scales (8-bit channels, 16-bit packed, four-channel floats); a volume, whose
// slice pairs are averaged byte by byte, of 8-bit channels only.
bool CanCreateMipMap(int32_t format, int32_t depth);
// Fills levels 1 .. levelCount - 1 (no further than the chain's end), one after another in the
// same buffer, which holds those levels and no more; a volume halves its slices per level,
// averaging pairs. Callers refuse formats CanCreateMipMap refuses and empty images.
void CreateMipMap(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format,
                  int32_t levelCount);

// The block edge in pixels and the bytes of one block of a block-compressed format; false for
// any other format.
bool GetCompressedBlockLayout(int32_t format, int32_t& blockEdge, int32_t& blockBytes);
// The blocks of the given edge covering a side of the given pixels (0 for none).
int32_t BlocksAcross(int32_t pixels, int32_t edge);
// Copies a block image row by row into a larger one; with clear the rest of the destination is
// zero. Blocks past the destination's width are not copied; a source row reaching past
// sourceBytes counts as missing, and nothing reaching past destinationBytes is written (a whole
// destination row with clear, the copied blocks without).
void CopyBlockImage(int32_t format, const uint8_t* source, size_t sourceBytes, int32_t sourceWidth,
                    int32_t sourceHeight, uint8_t* destination, size_t destinationBytes, int32_t destinationWidth,
                    int32_t destinationHeight, bool clear);
// 8-byte colour blocks as 16-byte blocks with opaque alpha; returns the source after the last
// block read.
const uint8_t* ExpandDXT1Blocks(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                                int32_t destinationWidth);
// Repeats the last content column rightwards and the last content row downwards; nothing when the
// image's rows reach past imageBytes. Callers keep the content within 1 and the image's size.
void ExtendImageEdges(const ImageReference& image, size_t imageBytes, int32_t contentWidth, int32_t contentHeight);
// Four-byte pixels holding a normal's x in the fourth and y in the second byte become
// (x, y, z, 255).
void UnpackNormalMap(const ImageReference& image);
