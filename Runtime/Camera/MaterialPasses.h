#pragma once
// The pass selection full-screen and command-buffer draws share: -1 applies every pass of the
// material's active sub-shader in order, 0 to count-1 that pass alone. Main thread only.
#include <cstdint>

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

constexpr int32_t kAllMaterialPasses = -1;

inline bool IsValidMaterialPass(int32_t pass, int32_t passCount)
{
    return pass == kAllMaterialPasses || (pass >= 0 && pass < passCount);
}

// Applies each selected pass and hands draw the channels it gave (null when applying gave none);
// a pass the material does not have applies nothing.
template <class Draw>
void ForEachSelectedPass(Material& material, int32_t pass, PassApplyContext& context, Draw&& draw)
{
    const int32_t passCount = material.GetPassCount();
    if (!IsValidMaterialPass(pass, passCount))
        return;
    Shader* shader = material.GetShader();
    const int32_t subShader = shader ? shader->GetActiveSubShaderIndex() : 0;
    const int32_t first = pass == kAllMaterialPasses ? 0 : pass;
    const int32_t end = pass == kAllMaterialPasses ? passCount : pass + 1;
    for (int32_t index = first; index < end; ++index)
        draw(material.SetPass(index, context, subShader));
}
