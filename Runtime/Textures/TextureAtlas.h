#pragma once
// Packs textures into one atlas texture and gives each its rectangle in normalized texture
// coordinates. DXT inputs are copied block by block into a DXT atlas without decoding; the rest
// are blitted level by level into an uncompressed or 16-bit atlas.
//
// PackAtlas (nulls get (0, 0, 0, 0), repeats share their first occurrence's rectangle; the maximum
// is cut to the device's and rounded down to a power of two, and the growth steps stop at it) over
// PackAtlasTextures: sides above the maximum halved, largest area first, the atlas grown in powers
// of two from the square root of the total area, and at the maximum every texture of sides of at
// least 5 shrunk to three quarters, up to 100 times (then false with the atlas untouched, no
// message). DXT1 and DXT5 inputs with equal mipmapping and no scaling go block for block into a DXT
// atlas (CopyBlockImage, DXT1 into DXT5 through ExpandDXT1Blocks), level by level while the
// position stays on block boundaries; a DXT input without CPU pixels is reported by name and keeps
// zero blocks. The block atlas writes each byte once: the inputs' blocks, then zero only in the
// spans between the written rectangles (worked out once per band of rows between their edges) and
// past the last level. Everything else is blitted level by level (BlitImage into ClipImage of the
// atlas; without CPU pixels through ExtractImage, and a texture it cannot read keeps its area zero)
// into an ARGB32 atlas, or a 16-bit one for all-16-bit inputs where the device supports it.
// ApplyAtlas is Texture2D::Apply with mipmaps (not readable and GPU only when asked, so a device
// reload keeps the atlas). Benchmarks (Benchmarks/TextureAtlasBenchmarks.cpp): 64 DXT5 256 x 256
// textures beside memcpy of their bytes, 64 RGBA32 128 x 128 beside BlitImage mode 0 of the same
// rectangles.
#include <cstdint>

#include "Runtime/Core/Math/Rect.h"

class Texture2D;

// Textures may repeat (they share one rectangle) and may be null ((0, 0, 0, 0)). The maximum size
// is cut to the device's and rounded down to a power of two. False, with the atlas untouched,
// when nothing fits by the 100th shrink or the atlas cannot be made; with apply the atlas is
// finished by ApplyAtlas.
bool PackAtlas(Texture2D& atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures, Rectf* outRects,
               int32_t padding, bool apply, bool makeNoLongerReadable);
// The packing of distinct, non-null textures.
bool PackAtlasTextures(Texture2D& atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures,
                       Rectf* outRects, int32_t padding);
// Rebuilds the mipmaps of an uncompressed atlas and uploads it; making it no longer readable
// marks it GPU only, as Texture2D::Apply does, so a device reload keeps it.
void ApplyAtlas(Texture2D& atlas, bool makeNoLongerReadable);
