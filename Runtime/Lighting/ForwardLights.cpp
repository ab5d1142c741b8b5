#include "Runtime/Lighting/ForwardLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Built-in value indices looked up once by name.
struct LightValueIndices
{
    int32_t lightPosition = 0;
    int32_t lightColor = 0;
    int32_t lightPositionRange = 0;
    int32_t fourLightX = 0;
    int32_t fourLightY = 0;
    int32_t fourLightZ = 0;
    int32_t fourLightAtten = 0;
    // "kolvi_LightColor0" and the seven after it.
    int32_t vertexColor0 = 0;
    int32_t vertexPosition0 = 0;
    int32_t vertexSpotDirection0 = 0;
    int32_t vertexAtten0 = 0;
    int32_t vertexParams = 0;
};

const LightValueIndices& Indices()
{
    static const LightValueIndices indices = [] {
        InitializeBuiltinShaderParamNames();
        LightValueIndices found;
        FindBuiltinVector("_WorldSpaceLightPos0", found.lightPosition);
        FindBuiltinVector("_LightColor0", found.lightColor);
        FindBuiltinVector("_LightPositionRange", found.lightPositionRange);
        FindBuiltinVector("kolvi_4LightPosX0", found.fourLightX);
        FindBuiltinVector("kolvi_4LightPosY0", found.fourLightY);
        FindBuiltinVector("kolvi_4LightPosZ0", found.fourLightZ);
        FindBuiltinVector("kolvi_4LightAtten0", found.fourLightAtten);
        FindBuiltinVector("kolvi_LightColor0", found.vertexColor0);
        FindBuiltinVector("kolvi_LightPosition0", found.vertexPosition0);
        FindBuiltinVector("kolvi_SpotDirection0", found.vertexSpotDirection0);
        FindBuiltinVector("kolvi_LightAtten0", found.vertexAtten0);
        FindBuiltinVector("kolvi_VertexLightParams", found.vertexParams);
        return found;
    }();
    return indices;
}

const float* LightColor(const SharedLightData& light)
{
    return light.m_VertexLight.values + VertexLightRecord::kColor;
}

ColorRGBAf LightColorScaled(const SharedLightData& light, float scale)
{
    const float* color = LightColor(light);
    return ColorRGBAf(color[0] * scale, color[1] * scale, color[2] * scale, color[3] * scale);
}

// Towards the light, w 0, for a directional light; the position, w 1, otherwise.
Vector4f LightPositionValue(const SharedLightData& light)
{
    if (light.m_Type == kLightDirectional)
    {
        const Vector3f forward = light.m_LocalToWorld.GetAxisZ();
        return Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
    }
    const Vector3f position = light.m_LocalToWorld.GetPosition();
    return Vector4f(position.x, position.y, position.z, 1.0f);
}

// The share the light at f keeps where a limit cuts the list after it: 1 when the next one is far
// less important, less as they come closer.
float ComputeCutFade(const LightImportancePair* pairs, int32_t count, int32_t f)
{
    if (f <= 0 || f + 1 >= count)
        return 1.0f;
    const float spread = pairs[f - 1].importance - pairs[f + 1].importance;
    if (spread >= 1000.0f)
        return 1.0f;
    return std::clamp((pairs[f].importance - pairs[f + 1].importance) / (spread + 0.001f), 0.0f, 1.0f);
}

Vector4Values ToValues(const Vector4f& v)
{
    return {v.x, v.y, v.z, v.w};
}

bool InLayerMask(const ActiveLight& light, int32_t layer)
{
    return layer < 0 || layer > 31 || (light.cullingMask & (1u << uint32_t(layer))) != 0;
}

void AddIntoCoefficients(SphericalHarmonicsL2& coefficients, const ActiveLight& light, float weight)
{
    const SharedLightData& data = *light.light;
    const Vector4f towards = LightPositionValue(data);
    Vector3f direction(towards.x, towards.y, towards.z);
    if (data.m_Type != kLightDirectional)
        direction = Vector3f(0.0f, 1.0f, 0.0f);
    coefficients.AddDirectionalLight(direction, LightColorScaled(data, weight));
}
} // namespace

