#pragma once
// What shadow caster culling keeps per shadowed light of one camera's cull: which visible light
// it is, the light's culling parameters and, once its caster jobs are done (casterFence), the
// casters of each renderer list.
#include <cstdint>

#include "Runtime/Camera/Culling/IndexList.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

struct ShadowedLightCullRecord
{
    int32_t visibleLightIndex = -1;
    IndexList casterLists[kRendererListCount];
    JobFence casterFences[kRendererListCount];
    SceneCullingParameters casterParameters;
    LocalLightReach reach;
    ShadowCasterListCull listCulls[kRendererListCount];

    void WaitForCasters()
    {
        for (JobFence& fence : casterFences)
            SyncFence(fence);
    }
};
