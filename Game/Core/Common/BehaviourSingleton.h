#pragma once
// The one instance of a behaviour: none while the application quits; otherwise, under a lock, the
// cached instance, else the one found in the scene (an error line when there are several), else a
// new scene object named after the class that carries it and survives scene loads.
#include <mutex>
#include <string>

#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/AppRoot.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
template<class T>
class BehaviourSingleton
{
public:
    static sr::Ref<T> get_Instance()
    {
        if (GameHall::AppRoot::IsQuitting())
            return nullptr;
        std::lock_guard lock(Mutex());
        sr::StaticRef<T>& cached = Cached();
        if (cached) // the engine's null rule: a destroyed behaviour reads as none
            return cached;
        const sr::Ref<sr::ArrayBase> found = KolviEngine::Object::FindObjectsOfType(sr::TypeOf<T>());
        auto* elements = static_cast<sr::RefArray*>(found.Get());
        if (elements && elements->Length() > 0)
        {
            if (elements->Length() > 1)
                LogWithStack(std::string("More than one ") + T::Class().name + " in the scene");
            cached = sr::Ref<T>(static_cast<T*>(elements->Slots()[0]));
            return cached;
        }
        const sr::Ref<sr::String> name = sr::String::FromUtf8(T::Class().name);
        const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(name.Get());
        cached = sr::Cast<T>(object->AddComponent(sr::TypeOf<T>()));
        KolviEngine::Object::DontDestroyOnLoad(object.Get());
        return cached;
    }

    // True when an instance lives (callers that may run during shutdown test this first).
    static bool Exists()
    {
        std::lock_guard lock(Mutex());
        return !GameHall::AppRoot::IsQuitting() && Cached();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static sr::StaticRef<T>& Cached()
    {
        static sr::StaticRef<T> cached;
        return cached;
    }
};
} // namespace GameCore
