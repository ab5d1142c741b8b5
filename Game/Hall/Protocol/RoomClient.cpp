/*
 * Holds the link to one room: it connects to the room's address, logs in when the link is up, and
 * passes incoming messages to the attached game or posts them as events. The usual path is
 * SetRoom, ConnectRoom, OnConnectionChanged, OnReady, SendRoomLogin and then OnLoginReply. The
 * room record has to be set before connecting, and the server address before the login.
 * `m_ClosedByClient` links Close to OnConnectionChanged, so a link closed on purpose is not
 * reported as lost.
 */
#include "Game/Hall/Protocol/RoomClient.h"

#include <algorithm>
#include <stdexcept>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Hall/Protocol/ClientInstance.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallVoice.h"
#include "Game/Hall/Protocol/HallWire.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Platform/Bridge/VoiceMessages.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kRoomClientTag = "RoomClient";
constexpr int32_t kRoomLoginSub = 5;
// Subs count within their main, so the same number names different messages: 1 is the room text,
// the table chat and a status message, depending on the main it is sent under.
constexpr int32_t kRoomTextSub = 1;
constexpr int32_t kRoomDataSub = 2;
constexpr int32_t kLeaveSub = 3;
constexpr int32_t kTableChatSub = 1;
constexpr int32_t kStatusSub1 = 1;
constexpr int32_t kStatusSub2 = 2;
// With this param the refusal carries its own reason in the payload, which is why the text table
// below has no case for 8.
constexpr int32_t kRoomLoginFailParam = 8;
constexpr const char16_t* kRoomLoginAccepted = u"进入房间成功";
constexpr const char16_t* kRoomLoginComplete = u"房间信息接收完毕";
constexpr const char16_t* kRoomLoginReasonPrefix = u"进入房间失败：";
constexpr const char16_t* kRoomLoginDefault = u"进入房间失败";

// Params 2 and 3 share one text, and a number without a case, 8 among them, gets the general
// failure text.
std::u16string RoomLoginFailureText(int32_t param)
{
    switch (param)
    {
    case 2:
    case 3: return u"房间已满";
    case 4: return u"金币不足，无法进入房间";
    case 5: return u"金币过多，无法进入房间";
    case 6: return u"房间暂不开放";
    case 7: return u"帐号已被禁止进入房间";
    case 9: return u"您已在其他房间中";
    case 10: return u"房间密码错误";
    case 13: return u"房间正在维护";
    case 15: return u"等级不足，无法进入房间";
    case 16: return u"会员等级不足";
    case 18: return u"登录信息已过期，请重新登录";
    case 19: return u"网络异常，请重试";
    case 160: return u"比赛尚未开始";
    case 161: return u"比赛已经结束";
    case 162: return u"未报名比赛";
    default: return kRoomLoginDefault;
    }
}
} // namespace

KV_REFLECT(RoomClient, "Kolvi.Game.Hall", "RoomClient", GameCore::kGameAssembly)
{
    KV_F(m_Game).Private();
    KV_F(m_Room).Private();
}

sr::Ref<RoomClient> RoomClient::get_Instance()
{
    // Checked before the stored instance, so even an existing client is not returned while
    // quitting. Callers have to expect null.
    if (AppRoot::IsQuitting())
    {
        GameCore::Log("the room client is not made while the application quits", kRoomClientTag);
        return nullptr;
    }
    if (!ClientInstance<RoomClient>())
    {
        // Stored before the voice hooks are installed, so that PeekInstance already finds the
        // client when they are used.
        ClientInstance<RoomClient>() = sr::New<RoomClient>();
        // The peeking accessor is passed on purpose: a voice notice must not bring a client into
        // being.
        InstallVoiceNotice(&RoomClient::PeekInstance);
        HallVoice::Install();
    }
    return ClientInstance<RoomClient>();
}

