/*
 * Carries the kit's tasks to the engine's job queue, with one shared function running them on
 * either the queued or the direct path.
 */
#include "Runtime/Physics/KitJobDispatcher.h"

#include "Runtime/Core/Jobs/JobQueue.h"

namespace
{
void RunKitTask(void* userData)
{
    physicskit::BaseTask& task = *static_cast<physicskit::BaseTask*>(userData);
    task.run();
    // Release comes last, since the task must not be touched after it.
    task.release();
}
} // namespace

void KitJobDispatcher::submitTask(physicskit::BaseTask& task)
{
    if (!JobQueueExists())
    {
        RunKitTask(&task);
        return;
    }
    JobFence fence;
    ScheduleJob(fence, &RunKitTask, &task, kJobStartImmediately);
}

uint32_t KitJobDispatcher::getWorkerCount() const
{
    return GetJobWorkerCount();
}

KitJobDispatcher& GetKitJobDispatcher()
{
    static KitJobDispatcher dispatcher;
    return dispatcher;
}
