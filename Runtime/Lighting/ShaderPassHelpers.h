#pragma once
// Pass and sub-shader choices the render loops and the terrain renderer share. Main thread.
#include <cstdint>

class Material;
class Shader;

// Whether pass `passIndex` of the active sub-shader of the material's shader may draw under the
// current quality level: a pass that requires soft vegetation needs the level's setting on.
// Without a shader, an active sub-shader or such a pass nothing requires it.
bool PassAllowedBySoftVegetation(int32_t passIndex, const Material& material);

// The sub-shader to draw a renderer of `shader` with: without a replacement its own active one;
// with a replacement and no tag key (negative) the first; else the replacement's first whose
// `tagKey` has `tagValue` (negative: the value in the active sub-shader of `shader`). -1 when
// there is none.
int32_t FindReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tagKey, int32_t tagValue);
