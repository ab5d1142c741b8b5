#pragma once
// Which visible lights reach each visible render node, ranked by importance for the forward
// loop. Built on job workers after a camera's cull; readers wait for the fence first.
#include <cstdint>

#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Lighting/LightCulling.h"

struct LightImportancePair
{
    // Into the visible lights.
    int32_t lightIndex = 0;
    float importance = 0.0f;
};

// The visible lights in their order: directional lights, the first local group, the second
// local group (spots and points each tested by their own kind).
struct VisibleLightGroups
{
    const ActiveLight* lights = nullptr;
    int32_t directionalCount = 0;
    int32_t firstGroupCount = 0;
    int32_t secondGroupCount = 0;
};

// What decides whether an object takes baked-only lights: the path (0 vertex lit, 1 forward,
// 2 light pre-pass, 3 deferred shading) and the scene's light-probe mode and flags handed to
// the renderer's probe test.
struct LightListSettings
{
    int32_t renderingPath = 1;
    int32_t probeLightingMode = 0;
    uint32_t probeFlags = 0;
};

// Node k's pairs are pairs[offsets[k] .. offsets[k + 1]), highest importance first; offsets
// gets one entry per node and a last one holding the total. Writes each node's lit-by-second-group
// flag. Schedules nothing without nodes or lights; runs inline without a queue. The nodes,
// lights and outputs must live until the fence is done. Main thread.
void BuildPerObjectLightLists(JobFence& outFence, const LightListSettings& settings,
                              dynamic_array<VisibleRenderNode>& nodes, const VisibleLightGroups& lights,
                              dynamic_array<LightImportancePair>& outPairs, dynamic_array<uint32_t>& outOffsets,
                              JobQueue* queue = GetJobQueue());

// Whether a node on a deferred path still needs forward lights: some slot (the default material
// for an empty one) is drawn after the opaque queues or its shader has no pass for the path.
bool NeedsForwardLights(const BaseRenderer& renderer, int32_t renderingPath);
