#pragma once
// Packs textures into one atlas texture and gives each its rectangle in normalized texture
// coordinates. DXT inputs are copied block by block into a DXT atlas without decoding; the rest
// are blitted level by level into an uncompressed or 16-bit atlas.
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
