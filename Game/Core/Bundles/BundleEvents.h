#pragma once
// The content events: a bundle download ended (0x80000006), a bundle load ended (0x80000007).
#include <cstdint>
#include <memory>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/GameEvent.h"

namespace GameCore
{
// Posts to the bus when there is one (none while the application quits).
void PostContentEvent(sr::Ref<GameEvent> event);

// A bus handler that calls the object's method while the object lives.
template <class T>
sr::Ref<EventCallback> WeakEventHandler(const std::shared_ptr<T>& object, void (T::*method)(GameEvent*))
{
    std::weak_ptr<T> weak = object;
    return EventCallback::FromLambda([weak, method](sr::Ref<GameEvent> event) {
        if (const auto self = weak.lock())
            ((*self).*method)(event.Get());
    });
}

class BundleDownloadedEvent final : public KeyedEvent<EventId, EventId::BundleDownloaded>
{
    KV_CLASS(BundleDownloadedEvent, GameEvent)
public:
    sr::Ref<sr::String> Name = sr::String::Empty();
    bool Success = false;
    bool Failed = false;
    sr::Ref<sr::String> StatusText = sr::String::Empty();
    // None when the bundle was already present.
    sr::Ref<sr::String> Path;
    int32_t Code = 0;

    static void Post(const std::string& name, bool success, bool failed, const std::string& status,
                     const std::string* path, int32_t code);
    void Dispose() override
    {
        Name = nullptr;
        StatusText = nullptr;
        Path = nullptr;
    }

protected:
    std::string DescribeFields() override;
};
// Code 0 also for a bundle that was already loaded; 1 the file could not be read; 2 no bundle
// could be made of the bytes.
class BundleLoadedEvent final : public KeyedEvent<EventId, EventId::BundleLoaded>
{
    KV_CLASS(BundleLoadedEvent, GameEvent)
public:
    sr::Ref<sr::String> BundleName = sr::String::Empty();
    bool Success = false;
    int32_t ErrorCode = 0;

    static void Post(const std::string& name, bool success, int32_t code);

protected:
    std::string DescribeFields() override;
};
} // namespace GameCore