void RoomClient::InstallVoiceNotice(sr::Ref<RoomClient> (*instance)())
{
    // Captures the accessor and not a client, so the current instance is looked up at each notice.
    // False tells the sender that nothing was sent because there is no connected client; true
    // means the message was handed to the link, not that it arrived.
    GamePlatform::VoiceNoticeSender::Install([instance](int32_t userNumber, int32_t voiceNumber) {
        const sr::Ref<RoomClient> client = instance();
        if (!client || !client->IsConnected())
            return false;
        client->SendVoice(userNumber, voiceNumber);
        return true;
    });
}

sr::Ref<RoomClient> RoomClient::PeekInstance() { return ClientInstance<RoomClient>(); }

void RoomClient::DisposeInstance() { DisposeClientInstance<RoomClient>(); }

// Adds the login reply handler on top of the shared groups. A client built through the kind
// constructor alone does not get it.
RoomClient::RoomClient() : RoomClient(ClientKind::Room)
{
    RegisterMainHandler(kLoginMain, Bind(&RoomClient::OnLoginReply));
}

// The kind is cast by number, so both ClientKind enums must keep the same values.
RoomClient::RoomClient(ClientKind kind) : NetClient(static_cast<GamePlatform::ClientKind>(kind))
{
    RegisterTableEvents();
    RegisterUserEvents();
    // A second run of a group adds nothing: the registry keeps each pair's first handler and logs
    // the refusal.
    RegisterTableEvents();
    RegisterRelay();
    RegisterMain107();
    RegisterTableEvents2();
    RegisterNotices();
    RegisterRoomChat();
}

RoomClient::~RoomClient() { NetClient::Dispose(); }

// Drops the room record but leaves `m_HasRoom` set, so that flag alone does not prove there is a
// room; ConnectRoom and SendRoomLogin test both.
void RoomClient::Dispose()
{
    m_Room = nullptr;
    NetClient::Dispose();
}

// The lambda holds a bare `this`, which fits handlers registered on this same client but none that
// could outlive it.
GamePlatform::MessageHandler RoomClient::Bind(void (RoomClient::*handler)(const GamePlatform::NetMessage&))
{
    return [this, handler](const GamePlatform::NetMessage& message) { (this->*handler)(message); };
}

// Room text and data are registered by pair because room chat shares their main. The game's main
// is taken whole and sorted by sub in OnGameMessage.
void RoomClient::RegisterRelay()
{
    RegisterHandler(kRoomMain, kRoomTextSub, Bind(&RoomClient::OnRoomText));
    RegisterHandler(kRoomMain, kRoomDataSub, Bind(&RoomClient::OnRoomData));
    RegisterMainHandler(kGameMainId, Bind(&RoomClient::OnGameMessage));
}

void RoomClient::RegisterMain107() { RegisterMainHandler(kMain107, Bind(&RoomClient::OnMain107)); }

void RoomClient::RegisterNotices()
{
    RegisterHandler(kNoticeMain, 0, Bind(&RoomClient::OnNoticeText));
    RegisterHandler(kNoticeMain, 1, Bind(&RoomClient::OnNoticeValue));
    // The status notice is also the seat flag's answer: both come from the wire constants file.
    static_assert(HallWire::kSeatFlagMain == kNoticeMain && HallWire::kSeatFlagAnswerSub == 2 &&
                  HallWire::kSeatFlagAnswerSize == int32_t(sizeof(MSG_GP_S_NOTICE_STATE)));
    RegisterHandler(HallWire::kSeatFlagMain, HallWire::kSeatFlagAnswerSub, Bind(&RoomClient::OnNoticeState));
    RegisterHandler(kNoticeMain, 3, Bind(&RoomClient::OnNoticePair));
}

void RoomClient::RegisterRoomChat() { RegisterHandler(kRoomMain, kRoomChatSub, Bind(&RoomClient::OnRoomChat)); }

// A null room clears the record and nothing else: the kind word of the last room stays.
void RoomClient::SetRoom(sr::Ref<GameCore::IRoomInfo> room)
{
    m_Room = room;
    if (!room)
        return;
    m_HasRoom = true;
    m_RoomKindWord = RoomWire::KindWord(*room);
}