void BuildForwardLightBlock(ForwardLightBlockBuffer& buffer, const LightImportancePair* pairs, int32_t count,
                            const ActiveLights& lights, int32_t layer, const ForwardFlags& flags)
{
    ForwardLightBlock block;
    const ActiveLight* pixelLights[kMaxVertexLitLights * 4];
    const ActiveLight* vertexLights[kMaxVertexLitLights];
    int32_t pixelCount = 0;
    int32_t vertexCount = 0;
    const int32_t lightCount = int32_t(lights.lights.size());
    auto lightAt = [&](int32_t index) -> const ActiveLight* {
        const int32_t lightIndex = pairs[index].lightIndex;
        return lightIndex >= 0 && lightIndex < lightCount ? &lights.lights[size_t(lightIndex)] : nullptr;
    };

    if (flags.bits & kForwardFlagVertexLitSubShader)
    {
        for (int32_t i = 0; i < count && vertexCount < kMaxVertexLitLights; ++i)
            if (const ActiveLight* light = lightAt(i))
                vertexLights[vertexCount++] = light;
    }
    else
    {
        block.ambient = flags.ambient;
        if (lights.hasMainLight && !lights.lights.empty() && InLayerMask(lights.lights[0], layer))
            block.mainLight = &lights.lights[0];
        const bool lightmapped = flags.bits & kForwardFlagLightmapped;
        const bool noAdditive = flags.bits & kForwardFlagNoAdditiveLighting;
        const int32_t maxPixel = int32_t(sizeof(pixelLights) / sizeof(pixelLights[0]));
        bool pixelLimitReached = false;
        bool vertexLimitReached = false;
        for (int32_t i = 0; i < count; ++i)
        {
            const ActiveLight* light = lightAt(i);
            if (!light || light == block.mainLight)
                continue;
            const SharedLightData& data = *light->light;
            if (!block.mainLight && data.m_Type == kLightDirectional && light->renderMode != kLightRenderModeNotImportant &&
                !(lightmapped && light->lightmapKind == kLightmapKindBaked))
            {
                block.mainLight = light;
                continue;
            }
            const bool automatic = light->renderMode == kLightRenderModeAuto;
            const bool refused = light->renderMode == kLightRenderModeNotImportant || noAdditive ||
                                 (automatic && pixelCount >= flags.pixelLightCount) || pixelCount >= maxPixel;
            if (!refused)
            {
                pixelLights[pixelCount++] = light;
                continue;
            }
            if (automatic && !pixelLimitReached && !noAdditive && pixelCount >= flags.pixelLightCount && pixelCount > 0)
            {
                // The last pixel light fades out as this one comes close in importance; this one
                // takes the rest of its share.
                pixelLimitReached = true;
                block.lastAdditionalLightFade = ComputeCutFade(pairs, count, i - 1);
                const float weight = 1.0f - block.lastAdditionalLightFade;
                if (weight > 0.0f && !lightmapped)
                {
                    if (data.m_Type == kLightDirectional)
                        AddIntoCoefficients(block.ambient, *light, weight);
                    else if (vertexCount < kMaxForwardVertexLights)
                        vertexLights[vertexCount++] = light;
                    continue;
                }
            }
            if (lightmapped)
                continue;
            if (data.m_Type == kLightDirectional || vertexCount >= kMaxForwardVertexLights)
            {
                if (!vertexLimitReached && data.m_Type != kLightDirectional && vertexCount > 0)
                {
                    vertexLimitReached = true;
                    block.lastVertexLightFade = ComputeCutFade(pairs, count, i - 1);
                }
                AddIntoCoefficients(block.ambient, *light, 1.0f);
            }
            else
                vertexLights[vertexCount++] = light;
        }
    }

    block.additionalLightCount = pixelCount;
    block.vertexLightCount = vertexCount;
    const size_t start = buffer.size();
    const size_t lightBytes = sizeof(const ActiveLight*) * size_t(pixelCount + vertexCount);
    buffer.resize(start + sizeof(ForwardLightBlock) + lightBytes);
    std::memcpy(buffer.data() + start, &block, sizeof(block));
    uint8_t* out = buffer.data() + start + sizeof(ForwardLightBlock);
    std::memcpy(out, pixelLights, sizeof(const ActiveLight*) * size_t(pixelCount));
    std::memcpy(out + sizeof(const ActiveLight*) * size_t(pixelCount), vertexLights,
                sizeof(const ActiveLight*) * size_t(vertexCount));
}

void SetLightKeywords(const ActiveLight* light, ShaderKeywordSet& keywords)
{
    static const int32_t kSpot = ShaderKeywords::Create("SPOT");
    static const int32_t kDirectional = ShaderKeywords::Create("DIRECTIONAL");
    static const int32_t kDirectionalCookie = ShaderKeywords::Create("DIRECTIONAL_COOKIE");
    static const int32_t kPoint = ShaderKeywords::Create("POINT");
    static const int32_t kPointCookie = ShaderKeywords::Create("POINT_COOKIE");
    for (const int32_t keyword : {kSpot, kDirectional, kDirectionalCookie, kPoint, kPointCookie})
        keywords.Disable(keyword);
    const int32_t type = light ? light->light->m_Type : kLightDirectional;
    const bool cookie = light && light->hasCookie;
    if (type == kLightSpot)
        keywords.Enable(kSpot);
    else if (type == kLightPoint)
        keywords.Enable(cookie ? kPointCookie : kPoint);
    else
        keywords.Enable(cookie ? kDirectionalCookie : kDirectional);
}

