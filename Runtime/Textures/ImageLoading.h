#pragma once
// Filling a Texture2D from the bytes of a PNG or JPEG file in memory. Bytes no decoder takes give
// the texture an 8 x 8 RGB24 question mark (red on white) and still count as loaded.
#include <cstddef>
#include <cstdint>

class Texture2D;

// A first byte 0xFF tries JPEG (into RGB24), then a first byte 0x89 PNG (into ARGB32); a texture
// that already has the decoded size and format keeps its object and is written in place, else it
// is made anew with its mipmap setting. No compressor exists, so `compress` is not in force.
// False when the texture cannot be made; with `markNonReadable` a loaded texture becomes
// unreadable.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                          bool markNonReadable);
// LoadImageIntoTexture, then the mipmaps are rebuilt from the new pixels.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                                 bool markNonReadable);
