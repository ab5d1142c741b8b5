#pragma once
// Weak pointers and the reference-counted record they share with their target. The target
// creates the record (count 1) and clears its pointer in it when it dies; every weak pointer
// holds one reference, and the last release frees the record under its label. Counting is
// atomic, so weak pointers may be copied and dropped on any thread.
#include <atomic>
#include <utility>

#include "Runtime/Core/Threads/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemoryLabel label) : m_Label(label) {}

    virtual void* GetTargetPointer() const = 0;

    MemoryLabel GetMemoryLabel() const { return m_Label; }
    void Release() { ThreadSharedObject::Release(m_Label); }

protected:
    ~WeakPtrSharedData() override = default;

private:
    MemoryLabel m_Label;
};

template <class T>
class WeakPtr
{
public:
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(T* target, MemoryLabel label) : WeakPtrSharedData(label), m_Target(target) {}

        // Made by the target, which keeps the first reference and calls Clear as it dies.
        static SharedData* Create(T* target, MemoryLabel label) { return KV_NEW(SharedData, label, target, label); }

        T* GetTarget() const { return m_Target.load(std::memory_order_acquire); }
        void* GetTargetPointer() const override { return GetTarget(); }
        void Clear() { m_Target.store(nullptr, std::memory_order_release); }

    protected:
        ~SharedData() override = default;

    private:
        std::atomic<T*> m_Target;
    };

    WeakPtr() = default;
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data)
            m_Data->Retain();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr(WeakPtr&& other) noexcept : m_Data(std::exchange(other.m_Data, nullptr)) {}
    ~WeakPtr() { Reset(); }

    WeakPtr& operator=(WeakPtr other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        return *this;
    }

    void Reset()
    {
        if (m_Data)
            std::exchange(m_Data, nullptr)->Release();
    }

    // Null once the target has died.
    T* Get() const { return m_Data ? m_Data->GetTarget() : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    SharedData* m_Data = nullptr;
};
