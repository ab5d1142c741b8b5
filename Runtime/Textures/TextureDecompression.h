#pragma once
// CPU decoders of the compressed texture formats a device may lack: ETC1, ETC2 (with punch-through
// and EAC alpha), PVRTC and ASTC, each into 32-bit RGBA pixels (bytes red, green, blue, alpha).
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
