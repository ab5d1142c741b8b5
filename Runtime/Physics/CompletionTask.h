#pragma once
// The task that tells the main thread a scene's step has finished: the kit submits it through the
// dispatcher once the step's task is done, and its release, the last call the job makes on it,
// sets the atomic done flag the main thread's wait loop reads.
#include <atomic>

#include "Host/PhysicsKit/Scene.h"

class CompletionTask : public physicskit::LightCpuTask
{
public:
    void run() override {}
    const char* getName() const override { return "Completion Task"; }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    // It has no continuation. Once done the main thread may end the task's life at once, so the
    // flag is set here, after the job's call of run and in its last call on the task: set in run,
    // the job's call of release read the vtable of a task the next step was already making anew.
    void release() override { m_Done.store(true, std::memory_order_release); }

    // Simulates the scene for the step length with this task as the step's continuation; the main
    // thread runs queued jobs (the kit's tasks among them) until the step is done, then fetches the
    // results, blocking: the scene's simulation event callback runs there, on the main thread.
    void SimulateAndFetch(physicskit::Scene& scene, float stepLength);

private:
    std::atomic<bool> m_Done{false};
};
