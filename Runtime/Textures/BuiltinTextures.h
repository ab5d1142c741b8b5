#pragma once
// The small textures the engine makes once at start-up: constant colours that stand in for
// missing texture properties, the normal-map default, light and specular lookup ramps, the random
// rotation pattern, the level-of-detail dither masks and the defaults of each texture dimension.
// All are hidden (flags 61: never saved, never unloaded as unused), held by instance identifier
// and handed to the device as the values of its built-in texture properties.
//
// The sixteen hidden (flags 61) textures InitializeBuiltinTextures makes once, as the texture
// classes' post-initialise callback (engine graphics start, after the device and its caps; without
// a device it does nothing, a second call nothing either): constant colours, the normal-map
// default, the grayscale ramp, the halo, the light attenuation ramp (LightAttenuationCurve, which
// lighting uses from here) and the specular lookup in R16 where the caps have format 9 (else
// Alpha8), the random rotations from a 128-bit xorshift, the 2D and (with volume textures) 3D
// dither masks and the defaults per dimension. CreateBuiltinTexture2D (8, 16 and 32-bit pixel
// generators), CreateBuiltinCubemap and CreateBuiltinTexture3D make them. The device's 24 built-in
// texture slots get each texture's ID and dimension (0, 0 where a texture does not exist);
// GetDefaultTextureID answers "KolviDefault2D" for dimension 5 while GetDefaultTexEnv (5) keeps ID
// 0. GetWhiteTexture makes "KolviWhite" on first use when start-up has not, and start-up keeps that
// one. The texture classes' clean-up forgets the set (the objects go with the registry). The tests
// compare every texture's bytes with Testing/builtin_textures.py (numpy in single precision), and
// the Camera module draws the ramp on the software driver.
#include <cstdint>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Cubemap;
class Texture2D;
class Texture3D;

constexpr uint32_t kBuiltinTextureHideFlags = 61;

// The light attenuation curve over the squared normalised distance v: 1 / (25 v + 1), faded to 0
// between v = 0.64 and 1, and 0 beyond.
float LightAttenuationCurve(float v);

// A generator writes one pixel at its address; rows come from the first in memory, columns left
// to right.
template <class Pixel>
using BuiltinPixelGenerator = void (*)(Pixel* pixel, int32_t x, int32_t y, int32_t width, int32_t height);
using BuiltinCubemapGenerator = void (*)(ColorRGBA32* pixel, const Vector3f& direction);
template <class Voxel>
using BuiltinVoxelGenerator = void (*)(Voxel* voxel, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height,
                                       int32_t depth);

// A hidden 2D texture of one image filled by the generator and uploaded (with its mipmaps built
// when asked). The pixel type's size must be the format's: null and an error otherwise.
Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinPixelGenerator<uint8_t> generator, int32_t colorSpace, bool mipmaps);
Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinPixelGenerator<uint16_t> generator, int32_t colorSpace, bool mipmaps);
Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinPixelGenerator<ColorRGBA32> generator, int32_t colorSpace, bool mipmaps);
// A hidden RGBA32-sized cube without mipmaps, every face filled with the pixels' directions,
// uploaded, then clamped.
Cubemap* CreateBuiltinCubemap(const char* name, int32_t size, int32_t format, BuiltinCubemapGenerator generator,
                              int32_t colorSpace);
// A hidden volume without mipmaps, filled slice by slice and uploaded.
Texture3D* CreateBuiltinTexture3D(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                                  BuiltinVoxelGenerator<uint8_t> generator, int32_t colorSpace);
Texture3D* CreateBuiltinTexture3D(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                                  BuiltinVoxelGenerator<ColorRGBA32> generator, int32_t colorSpace);

// The direction of pixel (x, y) of an n x n cube face: the major axis set to its sign, the others
// from the pixel's corner coordinates s = 2x / n - 1 and t = 2y / n - 1.
Vector3f GetBuiltinCubemapDirection(int32_t face, int32_t x, int32_t y, int32_t size);

// Makes every built-in texture once (later calls return at once) and assigns the device's
// built-in texture properties. Needs the device and its capabilities: without a device it does
// nothing, so a later call still makes them. The texture classes' post-initialise callback.
void InitializeBuiltinTextures();
// Forgets the textures and the per-dimension tables at the texture classes' clean-up (the
// objects go with the object registry), so the next engine start makes them again.
void CleanupBuiltinTextures();

// The white texture, made on first use when the built-in textures do not exist yet.
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// By texture dimension 0-5; 0 and a default value outside.
TextureID GetDefaultTextureID(int32_t dimension);
const TexturePropertyValue& GetDefaultTexEnv(int32_t dimension);
