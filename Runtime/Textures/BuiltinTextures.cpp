/*
 * Generates the engine's small stock textures in code and publishes them as default values.
 * InitializeBuiltinTextures needs a graphics device: it fills g_Builtins through
 * CreateBuiltinTextureSet, and AssignBuiltinProperties then writes the texture IDs into the
 * device's slots by property name. The generator functions compute one texel each, while the
 * creation templates own the storage, the loops and the upload. The set holds references, not raw
 * pointers, so the getters look a texture up when asked and give null when it is missing;
 * GetWhiteTexture instead tries to create its own. CleanupBuiltinTextures returns the shared state
 * to its starting values.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
constexpr int32_t kDimensionCount = 6;
constexpr int32_t kWrapClamp = 1;
// An xorshift state must not be zero in all four words, or it would produce zeros for ever; here
// three words are non-zero.
constexpr uint32_t kXorshiftSeed[4] = {0, 1, 0x6C078966u, 0x714ACB3Fu};

// The state shared by the creation code and the getters. A default-constructed set means "nothing
// created", and cleanup relies on that by assigning one over the old set.
struct BuiltinTextureSet
{
    bool created = false;
    PPtr<Texture2D> normalMap, white, black, randomRotation, red, grey, grayscaleRamp, halo, attenuation;
    PPtr<Texture2D> default2D, ditherMask2D, nhxRoughness;
    PPtr<Cubemap> blackCube, defaultCube;
    PPtr<Texture3D> default3D, ditherMask3D;
    // Both arrays are indexed by texture dimension. The IDs are copies taken at the end of
    // creation, so they do not follow a texture that is replaced later.
    TextureID defaultTextureIDs[kDimensionCount] = {};
    TexturePropertyValue defaultTexEnvs[kDimensionCount];
    // The generator state lives in the set, so resetting the set also rewinds the sequence and the
    // next random rotation texture starts from the same numbers.
    uint32_t xorshift[4] = {kXorshiftSeed[0], kXorshiftSeed[1], kXorshiftSeed[2], kXorshiftSeed[3]};

    // Until creation has run, each entry reads as texture 0 with no dimension, which is what
    // GetDefaultTexEnv then hands out.
    BuiltinTextureSet()
    {
        for (TexturePropertyValue& value : defaultTexEnvs)
        {
            value.textureID = 0;
            value.textureDimension = kTexDimNone;
            value.propertyDimension = kTexDimAny;
            value.defaultTextureName = -1;
        }
    }
};

BuiltinTextureSet g_Builtins;
// The answer of GetDefaultTexEnv for a dimension out of range; a static object, so the returned
// reference stays valid.
const TexturePropertyValue kNoTexEnv;

// One step of a 128-bit xorshift: the oldest word is mixed into the newest and the others move
// down one place. From the seed, s[0] is 0, so t is 0 and the first result is 0x714ACB3F ^
// (0x714ACB3F >> 19) = 0x714AC516.
uint32_t NextXorshift()
{
    uint32_t* s = g_Builtins.xorshift;
    const uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}

// ---- Generators ----

template <uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void FillConstant(ColorRGBA32* pixel, int32_t, int32_t, int32_t, int32_t)
{
    *pixel = ColorRGBA32(R, G, B, A);
}

template <uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void FillConstantCube(ColorRGBA32* pixel, const Vector3f&)
{
    *pixel = ColorRGBA32(R, G, B, A);
}

void FillConstantGreyVoxel(ColorRGBA32* voxel, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    *voxel = ColorRGBA32(128, 128, 128, 128);
}

void FillRandomRotation(ColorRGBA32* pixel, int32_t, int32_t, int32_t, int32_t)
{
    // The low 23 bits times about 2^-23 give a fraction from 0 to just about 1, which becomes an
    // angle of up to a full turn. Each texel draws one number, so the order in which texels are
    // filled decides the pattern.
    const float angle = float(NextXorshift() & 0x7FFFFFu) * 1.192093e-7f * 6.2831855f;
    // The four channels hold the rotation matrix (cos, -sin, sin, cos), moved from -1..1 to 0..1
    // because a byte channel cannot hold a sign. Angle 0 gives (1, 0.5, 0.5, 1) before conversion
    // to bytes.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *pixel = ColorRGBA32(ColorChannelToByte(0.5f * c + 0.5f), ColorChannelToByte(0.5f - 0.5f * s),
                         ColorChannelToByte(0.5f * s + 0.5f), ColorChannelToByte(0.5f * c + 0.5f));
}

void FillGrayscaleRamp(ColorRGBA32* pixel, int32_t x, int32_t, int32_t, int32_t)
{
    // The column number is the value itself, so the ramp needs a width of at most 256; a wider one
    // would start again at 0.
    const uint8_t value = uint8_t(x);
    *pixel = ColorRGBA32(value, value, value, value);
}

void FillHalo(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t halfWidth = width / 2;
    const int32_t halfHeight = height / 2;
    // The half texel moves the sample to the texel's centre, which keeps the disc symmetric. At
    // width 64, columns 31 and 32 give -0.5 / 32 and 0.5 / 32. The width and height must be at
    // least 2, or the divisor is 0.
    const float dx = (float(x - halfWidth) + 0.5f) / float(halfWidth);
    const float dy = (float(y - halfHeight) + 0.5f) / float(halfHeight);
    // This is the squared distance, so no root is needed and brightness falls as 1 - r * r. At
    // (48, 32) in a 64 x 64 image d is about 0.266, which gives 187; the corners have d near 1.94
    // and become 0.
    const float d = dx * dx + dy * dy;
    *pixel = d > 1.0f ? 0 : uint8_t(std::floor((1.0f - d) * 255.0f + 0.5f));
}

float AttenuationAtColumn(int32_t x, int32_t width)
{
    // The division is by the width, not width - 1, so the last of 1024 columns samples 1023 / 1024
    // and the end of the curve at 1 is not reached.
    return LightAttenuationCurve(float(x) / float(width));
}

void FillAttenuation16(uint16_t* pixel, int32_t x, int32_t, int32_t width, int32_t)
{
    *pixel = uint16_t(std::floor(AttenuationAtColumn(x, width) * 65535.0f + 0.5f));
}

void FillAttenuation8(uint8_t* pixel, int32_t x, int32_t, int32_t width, int32_t)
{
    *pixel = uint8_t(std::floor(AttenuationAtColumn(x, width) * 255.0f + 0.5f));
}

// The standard sRGB encoding: a straight segment near 0, then a power of 1 / 2.4. Values of 1 and
// above give exactly 1.
float LinearToSRGB(float v)
{
    if (v <= 0.0031308f)
        return 12.92f * v;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.4166667f) - 0.055f;
    return 1.0f;
}

// The normalised specular term of N.H to the power of the roughness's exponent, sRGB encoded.
float SpecularLookup(int32_t x, int32_t y)
{
    // The fourth root means that a column stands for the fourth power of N.H, which spends more
    // columns on values near 1, where a sharp highlight changes fastest. Column 16 already stands
    // for N.H of about 0.5.
    const float b = std::pow(float(x) / 255.0f, 0.25f);
    // Rows 0 to 63 give a roughness from 0 to about 0.992, so the factor 1 - r below stays
    // positive.
    const float r = float(y) / 63.5f;
    // The argument runs from 0.998 in row 0 down to about 0.038 in row 63, so the logarithm is
    // below 0 in each row and the division that follows is defined. Without the scale and offset,
    // row 0 would take log2(1) = 0.
    const float p = std::log2((1.0f - r) * 0.968f + 0.03f);
    const float ratio = 10.0f / p;
    // Squaring removes the negative sign of the ratio. The exponent falls from about 3 million in
    // row 0 to about 1.1 in row 63.
    const float n = ratio * ratio * 0.25f;
    float v = (n + 2.0f) / 6.2831855f * std::pow(b, n) / 445.72195f;
    // Smooth rows go far above 1 before this clamp: column 255 of row 0 comes to about 1070.
    // Clamping comes before the encoding, which works on 0 to 1.
    v = LinearToSRGB(std::clamp(v, 0.0f, 1.0f));
    // In the last column b is 1, so the power is 1 whatever the exponent, and the smoothest rows
    // would stay at full brightness. This fades rows 0 to 3 instead: row 0 becomes 0 and row 3
    // keeps about 94 percent. Row 4 has r of about 0.063 and is left alone.
    if (x == 255 && r <= 0.05f)
        v *= r / 0.05f;
    return v;
}

void FillSpecular16(uint16_t* pixel, int32_t x, int32_t y, int32_t, int32_t)
{
    *pixel = uint16_t(std::floor(SpecularLookup(x, y) * 65535.0f + 0.5f));
}

void FillSpecular8(uint8_t* pixel, int32_t x, int32_t y, int32_t, int32_t)
{
    *pixel = uint8_t(std::floor(SpecularLookup(x, y) * 255.0f + 0.5f));
}

// Byte j of dither pattern k (0-15): the first eight patterns fill up, the last eight from the
// other side.
uint8_t DitherMaskByte(int32_t pattern, int32_t j)
{
    // Each threshold from 0 to 7 occurs once and the other eight cells hold 9, which no pattern
    // below 8 can reach. Pattern 3 therefore sets the three cells with thresholds 0, 1 and 2, at j
    // = 0, 10 and 8.
    static constexpr uint8_t kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    if (pattern < 8)
        return kThresholds[j] < pattern ? 255 : 0;
    // Here the eight cells of 9 are set from the start, and lower thresholds join as the pattern
    // rises. Pattern 8 sets nine cells and pattern 15 all sixteen, so the count steps from 7 to 9
    // between patterns 7 and 8.
    return kThresholds[j] >= 15 - pattern ? 255 : 0;
}

void FillDitherMask2D(uint8_t* pixel, int32_t x, int32_t y, int32_t, int32_t)
{
    *pixel = DitherMaskByte(y / 4, (y % 4) * 4 + x);
}

void FillDitherMask3D(uint8_t* voxel, int32_t x, int32_t y, int32_t z, int32_t, int32_t, int32_t)
{
    *voxel = DitherMaskByte(z, y * 4 + x);
}

// ---- Creation ----

template <class T>
T* NewBuiltinObject()
{
    // The new object is reset and awoken before it has any storage; the caller sets its size next
    // and must destroy it if that fails.
    T* object = CreateObject<T>(kMemBaseObject);
    if (!object)
        return nullptr;
    object->Reset();
    object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    object->SetHideFlags(kBuiltinTextureHideFlags);
    return object;
}

// The creation templates step through storage in units of the generator's pixel type. A 4-byte
// generator on a 1-byte format would run past the end of the image, so a mismatch is logged and
// refused before an object is made.
bool PixelSizeMatches(const char* name, int32_t format, size_t pixelSize)
{
    if (size_t(GetBytesFromTextureFormat(format)) == pixelSize)
        return true;
    KV_LOG_ERROR(FormatString("Built-in texture '%s' has a format of another pixel size than its generator", name));
    return false;
}

// The common body of the 2D overloads. It returns null on each failure, after destroying a
// half-made texture, so callers have nothing to clean up.
template <class Pixel>
Texture2D* CreateTexture2DOf(const char* name, int32_t width, int32_t height, int32_t format,
                             BuiltinPixelGenerator<Pixel> generator, int32_t colorSpace, bool mipmaps)
{
    if (!PixelSizeMatches(name, format, sizeof(Pixel)))
        return nullptr;
    Texture2D* texture = NewBuiltinObject<Texture2D>();
    if (!texture)
        return nullptr;
    ImageReference image;
    if (!texture->InitTexture(width, height, format, mipmaps ? uint32_t(Texture2D::kMipmapMask) : 0u, 1) ||
        !texture->GetWriteImageReference(image, 0, 0))
    {
        Object::DestroySingle(texture);
        return nullptr;
    }
    texture->SetStoredColorSpace(colorSpace);
    texture->SetName(name);
    texture->SetAnisoLevel(0);
    for (int32_t y = 0; y < height; ++y)
    {
        // Each row is found through rowBytes, so the loop does not assume that rows follow one
        // another without a gap.
        Pixel* row = reinterpret_cast<Pixel*>(image.data + size_t(y) * size_t(image.rowBytes));
        for (int32_t x = 0; x < width; ++x)
            generator(row + x, x, y, width, height);
    }
    // The generator has written level 0 alone, so a mipmapped texture takes the update that does
    // not leave the mipmaps untouched.
    if (mipmaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

template <class Voxel>
Texture3D* CreateTexture3DOf(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                             BuiltinVoxelGenerator<Voxel> generator, int32_t colorSpace)
{
    if (!PixelSizeMatches(name, format, sizeof(Voxel)))
        return nullptr;
    Texture3D* texture = NewBuiltinObject<Texture3D>();
    if (!texture)
        return nullptr;
    if (!texture->InitTexture(width, height, depth, format, false))
    {
        Object::DestroySingle(texture);
        return nullptr;
    }
    texture->SetStoredColorSpace(colorSpace);
    texture->SetName(name);
    // One pointer runs through the whole volume, so voxels are written with x fastest, then y,
    // then z. Unlike the 2D loop, this relies on the rows and slices being packed tightly.
    Voxel* voxel = reinterpret_cast<Voxel*>(texture->GetImageDataPointer());
    for (int32_t z = 0; z < depth; ++z)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                generator(voxel++, x, y, z, width, height, depth);
    texture->UpdateImageData(false);
    return texture;
}

// The texture's ID and dimension, (0, 0) when it does not exist.
void AssignBuiltinProperty(GfxDevice& device, const char* property, const Texture* texture)
{
    // A property name that has no built-in slot is skipped without an error.
    int32_t index = -1;
    if (!FindBuiltinTexture(property, index))
        return;
    BuiltinTextureSlot& slot = device.GetBuiltinValues().textures[index];
    slot.texture = texture ? texture->GetTextureID() : 0;
    slot.textureDimension = texture ? texture->GetDimension() : kTexDimNone;
}

void AssignBuiltinProperties(GfxDevice& device)
{
    // The names are set up first because the assignments below look slots up by name.
    InitializeBuiltinShaderParamNames();
    const Texture* black = g_Builtins.black.Dereference();
    const Texture* blackCube = g_Builtins.blackCube.Dereference();
    const Texture* grey = g_Builtins.grey.Dereference();
    const Texture* ramp = g_Builtins.grayscaleRamp.Dereference();
    // Several properties share one texture: both spellings of grey and of the ramp, and the
    // lightmap group, which falls back to black. A texture that could not be made is null here,
    // and its slot then receives ID 0 and no dimension.
    const struct
    {
        const char* property;
        const Texture* texture;
    } assignments[] = {
        {"white", g_Builtins.white.Dereference()},
        {"black", black},
        {"red", g_Builtins.red.Dereference()},
        {"gray", grey},
        {"grey", grey},
        {"grayscaleRamp", ramp},
        {"greyscaleRamp", ramp},
        {"bump", g_Builtins.normalMap.Dereference()},
        {"blackCube", blackCube},
        {"lightmap", black},
        {"kolvi_Lightmap", black},
        {"kolvi_LightmapInd", black},
        {"kolvi_DynamicLightmap", black},
        {"kolvi_DynamicDirectionality", black},
        {"kolvi_DynamicNormal", black},
        {"_DitherMaskLOD", g_Builtins.ditherMask3D.Dereference()},
        {"_DitherMaskLOD2D", g_Builtins.ditherMask2D.Dereference()},
        {"kolvi_RandomRotation16", g_Builtins.randomRotation.Dereference()},
        {"kolvi_NHxRoughness", g_Builtins.nhxRoughness.Dereference()},
        {"kolvi_SpecCube0", blackCube},
    };
    for (const auto& assignment : assignments)
        AssignBuiltinProperty(device, assignment.property, assignment.texture);
}

template <class T>
PPtr<T> Reference(T* object)
{
    // A failed creation becomes a reference to instance 0, so one missing texture does not stop
    // the rest of the set from being built.
    return PPtr<T>(object ? object->GetInstanceID() : 0);
}

TextureID IDOf(const Texture* texture)
{
    return texture ? texture->GetTextureID() : 0;
}

// Nearest sampling without anisotropy, so each pattern's texels stay whole.
template <class T>
PPtr<T> PointSampled(T* texture)
{
    if (texture)
    {
        texture->SetFilterMode(0);
        texture->SetAnisoLevel(0);
    }
    return Reference(texture);
}

// Null passes straight through, which lets the calls nest around a creation that may fail.
Texture2D* ClampedTexture(Texture2D* texture)
{
    if (texture)
        texture->SetWrapMode(kWrapClamp);
    return texture;
}

void CreateBuiltinTextureSet(const GraphicsCaps& caps)
{
    const int32_t linear = Texture::kTexColorSpaceLinear;
    const int32_t sRGB = Texture::kTexColorSpaceSRGB;
    // The two lookup curves use 16 bits where R16 is supported, giving 65535 steps, and otherwise
    // fall back to 8-bit alpha with 255.
    const bool hasR16 = caps.textureFormatSupported[kTexFormatR16];
    BuiltinTextureSet& set = g_Builtins;

    set.normalMap = Reference(CreateBuiltinTexture2D("KolviNormalMap", 4, 4, kTexFormatRGBA32,
                                                     &FillConstant<127, 127, 255, 127>, linear, false));
    // One made on demand before start-up is kept.
    set.white = Reference(GetWhiteTexture());
    set.black = Reference(
        CreateBuiltinTexture2D("KolviBlack", 4, 4, kTexFormatRGBA32, &FillConstant<0, 0, 0, 0>, sRGB, false));
    set.randomRotation = Reference(
        CreateBuiltinTexture2D("KolviRandomRotation", 16, 16, kTexFormatRGBA32, &FillRandomRotation, linear, false));
    set.red = Reference(
        CreateBuiltinTexture2D("KolviRed", 4, 4, kTexFormatRGBA32, &FillConstant<255, 0, 0, 0>, sRGB, true));
    set.grey = Reference(
        CreateBuiltinTexture2D("KolviGrey", 4, 4, kTexFormatRGBA32, &FillConstant<127, 127, 127, 127>, sRGB, false));
    set.grayscaleRamp = Reference(ClampedTexture(CreateBuiltinTexture2D(
        "KolviGrayscaleRamp", 256, 2, kTexFormatRGBA32, &FillGrayscaleRamp, linear, false)));
    set.halo = Reference(
        ClampedTexture(CreateBuiltinTexture2D("KolviHalo", 64, 64, kTexFormatAlpha8, &FillHalo, linear, false)));
    set.attenuation = Reference(ClampedTexture(
        hasR16 ? CreateBuiltinTexture2D("KolviAttenuation", 1024, 1, kTexFormatR16, &FillAttenuation16, linear, false)
               : CreateBuiltinTexture2D("KolviAttenuation", 1024, 1, kTexFormatAlpha8, &FillAttenuation8, linear,
                                        false)));
    set.blackCube = Reference(
        CreateBuiltinCubemap("KolviBlackCube", 1, kTexFormatRGBA32, &FillConstantCube<0, 0, 0, 0>, sRGB));
    set.default2D = Reference(CreateBuiltinTexture2D("KolviDefault2D", 16, 16, kTexFormatRGBA32,
                                                     &FillConstant<128, 128, 128, 128>, sRGB, false));
    // Without 3D texture support the reference stays null, so the 3D default ID below becomes 0.
    // The 3D dither mask is left out in the same way, while its 2D form is created regardless.
    if (caps.has3DTextures)
        set.default3D = Reference(
            CreateBuiltinTexture3D("KolviDefault3D", 1, 1, 1, kTexFormatRGBA32, &FillConstantGreyVoxel, sRGB));
    set.defaultCube = Reference(
        CreateBuiltinCubemap("KolviDefaultCube", 1, kTexFormatRGBA32, &FillConstantCube<128, 128, 128, 128>, sRGB));
    set.ditherMask2D = PointSampled(
        CreateBuiltinTexture2D("KolviDitherMask2D", 4, 64, kTexFormatAlpha8, &FillDitherMask2D, linear, false));
    if (caps.has3DTextures)
        set.ditherMask3D = PointSampled(CreateBuiltinTexture3D("KolviDitherMask3D", 4, 4, 16, kTexFormatAlpha8,
                                                               &FillDitherMask3D, linear));
    set.nhxRoughness = Reference(ClampedTexture(
        hasR16 ? CreateBuiltinTexture2D("KolviNHxRoughness", 256, 64, kTexFormatR16, &FillSpecular16, linear, false)
               : CreateBuiltinTexture2D("KolviNHxRoughness", 256, 64, kTexFormatAlpha8, &FillSpecular8, linear,
                                        false)));

    // The IDs can be read only after the textures above exist.
    set.defaultTextureIDs[kTexDim2D] = IDOf(set.default2D.Dereference());
    set.defaultTextureIDs[kTexDim3D] = IDOf(set.default3D.Dereference());
    set.defaultTextureIDs[kTexDimCube] = IDOf(set.defaultCube.Dereference());
    // Assigned before entry 5 is filled, so the any-dimension default keeps ID 0.
    for (int32_t dimension = 0; dimension < kDimensionCount; ++dimension)
        set.defaultTexEnvs[dimension].Assign(set.defaultTextureIDs[dimension], dimension, -1);
    // The two lookups thus differ for the any dimension: GetDefaultTextureID gives the 2D default,
    // while GetDefaultTexEnv still carries ID 0.
    set.defaultTextureIDs[kTexDimAny] = set.defaultTextureIDs[kTexDim2D];
}
} // namespace

// Computes 1 / (25v + 1), with a linear fade to zero over the last stretch so that the light ends
// without an edge. At v = 0.64 the fade factor is 1, so the two parts meet. At v = 0.82 it is 0.5,
// and 1 / 21.5 = 0.047 becomes about 0.023.
float LightAttenuationCurve(float v)
{
    constexpr float kFadeStart = 0.64000005f;
    if (v > 1.0f)
        return 0.0f;
    const float attenuation = 1.0f / (25.0f * v + 1.0f);
    if (v < kFadeStart)
        return attenuation;
    return attenuation * ((v - kFadeStart) / -0.35999995f + 1.0f);
}

// The generator's pixel type picks the overload, and the format must have texels of that same size
// or the result is null.
Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinPixelGenerator<uint8_t> generator, int32_t colorSpace, bool mipmaps)
{
    return CreateTexture2DOf(name, width, height, format, generator, colorSpace, mipmaps);
}

Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinPixelGenerator<uint16_t> generator, int32_t colorSpace, bool mipmaps)
{
    return CreateTexture2DOf(name, width, height, format, generator, colorSpace, mipmaps);
}

Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinPixelGenerator<ColorRGBA32> generator, int32_t colorSpace, bool mipmaps)
{
    return CreateTexture2DOf(name, width, height, format, generator, colorSpace, mipmaps);
}

Texture3D* CreateBuiltinTexture3D(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                                  BuiltinVoxelGenerator<uint8_t> generator, int32_t colorSpace)
{
    return CreateTexture3DOf(name, width, height, depth, format, generator, colorSpace);
}

Texture3D* CreateBuiltinTexture3D(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                                  BuiltinVoxelGenerator<ColorRGBA32> generator, int32_t colorSpace)
{
    return CreateTexture3DOf(name, width, height, depth, format, generator, colorSpace);
}

// Gives the unnormalised direction of a texel's low corner, not its centre; the component along
// the face's axis is always 1 or -1. At size 4, x = 0 gives s = -1 and x = 3 gives s = 0.5, so s
// does not reach 1. The size must not be 0.
Vector3f GetBuiltinCubemapDirection(int32_t face, int32_t x, int32_t y, int32_t size)
{
    const float s = 2.0f * float(x) / float(size) - 1.0f;
    const float t = 2.0f * float(y) / float(size) - 1.0f;
    switch (face)
    {
    case 0: return Vector3f(1.0f, -t, -s);
    case 1: return Vector3f(-1.0f, -t, s);
    case 2: return Vector3f(s, 1.0f, t);
    case 3: return Vector3f(s, -1.0f, -t);
    case 4: return Vector3f(s, -t, 1.0f);
    default: return Vector3f(-s, -t, -1.0f);
    }
}

// Cubemap generators write ColorRGBA32 alone, so the format must have 4-byte texels. They receive
// a direction instead of coordinates, which lets them ignore how the faces are laid out.
Cubemap* CreateBuiltinCubemap(const char* name, int32_t size, int32_t format, BuiltinCubemapGenerator generator,
                              int32_t colorSpace)
{
    if (!PixelSizeMatches(name, format, sizeof(ColorRGBA32)))
        return nullptr;
    Cubemap* cube = NewBuiltinObject<Cubemap>();
    if (!cube)
        return nullptr;
    if (!cube->InitTexture(size, size, format, 0, 6))
    {
        Object::DestroySingle(cube);
        return nullptr;
    }
    cube->SetStoredColorSpace(colorSpace);
    cube->SetName(name);
    for (int32_t face = 0; face < 6; ++face)
    {
        ImageReference image;
        if (!cube->GetWriteImageReference(image, face, 0))
            continue;
        for (int32_t y = 0; y < size; ++y)
        {
            ColorRGBA32* row = reinterpret_cast<ColorRGBA32*>(image.data + size_t(y) * size_t(image.rowBytes));
            for (int32_t x = 0; x < size; ++x)
                generator(row + x, GetBuiltinCubemapDirection(face, x, y, size));
        }
    }
    cube->UpdateImageDataDontTouchMipmap();
    cube->SetWrapMode(kWrapClamp);
    // The wrap mode was changed after the upload, so the settings are applied once more at the
    // end.
    cube->ApplySettings();
    return cube;
}

void InitializeBuiltinTextures()
{
    // Without a device the flag stays false, so a later call can still do the work. After a
    // completed call, further calls do nothing.
    if (g_Builtins.created || !IsGfxDevice())
        return;
    g_Builtins.created = true;
    CreateBuiltinTextureSet(GetGraphicsCaps());
    AssignBuiltinProperties(GetGfxDevice());
}

void CleanupBuiltinTextures()
{
    // Assigning a fresh set clears the flag, the references, the cached IDs and the random state
    // together, so the next initialisation builds everything anew.
    g_Builtins = BuiltinTextureSet();
}

// Usable before InitializeBuiltinTextures, which calls it too and so keeps a texture made earlier.
// If the reference no longer resolves, a new texture is made; if creation fails, the result is
// null and the next call tries again.
Texture2D* GetWhiteTexture()
{
    if (Texture2D* white = g_Builtins.white.Dereference())
        return white;
    Texture2D* white = CreateBuiltinTexture2D("KolviWhite", 4, 4, kTexFormatRGBA32, &FillConstant<255, 255, 255, 255>,
                                              Texture::kTexColorSpaceSRGB, false);
    g_Builtins.white = Reference(white);
    return white;
}

Texture2D* GetBlackTexture()
{
    return g_Builtins.black.Dereference();
}

Texture2D* GetAttenuationTexture()
{
    return g_Builtins.attenuation.Dereference();
}

Texture2D* GetHaloTexture()
{
    return g_Builtins.halo.Dereference();
}

Cubemap* GetBlackCubeTexture()
{
    return g_Builtins.blackCube.Dereference();
}

// Gives 0 when the texture does not exist, as before initialisation.
TextureID GetBlackTextureID()
{
    return IDOf(GetBlackTexture());
}

TextureID GetBlackCubeTextureID()
{
    return IDOf(GetBlackCubeTexture());
}

TextureID GetDefaultTextureID(int32_t dimension)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and fails the
    // test like any dimension of 6 or more.
    return uint32_t(dimension) < uint32_t(kDimensionCount) ? g_Builtins.defaultTextureIDs[dimension] : 0;
}

// The reference points into the shared set, so what it shows changes when the set is created or
// cleaned up; copy the value to keep it.
const TexturePropertyValue& GetDefaultTexEnv(int32_t dimension)
{
    return uint32_t(dimension) < uint32_t(kDimensionCount) ? g_Builtins.defaultTexEnvs[dimension] : kNoTexEnv;
}
