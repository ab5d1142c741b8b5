#pragma once
// Which visible lights reach each visible render node, ranked by importance for the forward
// loop. Built on job workers after a camera's cull; readers wait for the fence first.
//
// BuildPerObjectLightLists ranks the visible lights (directional, first and second local group) of
// every render node: a light passes on the layer mask and, when baked only, for objects neither
// lightmapped nor probe-lit (probes count off the vertex-lit path); spots by box overlap and their
// frustum against the local bounds, points by box and oriented-box sphere tests; importance is the
// brightness times 16 (shadowed directional), 1 (directional) or 1 / (1 + 25 d² / range²), plus
// 1000 for render mode 1 and minus 1000 for mode 2, highest first. About 500 node-light tests make
// a batch (BuildJobBatches, at most 16); each batch fills its own pair list and its slice of the
// offsets, and the combine step joins them in batch order (offsets: one per node and the total). On
// the deferred paths only nodes with a slot past queue 2500 or a shader without a sub-shader for
// the path get lights (NeedsForwardLights, main thread); the others get empty lists. Shaders keep
// their deferred shading passes only while the device allows path 3 when they load (no device here
// allows it), else every node on path 3 gets lights. Each node's lit-by-second-group flag is
// written by its batch. The light cull has one local group (in view) and none off screen yet, so
// the second group stays empty until light culling grows it; spots and points within a group are
// told apart by their type, and a spot's world box is its sphere's. No scene light-probe settings
// exist yet: the cull passes mode 0 and no flags. Culling/CullSceneTestSupport.h holds the stand-in
// renderers, random scenes and the brute-force oracle the tests and the benchmark share;
// Culling/PerObjectLightListsTestSupport.h the lit scenes and the light lists' oracle.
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