void RoomClient::ConnectRoom()
{
    m_ClosedByClient = false;
    if (!m_HasRoom || !m_Room)
    {
        GameCore::Log("no room to connect to", kRoomClientTag);
        return;
    }
    // Address and port come from the room record, and `m_HasServer` is set with them because
    // SendRoomLogin refuses to run without it. This must come before Connect.
    SetServer(GameCore::Utf8(m_Room->get_Text1().Get()), RoomWire::Port(*m_Room));
    m_HasServer = true;
    NetClient::Connect();
    // A pending notice belongs to the earlier connection, so it is not carried into this one.
    m_PendingNotice = false;
    m_ClosedByClient = false;
}

// The order matters, as ConnectRoom reads the address from the record just set. With a null room
// it logs and does not connect.
void RoomClient::SetRoomAndConnect(sr::Ref<GameCore::IRoomInfo> room)
{
    SetRoom(std::move(room));
    ConnectRoom();
}

// Connects again to the address set last. The flag is cleared first, or a failure of the new link
// would pass for the client's own close and go unreported.
void RoomClient::Connect()
{
    m_ClosedByClient = false;
    NetClient::Connect();
}

// Runs from OnReady once the link is up. Without a room or a server address it logs the reason and
// sends nothing.
void RoomClient::SendRoomLogin()
{
    if (!m_HasRoom || !m_Room)
    {
        GameCore::Log("room login without a room", kRoomClientTag);
        return;
    }
    if (!m_HasServer)
    {
        GameCore::Log("room login before a server address was set", kRoomClientTag);
        return;
    }
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    MSG_GP_C_ROOM_LOGIN_REQ record{};
    record.RoomId = RoomWire::RoomId(*m_Room);
    // Without a current user the login still goes out, with user number 0 and the digest field
    // left zeroed.
    record.UserId = me ? me->get_UserId() : 0;
    const sr::Ref<sr::String> digest = me ? me->get_Credential() : nullptr;
    // A digest that can't be copied into its field stops the login; no incomplete record is sent.
    if (digest && !CopyText(record.PasswordDigest, digest->View()))
        return;
    SendStruct(kLoginMain, kRoomLoginSub, record);
    GameCore::Log("room login at " + GameCore::Utf8(m_Room->get_Text1().Get()) + ":" + std::to_string(RoomWire::Port(*m_Room)) +
                      ", user " + std::to_string(record.UserId) + ", room " + std::to_string(record.RoomId),
                  kRoomClientTag);
}

void RoomClient::Close()
{
    GameCore::Log("the room is left from the client's side", kRoomClientTag);
    // Set before the link is closed, because OnConnectionChanged reads it when the link goes down
    // and then posts no closed event.
    m_ClosedByClient = true;
    m_IsLoggedIn = false;
    NetClient::Close();
    // The users and table states describe the room being left, so they are emptied to keep them
    // out of the next one.
    GameCore::UserList::get_Instance()->Clear();
    GameCore::TableStates::get_Instance()->Clear();
}

// On success the login is sent before the event is posted, so listeners hear of the connection
// when the request is already on its way. On failure the event alone is posted.
void RoomClient::OnReady(bool ok)
{
    if (ok)
        SendRoomLogin();
    PostConnectionEvent<GameCore::ConnectionResultEvent>(ok, Kind());
}

void RoomClient::OnConnectionChanged(bool connected)
{
    // After Close, the drop ends here with a log line. A drop that the client did not ask for goes
    // on and posts the event with false.
    if (m_ClosedByClient && !connected)
    {
        GameCore::Log("the link closed by the client is down", kRoomClientTag);
        m_ClosedByClient = false;
        return;
    }
    if (connected)
        GameCore::Log("room link up", kRoomClientTag);
    // The mark covers one change of the link: after this, a later drop is reported again.
    m_ClosedByClient = false;
    // The event is posted for a link going up as well, and its first value tells which. Going up
    // then leads through OnReady to the login and a second event.
    PostConnectionEvent<GameCore::ConnectionClosedEvent>(connected, Kind());
    if (connected)
        OnReady(true);
}

