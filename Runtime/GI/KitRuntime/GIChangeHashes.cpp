/*
 * Computes 128-bit hashes of the inputs of global illumination (ambient settings, material
 * properties, lights), so that a change can be noticed by comparing hashes. Each hash is a chain:
 * a value is mixed into the running state left by the previous one, so the order of the calls is
 * part of the result. Directions and matrices are first rounded to thousandths, which hides tiny
 * movements, while colours and intensities go in with their exact bits. CollectGILights picks the
 * enabled lights of given bake types, and ComputeGILightHash hashes a single light.
 */
#include "Runtime/GI/KitRuntime/GIChangeHashes.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/StoredPropertyName.h"

namespace
{
// Mixes the raw bytes of the value into the state. The type must therefore have no padding or
// pointers, as their bytes would make equal values hash differently.
template <typename T>
void Feed(Hash128& hash, const T& value)
{
    ComputeHash128(&value, sizeof(T), hash.u64[0], hash.u64[1]);
}

ColorRGBAf ScaledColor(const ColorRGBAf& color, float intensity)
{
    return ColorRGBAf(color.r * intensity, color.g * intensity, color.b * intensity, color.a * intensity);
}

// The intensity is applied before the conversion, so it goes through the curve too. Alpha is
// scaled but stays unconverted.
ColorRGBAf LinearColor(const ColorRGBAf& color, float intensity)
{
    const ColorRGBAf scaled = ScaledColor(color, intensity);
    return ColorRGBAf(GammaToLinearSpace(scaled.r), GammaToLinearSpace(scaled.g), GammaToLinearSpace(scaled.b), scaled.a);
}

// One 16-byte entry per saved property, so the order the properties were added in cannot matter.
Hash128 PropertyEntry(int32_t name, const void* value, size_t length)
{
    // The text of the name is hashed and not its integer, so the entry does not depend on which
    // number the name was given.
    const char* text = NameOfProperty(name);
    Hash128 entry;
    ComputeHash128(text, std::strlen(text), entry.u64[0], entry.u64[1]);
    ComputeHash128(value, length, entry.u64[0], entry.u64[1]);
    return entry;
}
} // namespace

// Steps of a thousandth, with non-negative values rounded to the nearest: 1.0 and 1.0004 both give
// 1000, while 1.0006 gives 1001.
int32_t QuantizeGIHashComponent(float value)
{
    return int32_t(value * 1000.0f + 0.5f);
}

Hash128 QuantizedVector3Hash(const Vector3f& vector)
{
    const int32_t quantized[3] = {QuantizeGIHashComponent(vector.x), QuantizeGIHashComponent(vector.y),
                                  QuantizeGIHashComponent(vector.z)};
    Hash128 hash;
    ComputeHash128(quantized, sizeof(quantized), hash.u64[0], hash.u64[1]);
    return hash;
}

Hash128 QuantizedMatrixHash(const Matrix4x4f& matrix)
{
    int32_t quantized[16];
    for (int i = 0; i < 16; ++i)
        quantized[i] = QuantizeGIHashComponent(matrix[i]);
    Hash128 hash;
    ComputeHash128(quantized, sizeof(quantized), hash.u64[0], hash.u64[1]);
    return hash;
}

ColorRGBAf GetAmbientSkyColorLinear(const RenderSettings& settings)
{
    return LinearColor(settings.m_AmbientSkyColor, settings.m_AmbientIntensity);
}

ColorRGBAf GetAmbientEquatorColorLinear(const RenderSettings& settings)
{
    return LinearColor(settings.m_AmbientEquatorColor, settings.m_AmbientIntensity);
}

ColorRGBAf GetAmbientGroundColorLinear(const RenderSettings& settings)
{
    return LinearColor(settings.m_AmbientGroundColor, settings.m_AmbientIntensity);
}

// Scaled like the linear form but without the conversion, for uses that need the colour in its
// stored space.
ColorRGBAf GetAmbientEquatorColorScaled(const RenderSettings& settings)
{
    return ScaledColor(settings.m_AmbientEquatorColor, settings.m_AmbientIntensity);
}

ColorRGBAf GetAmbientGroundColorScaled(const RenderSettings& settings)
{
    return ScaledColor(settings.m_AmbientGroundColor, settings.m_AmbientIntensity);
}

