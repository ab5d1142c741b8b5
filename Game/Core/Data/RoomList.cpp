/*
 * Turns received room records into room objects and keeps them in one list in the order they were
 * added. Lookups walk that list from the front, by room id or by game id, so the earliest match
 * wins. A failed search gives a negative index or a null room, and changes aimed at an id that is
 * not listed do nothing.
 */
#include "Game/Core/Data/RoomList.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ListSearch.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameCore
{
KV_REFLECT(IRoomInfo, kCoreNamespace, "IRoomInfo", kGameAssembly) {}
KV_REFLECT(RoomInfo, kCoreNamespace, "RoomInfo", kGameAssembly)
{
    KV_F(m_Text1).Private();
    KV_F(m_Text2).Private();
}

// Both texts are decoded here once; the getters and Describe then use these strings and not the
// record's bytes.
sr::Ref<RoomInfo> RoomInfo::FromRecord(const RoomRecord& record)
{
    sr::Ref<RoomInfo> room = sr::New<RoomInfo>();
    room->m_Record = record;
    room->m_Text1 = RecordText(record.text1);
    room->m_Text2 = RecordText(record.text2);
    return room;
}

std::string RoomInfo::Describe()
{
    const RoomRecord& r = m_Record;
    return "room " + std::to_string(r.number1) + " " + std::to_string(r.number2) + " game " + std::to_string(r.gameId) +
           " id " + std::to_string(r.roomId) + " " + std::to_string(r.number6) + " chairs " +
           std::to_string(r.chairCount) + " tables " + std::to_string(r.tableCount) + " capacity " +
           std::to_string(get_Capacity()) + " \"" + Utf8(m_Text2.Get()) + "\" \"" + Utf8(m_Text1.Get()) + "\" " +
           std::to_string(r.number11) + " " + std::to_string(r.number16) + (get_IsPrivate() ? " private" : " public");
}

KV_REFLECT(RoomList, kCoreNamespace, "RoomList", kGameAssembly)
{
    KV_F(m_Rooms).Private();
}

RoomList* RoomList::get_Instance()
{
    return &GamePlatform::Singleton<RoomList>::get_Instance();
}

RoomList::RoomList() : m_Rooms(sr::New<sr::List<sr::Ref<IRoomInfo>>>()) {}

int32_t RoomList::CountPublicRooms()
{
    int32_t count = 0;
    for (const sr::Ref<IRoomInfo>& room : *m_Rooms)
        count += room->get_IsPrivate() ? 0 : 1;
    Log("Public rooms: " + std::to_string(count), "RoomList");
    return count;
}

// An index out of range gives null, which lets GetFirstRoomOfGame pass on the negative result of a
// failed search.
sr::Ref<IRoomInfo> RoomList::GetAt(int32_t index)
{
    return index < 0 || index >= m_Rooms->Count() ? nullptr : (*m_Rooms)[index];
}

void RoomList::Update(sr::Ref<IRoomInfo> room)
{
    if (FindIndex(room->get_RoomId()) >= 0)
        return;
    // Has to come before the move below, which empties `room`.
    Log("Room listed: " + room->Describe(), "RoomList");
    m_Rooms->Add(std::move(room));
}

// The new room takes over the old one's position; an unlisted id is ignored, not appended.
void RoomList::Replace(sr::Ref<IRoomInfo> room)
{
    const int32_t index = FindIndex(room->get_RoomId());
    if (index >= 0)
        (*m_Rooms)[index] = std::move(room);
}

int32_t RoomList::FindIndex(int32_t roomId)
{
    return IndexWhere(*m_Rooms, [roomId](const sr::Ref<IRoomInfo>& room) { return room->get_RoomId() == roomId; });
}

// A miss is logged, so use FindIndex to merely test whether a room is listed.
sr::Ref<IRoomInfo> RoomList::GetRoom(int32_t roomId)
{
    const int32_t index = FindIndex(roomId);
    if (index >= 0)
        return (*m_Rooms)[index];
    Log("No room with id " + std::to_string(roomId), "RoomList");
    return nullptr;
}

int32_t RoomList::FindIndexByGameId(int32_t gameId)
{
    return IndexWhere(*m_Rooms, [gameId](const sr::Ref<IRoomInfo>& room) { return room->get_GameId() == gameId; });
}

sr::Ref<IRoomInfo> RoomList::GetFirstRoomOfGame(int32_t gameId)
{
    return GetAt(FindIndexByGameId(gameId));
}

sr::Ref<IRoomInfo> RoomList::FindRoomOfGame(int32_t gameId, bool isPrivate)
{
    for (const sr::Ref<IRoomInfo>& room : *m_Rooms)
        if (room->get_GameId() == gameId && room->get_IsPrivate() == isPrivate)
            return room;
    return nullptr;
}

// Later rooms move down by one, so indexes obtained earlier no longer fit.
void RoomList::RemoveById(int32_t roomId)
{
    const int32_t index = FindIndex(roomId);
    if (index >= 0)
        m_Rooms->RemoveAt(index);
}

void RoomList::ForEach(RoomCallback* callback)
{
    // The count is read anew on each pass, so rooms that a callback appends are visited in the
    // same run.
    for (int32_t i = 0; i < m_Rooms->Count(); ++i)
        callback->Invoke((*m_Rooms)[i], i);
}
} // namespace GameCore
