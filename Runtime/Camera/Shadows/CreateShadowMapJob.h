#pragma once
// Starts a shadowed light's map for one camera render (main thread): the cascade splits, the
// casters its caster culling kept, the map's size and format, then the set-up job on the workers.
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"

class CullResults;
class ShadowMapJobHeader;
struct ActiveLight;

// Null, silently, when the receivers are empty, the light has no casters, a point light cannot
// have a cube map, or the memory budget leaves no map; else a header (one reference, the caller's)
// whose setupFence is the set-up job's.
ShadowMapJobHeader* CreateShadowMapJob(const CullResults& results, const ActiveLight& light,
                                       const MinMaxAABB& receiverBounds, const ShadowEnvironment& environment,
                                       JobQueue* queue = GetJobQueue());
