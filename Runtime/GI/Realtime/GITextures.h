#pragma once
// The engine textures the GI solver's results end up in: RGBA32 system (atlas) textures whose kind
// picks the usage mode, colour space and filter, and the solver's dynamic cubemaps. Both are
// hidden (flags 61), own zeroed pixel data and are uploaded once made; null when the size is
// refused.
#include <cstdint>

class Texture2D;
class Cubemap;

constexpr uint32_t kGITextureHideFlags = 61;

// Kinds 2 and 3: usage mode 2, linear; others usage mode 0, sRGB. Kinds 0, 1, 2 and 7 are
// point-filtered.
Texture2D* CreateGISystemTexture(int32_t width, int32_t height, int32_t kind, const char* name);
// "Kolvi GI cubemap": trilinear, usage mode 2, linear.
Cubemap* CreateGICubemapTexture(int32_t size, bool mipmaps);
