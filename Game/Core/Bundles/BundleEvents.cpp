#include "Game/Core/Bundles/BundleEvents.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameCore
{
KV_REFLECT(BundleDownloadedEvent, kCoreNamespace, "BundleDownloadedEvent", kGameAssembly)
{
    KV_F(Name);
    KV_F(Success);
    KV_F(Failed);
    KV_F(StatusText);
    KV_F(Path);
    KV_F(Code);
}

void BundleDownloadedEvent::Post(const std::string& name, bool success, bool failed, const std::string& status,
                                 const std::string* path, int32_t code)
{
    sr::Ref<BundleDownloadedEvent> event = sr::New<BundleDownloadedEvent>();
    event->Name = sr::String::FromUtf8(name);
    event->Success = success;
    event->Failed = failed;
    event->StatusText = sr::String::FromUtf8(status);
    if (path)
        event->Path = sr::String::FromUtf8(*path);
    event->Code = code;
    PostContentEvent(event);
}

KV_REFLECT(BundleLoadedEvent, kCoreNamespace, "BundleLoadedEvent", kGameAssembly)
{
    KV_F(BundleName);
    KV_F(Success);
    KV_F(ErrorCode);
}

void BundleLoadedEvent::Post(const std::string& name, bool success, int32_t code)
{
    sr::Ref<BundleLoadedEvent> event = sr::New<BundleLoadedEvent>();
    event->BundleName = sr::String::FromUtf8(name);
    event->Success = success;
    event->ErrorCode = code;
    PostContentEvent(event);
}

std::string BundleLoadedEvent::DescribeFields()
{
    return Utf8(BundleName.Get()) + (Success ? " True " : " False ") + std::to_string(ErrorCode);
}

void PostContentEvent(sr::Ref<GameEvent> event)
{
    // The bus's own object may not be live (a test's bus is on no scene object): test the
    // reference, not the engine object.
    const sr::Ref<EventDispatcher> bus = GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance();
    if (bus.Get())
        bus->Post(std::move(event));
}

std::string BundleDownloadedEvent::DescribeFields()
{
    return Utf8(Name.Get()) + (Success ? " True " : " False ") + std::to_string(Code) + " " + Utf8(StatusText.Get());
}
} // namespace GameCore
