#pragma once
// CPU decoders of the compressed texture formats a device may lack: ETC1, ETC2 (with punch-through
// and EAC alpha), PVRTC and ASTC, each into 32-bit RGBA pixels (bytes red, green, blue, alpha).
//
// DecompressNativeTextureFormat, one level into RGBA32 rows of a destination at least the level's
// size, for ETC1 and ETC2 RGB (individual, differential, T, H and planar blocks, one decoder), ETC2
// punch-through and ETC2 with EAC alpha (equal to Mesa's decode byte for byte), PVRTC 2 and 4 bits
// (a grid of at least 2 x 2 blocks in twiddled order, colours blended from the four nearest blocks
// with wrapping, sides powers of two) and ASTC (Host/ASTCCodec); every decoder gets the level's
// byte count and refuses, writing nothing, data shorter than the blocks it walks. DXT, ATC, one-
// and two-channel EAC and crunch have no decoder. IsCompressedFormatUnsupportedByDevice asks the
// caps; PrintDecompressionWarning prints the family's console line. The texture classes' start-up
// installs these in AsyncUploadImageServices for the devices (and the conversion job's fixed-size
// decode). Benchmarks (Benchmarks/TextureDecompressionBenchmarks.cpp): the ETC2 decoder at 1024 x
// 1024 and 2048 x 2048 (goal: time linear in blocks, about four times), PVRTC 4 bits at 1024 x
// 1024.
#include <cstddef>
#include <cstdint>

// True for a compressed format (ASTC included) whose support flag in the graphics caps is clear.
bool IsCompressedFormatUnsupportedByDevice(int32_t format);

// Prints the console line that names the format's family (or its number) before decompressing.
void PrintDecompressionWarning(int32_t format);

// Decodes one image (one level of one face) of width x height from `source`, which holds
// `sourceBytes`, into RGBA32 rows of destinationWidth x 4 bytes; the destination is at least the
// image's size. The ETC decoders clip to the destination, PVRTC writes width x height pixels and
// ASTC min(height, destinationHeight) rows of width pixels. False, writing nothing, for a format
// without a decoder (DXT, ATC, single- and two-channel EAC, crunch) and for data that does not fit:
// fewer bytes than the blocks walked (a 6 x 6 ETC level sized by its formula holds 18 of the 32
// bytes its four blocks take), PVRTC sides not powers of two, or a destination smaller than the
// image.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source,
                                   size_t sourceBytes, int32_t destinationWidth, int32_t destinationHeight,
                                   uint8_t* destination);
