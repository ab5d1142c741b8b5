#pragma once
// The two clocks the hall's timers read: the engine's real time since start-up (unaffected by the
// time scale) and the local wall-clock time. Tests install their own; the product's are the
// engine's and the system's.
#include <chrono>
#include <cstdint>
#include <functional>

#include "Game/Hall/Protocol/HallEvents.h"

namespace GameHall::UI
{
class HallClocks
{
public:
    using RealTime = std::function<float()>;
    using LocalTime = std::function<std::chrono::system_clock::time_point()>;

    static float Real();
    static std::chrono::system_clock::time_point Local();
    // An empty function puts the product's clock back.
    static void Install(RealTime real, LocalTime local);

    // Wall-clock seconds counted from 0001-01-01 00:00: how the room schedule and the match view
    // hold a local date and time.
    static int64_t WallSeconds(const LocalDateTime& time);
    static LocalDateTime WallDate(int64_t seconds);
    // The local clock's time in wall-clock seconds.
    static int64_t LocalWallSeconds();
};
} // namespace GameHall::UI
