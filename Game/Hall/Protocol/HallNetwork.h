#pragma once
// The main thread's frame step of the hall's connections: pumps the hall client (and its entry
// client while it lives), the room client and the direct room client, those that exist.
#include <cstddef>

namespace GameHall
{
size_t PumpHallClients();
} // namespace GameHall
