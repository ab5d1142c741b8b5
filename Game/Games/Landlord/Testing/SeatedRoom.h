#pragma once
// Three players at one table of a three-chair room, entered through the room's user list over a
// connection that keeps the requests: user ids from `firstUserId` by chair, balances 1000 by
// chair, names "Player<chair>", chair 0 with the figure flag; the signed-in user at `own`.
#include <string>

#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"

namespace Landlord::Testing
{
struct SeatedRoom
{
    SeatedRoom(int32_t firstUserId, int32_t table, int32_t own)
    {
        for (int32_t chair = 0; chair < 3; ++chair)
        {
            const sr::Ref<GameCore::UserData> user = sr::New<GameCore::UserData>();
            user->set_UserId(firstUserId + chair);
            user->set_TableId(uint8_t(table));
            user->set_ChairId(uint8_t(chair));
            user->set_Balance(1000 * (chair + 1));
            user->set_NickName(sr::String::FromUtf8("Player" + std::to_string(chair)));
            user->set_PortraitFlag(uint8_t(chair == 0 ? 1 : 0));
            users.push_back(user);
        }
        GameCore::CurrentUser::get_Instance()->set_UserData(users[size_t(own)]);
        GameCore::RoomRecord record{};
        record.chairCount = 3;
        record.tableCount = 10;
        connection->Room = GameCore::RoomInfo::FromRecord(record);
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Enter();
        for (const sr::Ref<GameCore::UserData>& user : users)
            GameCore::UserList::get_Instance()->AddOrUpdate(user);
    }
    ~SeatedRoom()
    {
        GameCore::UserList::get_Instance()->Clear();
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
    }
    SeatedRoom(const SeatedRoom&) = delete;
    SeatedRoom& operator=(const SeatedRoom&) = delete;

    sr::Vector<sr::Ref<GameCore::UserData>> users;
    sr::Ref<SentRequests> connection = sr::New<SentRequests>();
};
} // namespace Landlord::Testing
