#pragma once
// The one instance of a behaviour: none while the application quits; otherwise, under a lock, the
// cached instance, else the one found in the scene (an error line when there are several), else a
// new scene object named after the class that carries it and survives scene loads. An instance
// made elsewhere (a test's private one) can be installed in its place.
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
        if (Installed() ? cached.Get() != nullptr : static_cast<bool>(cached)) // a destroyed behaviour reads as none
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
        return !GameHall::AppRoot::IsQuitting() && (Installed() ? Cached().Get() != nullptr : static_cast<bool>(Cached()));
    }

    // Hands out `instance` from now on (none: find or make one again).
    static void Install(sr::Ref<T> instance)
    {
        std::lock_guard lock(Mutex());
        Installed() = instance.Get() != nullptr;
        Cached() = std::move(instance);
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static bool& Installed()
    {
        static bool installed = false;
        return installed;
    }
    static sr::StaticRef<T>& Cached()
    {
        static sr::StaticRef<T> cached;
        return cached;
    }
};
} // namespace GameCore
