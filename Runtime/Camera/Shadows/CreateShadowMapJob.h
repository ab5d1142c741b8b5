#pragma once
// Starts a shadowed light's map for one camera render (main thread): the cascade splits, the
// casters its caster culling kept, the map's size and format, then the set-up job on the workers.
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"

class BaseRenderer;
class CullResults;
class ShadowMapJobHeader;
struct ShadowCasterRecord;
struct ActiveLight;

// Null, silently, when the receivers are empty, the light has no casters, a point light cannot
// have a cube map, or the memory budget leaves no map; else a header (one reference, the caller's)
// whose setupFence is the set-up job's.
ShadowMapJobHeader* CreateShadowMapJob(const CullResults& results, const ActiveLight& light,
                                       const MinMaxAABB& receiverBounds, const ShadowEnvironment& environment,
                                       JobQueue* queue = GetJobQueue());

// Adds the renderer (entry index of renderer list list) as a node of the header's queue and a
// draw record per material slot whose sub-shader has a shadow-caster pass, and points the caster
// at both. Main thread: the node takes a reference on each material's shared data.
void AddShadowCasterDraws(ShadowMapJobHeader& header, BaseRenderer& renderer, int32_t list, int32_t index,
                          ShadowCasterRecord& caster);
