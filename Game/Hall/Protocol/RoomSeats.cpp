// The room client's users, seats and table events (mains 101, 102 and 103 of the room server).
#include <stdexcept>

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Hall/Services/EnumTextCache.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Protocol/RoomClient.h"

namespace GameHall
{
namespace
{
// All requests and handlers in these sources log under this one tag.
constexpr std::string_view kRoomSeatsTag = "RoomClient";
// OnUserStoodUp and OnUserSeated compare the message parameter with these values and drop a
// message that carries another one, before its payload is read.
constexpr int32_t kStandUpParam = 50;
constexpr int32_t kSitParam = 50;
constexpr int32_t kSitParam2 = 69;
// The largest value a uint8_t holds, because SetSeat narrows table and chair to one byte. A real
// table or chair must therefore stay below 255 to be told apart from no seat.
constexpr int32_t kNoSeat = 255;
// The order of the status values matters: StandUp and CanCloseAtOnce test for `<=
// kStatusStanding`, so 2, 3, 20 and 21 all count as holding a seat, and 0 counts as standing.
constexpr int32_t kStatusStanding = 1;
constexpr int32_t kStatusSeated = 2;
constexpr int32_t kStatusReady = 3;
constexpr int32_t kStatusOffline = 20;
constexpr int32_t kStatusPlaying = 21;
const char16_t* const kTableStatesText = u"桌子状态已更新";

using GameCore::IUserInfo;

// The own user has a record here besides the one in UserList. Handlers that change the list's
// record therefore write the own one too when the message concerns this user. The result can be
// null, so callers test it or ask IsMe first.
sr::Ref<IUserInfo> Me() { return GameCore::CurrentUser::get_Instance()->get_UserData(); }
// False as long as there is no own user. A true result also means that Me() was not null, which is
// why the handlers dereference Me() right after it without a test of their own.
bool IsMe(int32_t userId)
{
    const sr::Ref<IUserInfo> me = Me();
    return me && me->get_UserId() == userId;
}

// The per-user values the table events write, under the names the core's user record gives them.
void SetSeat(IUserInfo& user, int32_t table, int32_t chair, int32_t status)
{
    user.set_TableId(static_cast<uint8_t>(table));
    user.set_ChairId(static_cast<uint8_t>(chair));
    user.set_Status(status);
}
void SetSeatValues(IUserInfo& user, int32_t first, int32_t second)
{
    user.set_Number12(first);
    user.set_Number9(second);
}
} // namespace

// Binds sub ids of the table main. The same numbers occur under the user and seat mains too, so a
// handler is identified by main and sub together. None of the ids here is used again in
// RegisterTableEvents2.
void RoomClient::RegisterTableEvents()
{
    RegisterHandler(kTableMain, 3, Bind(&RoomClient::OnReadyState));
    RegisterHandler(kTableMain, 4, Bind(&RoomClient::OnTableStarted));
    RegisterHandler(kTableMain, 6, Bind(&RoomClient::OnGameScore));
    RegisterHandler(kTableMain, 11, Bind(&RoomClient::OnUserValueC));
    RegisterHandler(kTableMain, 5, Bind(&RoomClient::OnTableEnded));
    RegisterHandler(kTableMain, 10, Bind(&RoomClient::OnUserScore));
    RegisterHandler(kTableMain, 1, Bind(&RoomClient::OnTableChat));
    RegisterHandler(kTableMain, 18, Bind(&RoomClient::OnUserValueD));
    RegisterHandler(kTableMain, 15, Bind(&RoomClient::OnUserLookup));
}

// Covers two mains: the user main for the lists and table states, the seat main for single users
// and their seats. Subs 1 and 2 of the seat main are also the ids that StandUp and SitDown send.
void RoomClient::RegisterUserEvents()
{
    // Both list messages have the same record layout and go to one handler. It merges records into
    // the list and does not clear it, so the two may come in either order.
    RegisterHandler(kUserMain, 1, Bind(&RoomClient::OnUserList));
    RegisterHandler(kUserMain, 2, Bind(&RoomClient::OnUserList));
    RegisterHandler(kUserMain, 3, Bind(&RoomClient::OnTableStates));
    RegisterHandler(kSeatMain, 13, Bind(&RoomClient::OnTableSnapshot));
    RegisterHandler(kSeatMain, 5, Bind(&RoomClient::OnUserEnter));
    RegisterHandler(kSeatMain, 6, Bind(&RoomClient::OnUserLeave));
    RegisterHandler(kSeatMain, 7, Bind(&RoomClient::OnUserStatus20));
    RegisterHandler(kSeatMain, 1, Bind(&RoomClient::OnUserStoodUp));
    RegisterHandler(kSeatMain, 2, Bind(&RoomClient::OnUserSeated));
    RegisterHandler(kSeatMain, 8, Bind(&RoomClient::OnSitFailed));
    RegisterHandler(kSeatMain, 16, Bind(&RoomClient::OnSeatNotice));
}

void RoomClient::RegisterTableEvents2()
{
    // The server's traffic decides which of these messages carries which notice.
    RegisterHandler(kTableMain, 17, Bind(&RoomClient::OnTableNoticeA));
    RegisterHandler(kTableMain, 19, Bind(&RoomClient::OnTableNoticeB));
    RegisterHandler(kTableMain, 20, Bind(&RoomClient::OnTableNoticeC));
    RegisterHandler(kTableMain, 21, Bind(&RoomClient::OnTableNoticeD));
    RegisterHandler(kTableMain, 22, Bind(&RoomClient::OnTableNoticeE));
    RegisterHandler(kTableMain, 23, Bind(&RoomClient::OnTableNoticeF));
    // The one notice of this group under the seat main. It has the same main and sub as the
    // request that SendMatchSignUp sends.
    RegisterHandler(kSeatMain, 24, Bind(&RoomClient::OnTableNoticeG));
    RegisterHandler(kTableMain, 25, Bind(&RoomClient::OnTableNoticeH));
}

// Users and seats.

void RoomClient::OnUserList(const GamePlatform::NetMessage& message)
{
    if (!message.HasPayload())
    {
        GameCore::Log("a user list without users", kRoomSeatsTag);
        return;
    }
    const auto records = GamePlatform::MessageSerializer::BytesToStructArray<MSG_GP_S_ROOM_USER>(message.Payload());
    if (!records)
        return;
    for (const MSG_GP_S_ROOM_USER& record : *records)
        GameCore::UserList::get_Instance()->AddOrUpdate(GameCore::UserData::FromUserRecord(record));
}

// Rebuilds the whole table state list from one byte per table. The message parameter gives the
// count and the position in the list is the table number: with a count of 3, bytes 0, 1 and 2
// become tables 0, 1 and 2.
void RoomClient::OnTableStates(const GamePlatform::NetMessage& message)
{
    const int32_t count = message.Param();
    GameCore::Log("table states of " + std::to_string(count) + " tables", kRoomSeatsTag);
    GameCore::TableStates* tables = GameCore::TableStates::get_Instance();
    // Needed because Add appends: without it the new states would follow the old ones and the
    // table numbers would no longer match their positions.
    tables->Clear();
    const std::span<const uint8_t> payload = message.Payload();
    for (int32_t table = 0; table < count; ++table)
    {
        // The count comes from the message and not from the payload, so it is checked before each
        // read. A payload that is too short ends the handler with an exception before the update
        // event is posted; bytes beyond the count are ignored.
        if (static_cast<size_t>(table) >= payload.size())
            throw std::out_of_range("the table states end before their count");
        tables->Add(static_cast<GameCore::TableState>(payload[table]));
    }
    PostIfDispatcherExists(sr::New<GameCore::RoomUserUpdatedEvent>(true, sr::String::New(kTableStatesText)));
}

// The payload is a run of int32 values: the table first, then three for each chair, namely the
// user id and two values for SetSeatValues. A room with 4 chairs needs 1 + 3 * 4 = 13 values.
void RoomClient::OnTableSnapshot(const GamePlatform::NetMessage& message)
{
    // The payload does not say how many chairs follow; the number comes from the room record, so
    // the message cannot be read without it.
    if (!m_Room)
        throw std::logic_error("a table snapshot needs the room record");
    const auto values = GamePlatform::MessageSerializer::BytesToStructArray<int32_t>(message.Payload());
    if (!values || values->empty())
        throw std::out_of_range("a table snapshot without its table");
    const int32_t table = (*values)[0];
    bool mine = false;
    const int32_t chairs = m_Room->get_ChairCount();
    for (int32_t chair = 0; chair < chairs; ++chair)
    {
        // The 1 skips the table number. Chair 0 starts at index 1, chair 2 at 3 * 2 + 1 = 7, and
        // its values are at 7, 8 and 9.
        const size_t at = static_cast<size_t>(3 * chair + 1);
        // Tests the last of the chair's three values, so the reads at `at`, `at + 1` and `at + 2`
        // are all covered. Chairs before the short one have already been applied when this throws.
        if (at + 2 >= values->size())
            throw std::out_of_range("the table snapshot ends before its chairs");
        const int32_t userId = (*values)[at];
        const sr::Ref<IUserInfo> user = GameCore::UserList::get_Instance()->GetUser(userId);
        // A chair whose id is not in the user list is passed over, and the chairs after it are
        // still read.
        if (!user)
            continue;
        SetSeat(*user, table, chair, kStatusSeated);
        SetSeatValues(*user, (*values)[at + 1], (*values)[at + 2]);
        GameCore::Log("table " + std::to_string(table) + " chair " + std::to_string(chair) + ": user " + std::to_string(userId),
                      kRoomSeatsTag);
        // The own record has to follow the list's record, since other methods take the own table
        // from Me().
        if (IsMe(userId))
        {
            const sr::Ref<IUserInfo> me = Me();
            me->set_TableId(static_cast<uint8_t>(table));
            me->set_ChairId(static_cast<uint8_t>(chair));
            SetSeatValues(*me, (*values)[at + 1], (*values)[at + 2]);
            mine = true;
        }
    }
    // Posted once after all chairs are applied, so a listener finds the seats in place. The flag
    // tells whether the own user sits at this table.
    PostValues<TableSnapshotEvent>({table}, nullptr, mine);
}

// The single-user form of OnUserList: one record, with the same conversion and merge, so a user
// who is already known is updated.
void RoomClient::OnUserEnter(const GamePlatform::NetMessage& message)
{
    if (const auto record = SizedRecord<MSG_GP_S_ROOM_USER>(message))
        GameCore::UserList::get_Instance()->AddOrUpdate(GameCore::UserData::FromUserRecord(*record));
}

void RoomClient::OnUserLeave(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_USER_LEFT>(message);
    if (!record)
        return;
    GameCore::UserList* users = GameCore::UserList::get_Instance();
    // Remove takes the user's record and not its id, so the record is looked up first. An unknown
    // id changes nothing.
    if (const sr::Ref<IUserInfo> user = users->GetUser(record->UserId))
        users->Remove(user.Get());
}

// Marks a user as offline but leaves the table and chair as they are, so the seat stays taken in
// the list.
void RoomClient::OnUserStatus20(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_USER_STATUS20>(message);
    if (!record)
        return;
    const sr::Ref<IUserInfo> user = GameCore::UserList::get_Instance()->GetUser(record->UserId);
    if (!user)
        return;
    user->set_Status(kStatusOffline);
    const sr::Ref<IUserInfo> me = Me();
    // The status is set for a user at any table, while the game hears just of users at the own
    // table.
    if (me && user->get_TableId() == me->get_TableId() && HasGame())
        m_Game->OnUserOffline(record->UserId);
}

// Handles a user leaving a seat. The list's record is set to no seat, while the game or the event
// still receives the table, chair and status of the message, so that they can tell which chair
// became free.
void RoomClient::OnUserStoodUp(const GamePlatform::NetMessage& message)
{
    if (message.Param() != kStandUpParam)
        return;
    const auto record = SizedRecord<MSG_GP_S_SEAT_CHANGE>(message);
    if (!record)
        return;
    // The own record takes the message's values as they are, and does so before the list lookup,
    // so it is updated even when the list does not hold the own user.
    if (IsMe(record->UserId))
        SetSeat(*Me(), record->Table, record->Chair, record->Status);
    GameCore::UserList* users = GameCore::UserList::get_Instance();
    const sr::Ref<IUserInfo> user = users->GetUser(record->UserId);
    if (!user)
        return;
    // Must come before RaiseChange, so that a listener reading the record finds the user without a
    // seat.
    SetSeat(*user, kNoSeat, kNoSeat, kStatusStanding);
    // The user stays in the list: Removed is just the kind of change that is announced here, and
    // OnUserLeave is what takes a record out.
    users->RaiseChange(GameCore::UserChangeKind::Removed, user.Get());
    // Either the game is called or the event is posted, not both. The event is the way out while
    // no game is set.
    if (m_Game)
        m_Game->OnUserStood(record->UserId, record->Table, record->Chair, record->Status);
    else
    {
        const sr::Ref<GameCore::UserStoodEvent> event = sr::New<GameCore::UserStoodEvent>();
        event->Set(record->UserId, record->Table, record->Chair, record->Status);
        PostIfDispatcherExists(event);
    }
}

// The counterpart of OnUserStoodUp, accepting two parameters, 50 and 69. Here both the own record
// and the list's record take the table, chair and status of the message.
void RoomClient::OnUserSeated(const GamePlatform::NetMessage& message)
{
    if (message.Param() != kSitParam && message.Param() != kSitParam2)
        return;
    const auto record = SizedRecord<MSG_GP_S_SEAT_CHANGE>(message);
    if (!record)
        return;
    if (IsMe(record->UserId))
        SetSeat(*Me(), record->Table, record->Chair, record->Status);
    GameCore::UserList* users = GameCore::UserList::get_Instance();
    if (const sr::Ref<IUserInfo> user = users->GetUser(record->UserId))
    {
        // Written before RaiseChange, so that listeners already see the new seat.
        SetSeat(*user, record->Table, record->Chair, record->Status);
        users->RaiseChange(GameCore::UserChangeKind::Added, user.Get());
    }
    GameCore::Log("user " + std::to_string(record->UserId) + " sat at " + std::to_string(record->Table) + "/" +
                      std::to_string(record->Chair) + ", status " + std::to_string(record->Status),
                  kRoomSeatsTag);
    // Reached for a user missing from the list too, unlike in OnUserStoodUp, which returns in that
    // case.
    if (m_Game)
        m_Game->OnUserSat(record->UserId, record->Table, record->Chair, record->Status);
    else
    {
        const sr::Ref<GameCore::UserSatEvent> event = sr::New<GameCore::UserSatEvent>();
        event->Set(record->UserId, record->Table, record->Chair, record->Status);
        PostIfDispatcherExists(event);
    }
}

// The reason comes in the message parameter and not in a record. It is boxed as a SitResult
// because the text lookup works on an enum object, and the event carries false together with the
// text found.
void RoomClient::OnSitFailed(const GamePlatform::NetMessage& message)
{
    const sr::Ref<sr::Object> code = sr::BoxValue(static_cast<GameCore::SitResult>(message.Param()));
    PostIfDispatcherExists(sr::New<GameCore::RoomMessageEvent>(false, EnumTextCache::GetText(code.Get())));
}

void RoomClient::OnSeatNotice(const GamePlatform::NetMessage& message)
{
    GameCore::Log("seat notice " + std::to_string(message.SubId()) + "/" + std::to_string(message.Param()), kRoomSeatsTag);
}

// Sends the wish for a seat and changes no user record. The seat is written when OnUserSeated
// receives the server's message, and a refusal arrives in OnSitFailed.
void RoomClient::SitDown(uint8_t table, uint8_t chair)
{
    // Remembered before the request goes out, so the value is there by the time an answer is
    // handled.
    m_RequestedTable = table;
    MSG_GP_C_SIT_REQ record{};
    record.Table = table;
    record.Chair = chair;
    SendStruct(kSeatMain, 2, record);
}

// True when no seat has to be given up first: there is no link, no own user, or a status of 0 or
// 1. An own user with status 2, 3, 20 or 21 on a live link makes it false.
bool RoomClient::CanCloseAtOnce()
{
    const sr::Ref<IUserInfo> me = Me();
    return !IsConnected() || !me || me->get_Status() <= kStatusStanding;
}

// Asks the server to free the own seat. The request has no payload, and the own record keeps its
// seat until OnUserStoodUp handles the message.
void RoomClient::StandUp()
{
    const sr::Ref<IUserInfo> me = Me();
    // Without an own user the status counts as 0, which falls under the not-seated case below, so
    // nothing is sent.
    const int32_t status = me ? me->get_Status() : 0;
    if (status <= kStatusStanding)
    {
        GameCore::Log("not seated (status " + std::to_string(status) + "); no stand-up", kRoomSeatsTag);
        return;
    }
    NetClient::SendEmpty(kSeatMain, 1);
}

void RoomClient::SendTableRequest() { NetClient::SendEmpty(kSeatMain, 11); }

void RoomClient::SendRoomValue(int32_t value) { SendStruct(kSeatMain, 27, MSG_GP_C_ROOM_VALUE_REQ{value}); }

void RoomClient::SendMatchSignUp(int32_t operation)
{
    const sr::Ref<IUserInfo> me = Me();
    GameCore::Log(operation == kMatchCancel ? "match sign-up cancel" : "match sign-up", kRoomSeatsTag);
    // The user id is sent as 0 when there is no own user. The operation is passed on unchanged;
    // kMatchCancel makes a difference just for the log line.
    SendStruct(kSeatMain, 24, MSG_GP_C_MATCH_SIGNUP_REQ{me ? me->get_UserId() : 0, operation});
}

// Table events.

void RoomClient::OnReadyState(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_READY_STATE>(message);
    if (!record)
        return;
    const sr::Ref<IUserInfo> user = GameCore::UserList::get_Instance()->FindInTable(record->Table, record->Chair);
    if (!user)
        return;
    // Ready of 1 gives status 3 and any other value gives 2, so taking back the readiness returns
    // the user to plain seated.
    user->set_Status(record->Ready == 1 ? kStatusReady : kStatusSeated);
    if (HasGame())
        m_Game->OnReadyChanged(user->get_TableId(), user->get_ChairId(), record->Ready == 1);
}

// The table number is the message parameter. Table state and user statuses are written first and
// the game is told last, so in OnGameStarted it finds the users with the playing status.
void RoomClient::OnTableStarted(const GamePlatform::NetMessage& message)
{
    const int32_t table = message.Param();
    GameCore::TableStates::get_Instance()->Set(table, GameCore::TableState::Playing);
    const sr::Ref<GameCore::UserArray> users = GameCore::UserList::get_Instance()->GetUsersOfTable(table);
    for (const sr::Ref<IUserInfo>& user : *users)
        user->set_Status(kStatusPlaying);
    if (HasGame())
        m_Game->OnGameStarted(table);
}

// Frees the table and tells the game; in rooms of certain kinds it also takes the users off their
// chairs.
void RoomClient::OnTableEnded(const GamePlatform::NetMessage& message)
{
    const int32_t table = message.Param();
    GameCore::TableStates::get_Instance()->Set(table, GameCore::TableState::Free);
    // Comes before the seats are cleared, so during OnGameEnded the users still carry their table
    // and chair.
    if (HasGame())
        m_Game->OnGameEnded(table);
    // In other rooms the users keep their seats and also their status, which changes with later
    // messages.
    if (!IsKindBit23Or20())
        return;
    const sr::Ref<GameCore::UserArray> users = GameCore::UserList::get_Instance()->GetUsersOfTable(table);
    // Works on the array fetched before the loop, because clearing a seat changes what a lookup by
    // table would find.
    for (const sr::Ref<IUserInfo>& user : *users)
        SetSeat(*user, kNoSeat, kNoSeat, kStatusStanding);
}

// The parameter selects the form. With 0 the record holds differences to add; with 10 it holds a
// new balance that replaces the old one; with 11 the own Amount3 is brought in line with the
// list's. Other parameters do nothing.
void RoomClient::OnGameScore(const GamePlatform::NetMessage& message)
{
    GameCore::UserList* users = GameCore::UserList::get_Instance();
    if (message.Param() == 0)
    {
        const auto score = SizedRecord<MSG_GP_S_GAME_SCORE>(message);
        // A record that cannot be read and an unknown user both end as a null user, so one test
        // covers them and `score` may be dereferenced after it.
        const sr::Ref<IUserInfo> user = score ? users->GetUser(score->UserId) : nullptr;
        if (!user)
            return;
        user->set_Amount3(user->get_Amount3() + score->AmountA);
        user->set_Balance(user->get_Balance() + score->AmountB);
        user->set_Counter1(user->get_Counter1() + score->Counter1);
        user->set_Counter2(user->get_Counter2() + score->Counter2);
        user->set_Counter3(user->get_Counter3() + score->Counter3);
        user->set_Counter4(user->get_Counter4() + score->Counter4);
        if (!IsMe(score->UserId))
            return;
        const sr::Ref<IUserInfo> me = Me();
        // Copies the new totals instead of adding the differences again, so the own record equals
        // the list's record even if it had fallen behind. With a list balance of 100 and a
        // difference of 20, both end at 120.
        me->set_Amount3(user->get_Amount3());
        me->set_Balance(user->get_Balance());
        me->set_Counter1(user->get_Counter1());
        me->set_Counter2(user->get_Counter2());
        me->set_Counter3(user->get_Counter3());
        me->set_Counter4(user->get_Counter4());
    }
    else if (message.Param() == 10 || message.Param() == 11)
    {
        const auto value = SizedRecord<MSG_GP_S_USER_VALUE64>(message);
        const sr::Ref<IUserInfo> user = value ? users->GetUser(value->UserId) : nullptr;
        if (!user)
            return;
        // With 11 the list's record is left as it is and serves as the source for the own record
        // further down.
        if (message.Param() == 10)
            user->set_Balance(value->Value);
        if (!IsMe(value->UserId))
            return;
        if (message.Param() == 10)
            Me()->set_Balance(value->Value);
        else
            Me()->set_Amount3(user->get_Amount3());
    }
}

// A shorter form of the parameter 0 case in OnGameScore: it adds the two amounts and leaves the
// counters alone. The own record again receives the totals.
void RoomClient::OnUserScore(const GamePlatform::NetMessage& message)
{
    const auto score = SizedRecord<MSG_GP_S_USER_SCORE>(message);
    const sr::Ref<IUserInfo> user = score ? GameCore::UserList::get_Instance()->GetUser(score->UserId) : nullptr;
    if (!user)
        return;
    user->set_Balance(user->get_Balance() + score->AmountB);
    user->set_Amount3(user->get_Amount3() + score->AmountA);
    if (!IsMe(score->UserId))
        return;
    Me()->set_Balance(user->get_Balance());
    Me()->set_Amount3(user->get_Amount3());
}

void RoomClient::OnUserValueC(const GamePlatform::NetMessage& message)
{
    const auto value = SizedRecord<MSG_GP_S_USER_VALUE>(message);
    const sr::Ref<IUserInfo> user = value ? GameCore::UserList::get_Instance()->GetUser(value->UserId) : nullptr;
    if (!user)
        return;
    // A running sum: 10 and a value of 5 give 15, and a negative value lowers it. The own record
    // adds the value to its own sum, where OnUserScore would copy the total.
    user->set_Number5(user->get_Number5() + value->Value);
    if (IsMe(value->UserId))
        Me()->set_Number5(Me()->get_Number5() + value->Value);
}

void RoomClient::OnUserValueD(const GamePlatform::NetMessage& message)
{
    const auto value = SizedRecord<MSG_GP_S_USER_VALUE>(message);
    // The value replaces the old face and keeps its low byte. The own record is not written here.
    if (const sr::Ref<IUserInfo> user = value ? GameCore::UserList::get_Instance()->GetUser(value->UserId) : nullptr)
        user->set_FaceId(static_cast<uint8_t>(value->Value));
}

void RoomClient::OnUserLookup(const GamePlatform::NetMessage& message)
{
    if (const auto lookup = SizedRecord<MSG_GP_S_USER_LOOKUP>(message))
        GameCore::UserList::get_Instance()->GetUser(lookup->UserId);
}

void RoomClient::OnTableNoticeA(const GamePlatform::NetMessage& message)
{
    // One field holding a nested record: handed on unread, as its bytes.
    const std::span<const uint8_t> payload = message.Payload();
    // Each byte becomes one int64 element, so a payload of 3 bytes gives 3 values. An empty
    // payload still posts the event, with an empty list.
    PostValues<TableNoticeAEvent>(std::vector<int64_t>(payload.begin(), payload.end()));
}

void RoomClient::OnTableNoticeB(const GamePlatform::NetMessage& message)
{
    const auto notice = SizedRecord<MSG_GP_S_TABLE_NOTICE>(message);
    if (!notice)
        return;
    const sr::Ref<IUserInfo> user = GameCore::UserList::get_Instance()->GetUser(notice->UserId);
    if (!user)
        return;
    // Runs the same writes on the list's record and, if the notice is about the own user, on the
    // own record. For anybody else the second entry is null and is skipped.
    for (const sr::Ref<IUserInfo>& target : {user, IsMe(notice->UserId) ? Me() : nullptr})
    {
        if (!target)
            continue;
        SetSeatValues(*target, notice->A, notice->B);
        target->set_Amount4(notice->X);
        // Stored one higher than it was sent, so an N of 0 becomes 1. The event below uses the
        // same raised number, which keeps record and event in agreement.
        target->set_Number15(notice->N + 1);
    }
    PostValues<TableNoticeBEvent>({notice->N + 1, notice->UserId, notice->A, notice->B}, sr::String::New(GamePlatform::MessageSerializer::BytesToString(notice->Text)));
}

void RoomClient::OnTableNoticeC(const GamePlatform::NetMessage&) { PostIfDispatcherExists(sr::New<GameCore::RoomNoticeCEvent>()); }

void RoomClient::OnTableNoticeD(const GamePlatform::NetMessage& message)
{
    // The result travels as the event's flag, true for 1 and false for any other value, while the
    // value is passed on in both cases.
    if (const auto notice = SizedRecord<MSG_GP_S_RESULT_VALUE>(message))
        PostValues<TableNoticeDEvent>({notice->Value}, nullptr, notice->Result == 1);
}

void RoomClient::OnTableNoticeE(const GamePlatform::NetMessage& message)
{
    const auto notice = SizedRecord<MSG_GP_S_USER_VALUES_EF>(message);
    if (!notice)
        return;
    const sr::Ref<IUserInfo> user = GameCore::UserList::get_Instance()->GetUser(notice->UserId);
    // An unknown user leaves both entries null, so no record is written, but the event after the
    // loop is still posted. OnTableNoticeB returns early in that case.
    for (const sr::Ref<IUserInfo>& target : {user, user && IsMe(notice->UserId) ? Me() : nullptr})
    {
        if (!target)
            continue;
        target->set_Number13(notice->ValueE);
        target->set_Number14(notice->ValueF);
    }
    PostValues<TableNoticeEEvent>({notice->UserId, notice->ValueE, notice->ValueF});
}

void RoomClient::OnTableNoticeF(const GamePlatform::NetMessage&) { PostIfDispatcherExists(sr::New<GameCore::RoomNoticeAEvent>()); }

void RoomClient::OnTableNoticeG(const GamePlatform::NetMessage&) { PostIfDispatcherExists(sr::New<GameCore::RoomNoticeBEvent>()); }

// Reads the same record as OnTableNoticeB and stores its A, B and N in the same way, but leaves
// Amount4 alone and posts no event.
void RoomClient::OnTableNoticeH(const GamePlatform::NetMessage& message)
{
    const auto notice = SizedRecord<MSG_GP_S_TABLE_NOTICE>(message);
    const sr::Ref<IUserInfo> user = notice ? GameCore::UserList::get_Instance()->GetUser(notice->UserId) : nullptr;
    if (!user)
        return;
    for (const sr::Ref<IUserInfo>& target : {user, IsMe(notice->UserId) ? Me() : nullptr})
    {
        if (!target)
            continue;
        SetSeatValues(*target, notice->A, notice->B);
        target->set_Number15(notice->N + 1);
    }
}
} // namespace GameHall
