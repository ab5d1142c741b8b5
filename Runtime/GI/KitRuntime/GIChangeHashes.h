#pragma once
// The hashes by which the GI runtime tells a changed environment or light from an unchanged one
// without comparing settings field by field: what each takes in, in which order and quantised
// how. Positions and matrices are rounded to thousandths so float noise of an unmoved object
// hashes the same.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class Light;
class Material;
class RenderSettings;

// Fed after the intensity into every environment hash.
constexpr uint32_t kGIEnvironmentHashSalt = 0x0C02C18A;

// trunc(component x 1000 + 0.5) as int32.
int32_t QuantizeGIHashComponent(float value);
Hash128 QuantizedVector3Hash(const Vector3f& vector);
Hash128 QuantizedMatrixHash(const Matrix4x4f& matrix);

// Times m_AmbientIntensity; rgb converted gamma to linear, alpha as is.
ColorRGBAf GetAmbientSkyColorLinear(const RenderSettings& settings);
ColorRGBAf GetAmbientEquatorColorLinear(const RenderSettings& settings);
ColorRGBAf GetAmbientGroundColorLinear(const RenderSettings& settings);
// All four channels times m_AmbientIntensity.
ColorRGBAf GetAmbientEquatorColorScaled(const RenderSettings& settings);
ColorRGBAf GetAmbientGroundColorScaled(const RenderSettings& settings);

// (0, 0) stands for no environment. linearColorSpace: the active colour space is linear.
Hash128 ComputeGIEnvironmentHash(const RenderSettings& settings, bool linearColorSpace);
// The saved properties (textures by scale and offset only), in name-independent order, then the
// lightmap flags and the keyword text; (0, 0) for no material.
Hash128 ComputeMaterialPropertiesHash(const Material* material);
// Appends every light of the light manager that takes part under the bake-type mask; returns
// how many were appended.
int32_t CollectGILights(std::vector<Light*>& lights, int32_t bakeTypeMask);
Hash128 ComputeGILightHash(const Light& light);
