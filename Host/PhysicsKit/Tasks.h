#pragma once
// The kit's tasks and the dispatcher that runs them. A scene's step is one light CPU task handed to
// the scene's CPU dispatcher; a task given to simulate is its continuation, submitted through the
// same dispatcher once the step's task has released it. Reference counts are atomic: a task's last
// reference may drop on any thread.
#include <atomic>
#include <cstdint>

namespace physicskit
{
class TaskManager;

class BaseTask
{
public:
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual int32_t getReference() const = 0;
    // Called by whoever ran the task, after run.
    virtual void release() = 0;
    TaskManager* getTaskManager() const { return m_TaskManager; }

protected:
    ~BaseTask() = default;
    TaskManager* m_TaskManager = nullptr;
};

class CpuDispatcher
{
public:
    // Runs the task, now or later on any thread: its run, then its release.
    virtual void submitTask(BaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;

protected:
    ~CpuDispatcher() = default;
};

// Hands a task whose references are gone to the scene's dispatcher.
class TaskManager
{
public:
    explicit TaskManager(CpuDispatcher& dispatcher) : m_Dispatcher(dispatcher) {}
    void submitTask(BaseTask& task) { m_Dispatcher.submitTask(task); }
    CpuDispatcher& getCpuDispatcher() const { return m_Dispatcher; }

private:
    CpuDispatcher& m_Dispatcher;
};

// A task that is submitted when its last reference is removed and that drops one reference of its
// continuation when released.
class LightCpuTask : public BaseTask
{
public:
    // One reference; the continuation (none: null) gains one until this task is released.
    void setContinuation(TaskManager& manager, BaseTask* continuation)
    {
        m_TaskManager = &manager;
        m_Continuation = continuation;
        m_References.store(1, std::memory_order_relaxed);
        if (continuation)
            continuation->addReference();
    }
    BaseTask* getContinuation() const { return m_Continuation; }
    void addReference() override { m_References.fetch_add(1, std::memory_order_relaxed); }
    void removeReference() override
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            m_TaskManager->submitTask(*this);
    }
    int32_t getReference() const override { return m_References.load(std::memory_order_relaxed); }
    void release() override
    {
        if (BaseTask* continuation = m_Continuation)
        {
            m_Continuation = nullptr;
            continuation->removeReference();
        }
    }

protected:
    ~LightCpuTask() = default;

private:
    BaseTask* m_Continuation = nullptr;
    std::atomic<int32_t> m_References{0};
};
} // namespace physicskit
