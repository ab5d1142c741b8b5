#pragma once
// What shadow caster culling keeps per shadowed light of one camera's cull: which visible light
// it is and, once casters are culled, the visible casters of each renderer list.
#include <cstdint>

#include "Runtime/Camera/Culling/IndexList.h"

struct ShadowedLightCullRecord
{
    int32_t visibleLightIndex = -1;
    IndexList casterLists[kRendererListCount];
};
