#pragma once
// The base of the game's managers that live on a scene object: the first use finds the loaded
// behaviour of type T or makes one on a new object that survives scene loads. Once the
// application quits the getter answers null (with a warning), so nothing is made again while
// the scene is torn down. Main thread (the lock only guards the static slot). Tests hand in a
// privately made instance with Install.
#include <atomic>
#include <mutex>
#include <string>

#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

// The hall's quitting flag: its root behaviour sets it on quit and clears it on a restart.
struct ApplicationQuitState
{
    static inline std::atomic<bool> quitting{false};
};

template <class T>
class BehaviourSingleton
{
public:
    static constexpr const char* kObjectPrefix = "(singleton) ";

    static sr::Ref<T> get_Instance()
    {
        if (ApplicationQuitState::quitting)
        {
            Log(&KolviEngine::Debug::LogWarning,
                "[Singleton] The instance of " + TypeFullName() + " is not made again while the application quits.");
            return nullptr;
        }
        std::lock_guard lock(s_Lock);
        if (!Held())
        {
            // Finding and making scene objects belongs to the main thread: a worker (a download's
            // completion posting an event) gets none, which is also what it gets once the instance
            // went with the scene.
            if (!MainThreadDispatcher::Shared().IsMainThread())
            {
                Log(&KolviEngine::Debug::LogWarning,
                    "[Singleton] The instance of " + TypeFullName() + " is not made off the main thread.");
                return nullptr;
            }
            const std::string typeName = TypeFullName();
            s_Instance = sr::Cast<T>(KolviEngine::Object::FindObjectOfType(sr::TypeOf<T>()));
            const sr::Ref<sr::ArrayBase> all = KolviEngine::Object::FindObjectsOfType(sr::TypeOf<T>());
            if (all && all->Length() > 1)
            {
                Log(&KolviEngine::Debug::LogError, "[Singleton] There is more than one " + typeName + "; the first is used.");
                return s_Instance;
            }
            if (!s_Instance)
            {
                const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create();
                s_Instance = sr::Cast<T>(object->AddComponent(sr::TypeOf<T>()));
                const sr::Ref<sr::String> name = sr::String::FromUtf8(kObjectPrefix + typeName);
                object->set_name(name.Get());
                KolviEngine::Object::DontDestroyOnLoad(object.Get());
                Log(&KolviEngine::Debug::Log, "[Singleton] An instance of " + typeName + " is made on " + name->ToUtf8() +
                                                  ", which survives scene loads.");
            }
            else
                Log(&KolviEngine::Debug::Log, "[Singleton] Using the instance on " + s_Instance->get_gameObject()->get_name()->ToUtf8());
        }
        return s_Instance;
    }

    // True when the getter would hand out an instance it holds: one lives and the application is
    // not quitting. Asks nothing of the scene and logs nothing, so shutdown paths test this first.
    static bool Exists() { return Existing().Get() != nullptr; }

    // The instance Exists() speaks of, taken in the same step (null otherwise): a worker that
    // tested first and asked after could find the instance gone in between.
    static sr::Ref<T> Existing()
    {
        std::lock_guard lock(s_Lock);
        if (ApplicationQuitState::quitting || !Held())
            return nullptr;
        return s_Instance;
    }

    // Hands out `instance` (a test's privately made one) from now on; null: find or make one again.
    static void Install(sr::Ref<T> instance)
    {
        std::lock_guard lock(s_Lock);
        s_Installed = instance.Get() != nullptr;
        s_Instance = std::move(instance);
    }

    // The behaviour's quit call: once quitting, its object goes with the scene's.
    static void OnApplicationQuit(T& behaviour)
    {
        if (!ApplicationQuitState::quitting)
            return;
        if (const sr::Ref<KolviEngine::GameObject> object = behaviour.get_gameObject())
            KolviEngine::Object::DestroyObject(object.Get());
    }

private:
    // An installed instance counts as long as it is installed, even on no scene object (engine
    // null); a found or made one counts until its object is destroyed.
    static bool Held() { return s_Installed ? s_Instance.Get() != nullptr : static_cast<bool>(s_Instance); }

    static std::string TypeFullName() { return sr::GetFullName(sr::ClassOf<T>()); }

    static void Log(void (*write)(sr::Object*), const std::string& text)
    {
        const sr::Ref<sr::String> message = sr::String::FromUtf8(text);
        write(message.Get());
    }

    static inline sr::StaticRef<T> s_Instance;
    static inline bool s_Installed = false;
    static inline std::mutex s_Lock;
};

// The views' singleton: the instance found in the loaded scene, else a new object carrying it.
// Unlike `BehaviourSingleton` the made object goes with its scene, and the next use after that
// finds or makes one again. While the application quits it answers null (the scene is being torn
// down). Main thread. Tests hand in their instance with Install.
template <class T>
class SimpleBehaviourSingleton
{
public:
    static sr::Ref<T> get_Instance()
    {
        if (ApplicationQuitState::quitting || !MainThreadDispatcher::Shared().IsMainThread())
            return nullptr;
        if (!Held())
        {
            s_Instance = sr::Cast<T>(KolviEngine::Object::FindObjectOfType(sr::TypeOf<T>()));
            if (!s_Instance)
            {
                const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create();
                s_Instance = sr::Cast<T>(object->AddComponent(sr::TypeOf<T>()));
                const sr::Ref<sr::String> name = sr::String::FromUtf8(sr::GetFullName(sr::ClassOf<T>()));
                object->set_name(name.Get());
            }
        }
        return s_Instance;
    }

    // The instance without finding or making one: null when none lives or the application quits.
    static sr::Ref<T> Existing()
    {
        if (ApplicationQuitState::quitting || !Held())
            return nullptr;
        return s_Instance;
    }

    // Hands out `instance` from now on; null: find or make one again.
    static void Install(sr::Ref<T> instance)
    {
        s_Installed = instance.Get() != nullptr;
        s_Instance = std::move(instance);
    }

private:
    static bool Held() { return s_Installed ? s_Instance.Get() != nullptr : static_cast<bool>(s_Instance); }

    static inline sr::StaticRef<T> s_Instance;
    static inline bool s_Installed = false;
};

} // namespace GamePlatform
