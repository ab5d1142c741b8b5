#pragma once
// The base of the game's plain managers: one instance per class, made on first use from any
// thread (double-checked under a lock of the class) and kept until it is released (a game's store
// releases itself when the table closes, so the next table starts from the defaults). A script
// class (derived from sr::Object) is made by the runtime and held by a static root, so the
// collector and the liveness walk see it; the creation line then carries the instance's text.
// Any other T may keep its parameterless constructor private and befriend Singleton<T>; a script
// class keeps it public, since the runtime constructs it.
#include <atomic>
#include <concepts>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Game/Platform/Runtime/TypeName.h"
#include "Host/ScriptRuntime/Core/Object.h"
#include "Host/ScriptRuntime/Core/String.h"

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
            instance = Make();
            s_Instance.store(instance, std::memory_order_release);
            const std::string line = std::string(kCreatedText) + Text(*instance) + "\n";
            std::fputs(line.c_str(), stdout);
        }
        return *instance;
    }

    // Clears the instance, so that the next access makes a fresh one, and destroys the old one (a
    // script instance loses its static root). The caller makes sure nobody still uses the old
    // instance: the games release on the main thread when their table closes.
    static void ReleaseInstance()
    {
        std::lock_guard lock(s_Lock);
        T* instance = s_Instance.exchange(nullptr, std::memory_order_acq_rel);
        if (!instance)
            return;
        if constexpr (kScriptClass)
            Held() = sr::Ref<T>();
        else
            delete instance;
    }

protected:
    Singleton() = default;

private:
    static constexpr bool kScriptClass = std::derived_from<T, sr::Object>;

    static T* Make()
    {
        if constexpr (kScriptClass)
        {
            Held() = sr::New<T>();
            return Held().Get();
        }
        else
            return new T();
    }

    static sr::StaticRef<T>& Held()
        requires kScriptClass
    {
        static sr::StaticRef<T> held;
        return held;
    }

    static std::string Text(T& instance)
    {
        if constexpr (kScriptClass)
        {
            const sr::PoolScope pool; // ToString's string is pooled; this thread may never drain
            return instance.ToString()->ToUtf8();
        }
        else
            return TypeName<T>();
    }

    static inline std::atomic<T*> s_Instance{nullptr};
    static inline std::mutex s_Lock;
};

// The second plain singleton: made on first use under a lock of the class and kept, unless an
// object is stored as the instance (a manager that sets itself up stores itself); the store takes
// the object and drops the one it replaces, so callers hold no reference across a store. A read of
// a made instance takes no lock (hands are read on every card tap).
template <class T>
class SimpleSingleton
{
public:
    static T& get_Instance()
    {
        if (T* instance = s_Current.load(std::memory_order_acquire))
            return *instance;
        std::lock_guard lock(s_Lock);
        if (!s_Instance)
        {
            s_Instance = std::make_unique<T>();
            s_Current.store(s_Instance.get(), std::memory_order_release);
        }
        return *s_Instance;
    }

    static void StoreInstance(std::unique_ptr<T> instance)
    {
        std::lock_guard lock(s_Lock);
        if (!instance)
            return;
        const std::unique_ptr<T> replaced = std::exchange(s_Instance, std::move(instance));
        s_Current.store(s_Instance.get(), std::memory_order_release);
    }

protected:
    SimpleSingleton() = default;

private:
    static inline std::unique_ptr<T> s_Instance;
    static inline std::atomic<T*> s_Current{nullptr};
    static inline std::mutex s_Lock;
};

} // namespace GamePlatform
