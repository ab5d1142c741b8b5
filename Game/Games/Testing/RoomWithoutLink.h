#pragma once
// Test support of the tables without a server: a room the room client knows without a link.
#include <cstdint>

#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"

namespace GameTables::Testing
{
// The player seated on the chair (255: none yet) of table 1 of an eight-chair room the room client
// knows without a link; the game entered next attaches to that room.
inline void SeatInRoomWithoutLink(int32_t userId, uint8_t chair)
{
    sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
    me->set_UserId(userId);
    me->set_TableId(1);
    me->set_ChairId(chair);
    GameCore::CurrentUser::get_Instance()->set_UserData(me);
    GameCore::RoomRecord record{};
    record.chairCount = 8;
    record.tableCount = 10;
    const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
    room->SetRoom(GameCore::RoomInfo::FromRecord(record));
    GameHall::GameSession::get_Instance()->set_Connection(room);
}
} // namespace GameTables::Testing
