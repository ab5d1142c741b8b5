#pragma once
// The one instance of a native glue class, made on first use under a lock on the class; a caller
// that finds it made takes no lock. Instances live for the whole process.
#include <atomic>
#include <mutex>

namespace NativeGlue {

template <class T>
class SharedInstance
{
public:
    static T& Get()
    {
        if (T* made = s_Instance.load(std::memory_order_acquire))
            return *made;
        std::lock_guard lock(s_Lock);
        T* made = s_Instance.load(std::memory_order_relaxed);
        if (!made)
        {
            made = new T;
            s_Instance.store(made, std::memory_order_release);
        }
        return *made;
    }

private:
    static inline std::atomic<T*> s_Instance{nullptr};
    static inline std::mutex s_Lock;
};

} // namespace NativeGlue