void SetupForwardBaseLights(GfxDevice& device, const ForwardLightBlock& block, ShaderKeywordSet& keywords)
{
    const LightValueIndices& indices = Indices();
    Vector4Values* values = device.GetBuiltinValues().vectors;
    SetLightKeywords(block.mainLight, keywords);
    if (block.mainLight)
    {
        const SharedLightData& light = *block.mainLight->light;
        values[indices.lightPosition] = ToValues(LightPositionValue(light));
        const ColorRGBAf color = LightColorScaled(light, 1.0f);
        values[indices.lightColor] = {color.r, color.g, color.b, color.a};
    }
    else
    {
        values[indices.lightPosition] = {0.0f, 0.0f, 1.0f, 0.0f};
        values[indices.lightColor] = {0.0f, 0.0f, 0.0f, 0.0f};
    }

    float x[4] = {}, y[4] = {}, z[4] = {}, attenuation[4] = {};
    const ActiveLight* const* vertexLights = block.GetVertexLights();
    for (int32_t i = 0; i < kMaxForwardVertexLights; ++i)
    {
        Vector4Values color;
        if (i < block.vertexLightCount)
        {
            const SharedLightData& light = *vertexLights[i]->light;
            const float fade = i == block.vertexLightCount - 1 ? block.lastVertexLightFade : 1.0f;
            const ColorRGBAf scaled = LightColorScaled(light, fade);
            color = {scaled.r, scaled.g, scaled.b, scaled.a};
            const Vector3f position = light.m_LocalToWorld.GetPosition();
            x[i] = position.x;
            y[i] = position.y;
            z[i] = position.z;
            attenuation[i] = light.m_VertexLight.values[VertexLightRecord::kAttenuation];
        }
        values[indices.vertexColor0 + i] = color;
    }
    values[indices.fourLightX] = {x[0], x[1], x[2], x[3]};
    values[indices.fourLightY] = {y[0], y[1], y[2], y[3]};
    values[indices.fourLightZ] = {z[0], z[1], z[2], z[3]};
    values[indices.fourLightAtten] = {attenuation[0], attenuation[1], attenuation[2], attenuation[3]};
}

void SetupAdditivePixelLight(GfxDevice& device, const ActiveLight& light, ShaderKeywordSet& keywords, float fade)
{
    const LightValueIndices& indices = Indices();
    Vector4Values* values = device.GetBuiltinValues().vectors;
    const SharedLightData& data = *light.light;
    SetLightKeywords(&light, keywords);
    values[indices.lightPosition] = ToValues(LightPositionValue(data));
    const ColorRGBAf color = LightColorScaled(data, fade);
    values[indices.lightColor] = {color.r, color.g, color.b, color.a};
    const Vector3f position = data.m_LocalToWorld.GetPosition();
    values[indices.lightPositionRange] =
        Vector4Values{position.x, position.y, position.z, data.m_Range > 0.0f ? 1.0f / data.m_Range : 0.0f};
}

void SetupVertexLights(GfxDevice& device, int32_t count, const ActiveLight* const* lights)
{
    const LightValueIndices& indices = Indices();
    Vector4Values* values = device.GetBuiltinValues().vectors;
    const int32_t used = std::clamp(count, 0, kMaxVertexLitLights);
    for (int32_t i = 0; i < kMaxVertexLitLights; ++i)
    {
        VertexLightRecord off;
        const float* record = i < used ? lights[i]->light->m_VertexLight.values : off.values;
        const float* color = record + VertexLightRecord::kColor;
        values[indices.vertexColor0 + i] = i < used ? Vector4Values{color[0], color[1], color[2], color[3]} : Vector4Values{};
        values[indices.vertexPosition0 + i] = {record[0], record[1], record[2], record[3]};
        const float* spot = record + VertexLightRecord::kSpotDirection;
        values[indices.vertexSpotDirection0 + i] = {spot[0], spot[1], spot[2], spot[3]};
        values[indices.vertexAtten0 + i] = {-1.0f, 1.0f, record[VertexLightRecord::kAttenuation], 0.0f};
    }
    values[indices.vertexParams] = {float(used), 0.0f, 0.0f, 0.0f};
}

void SetLightScissorRect(GfxDevice& device, const ActiveLight& light, const Rectf& cameraRect)
{
    const float left = cameraRect.x + light.screenRect.x * cameraRect.width;
    const float bottom = cameraRect.y + light.screenRect.y * cameraRect.height;
    const float right = left + light.screenRect.width * cameraRect.width;
    const float top = bottom + light.screenRect.height * cameraRect.height;
    GfxRect rect;
    rect.x = int32_t(std::floor(left));
    rect.y = int32_t(std::floor(bottom));
    rect.width = std::max(0, int32_t(std::ceil(right)) - rect.x);
    rect.height = std::max(0, int32_t(std::ceil(top)) - rect.y);
    device.SetScissorRect(rect);
}
