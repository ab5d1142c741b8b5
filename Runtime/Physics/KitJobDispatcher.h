#pragma once
// The physics kit's tasks as engine jobs: each submitted task is one job at the front of the job
// queue (flags 1) that runs the task and then releases it; its fence is dropped at once. Called
// from the main thread and from the workers while a step runs. Without a job queue the task runs
// at once on the calling thread.
#include "Host/PhysicsKit/Tasks.h"

class KitJobDispatcher : public physicskit::CpuDispatcher
{
public:
    void submitTask(physicskit::BaseTask& task) override;
    // The job queue's worker count.
    uint32_t getWorkerCount() const override;
};

// The process's one dispatcher.
KitJobDispatcher& GetKitJobDispatcher();
