#pragma once
// Long-running work that scripts see as one operation: its progress, whether it is done, its
// priority, whether it may activate its scene, and the coroutine that waits for it. Reference
// counted: the creator holds the first reference, the loading queue one while the operation is
// queued, a waiting coroutine one; the last Release deletes it.
//
// PreloadManagerOperation is what the loading queue runs: Perform on the loading thread, then
// IntegrateTimeSliced in budgeted steps and IntegrateMainThread once on the main thread.
#include <atomic>
#include <cstddef>
#include <cstdint>

class Object;

class AsyncOperation
{
public:
    using CoroutineCallback = void (*)(Object* behaviour, void* userData);
    using CoroutineCleanup = void (*)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int32_t GetPriority() const { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // A coroutine of the behaviour waits for the operation (kept by identifier).
    void SetCoroutineCallback(CoroutineCallback callback, Object* behaviour, void* userData, CoroutineCleanup cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Resumes the waiting coroutine when its behaviour still exists, then cleans it up.
    void InvokeCoroutine();
    // Cleans the waiting coroutine up without resuming it.
    void CleanupCoroutine();

protected:
    virtual ~AsyncOperation() = default;

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    CoroutineCallback m_CoroutineCallback = nullptr;
    CoroutineCleanup m_CoroutineCleanup = nullptr;
    void* m_CoroutineUserData = nullptr;
    int32_t m_CoroutineBehaviour = 0;
};

enum PreloadOperationStatus : int32_t
{
    kPreloadOperationWaiting = 0,
    kPreloadOperationPerformed = 1,
    kPreloadOperationDone = 2,
};

class PreloadManagerOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return GetStatus() == kPreloadOperationDone; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }
    int32_t GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread: true when the operation is ready for IntegrateMainThread.
    virtual bool IntegrateTimeSliced(int32_t) { return true; }
    virtual void IntegrateMainThread() {}
    virtual bool MustCompleteNextFrame() const { return false; }
    // False keeps the loading thread waiting after Perform until IntegrateMainThread has run.
    virtual bool CanThreadContinue() const { return true; }

    int32_t GetStatus() const { return m_Status.load(std::memory_order_seq_cst); }
    // With a full barrier: the other thread sees everything written before.
    void SetStatus(int32_t status) { m_Status.store(status, std::memory_order_seq_cst); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }

    // Written by the loading thread while the main thread reads it.
    std::atomic<float>& GetProgressField() { return m_Progress; }

private:
    std::atomic<int32_t> m_Status{kPreloadOperationWaiting};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};
