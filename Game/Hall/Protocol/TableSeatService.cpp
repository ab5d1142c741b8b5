/*
 * Builds the whole snapshot in one call and keeps nothing between calls. The room's chair count
 * decides how the argument is read, the users' chair ids fill the seat map, and the chairs missing
 * from that map become the free list.
 */
#include "Game/Hall/Protocol/TableSeatService.h"

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Hall/Protocol/RoomClient.h"

namespace GameHall
{
TableSeatService& TableSeatService::get_Instance()
{
    static TableSeatService service;
    return service;
}

std::optional<TableSeats> TableSeatService::GetSeats(int32_t table) const
{
    const sr::Ref<RoomClient> client = RoomClient::PeekInstance();
    const sr::Ref<GameCore::IRoomInfo> room = client ? client->get_Room() : nullptr;
    if (!room)
    {
        GameCore::Log("no table seats without a room", "TableSeatService");
        return std::nullopt;
    }
    const int32_t chairs = room->get_ChairCount();
    const bool oneTable = chairs == kOneTableChairs;
    // In a room of 180 chairs the argument is a chair, so GetSeats(57) reads the users of table 0
    // and stops at the one in chair 57.
    const sr::Ref<GameCore::UserArray> users = GameCore::UserList::get_Instance()->GetUsersOfTable(oneTable ? 0 : table);
    TableSeats seats;
    seats.Table = table;
    seats.RoomValues = {RoomWire::Value148(*room), RoomWire::Value152(*room), RoomWire::Value156(*room)};
    seats.ChairCount = chairs;
    if (users)
    {
        // Counts the whole list, so it can exceed the size of Seated.
        seats.UserCount = static_cast<int32_t>(users->Count());
        for (const sr::Ref<GameCore::IUserInfo>& user : *users)
        {
            const int32_t chair = user->get_ChairId();
            if (oneTable && chair != table)
                continue;
            seats.Seated.try_emplace(chair, user);
            if (oneTable)
                break;
        }
    }
    for (int32_t chair = 0; chair < chairs; ++chair)
        if (!seats.Seated.contains(chair))
            seats.FreeChairs.push_back(chair);
    return seats;
}
} // namespace GameHall
