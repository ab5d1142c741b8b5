#pragma once
// The per-node tests a scene-cull batch runs: layer mask, renderer presence, pending removal and
// LOD level, the packed plane test, the occlusion buffer and per-layer distances. Pure functions
// of read-only scene data; list filters compact in place and keep the survivors' order. Any
// thread, while the renderer scene is locked.
//
// While the scene is locked: the mask test (layer bit, renderer present, no pending removal, a LOD
// mask meeting the byte of its group's active levels; a LOD set or group beyond the parameters'
// sets hides the node), the packed plane test over up to ten culling planes
// (SceneCullingParameters::SetCullingPlanes stores and packs them four at a time), the occlusion
// module's box test after the planes, and per-layer distances (spherical on the bounds centre,
// equality kept; planar against the layer plane the camera fills from its far plane).
// CullSceneNodeBatch runs them in the batch order, ending with the custom cull function; without an
// occlusion buffer mask, planes and distances run in one pass that writes only the survivors, the
// planes tested four boxes at a time (the boxes in the lanes, each plane's sums in the order of the
// one-box test, so the answers are the same; a tail of fewer than four takes the one-box test).
// Lists (Culling/IndexList.h, the record the occlusion module filters too) compact in place in
// order; a range larger than the list's room is cut to it with "Culling range exceeds its visible
// list". Occlusion/OcclusionTestSupport.h is the stand-in module of the scene and culling tests.
#include <cstdint>

#include "Runtime/Camera/Culling/IndexList.h"
#include "Runtime/Camera/SceneCullingParameters.h"

struct AABB;
struct OcclusionBuffer;
struct SceneNode;

bool IsNodeVisibleByMask(const SceneNode& node, const SceneCullingParameters& parameters);
// Writes the indices in [first, end) passing the mask test; out needs room for end - first.
void CullNodeRangeByMask(const SceneCullingParameters& parameters, const SceneNode* nodes, int32_t first,
                         int32_t end, IndexList& out);
// Against the packed culling planes.
void CullListByPlanes(const SceneCullingParameters& parameters, const AABB* bounds, IndexList& list);
// Against the packed culling planes, then the occlusion module's buffer (the buffer answers for
// what is in view only). Without the module: the planes alone.
void CullListByOcclusion(const AABB* bounds, const OcclusionBuffer* occlusion, IndexList& list,
                         const SceneCullingParameters& parameters);
bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);
void CullListByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                             IndexList& list);
void CullListByMaskAndDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                               IndexList& list);
// Writes the indices in [first, end) whose bounds pass the packed culling planes.
void CullNodeRangeByShadowPlanes(const SceneCullingParameters& parameters, const AABB* bounds, int32_t first,
                                 int32_t end, IndexList& out);

// One batch of a renderer list: mask, then occlusion (given a buffer) or planes, then layer
// distances, then the custom cull function. Without a buffer the first three run in one pass.
void CullSceneNodeBatch(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                        int32_t first, int32_t end, const OcclusionBuffer* occlusion, IndexList& out);
