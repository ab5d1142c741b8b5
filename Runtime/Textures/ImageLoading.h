#pragma once
// Filling a Texture2D from the bytes of a PNG or JPEG file in memory. Bytes no decoder takes give
// the texture an 8 x 8 RGB24 question mark (red on white) and still count as loaded.
//
// LoadImageIntoTexture (JPEG for a first byte 0xFF, PNG for 0x89; anything undecodable becomes the
// 8 x 8 red question mark and still loads; a header declaring more than kMaxDecodedImageBytes is
// refused with a line before anything is allocated and loads the same way; a decoder failing once
// the texture is sized, or an unreadable texture, fails the load with the texture sized; with
// compress on a device with DXT5 the picture is decoded into an RGBA32 staging block, the texture
// becomes DXT5 and, no compressor existing, the load gives false), LoadImage (then Apply with
// mipmaps), LoadMemoryBufferIntoTexture (the same, then the mipmaps), ReadImageHeaderSize (the
// header alone), EncodeImageToPNG / EncodeImageToJPG (converted to RGBA32 or RGB24 when needed; the
// texture's encoders and screenshots use them), SaveImageAsPNG (through the files module), and the
// side limit of downloaded pictures (a setting, 2048 by default): a download's texture beyond it is
// not decoded. The decoder tests compare with PIL's decodes of pictures Testing/image_fixtures.py
// writes at build time (every PNG colour type and depth, Adam7, a broken CRC, gAMA; baseline,
// progressive, grey and cut JPEGs). Benchmarks (Benchmarks/ImageCodecsBenchmarks.cpp): loading 2048
// x 2048 PNG and JPEG beside raw libpng and libjpeg decodes with the same transformations (goal
// 1.05 times), encoding beside the raw encoders (goal 1.1 times).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/ImageReference.h"

class Texture2D;

// The most bytes the top level of a decoded picture may take (8192 x 8192 in four bytes a pixel);
// a header declaring more is refused before anything is allocated, as bytes no decoder takes.
inline constexpr int64_t kMaxDecodedImageBytes = int64_t(256) << 20;

// A first byte 0xFF tries JPEG (into RGB24), a first byte 0x89 PNG (into ARGB32); a texture
// that already has the decoded size and format keeps its object and is written in place, else it
// is made anew with its mipmap setting. `compress` counts where the device has DXT5: the texture
// becomes DXT5 of the picture's size and, no compressor existing, the load gives false. False
// too when the texture cannot be made, is not readable, or the decoder fails once the texture
// was sized (it stays sized); with `markNonReadable` a loaded texture becomes unreadable.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                          bool markNonReadable);
// The width and height the PNG or JPEG header of the bytes declares, read without decoding;
// false when the bytes have no such header.
bool ReadImageHeaderSize(const uint8_t* bytes, size_t length, int32_t& width, int32_t& height);

// The longest side a downloaded picture (a download's texture: portraits, web pictures) may have;
// one beyond it is refused before decoding and loads as bytes no decoder takes. A project
// setting; main thread.
inline constexpr int32_t kDefaultDownloadedPictureSideLimit = 2048;
int32_t GetDownloadedPictureSideLimit();
void SetDownloadedPictureSideLimit(int32_t limit);

// LoadImageIntoTexture, then the mipmaps are rebuilt from the new pixels.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                                 bool markNonReadable);

// LoadImageIntoTexture, then Apply with the mipmaps rebuilt: the script's LoadImage.
bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable);

// The image as PNG (RGBA32 for a format with alpha, else RGB24; converted unless it is already
// that) or JPEG (RGB24), appended to `buffer`; true when bytes came out.
bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& buffer);
bool EncodeImageToJPG(const ImageReference& image, std::vector<uint8_t>& buffer, int32_t quality);
// EncodeImageToPNG, then the bytes to the file; false when either fails.
bool SaveImageAsPNG(const ImageReference& image, const char* path);