void RoomClient::OnLoginReply(const GamePlatform::NetMessage& message)
{
    GameCore::Log("room login reply " + std::to_string(message.SubId()) + "/" + std::to_string(message.Param()), kRoomClientTag);
    bool success = false;
    bool finished = false;
    std::u16string text;
    switch (message.SubId())
    {
    // Sub 2 accepts the login and sets the logged-in flag, but leaves `finished` false, since the
    // room's data is still to come.
    case 2:
        success = true;
        text = kRoomLoginAccepted;
        m_IsLoggedIn = true;
        break;
    case 3:
        if (message.Param() == kRoomLoginFailParam)
        {
            const auto reason = GamePlatform::MessageSerializer::BytesToStruct<MSG_GP_S_ROOM_LOGIN_FAIL>(message.Payload());
            // The exception leaves the method before the event is posted, so listeners get no
            // result for such a reply.
            if (!reason)
                throw std::runtime_error("the room's refusal carries no reason record");
            text = kRoomLoginReasonPrefix + GamePlatform::MessageSerializer::BytesToString(reason->Reason);
        }
        else
            text = RoomLoginFailureText(message.Param());
        break;
    // Sub 4 ends the login. A login that gets both replies therefore posts two successful events,
    // the first with Finished false and the second with true.
    case 4:
        success = true;
        finished = true;
        text = kRoomLoginComplete;
        break;
    // Other subs still post an event, as a failure with an empty text.
    default:
        break;
    }
    const sr::Ref<RoomLoginResultEvent> event = sr::New<RoomLoginResultEvent>(success, sr::String::New(text));
    event->Finished = finished;
    PostIfDispatcherExists(event);
}

// Guards the uses of `m_Game`. A miss is logged with the call stack, which shows which message
// found no game.
bool RoomClient::HasGame()
{
    if (m_Game)
        return true;
    GameCore::LogWithStack("no game is attached to the room client", kRoomClientTag);
    return false;
}

// Sends bytes that the caller has already laid out, under a header carrying this client's tag.
void RoomClient::SendMain(int32_t mainId, int32_t subId, std::span<const uint8_t> record)
{
    SendFrame(GamePlatform::MessageHeader{0, mainId, subId, 0, ClientTag()}, record);
}

void RoomClient::LeaveRoom() { NetClient::SendEmpty(kRoomMain, kLeaveSub); }

// Incoming messages under this same pair go to the game's OnFrameMessage.
void RoomClient::RequestGameStatus() { NetClient::SendEmpty(kGameMainId, kStatusSub1); }

void RoomClient::SendRoomTextRequest()
{
    const MSG_GP_C_ROOM_TEXT_REQ record{static_cast<uint8_t>(IsKindBit2() ? 1 : 0)};
    GameCore::Log("room text request " + std::to_string(record.KindBit2), kRoomClientTag);
    SendStruct(kRoomMain, kRoomTextSub, record);
}

// A null text is sent as an empty one.
void RoomClient::SendChat(sr::String* text, int32_t a, int32_t b, bool roomWide)
{
    SendChatText(text ? std::u16string(text->View()) : std::u16string(), a, b, roomWide);
}

void RoomClient::SendChatText(const std::u16string& text, int32_t first, int32_t second, bool roomWide)
{
    MSG_GP_CHAT record{};
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    record.SenderId = me ? me->get_UserId() : 0;
    record.First = first;
    record.Second = second;
    // Counts the encoded bytes, not the characters, so it can differ from the length of the
    // string.
    record.TextLength = static_cast<int16_t>(GamePlatform::MessageSerializer::StringToBytes(text).size());
    // If the text can't be copied into its field, the message is not sent at all.
    if (!CopyText(record.Text, text))
        return;
    // Main and sub are chosen together; a table chat's sub under the room's main would be a
    // different message.
    SendStruct(roomWide ? kRoomMain : kTableMain, roomWide ? kRoomChatSub : kTableChatSub, record);
}

