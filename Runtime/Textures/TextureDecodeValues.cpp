/*
 * Selects by usage mode how a constant is scaled and converted before shaders read it.
 */
#include "Runtime/Textures/TextureDecodeValues.h"

#include "Runtime/Core/Math/ColorSpace.h"

ShaderVector4 DecodeTextureValue(int32_t usageMode, bool linear, float v)
{
    switch (usageMode)
    {
    case 0: return {linear ? GammaToLinearSpace(v) : v, 0.01f, 0.0f, 0.0f};
    case 1:
    // Doubling precedes the conversion, so 0.6 converts as 1.2, whereas modes 2 and 5 convert
    // first and scale afterwards.
    case 7: return {linear ? GammaToLinearSpace(2.0f * v) : 2.0f * v, 0.01f, 0.0f, 0.0f};
    case 2:
    case 5:
    {
        const ShaderVector4 decode = GetTextureDecodeValues(usageMode, linear);
        return {linear ? GammaToLinearSpace(v) * decode.x : decode.x * v, decode.y, 0.0f, 0.0f};
    }
    // Packed normals and the modes without an encoding have no value to scale.
    default: return GetTextureDecodeValues(usageMode, linear);
    }
}