Hash128 ComputeGIEnvironmentHash(const RenderSettings& settings, bool linearColorSpace)
{
    const float intensity = settings.m_AmbientIntensity;
    // Written as a negation so that NaN is caught along with zero and negative intensities; all of
    // them give the empty hash.
    if (!(intensity > 0.0f))
        return Hash128{};
    const uint32_t linearFlag = linearColorSpace ? 1 : 0;
    Hash128 hash;
    // Skybox mode without a material that resolves leaves this null and is then hashed by the sky
    // colour in the last branch.
    const Material* skybox = settings.m_AmbientMode == RenderSettings::kAmbientSkybox
                                 ? PPtr<Material>(settings.m_SkyboxMaterial).Dereference()
                                 : nullptr;
    if (skybox)
    {
        hash = ComputeMaterialPropertiesHash(skybox);
        const Light* sun = settings.GetSunLight();
        const Vector3f forward(0.0f, 0.0f, -1.0f);
        // Only the direction matters, so the vector is transformed without the translation.
        // Without a sun the untransformed axis is used, the same as for a sun that is not rotated.
        const Vector3f sunDirection = sun ? sun->GetLightData().m_LocalToWorld.MultiplyVector3(forward) : forward;
        Feed(hash, QuantizedVector3Hash(sunDirection));
        Feed(hash, linearFlag);
        Feed(hash, intensity);
        // Fed last on both paths that get this far, so a different salt changes all their hashes.
        Feed(hash, kGIEnvironmentHashSalt);
        return hash;
    }
    if (settings.m_AmbientMode == RenderSettings::kAmbientTrilight)
    {
        Feed(hash, GetAmbientSkyColorLinear(settings));
        Feed(hash, GetAmbientEquatorColorLinear(settings));
        Feed(hash, GetAmbientGroundColorLinear(settings));
        Feed(hash, linearFlag);
    }
    else
    {
        const ColorRGBAf sky = GetAmbientSkyColorLinear(settings);
        // A black sky adds neither colour nor colour space, so it hashes alike in both spaces.
        // Alpha is not looked at.
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
        {
            Feed(hash, sky);
            Feed(hash, linearFlag);
        }
    }
    // Fed although the colours are already scaled by it: colour 0.5 at intensity 2 and colour 1 at
    // intensity 1 give different hashes.
    Feed(hash, intensity);
    Feed(hash, kGIEnvironmentHashSalt);
    return hash;
}

// Builds one entry per property, sorts the entries and chains them, then adds the lightmap flags
// and keywords. A null material gives the empty hash.
Hash128 ComputeMaterialPropertiesHash(const Material* material)
{
    if (!material)
        return Hash128{};
    std::vector<Hash128> entries;
    // Only the placement of a texture goes in, so assigning another texture with the same scale
    // and offset leaves the hash as it was.
    for (const auto& [name, texEnv] : material->GetSavedTexEnvs())
    {
        const float placement[4] = {texEnv.scale.x, texEnv.scale.y, texEnv.offset.x, texEnv.offset.y};
        entries.push_back(PropertyEntry(name, placement, sizeof(placement)));
    }
    for (const auto& [name, value] : material->GetSavedFloats())
        entries.push_back(PropertyEntry(name, &value, sizeof(value)));
    for (const auto& [name, color] : material->GetSavedColors())
        entries.push_back(PropertyEntry(name, &color, sizeof(color)));
    std::sort(entries.begin(), entries.end(), Hash128Less);
    Hash128 hash;
    for (const Hash128& entry : entries)
        Feed(hash, entry);
    Feed(hash, material->GetLightmapFlags());
    const std::string& keywords = material->GetShaderKeywords();
    ComputeHash128(keywords.data(), keywords.size(), hash.u64[0], hash.u64[1]);
    return hash;
}

// Appends to the vector without clearing it and returns only the number added by this call.
int32_t CollectGILights(std::vector<Light*>& lights, int32_t bakeTypeMask)
{
    const LightManager* manager = GetLightManagerPtr();
    if (!manager)
        return 0;
    const size_t before = lights.size();
    manager->ForEachLight([&](Light& light) {
        // A return inside the callback skips this one light and goes on with the next.
        if (light.IsPersistent() || !light.GetEnabled())
            return;
        const Kolvi::GameObject* gameObject = light.GetGameObjectPtr();
        if (!gameObject || !gameObject->IsActive())
            return;
        const SharedLightData& data = light.GetLightData();
        // Area lights count as type 2 whatever their own setting says.
        const int32_t bakeType = data.m_Type == kLightArea ? 2 : data.m_Lightmapping;
        // All bits of the type must be in the mask, not just some: type 3 fails against mask 2, as
        // 3 & 2 = 2. Type 0 has no bits and passes every mask.
        if ((bakeType & bakeTypeMask) == bakeType)
            lights.push_back(&light);
    });
    return int32_t(lights.size() - before);
}

Hash128 ComputeGILightHash(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    Matrix4x4f localToWorld = data.m_LocalToWorld;
    // A directional light's position does not change its light.
    if (data.m_Type == kLightDirectional)
    {
        // Elements 12 to 14 hold the translation. Clearing them lets a directional light be moved
        // without a new hash, while turning it still changes the rotation part.
        localToWorld[12] = localToWorld[13] = localToWorld[14] = 0.0f;
        localToWorld[15] = 1.0f;
    }
    Hash128 hash;
    Feed(hash, data.m_Type);
    Feed(hash, QuantizedMatrixHash(localToWorld));
    Feed(hash, data.m_Range);
    Feed(hash, data.m_SpotAngle);
    Feed(hash, data.m_Color);
    Feed(hash, data.m_Intensity);
    Feed(hash, light.GetBounceIntensity());
    Feed(hash, data.m_Shadows.m_Type);
    // These zeros, and the 64-bit one after them, are part of the hashed sequence; leaving them
    // out would change the hash of every light.
    const int32_t reserved[2] = {0, 0};
    Feed(hash, reserved);
    Feed(hash, uint64_t(0));
    return hash;
}
