#pragma once
// The CPU side of the shaders' texture decode vectors (GetTextureDecodeValues, which the property
// sheet sets beside each texture): the same decoding applied to a constant value.
//
// DecodeTextureValue, a constant decoded as a texture of the usage mode would be (double range,
// range with exponent, linear conversion first where sampled as sRGB in a linear project); the
// decode vectors themselves are the shaders' GetTextureDecodeValues (ShaderPropertySheet.h), which
// the property sheet sets.
#include <cstdint>

#include "Runtime/Shaders/ShaderPropertySheet.h"

// (value, exponent, z, 0) for a constant v stored as a texture of the usage mode would store it;
// linear: sampled as sRGB data in a linear project, so the value is converted to linear first.
ShaderVector4 DecodeTextureValue(int32_t usageMode, bool linear, float v);
