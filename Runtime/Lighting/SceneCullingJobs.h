#pragma once
// The scene-cull jobs of one camera: a parallel job per non-empty renderer list, all in one group
// whose fence the caller waits on. Batches write their part of the list's visible list and the
// combine step closes the gaps in batch order.
#include <cstdint>

#include "Runtime/Core/Jobs/JobQueue.h"

class CullResults;
struct RendererList;
struct SceneCullingParameters;

// Batches of at least 256 nodes; list 0 is one batch with the occlusion buffer while the
// results have a visibility, culled by planes when the occlusion query (the dependency) failed.
// An empty list schedules nothing; with no list at all no group is made. Inline without a queue
// (outFence then empty). The results' visible lists must have room for their lists' nodes.
void ScheduleSceneCullingJobs(JobFence& outFence, JobFence dependency, const SceneCullingParameters& parameters,
                              CullResults& results, JobQueue* queue);
// The number of lists with nodes.
int32_t CountNonEmptyRendererLists(const RendererList* lists);
