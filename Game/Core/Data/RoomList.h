/*
 * Declares how the rest of the game sees a room and the list that holds the rooms. RoomInfo wraps
 * a copy of one received record behind the IRoomInfo interface, and RoomList stores and returns
 * rooms through that interface alone. Rooms are shared references: a value set on a room obtained
 * from the list changes the listed room as well.
 */
#pragma once
// The game rooms the hall offers: room records seen through `IRoomInfo`, listed by `RoomList`.
#include <cstdint>
#include <string>

#include "Game/Core/Data/HallRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GameCore
{
// Six values can be changed after creation, among them the game id and room id; the others are
// read only. RoomList relies on the room id, the game id and the private flag for its searches.
class IRoomInfo : public sr::Object
{
    KV_CLASS(IRoomInfo, sr::Object)
public:
    virtual int32_t get_Number1() = 0;
    virtual void set_Number1(int32_t value) = 0;
    virtual int32_t get_Number2() = 0;
    virtual void set_Number2(int32_t value) = 0;
    virtual int32_t get_GameId() = 0;
    virtual void set_GameId(int32_t value) = 0;
    virtual int32_t get_RoomId() = 0;
    virtual void set_RoomId(int32_t value) = 0;
    virtual int32_t get_Number5() = 0;
    virtual void set_Number5(int32_t value) = 0;
    virtual int32_t get_Number6() = 0;
    virtual void set_Number6(int32_t value) = 0;
    virtual int32_t get_Number7() = 0;
    virtual int32_t get_Number8() = 0;
    virtual int32_t get_ChairCount() = 0;
    virtual int32_t get_TableCount() = 0;
    virtual int32_t get_Capacity() = 0;
    virtual int32_t get_Number11() = 0;
    virtual sr::Ref<sr::String> get_Text1() = 0;
    virtual sr::Ref<sr::String> get_Text2() = 0;
    virtual int32_t get_RuleFlags() = 0;
    virtual int32_t get_Number13() = 0;
    virtual int32_t get_Number14() = 0;
    virtual int32_t get_Number15() = 0;
    virtual int32_t get_Number16() = 0;
    virtual bool get_IsPrivate() = 0;
    virtual std::string Describe() = 0;
};

// Numbers are read from and written to the copied record directly, so there is no second copy to
// keep in step. The texts are the exception: they are held as decoded strings.
class RoomInfo final : public IRoomInfo
{
    KV_CLASS(RoomInfo, IRoomInfo)
public:
    static sr::Ref<RoomInfo> FromRecord(const RoomRecord& record);

    int32_t get_Number1() override { return m_Record.number1; }
    void set_Number1(int32_t value) override { m_Record.number1 = value; }
    int32_t get_Number2() override { return m_Record.number2; }
    void set_Number2(int32_t value) override { m_Record.number2 = value; }
    int32_t get_GameId() override { return m_Record.gameId; }
    void set_GameId(int32_t value) override { m_Record.gameId = value; }
    int32_t get_RoomId() override { return m_Record.roomId; }
    void set_RoomId(int32_t value) override { m_Record.roomId = value; }
    int32_t get_Number5() override { return m_Record.number5; }
    void set_Number5(int32_t value) override { m_Record.number5 = value; }
    int32_t get_Number6() override { return m_Record.number6; }
    void set_Number6(int32_t value) override { m_Record.number6 = value; }
    int32_t get_Number7() override { return m_Record.number7; }
    int32_t get_Number8() override { return m_Record.number8; }
    int32_t get_ChairCount() override { return m_Record.chairCount; }
    int32_t get_TableCount() override { return m_Record.tableCount; }
    // Worked out on each call and not stored: 4 chairs at each of 25 tables give 100.
    int32_t get_Capacity() override { return m_Record.chairCount * m_Record.tableCount; }
    int32_t get_Number11() override { return m_Record.number11; }
    sr::Ref<sr::String> get_Text1() override { return m_Text1; }
    sr::Ref<sr::String> get_Text2() override { return m_Text2; }
    int32_t get_RuleFlags() override { return m_Record.ruleFlags; }
    int32_t get_Number13() override { return m_Record.number13; }
    int32_t get_Number14() override { return m_Record.number14; }
    int32_t get_Number15() override { return m_Record.number15; }
    int32_t get_Number16() override { return m_Record.number16; }
    // Exactly 1 means private; 0, 2 or any other value counts as public.
    bool get_IsPrivate() override { return m_Record.privateFlag == 1; }
    std::string Describe() override;

private:
    // The kept numbers, where the record holds them (texts decoded once).
    RoomRecord m_Record{};
    // Empty strings to begin with, so that a room not made by FromRecord has no null text.
    sr::Ref<sr::String> m_Text1 = sr::String::Empty();
    sr::Ref<sr::String> m_Text2 = sr::String::Empty();
};

using RoomCallback = sr::Func<void(sr::Ref<IRoomInfo>, int32_t)>;

// Room ids are unique here as long as nobody changes the id of a listed room: Update skips an id
// that is already present, and Replace swaps a room for one with the same id. Neither takes a null
// room, since both read its id first.
class RoomList final : public sr::Object
{
    KV_CLASS(RoomList, sr::Object)
public:
    // The caller does not own the shared list. The constructor is public as well, so a separate
    // list can be made.
    static RoomList* get_Instance();
    RoomList();

    int32_t get_Count() { return m_Rooms->Count(); }
    int32_t CountPublicRooms();
    sr::Ref<IRoomInfo> GetAt(int32_t index);
    // Appends a room whose id is not listed yet; a listed room stays as it is.
    void Update(sr::Ref<IRoomInfo> room);
    // Replaces the listed room of the same id.
    void Replace(sr::Ref<IRoomInfo> room);
    // Negative when no room has this id. The index holds until the next removal or Clear.
    int32_t FindIndex(int32_t roomId);
    sr::Ref<IRoomInfo> GetRoom(int32_t roomId);
    int32_t FindIndexByGameId(int32_t gameId);
    sr::Ref<IRoomInfo> GetFirstRoomOfGame(int32_t gameId);
    // Null if the game has no rooms or just private ones.
    sr::Ref<IRoomInfo> FindPublicRoom(int32_t gameId) { return FindRoomOfGame(gameId, false); }
    bool HasPublicRoom(int32_t gameId) { return FindPublicRoom(gameId) != nullptr; }
    sr::Ref<IRoomInfo> FindPrivateRoom(int32_t gameId) { return FindRoomOfGame(gameId, true); }
    bool HasPrivateRoom(int32_t gameId) { return FindPrivateRoom(gameId) != nullptr; }
    // Goes by id, not by object: a different room object with the same id removes the listed one.
    // The room must not be null.
    void Remove(IRoomInfo* room) { RemoveById(room->get_RoomId()); }
    void RemoveById(int32_t roomId);
    void ForEach(RoomCallback* callback);
    void Clear() { m_Rooms->Clear(); }

private:
    // Returns the first room that matches both the game and the private flag; the public and
    // private lookups above differ only in the flag they pass.
    sr::Ref<IRoomInfo> FindRoomOfGame(int32_t gameId, bool isPrivate);
    sr::Ref<sr::List<sr::Ref<IRoomInfo>>> m_Rooms;
};
} // namespace GameCore
