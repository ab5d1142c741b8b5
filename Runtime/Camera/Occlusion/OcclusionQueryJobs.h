#pragma once
// The camera's portal query on the job workers: six jobs, each with its own visibility, when at
// least three workers exist and no observer is set, else one; a failed job turns the record's
// occlusion off (the pass culls by frustum), else the combine step merges the jobs' results into
// the record's visibility and frees the others.
//
// The camera's portal query before the scene cull, six jobs on three or more workers, a failed job
// turning occlusion off for the pass, merged without duplicates; OcclusionRecords.h: the records
// the queries read and write.
#include "Runtime/Core/Jobs/JobQueue.h"

struct OcclusionRecord;
struct SceneCullingParameters;

// Nothing without occlusion in the record; without a queue everything runs inline.
void ScheduleOcclusionQueryJobs(JobFence& outFence, const SceneCullingParameters& parameters, OcclusionRecord& record,
                                JobQueue* queue);
