#pragma once
// The one job per shadowed light and camera that fits the light's projection: up to four
// orthographic cascades laid out as tiles of one map (directional), six cube faces (point) or one
// frustum (spot), with the casters' bounds and per-cascade masks. Runs on job workers
// (the fit as one job, the masks in batches behind it) and reads and writes only its header.
#include "Runtime/Core/Jobs/JobQueue.h"

class ShadowMapJobHeader;

// The fit on the calling thread, then every caster's masks.
void RunShadowMapSetup(ShadowMapJobHeader& header);
// On the queue's workers: the fit as one job, a directional light's caster masks in batches behind
// it; the header's setupFence is the last of them. Inline without a queue.
void ScheduleShadowMapSetup(ShadowMapJobHeader& header, JobQueue* queue);