// Voice travels under the game's main, so OnGameMessage has to pick it out on the receiving side.
void RoomClient::SendVoice(int32_t first, int32_t second)
{
    GameCore::Log("voice message sent", kRoomClientTag);
    SendStruct(kGameMainId, kVoiceSub, MSG_GP_VOICE{first, second});
}

// Subs differ by direction: the pair goes out under 0 but comes in under 3, while an incoming 0 is
// the notice text.
void RoomClient::SendNoticePair(uint8_t first, int32_t second)
{
    SendStruct(kNoticeMain, 0, MSG_GP_NOTICE_PAIR{0, first, second});
}

void RoomClient::SendNoticeValue(int32_t value) { SendStruct(kNoticeMain, 1, MSG_GP_C_NOTICE_VALUE{value}); }

void RoomClient::SendSeatFlag(bool flag)
{
    // Ties the record to the size in the wire constants, so a change to its layout stops the
    // build.
    static_assert(HallWire::kSeatFlagSize == int32_t(sizeof(MSG_GP_C_SEAT_FLAG)));
    SendStruct(HallWire::kSeatFlagMain, HallWire::kSeatFlagSub, MSG_GP_C_SEAT_FLAG{uint8_t(flag ? 1 : 0)});
}

void RoomClient::SendNoticeValue2(int32_t value)
{
    // Cleared before the checks, so the pending mark is gone even if no request follows.
    m_PendingNotice = false;
    // A missing room raises here, unlike in ConnectRoom and SendRoomLogin, which log and return.
    if (!m_Room)
        throw std::logic_error("the room notice request needs a room record");
    if (!RoomWire::NoticeEnabled(*m_Room))
        return;
    GameCore::Log("room notice request " + std::to_string(value), kRoomClientTag);
    SendStruct(kNoticeMain, 2, MSG_GP_C_NOTICE_VALUE2{value});
}

// Relay.

void RoomClient::OnGameMessage(const GamePlatform::NetMessage& message)
{
    // Voice is handled first because it needs no game; other messages are dropped when none is
    // attached.
    if (message.SubId() == kVoiceSub)
    {
        OnVoice(message);
        return;
    }
    if (!HasGame())
        return;
    // Subs 1 and 2 go to OnFrameMessage, and the remaining subs go to OnNetMessage unread.
    if (message.SubId() == kStatusSub1 || message.SubId() == kStatusSub2)
        m_Game->OnFrameMessage(message);
    else
        m_Game->OnNetMessage(message);
}

void RoomClient::OnVoice(const GamePlatform::NetMessage& message)
{
    GameCore::Log("voice message received", kRoomClientTag);
    const auto voice = GamePlatform::MessageSerializer::BytesToStruct<MSG_GP_VOICE>(message.Payload());
    if (!voice)
        return;
    GameCore::Log("voice " + std::to_string(voice->First) + " " + std::to_string(voice->Second), kRoomClientTag);
    PostValues<VoiceMessageEvent>({voice->First, voice->Second});
}

void RoomClient::OnRoomText(const GamePlatform::NetMessage& message)
{
    const std::span<const uint8_t> payload = message.Payload();
    const auto head = GamePlatform::MessageSerializer::BytesToStruct<MSG_GP_S_ROOM_TEXT_HEAD>(payload);
    if (!head)
        return;
    // Taking the rest requires a payload at least as long as the head, so the head check must stay
    // in front of it.
    const std::span<const uint8_t> rest = payload.subspan(sizeof(MSG_GP_S_ROOM_TEXT_HEAD));
    // Every byte after the head belongs to the text; no terminator is looked for.
    const std::u16string text = RestOfPayloadText(rest);
    GameCore::Log("room text " + std::to_string(head->First) + " " + std::to_string(head->Second) + " " +
                      std::to_string(head->Third) + " " + sr::Utf16ToUtf8(text),
                  kRoomClientTag);
    // The game takes the third number before the second: a head of 1, 2, 3 arrives as 1, 3, 2. The
    // string is held for this call, so a game that keeps the text needs its own reference.
    if (HasGame())
        m_Game->OnGameStatus(head->First, head->Third, head->Second, sr::String::New(text).Get());
}

