#pragma once
// The one instance of a plain script class, made on first use under a lock and logged once. The
// class may keep its constructor non-public and name Singleton<T> a friend.
#include <mutex>
#include <string>

#include "Game/Platform/Threads/PlatformLog.h"
#include "Host/ScriptRuntime/Core/Object.h"

namespace GameCore
{
template<class T>
class Singleton
{
public:
    static T* get_Instance()
    {
        static std::once_flag once;
        static sr::StaticRef<T> instance;
        std::call_once(once, [] {
            instance = sr::New<T>();
            GamePlatform::WriteLog(GamePlatform::LogLevel::Info, "Singleton", std::string("Made: ") + T::Class().name);
        });
        return instance.Get();
    }
};
} // namespace GameCore
