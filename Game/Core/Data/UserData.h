#pragma once
// One user's record, the signed-in player's or a room user's, made from the login reply or from
// the room's user record. Other code reads and writes users only through `IUserInfo` and
// `IUserExtra`. `CurrentUser` holds the player's own record, account details and room.
#include <cstdint>

#include "Game/Core/Data/HallRecords.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GameCore
{
class AccountDetails;
class IRoomInfo;
using Text = sr::Ref<sr::String>;

// The plain properties of `IUserInfo` (a getter and a setter each over one field).
#define GAME_USER_INFO_PROPERTIES(X)                                                                              \
    X(int32_t, UserId) X(Text, NickName) X(Text, AccountName) X(Text, DetailText) X(int32_t, Number12)             \
    X(int32_t, Number5) X(int32_t, Number7) X(int32_t, Number6) X(int64_t, Amount3) X(Text, Credential)            \
    X(uint8_t, TableId) X(uint8_t, ChairId) X(int32_t, Status) X(int64_t, Balance) X(int64_t, SecondBalance)       \
    X(int64_t, ExtraValue) X(int32_t, Number4) X(int32_t, Number3) X(int32_t, Number2) X(int32_t, Number1)         \
    X(int32_t, Counter1) X(int32_t, Counter2) X(int32_t, Counter3) X(int32_t, Counter4) X(int64_t, Amount4)        \
    X(int32_t, Number15) X(int32_t, Number13) X(int32_t, Number14) X(int32_t, Number9)
// The properties of `IUserExtra`.
#define GAME_USER_EXTRA_PROPERTIES(X)                                                                             \
    X(int32_t, Number16) X(int32_t, Number17) X(int64_t, Spare2) X(int64_t, Spare1) X(int64_t, Amount5)            \
    X(Text, PortraitUrl) X(int64_t, Spare3)

#define GAME_DECLARE_ABSTRACT_PROPERTY(Type_, Name_)                                                              \
    virtual Type_ get_##Name_() = 0;                                                                              \
    virtual void set_##Name_(Type_ value) = 0;
#define GAME_DECLARE_FIELD_PROPERTY(Type_, Name_)                                                                 \
    Type_ get_##Name_() override { return m_##Name_; }                                                            \
    void set_##Name_(Type_ value) override { m_##Name_ = value; }

// A user as every other part of the game sees him.
class IUserInfo : public sr::Object
{
    KV_CLASS(IUserInfo, sr::Object)
public:
    GAME_USER_INFO_PROPERTIES(GAME_DECLARE_ABSTRACT_PROPERTY)
    virtual int32_t get_FaceId() = 0;
    virtual void set_FaceId(uint8_t value) = 0;
    // True only for the byte 1.
    virtual bool get_PortraitFlag() = 0;
    virtual void set_PortraitFlag(uint8_t value) = 0;
    // True unless the value is 1.
    virtual bool get_StateValue() = 0;
    // True only for the value 1.
    virtual bool get_Number10() = 0;
    virtual void set_Number10(int32_t value) = 0;
    virtual int32_t get_Number11() = 0;
    // A second property over `Number12`.
    virtual int32_t get_Number12Again() = 0;
    virtual void set_Number12Again(int32_t value) = 0;
};

class IUserExtra
{
public:
    virtual ~IUserExtra() = default;
    GAME_USER_EXTRA_PROPERTIES(GAME_DECLARE_ABSTRACT_PROPERTY)
};

class UserData final : public IUserInfo, public IUserExtra
{
    KV_CLASS(UserData, IUserInfo)
public:
    UserData();
    static sr::Ref<UserData> FromLoginReply(const LoginReplyRecord& reply);
    static sr::Ref<UserData> FromUserRecord(const UserRecord& record);

    GAME_USER_INFO_PROPERTIES(GAME_DECLARE_FIELD_PROPERTY)
    GAME_USER_EXTRA_PROPERTIES(GAME_DECLARE_FIELD_PROPERTY)
    int32_t get_FaceId() override { return m_FaceId; }
    void set_FaceId(uint8_t value) override { m_FaceId = value; }
    bool get_PortraitFlag() override { return m_PortraitFlag == 1; }
    void set_PortraitFlag(uint8_t value) override { m_PortraitFlag = value; }
    bool get_StateValue() override { return m_StateValue != 1; }
    bool get_Number10() override { return m_Number10 == 1; }
    void set_Number10(int32_t value) override { m_Number10 = value; }
    int32_t get_Number11() override { return m_Number11; }
    int32_t get_Number12Again() override { return m_Number12; }
    void set_Number12Again(int32_t value) override { m_Number12 = value; }

private:
#define GAME_DECLARE_FIELD(Type_, Name_) Type_ m_##Name_{};
    GAME_USER_INFO_PROPERTIES(GAME_DECLARE_FIELD)
    GAME_USER_EXTRA_PROPERTIES(GAME_DECLARE_FIELD)
#undef GAME_DECLARE_FIELD
    int32_t m_Extra1 = 0, m_Extra2 = 0, m_Extra3 = 0, m_Extra4 = 0;
    int32_t m_FaceId = 0;
    uint8_t m_PortraitFlag = 0;
    int32_t m_StateValue = 0;
    int32_t m_Number10 = 0;
    int32_t m_Number11 = 0;
};

// The signed-in player: his record, his account details and the room he is in.
class CurrentUser final : public sr::Object
{
    KV_CLASS(CurrentUser, sr::Object)
public:
    static CurrentUser* get_Instance();

    // The login reply: the login value, the player's record and his account details.
    void Set(const LoginReplyRecord& reply);
    sr::Ref<IUserInfo> get_UserData() { return m_UserData; }
    void set_UserData(sr::Ref<IUserInfo> user) { m_UserData = std::move(user); }
    sr::Ref<AccountDetails> get_AccountDetails();
    void set_AccountDetails(sr::Ref<AccountDetails> details);
    sr::Ref<IRoomInfo> get_CurrentRoom();
    void set_CurrentRoom(sr::Ref<IRoomInfo> room);
    bool get_LoggedIn() const { return m_LoggedIn; }
    void set_LoggedIn(bool loggedIn) { m_LoggedIn = loggedIn; }
    // The login reply's value at offset 1431; -1 until login.
    int32_t get_LoginValue() const { return m_LoginValue; }

private:
    sr::Ref<IUserInfo> m_UserData;
    sr::Ref<sr::Object> m_AccountDetails; // an AccountDetails
    sr::Ref<sr::Object> m_Spare;
    sr::Ref<sr::Object> m_CurrentRoom; // an IRoomInfo
    bool m_LoggedIn = false;
    int32_t m_LoginValue = -1;
};

// A code page 936 text field of a record, as a script text (up to its first zero byte).
template<size_t N>
Text RecordText(const int8_t (&field)[N]);
Text RecordTextOf(const int8_t* field, size_t length);
template<size_t N>
Text RecordText(const int8_t (&field)[N])
{
    return RecordTextOf(field, N);
}
} // namespace GameCore
