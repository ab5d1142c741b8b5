#pragma once
// The base of the game's managers that live on a scene object: the first use finds the loaded
// behaviour of type T or makes one on a new object that survives scene loads. Once the
// application quits the getter answers null (with a warning), so nothing is made again while
// the scene is torn down. Main thread (the lock only guards the static slot).
#include <atomic>
#include <mutex>
#include <string>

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
        const std::string typeName = sr::GetFullName(sr::ClassOf<T>());
        if (ApplicationQuitState::quitting)
        {
            Log(&KolviEngine::Debug::LogWarning,
                "[Singleton] The instance of " + typeName + " is not made again while the application quits.");
            return nullptr;
        }
        std::lock_guard lock(s_Lock);
        if (!s_Instance)
        {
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

    // The behaviour's quit call: once quitting, its object goes with the scene's.
    static void OnApplicationQuit(T& behaviour)
    {
        if (!ApplicationQuitState::quitting)
            return;
        if (const sr::Ref<KolviEngine::GameObject> object = behaviour.get_gameObject())
            KolviEngine::Object::DestroyObject(object.Get());
    }

private:
    static void Log(void (*write)(sr::Object*), const std::string& text)
    {
        const sr::Ref<sr::String> message = sr::String::FromUtf8(text);
        write(message.Get());
    }

    static inline sr::StaticRef<T> s_Instance;
    static inline std::mutex s_Lock;
};

} // namespace GamePlatform
