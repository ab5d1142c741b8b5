#pragma once
// The ASTC codec kit: decodes one image of ASTC blocks into 8-bit RGBA pixels (low dynamic range,
// linear, channels in their stored order). One decompress-only codec context per block footprint
// is made on first use and kept for the process.
#include <cstddef>
#include <cstdint>

// Bytes of the blocks an image of the size needs: ceil(width / blockX) x ceil(height / blockY) x 16.
size_t ASTCImageByteCount(int32_t blockX, int32_t blockY, int32_t width, int32_t height);

// Decodes width x height pixels into rows of rowBytes at `destination` (rowBytes at least width x 4,
// height rows). False without writing when a side or footprint is invalid or `data` holds fewer
// bytes than the blocks; false, after printing the codec's internal-error line, when the codec
// fails (the destination may then be partly written).
bool ASTCDecompressImage(int32_t blockX, int32_t blockY, const uint8_t* data, size_t dataSize, int32_t width,
                         int32_t height, uint8_t* destination, size_t rowBytes);
