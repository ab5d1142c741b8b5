#pragma once
// A snapshot of one table of the room the room client is in, for the hall's table view: which
// chairs are taken, by whom, and which are free. It reads the room record and the user list and
// sends nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Game/Core/Data/UserData.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"

namespace GameHall
{
struct TableSeats
{
    int32_t Table = 0;
    // The room record's values at offsets 148, 152 and 156.
    std::array<int32_t, 3> RoomValues{};
    int32_t UserCount = 0;
    int32_t ChairCount = 0;
    // One user a chair (the first listed when two report the same chair).
    sr::Map<int32_t, sr::Ref<GameCore::IUserInfo>> Seated;
    // Ascending.
    std::vector<int32_t> FreeChairs;
};

class TableSeatService
{
public:
    // Rooms of this many chairs have one table; the number asked for is then a chair.
    static constexpr int32_t kOneTableChairs = 180;

    static TableSeatService& get_Instance();

    // None (and a log line) without a room client in a room.
    std::optional<TableSeats> GetSeats(int32_t table) const;
};
} // namespace GameHall
