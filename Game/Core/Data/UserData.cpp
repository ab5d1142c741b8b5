/*
 * Converts the records received from the server into user objects and keeps the player's own
 * state. A login reply goes through CurrentUser::Set, which builds both the user data and the
 * account details from it, while FromUserRecord makes a user from a user record. Texts are decoded
 * during the conversion, so the objects do not need the records afterwards.
 */
#include "Game/Core/Data/UserData.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameCore
{
// The span only refers to the field, so `field` must point to at least `length` readable bytes
// during the call.
Text RecordTextOf(const int8_t* field, size_t length)
{
    return sr::String::New(GamePlatform::MessageSerializer::BytesToString(std::span<const int8_t>(field, length)));
}

KV_REFLECT(IUserInfo, kCoreNamespace, "IUserInfo", kGameAssembly) {}

KV_REFLECT(UserData, kCoreNamespace, "UserData", kGameAssembly)
{
    KV_F(m_NickName).Private();
    KV_F(m_AccountName).Private();
    KV_F(m_DetailText).Private();
    KV_F(m_Credential).Private();
    KV_F(m_PortraitUrl).Private();
}

// All texts start as empty strings, so a user made directly and filled in part has no null text.
UserData::UserData()
    : m_NickName(sr::String::Empty()), m_AccountName(sr::String::Empty()), m_DetailText(sr::String::Empty()),
      m_Credential(sr::String::Empty()), m_PortraitUrl(sr::String::Empty())
{
}

// Sets just what a login reply carries; table, chair and status, for example, keep their initial
// values.
sr::Ref<UserData> UserData::FromLoginReply(const LoginReplyRecord& reply)
{
    sr::Ref<UserData> user = sr::New<UserData>();
    user->m_UserId = reply.userId;
    user->m_FaceId = reply.faceId;
    user->m_PortraitFlag = reply.portraitFlag;
    user->m_Balance = reply.balance;
    user->m_SecondBalance = reply.secondBalance;
    user->m_Number16 = reply.number16;
    user->m_Number9 = reply.number9;
    user->m_Number5 = reply.number5;
    user->m_Number6 = reply.number6;
    user->m_AccountName = RecordText(reply.accountName);
    user->m_Credential = RecordText(reply.credential);
    user->m_NickName = RecordText(reply.nickName);
    user->m_PortraitUrl = RecordText(reply.portraitUrl);
    return user;
}

// Fills far more than the login conversion but does not include all of it: m_Credential and
// m_Number9 are set only from a login reply.
sr::Ref<UserData> UserData::FromUserRecord(const UserRecord& record)
{
    sr::Ref<UserData> user = sr::New<UserData>();
    user->m_UserId = record.userId;
    user->m_Amount3 = record.amount3;
    user->m_Extra1 = record.extra1;
    user->m_Extra2 = record.extra2;
    user->m_Balance = record.balance;
    user->m_SecondBalance = record.secondBalance;
    user->m_Number16 = record.number16;
    user->m_Number1 = record.number1;
    user->m_Number2 = record.number2;
    user->m_Number3 = record.number3;
    user->m_Number4 = record.number4;
    user->m_FaceId = record.faceId;
    user->m_TableId = record.tableId;
    user->m_ChairId = record.chairId;
    user->m_Status = record.status;
    user->m_Extra4 = record.extra4;
    user->m_Extra3 = record.extra3;
    user->m_PortraitFlag = record.portraitFlag;
    user->m_Number5 = record.number5;
    user->m_StateValue = record.stateValue;
    user->m_Number11 = record.number11;
    user->m_Amount4 = record.amount4;
    user->m_Number15 = record.number15;
    user->m_Number12 = record.number12;
    user->m_Number13 = record.number13;
    user->m_Number14 = record.number14;
    user->m_Amount5 = record.amount5;
    user->m_AccountName = RecordText(record.accountName);
    user->m_NickName = RecordText(record.nickName);
    user->m_PortraitUrl = RecordText(record.portraitUrl);
    return user;
}

KV_REFLECT(CurrentUser, kCoreNamespace, "CurrentUser", kGameAssembly)
{
    KV_F(m_UserData).Private();
    KV_F(m_AccountDetails).Private();
    KV_F(m_Spare).Private();
    KV_F(m_CurrentRoom).Private();
}

CurrentUser* CurrentUser::get_Instance()
{
    return &GamePlatform::Singleton<CurrentUser>::get_Instance();
}

// Puts new objects in place instead of updating the old ones, so a reference taken before this
// login still shows the earlier values. The current room is left as it was.
void CurrentUser::Set(const LoginReplyRecord& reply)
{
    m_LoginValue = reply.loginValue;
    m_UserData = UserData::FromLoginReply(reply);
    m_AccountDetails = AccountDetails::FromLoginReply(reply);
}

// Set and the setter below store nothing but AccountDetails in this field, which is what the cast
// counts on.
sr::Ref<AccountDetails> CurrentUser::get_AccountDetails()
{
    return sr::Cast<AccountDetails>(m_AccountDetails);
}

void CurrentUser::set_AccountDetails(sr::Ref<AccountDetails> details)
{
    m_AccountDetails = std::move(details);
}

// The setter accepts any IRoomInfo, so the cast goes to the interface and not to RoomInfo.
sr::Ref<IRoomInfo> CurrentUser::get_CurrentRoom()
{
    return sr::Cast<IRoomInfo>(m_CurrentRoom);
}

// Keeps a reference of its own: a room removed from RoomList stays the current one until another
// is set here.
void CurrentUser::set_CurrentRoom(sr::Ref<IRoomInfo> room)
{
    m_CurrentRoom = std::move(room);
}
} // namespace GameCore
