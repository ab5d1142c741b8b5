#pragma once
// The application root's least form: it sets the platform library's quitting flag before the
// application is asked to quit (and clears it on a restart); the singleton getters read that one
// flag and give nothing from then on.
#include <atomic>

#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameHall
{
class AppRoot
{
public:
    static bool IsQuitting() { return GamePlatform::ApplicationQuitState::quitting.load(std::memory_order_acquire); }
    static void SetQuitting(bool quitting)
    {
        GamePlatform::ApplicationQuitState::quitting.store(quitting, std::memory_order_release);
    }
};
} // namespace GameHall
