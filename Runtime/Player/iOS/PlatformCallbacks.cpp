/*
 * Collects platform events as atomic flags and turns them into script calls later. A Notify
 * function does no more than set its flag; DeliverPlatformCallbacks walks the flags in enum order,
 * lowers each raised one and passes it to Deliver. From there an event becomes a managed callback,
 * a pause message to the game objects, or a call to the installed authorisation function.
 */
#include "Runtime/Player/iOS/PlatformCallbacks.h"

#include <atomic>
#include <iterator>

#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Player/Loop/ManagedCallbacks.h"

namespace
{
// In delivery order.
enum PlatformEvent
{
    kDisplaysUpdated,
    kBannerWasClicked,
    kBannerWasLoaded,
    kBannerFailedToLoad,
    kInterstitialWasLoaded,
    kInterstitialWasViewed,
    kCameraAuthorizationResult,
    kWillPause,
    kWillResume,
    kPlatformEventCount,
};

// The script callbacks of the first six events.
constexpr ManagedCallback kScriptCallbacks[] = {
    kCallbackFireDisplaysUpdated,       kCallbackFireBannerWasClicked,      kCallbackFireBannerWasLoaded,
    kCallbackFireBannerFailedToLoad,    kCallbackFireInterstitialWasLoaded, kCallbackFireInterstitialWasViewed,
};
// Deliver indexes the array with the event itself, so the script events must come first in the
// enum and in the same order as here. An event added after them needs its own case in the switch.
static_assert(std::size(kScriptCallbacks) == kCameraAuthorizationResult);

std::atomic<bool> g_Raised[kPlatformEventCount];
std::atomic<AuthorizationResultDelivery> g_AuthorizationResultDelivery{nullptr};

void Raise(PlatformEvent event)
{
    g_Raised[event].store(true, std::memory_order_release);
}

void SendApplicationPause(bool paused)
{
    MessageData data = MessageData::Bool(paused);
    SendMessageToAllGameObjects(kOnApplicationPause, data);
}

void Deliver(PlatformEvent event)
{
    switch (event)
    {
        case kCameraAuthorizationResult:
            // The pointer is loaded once into a local, so the value tested is the value called
            // even if another one is stored meanwhile.
            if (AuthorizationResultDelivery delivery = g_AuthorizationResultDelivery.load())
                delivery();
            break;
        case kWillPause:
            SendApplicationPause(true);
            break;
        case kWillResume:
            SendApplicationPause(false);
            break;
        default:
            InvokeManagedCallback(kScriptCallbacks[event]);
            break;
    }
}
} // namespace

void NotifyDisplaysUpdated()
{
    Raise(kDisplaysUpdated);
}

void NotifyBannerWasClicked(void*)
{
    Raise(kBannerWasClicked);
}

void NotifyBannerWasLoaded(void*)
{
    Raise(kBannerWasLoaded);
}

void NotifyBannerFailedToLoad(void*)
{
    Raise(kBannerFailedToLoad);
}

void NotifyInterstitialWasLoaded(void*)
{
    Raise(kInterstitialWasLoaded);
}

void NotifyInterstitialWasViewed(void*)
{
    Raise(kInterstitialWasViewed);
}

void NotifyCameraAuthorizationResult()
{
    Raise(kCameraAuthorizationResult);
}

void NotifyWillPause()
{
    Raise(kWillPause);
}

void NotifyWillResume()
{
    Raise(kWillResume);
}

void DeliverPlatformCallbacks()
{
    // The exchange reads and lowers the flag in one step. With a separate read and write, a raise
    // falling between the two would be wiped out. Lowering comes before the delivery, so a raise
    // made during it survives.
    for (int32_t event = 0; event < kPlatformEventCount; ++event)
        if (g_Raised[event].exchange(false, std::memory_order_acq_rel))
            Deliver(PlatformEvent(event));
}

void SetAuthorizationResultDelivery(AuthorizationResultDelivery delivery)
{
    g_AuthorizationResultDelivery.store(delivery);
}
