/*
 * Drives one scene step from submission to fetched results, and fetches nothing when the kit
 * refuses the step.
 */
#include "Runtime/Physics/CompletionTask.h"

#include "Runtime/Core/Jobs/JobQueue.h"

void CompletionTask::SimulateAndFetch(physicskit::Scene& scene, float stepLength)
{
    setContinuation(*scene.getTaskManager(), nullptr);
    // Cleared before the step can start, or a reused task would look done already.
    m_Done.store(false, std::memory_order_relaxed);
    if (!scene.simulate(stepLength, this, nullptr, 0, true))
        return;
    removeReference();
    while (!IsDone())
        ExecuteOneJobQueueItem();
    scene.fetchResults(true);
}