void RoomClient::OnRoomData(const GamePlatform::NetMessage& message)
{
    // The game gets a view of the message's bytes, not a copy, and has to copy what it wants to
    // keep.
    if (HasGame())
        m_Game->OnPayload(message.Payload());
}

// Both chats share one record and one event; `roomWide` is what tells listeners where the text was
// said.
void RoomClient::PostChat(const GamePlatform::NetMessage& message, bool roomWide)
{
    const auto chat = GamePlatform::MessageSerializer::BytesToStruct<MSG_GP_CHAT>(message.Payload());
    if (!chat)
        return;
    PostValues<RoomChatEvent>({chat->SenderId, chat->First, chat->Second},
                              sr::String::New(GamePlatform::MessageSerializer::BytesToString(chat->Text)), roomWide);
}

void RoomClient::OnRoomChat(const GamePlatform::NetMessage& message) { PostChat(message, true); }

void RoomClient::OnTableChat(const GamePlatform::NetMessage& message)
{
    // A table chat that fails the size check posts no event.
    if (GamePlatform::MessageSerializer::CheckMessageSize<MSG_GP_CHAT>(message.PayloadLength()))
        PostChat(message, false);
}

void RoomClient::OnMain107(const GamePlatform::NetMessage& message)
{
    if (!HasGame())
        return;
    // The main's number is compared with the sub here: a message whose sub equals its main goes to
    // OnTableMessage, the others to OnNetMessage.
    if (message.SubId() == kMain107)
        m_Game->OnTableMessage(message);
    else
        m_Game->OnNetMessage(message);
}

// Room notices (main 181).

void RoomClient::OnNoticeText(const GamePlatform::NetMessage& message)
{
    const auto notice = SizedRecord<MSG_GP_S_NOTICE_TEXT>(message);
    if (!notice)
        return;
    const sr::Ref<sr::String> text = sr::String::New(GamePlatform::MessageSerializer::BytesToString(notice->Text));
    // A text that fills the field is logged but still delivered.
    if (std::ranges::find(notice->Text, int8_t{0}) == std::end(notice->Text))
        GameCore::Log("a room notice text fills its " + std::to_string(sizeof(notice->Text)) +
                          " bytes without a terminator; read within them",
                      kRoomClientTag);
    // Posted before the game is looked for, so listeners hear the notice even when no game is
    // attached.
    PostValues<RoomNoticeTextEvent>({notice->First, notice->Second}, text);
    if (!HasGame())
        return;
    // The notice call is the game's second interface; a game without it has nothing to hear.
    if (auto* handler = dynamic_cast<IGameNoticeHandler*>(m_Game.Get()))
        handler->OnNotice(notice->First, text.Get(), notice->Second);
}

void RoomClient::OnNoticeValue(const GamePlatform::NetMessage& message)
{
    if (const auto notice = SizedRecord<MSG_GP_S_NOTICE_VALUE>(message))
        PostValues<RoomNoticeValueEvent>({notice->Value});
}

void RoomClient::OnNoticeState(const GamePlatform::NetMessage& message)
{
    const auto notice = SizedRecord<MSG_GP_S_NOTICE_STATE>(message);
    if (!notice)
        return;
    // A flag of exactly 1 counts as set; 0 or 2 is passed on as false.
    PostValues<RoomNoticeStateEvent>({notice->Value}, nullptr, notice->Flag == 1);
}

void RoomClient::OnNoticePair(const GamePlatform::NetMessage& message)
{
    const auto notice = SizedRecord<MSG_GP_NOTICE_PAIR>(message);
    if (!notice)
        return;
    // Remembers the state of the latest pair: flag 1 marks a notice as pending and another value
    // clears the mark. SendNoticeValue2 and a new ConnectRoom clear it too.
    m_PendingNotice = notice->Flag == 1;
    PostValues<RoomNoticePairEvent>({notice->First, notice->Second}, nullptr, m_PendingNotice);
}
} // namespace GameHall
