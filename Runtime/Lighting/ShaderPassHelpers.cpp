/*
 * Answers two questions about parsed shaders: whether a pass may draw at the current quality
 * level, and which sub-shader index draws a renderer under a replacement shader. Both work on a
 * shader's active sub-shader and keep no state.
 */
#include "Runtime/Lighting/ShaderPassHelpers.h"

#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"

bool PassAllowedBySoftVegetation(int32_t passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    const ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    const ShaderLang::SubShader* subShader = runtime ? runtime->GetActiveSubShader() : nullptr;
    if (!subShader || passIndex < 0 || passIndex >= subShader->GetPassCount())
        return true;
    const uint32_t required = subShader->GetPass(passIndex).RequiresSoftVegetation() ? 1u : 0u;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const uint32_t setting = (quality ? quality->GetCurrent() : QualitySetting{}).softVegetation ? 1u : 0u;
    // Only a required bit can refuse: required 1 with setting 0 gives 0, not 1, while required 0
    // passes under either setting.
    return (required & setting) == required;
}

int32_t FindReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tagKey, int32_t tagValue)
{
    if (!replacement)
        return shader.GetActiveSubShaderIndex();
    // Returns 0 without looking at the replacement, even if it has no sub-shaders.
    if (tagKey < 0)
        return 0;
    if (tagValue < 0)
    {
        const ShaderLang::RuntimeShader* runtime = shader.GetRuntimeShader();
        const ShaderLang::SubShader* active = runtime ? runtime->GetActiveSubShader() : nullptr;
        if (!active)
            return -1;
        const auto tag = active->tags.find(tagKey);
        if (tag == active->tags.end())
            return -1;
        // From here an inherited value is searched for exactly like one the caller passed.
        tagValue = tag->second;
    }
    return replacement->FindSubShaderWithTag(tagKey, tagValue);
}
