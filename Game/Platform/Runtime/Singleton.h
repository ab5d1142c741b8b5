#pragma once
// The base of the game's plain managers: one instance per class, made on first use from any
// thread (double-checked under a lock of the class) and kept until the process ends. T may keep
// its parameterless constructor private and befriend Singleton<T>.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "Game/Platform/Runtime/TypeName.h"

namespace GamePlatform {

template <class T>
class Singleton
{
public:
    static constexpr const char* kCreatedText = "Singleton created: ";

    static T& get_Instance()
    {
        T* instance = s_Instance.load(std::memory_order_acquire);
        if (instance)
            return *instance;
        std::lock_guard lock(s_Lock);
        instance = s_Instance.load(std::memory_order_relaxed);
        if (!instance)
        {
            instance = new T();
            s_Instance.store(instance, std::memory_order_release);
            const std::string line = std::string(kCreatedText) + TypeName<T>() + "\n";
            std::fputs(line.c_str(), stdout);
        }
        return *instance;
    }

protected:
    Singleton() = default;

private:
    static inline std::atomic<T*> s_Instance{nullptr};
    static inline std::mutex s_Lock;
};

} // namespace GamePlatform
