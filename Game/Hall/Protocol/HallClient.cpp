#include "Game/Hall/Protocol/HallClient.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Hall/Protocol/ClientInstance.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallQueryRecords.h"
#include "Game/Hall/Protocol/Main136Records.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Platform/Bridge/NativeBridge.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kHallClientTag = "HallClient";
constexpr int32_t kLogonSub = 1;
constexpr int32_t kLogonReplySub = 5;
constexpr int32_t kLogonReplySub2 = 6;
constexpr int32_t kLogonRefusedSub = 8;
constexpr int32_t kGameTypesSub = 1;
constexpr int32_t kGameKindsSub = 2;
constexpr int32_t kRoomListSub = 3;
constexpr int32_t kRoomCountsSub = 4;
constexpr int32_t kHallTextSub = 1;
constexpr int32_t kHallNumberSub = 1;
constexpr int32_t kNameValueSub = 0;
constexpr int32_t kNameValueOkParam = 1;
constexpr int32_t kRoomDetailSub = 0;
constexpr int32_t kCutRoomSub = 0;
constexpr int32_t kKindRequestSub = 0;
constexpr int32_t kKindReplySub = 1;
constexpr int32_t kNoteSub = 2;
constexpr int32_t kNoteReplySub = 3;
constexpr int32_t kNumberListsRequestSub = 4;
constexpr int32_t kNumberListsSub = 5;
constexpr int32_t kPushSixSub = 6;
constexpr int32_t kPushSevenSub = 7;
constexpr int32_t kChargedKind = 1;
constexpr int32_t kUnchargedKind = 6;
constexpr int32_t kExchangeDoneStatus = 1;
constexpr int32_t kLogonRetryLaterCode = 30;
constexpr const char16_t* kNoteRefusedText = u"提交失败";
constexpr const char16_t* kFormDoneText = u"提交成功";
constexpr const char16_t* kFormRefusedText = u"提交被拒绝";
constexpr const char16_t* kFormInvalidText = u"提交的内容有误";
constexpr int32_t kLogonFirstNumber = 4;
constexpr int32_t kLogonLastNumber = 5471;
constexpr const char16_t* kEntryOkText = u"已获得大厅服务器地址";
constexpr const char16_t* kEntryFailedText = u"无法连接入口服务器";
constexpr const char16_t* kLogonRefusedText = u"登录被服务器拒绝";

std::function<std::u16string()>& DeviceIdSource()
{
    static std::function<std::u16string()> source = [] { return GamePlatform::NativeBridge::get_Instance()->DeviceId; };
    return source;
}

GameCore::IUserExtra* SignedInUserWallet()
{
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    return dynamic_cast<GameCore::IUserExtra*>(user.Get());
}

// The points are 32-bit: a value from the wire beyond them is held at the nearest end.
void SetWalletPoints(GameCore::IUserExtra& wallet, int64_t points)
{
    wallet.set_Number16(static_cast<int32_t>(std::clamp<int64_t>(points, INT32_MIN, INT32_MAX)));
}

void SetSignedInBalances(int64_t gold, int64_t points)
{
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    if (!user)
        return;
    user->set_Balance(gold);
    if (auto* wallet = dynamic_cast<GameCore::IUserExtra*>(user.Get()))
        SetWalletPoints(*wallet, points);
}

// Two 32-bit words of a record, low first, as the signed 64-bit value they carry.
int64_t WideWords(const int32_t* low)
{
    return static_cast<int64_t>((uint64_t(uint32_t(low[1])) << 32) | uint32_t(low[0]));
}

// The same list key replaces the listed room; a new one is added.
void ListRoom(const sr::Ref<GameCore::RoomInfo>& room)
{
    GameCore::RoomList* rooms = GameCore::RoomList::get_Instance();
    if (rooms->FindIndex(room->get_RoomId()) >= 0)
        rooms->Replace(room);
    else
        rooms->Update(room);
}
} // namespace

int32_t CurrentUserId()
{
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    return user ? user->get_UserId() : 0;
}

KV_REFLECT(HallClient, "Kolvi.Game.Hall", "HallClient", GameCore::kGameAssembly)
{
    KV_F(m_RoomCountChanged).Private();
    KV_F(m_TextReceived).Private();
}

sr::Ref<HallClient> HallClient::get_Instance()
{
    if (AppRoot::IsQuitting())
    {
        GameCore::Log("the hall client is not made while the application quits", kHallClientTag);
        return nullptr;
    }
    if (!ClientInstance<HallClient>())
    {
        ClientInstance<HallClient>() = sr::New<HallClient>();
        HallConnection::SetInstance(sr::Ref<HallClient>(ClientInstance<HallClient>()));
    }
    return ClientInstance<HallClient>();
}

sr::Ref<HallClient> HallClient::PeekInstance() { return ClientInstance<HallClient>(); }

void HallClient::DestroyInstance()
{
    if (!ClientInstance<HallClient>())
        return;
    GameCore::Log("the hall client is destroyed", kHallClientTag);
    HallConnection::SetInstance(nullptr);
    DisposeClientInstance<HallClient>();
}

void HallClient::SetDeviceIdSource(std::function<std::u16string()> source)
{
    DeviceIdSource() = std::move(source);
}

HallClient::HallClient() : ServerClient(ClientKind::Hall, 1), m_Entry(std::make_unique<EntryClient>())
{
    m_Entry->AddEntryFinished([this](bool ok, const std::u16string& host, int32_t port) { OnEntryFinished(ok, host, port); });
    RegisterHandlers();
}

HallClient::~HallClient() { Dispose(); }

void HallClient::Dispose()
{
    ClearRoomCountListeners();
    ClearTextListeners();
    DisposeEntry();
    m_RetiredEntry.reset();
    NetClient::Dispose();
}

GamePlatform::MessageHandler HallClient::Bind(void (HallClient::*handler)(const GamePlatform::NetMessage&))
{
    return [this, handler](const GamePlatform::NetMessage& message) { (this->*handler)(message); };
}

void HallClient::RegisterHandlers()
{
    RegisterHandler(kListMain, kGameTypesSub, Bind(&HallClient::OnGameTypes));
    RegisterHandler(kListMain, kGameKindsSub, Bind(&HallClient::OnGameKinds));
    RegisterHandler(kListMain, kRoomCountsSub, Bind(&HallClient::OnRoomCounts));
    RegisterHandler(kListMain, kRoomListSub, Bind(&HallClient::OnRoomList));
    RegisterHandler(kHallTextMain, kHallTextSub, Bind(&HallClient::OnHallText));
    RegisterHandler(kHallNumberMain, kHallNumberSub, Bind(&HallClient::OnHallNumber));
    RegisterHandler(kQueryMain, kQueryTwoSub, Bind(&HallClient::OnQueryTwo));
    RegisterHandler(kQueryMain, kQueryOneSub, Bind(&HallClient::OnQueryOne));
    RegisterHandler(kLogonMain, kLogonReplySub, Bind(&HallClient::OnLogonReply));
    RegisterHandler(kLogonMain, kLogonReplySub2, Bind(&HallClient::OnLogonReply));
    RegisterHandler(kLogonMain, kLogonRefusedSub, Bind(&HallClient::OnLogonRefused));
    RegisterMainHandler(kAccountMain, Bind(&HallClient::OnAccountReply));
    RegisterHandler(kAccountStateMain, kNumberListsSub, Bind(&HallClient::OnNumberLists));
    RegisterHandler(kAccountStateMain, kKindReplySub, Bind(&HallClient::OnKindReply));
    RegisterHandler(kAccountStateMain, kNoteReplySub, Bind(&HallClient::OnNoteReply));
    RegisterHandler(kAccountStateMain, kPushSixSub, Bind(&HallClient::OnPushSix));
    RegisterHandler(kAccountStateMain, kPushSevenSub, Bind(&HallClient::OnPushSeven));
}

void HallClient::UnregisterQueries()
{
    UnregisterHandler(kQueryMain, kQueryTwoSub);
    UnregisterHandler(kQueryMain, kQueryOneSub);
}

void HallClient::UnregisterLogon()
{
    UnregisterHandler(kLogonMain, kLogonReplySub);
    UnregisterHandler(kLogonMain, kLogonReplySub2);
    UnregisterHandler(kLogonMain, kLogonRefusedSub);
}

void HallClient::UnregisterAccount() { UnregisterMainHandler(kAccountMain); }

void HallClient::add_RoomCountChanged(RoomCountCallback* listener)
{
    m_RoomCountChanged = RoomCountCallback::Combine(m_RoomCountChanged, sr::Ref<RoomCountCallback>(listener));
}

void HallClient::remove_RoomCountChanged(RoomCountCallback* listener)
{
    m_RoomCountChanged = RoomCountCallback::Remove(m_RoomCountChanged, sr::Ref<RoomCountCallback>(listener));
}

void HallClient::add_TextReceived(TextCallback* listener)
{
    m_TextReceived = TextCallback::Combine(m_TextReceived, sr::Ref<TextCallback>(listener));
}

void HallClient::remove_TextReceived(TextCallback* listener)
{
    m_TextReceived = TextCallback::Remove(m_TextReceived, sr::Ref<TextCallback>(listener));
}

void HallClient::AddTextListener(TextCallback* listener)
{
    const sr::MethodInfo* method = listener ? listener->GetMethod() : nullptr;
    GameCore::Log(std::string("text listener ") + (method ? method->name : "(none)"), kHallClientTag);
    add_TextReceived(listener);
}

void HallClient::RaiseTextReceived(const std::u16string& text)
{
    const sr::Ref<TextCallback> listeners = m_TextReceived;
    if (!listeners)
    {
        GameCore::Log("hall text without a listener: " + sr::Utf16ToUtf8(text), kHallClientTag);
        return;
    }
    listeners->Invoke(sr::String::New(text));
}

void HallClient::ConnectEntry()
{
    if (!m_Entry)
        throw std::logic_error("the entry client is gone: the entry exchange has succeeded");
    m_Entry->StartExchange();
}

void HallClient::DisposeEntry()
{
    if (!m_Entry)
        return;
    m_Entry->Dispose();
    m_RetiredEntry = std::move(m_Entry);
}

size_t HallClient::PumpAll()
{
    m_RetiredEntry.reset();
    size_t handled = m_Entry ? m_Entry->Pump() : 0;
    return handled + Pump();
}

void HallClient::OnEntryFinished(bool ok, const std::u16string& host, int32_t port)
{
    // Once per successful exchange; after a failed one the subscription stays, so a later round
    // of the same entry client still reaches the hall client.
    if (m_Entry && ok)
        m_Entry->ClearEntryFinished();
    GameCore::Log(std::string("entry finished: ") + (ok ? "true " : "false ") + sr::Utf16ToUtf8(host) + ":" + std::to_string(port),
                  kHallClientTag);
    PostResult<GameCore::ServerAddressEvent>(ok, ok ? kEntryOkText : kEntryFailedText);
    if (!ok)
        return;
    SetServer(sr::Utf16ToUtf8(host), port);
    m_HasServer = true;
    DisposeEntry();
}

void HallClient::OnConnectionChanged(bool connected)
{
    GameCore::Log(std::string("hall connection ") + (connected ? "up" : "down"), kHallClientTag);
    PostConnectionEvent<GameCore::ConnectionClosedEvent>(connected, static_cast<int32_t>(ClientKind::Hall));
}

void HallClient::OnReady(bool ok)
{
    GameCore::Log(std::string("hall ready: ") + (ok ? "true" : "false"), kHallClientTag);
    PostConnectionEvent<GameCore::ConnectionResultEvent>(ok, static_cast<int32_t>(ClientKind::Hall));
}

void HallClient::LoginRequest(LoginKind kind, const LoginFields& fields)
{
    if (LogSwitch::Verbose)
        GameCore::Log("account request for " + sr::Utf16ToUtf8(fields.account), kHallClientTag);
    MSG_GP_ACCOUNT record{};
    record.PanelNumber = -1;
    record.Marker = 1;
    const std::u16string deviceId = DeviceIdSource()();
    GameCore::Log("device identifier " + sr::Utf16ToUtf8(deviceId), kHallClientTag);
    bool fits = CopyText(record.DeviceId, deviceId);
    record.Kind = static_cast<uint8_t>(kind);
    const auto store = [&fits](auto& field, const std::u16string& text) {
        if (!text.empty())
            fits = CopyText(field, text) && fits;
    };
    store(record.Account, fields.account);
    store(record.ExtraText, fields.extraText);
    store(record.PasswordDigest, fields.passwordDigest);
    if (kind == LoginKind::SocialPlatform)
    {
        GameCore::LogWithStack("account request of kind " + std::to_string(static_cast<int>(kind)), kHallClientTag);
        store(record.PlatformName, fields.platformName);
        record.PlatformNumber = static_cast<uint8_t>(fields.platformNumber);
        store(record.PlatformText, fields.platformText);
        store(record.PlatformId, fields.platformId);
    }
    store(record.PanelText, fields.panelText);
    if (fields.panelNumber > 0)
        record.PanelNumber = fields.panelNumber;
    const sr::Ref<HallClient> client = get_Instance();
    if (!fits || !client)
        return;
    client->SendStruct(kAccountMain, 0, record);
}

void HallClient::SendLogon(const std::u16string& account, const std::u16string& passwordDigest)
{
    if (!IsConnected())
    {
        GameCore::Log("logon while the hall is not connected", kHallClientTag);
        PostConnectionEvent<GameCore::ConnectionClosedEvent>(false, static_cast<int32_t>(ClientKind::Hall));
        return;
    }
    MSG_GP_C_LOGON_REQ record{};
    record.Four = kLogonFirstNumber;
    const auto text = [](const char* utf8) { return sr::Utf8ToUtf16(utf8); };
    bool fits = CopyText(record.Account, account) && CopyText(record.ClientText, text(ServerConfig::get_Instance().ClientText.c_str())) &&
                CopyText(record.PasswordDigest, passwordDigest) && CopyText(record.FixedText1, text(HallWire::kLogonTexts[0])) &&
                CopyText(record.FixedText2, text(HallWire::kLogonTexts[1])) && CopyText(record.FixedText3, text(HallWire::kLogonTexts[2])) &&
                CopyText(record.FixedText4, text(HallWire::kLogonTexts[3])) &&
                CopyText(record.FixedText4Again, text(HallWire::kLogonTexts[3]));
    record.Number = kLogonLastNumber;
    record.MinusOne = -1;
    GameCore::Log("logon of " + sr::Utf16ToUtf8(account) + ", " + std::to_string(sizeof record) + " bytes", kHallClientTag);
    if (!fits)
        return;
    SendStruct(kLogonMain, kLogonSub, record);
}

std::u16string HallClient::LogonResultText(int32_t code)
{
    switch (code)
    {
    case 0: return u"登录失败";
    case 1: return u"登录成功";
    case 2: return u"帐号不存在";
    case 3: return u"密码错误";
    case 4: return u"帐号已被冻结";
    case 5: return u"帐号已在别处登录";
    case 6: return u"服务器繁忙，请稍后再试";
    case 7: return u"客户端版本过低，请更新";
    case 8: return u"帐号已被锁定";
    case 11: return u"设备已被禁止登录";
    case 12: return u"登录地点异常";
    case 13: return u"帐号正在游戏中";
    case 14: return u"登录次数过多，请稍后再试";
    case 20: return u"帐号尚未激活";
    case 21: return u"帐号已过期";
    case 30: return u"操作失败，请稍后再试";
    case 31: return u"服务器维护中";
    case 32: return u"帐号信息有误";
    case 33: return u"登录已超时";
    default: return u"登录失败（错误码 " + sr::Utf8ToUtf16(std::to_string(code)) + u"）";
    }
}

std::u16string HallClient::AccountResultText(int32_t code)
{
    switch (code)
    {
    case 1: return u"帐号验证成功";
    case 0: return u"帐号验证失败";
    case 2: return u"帐号或密码错误";
    case 4: return u"帐号已被冻结";
    case 5: return u"该设备注册帐号过多";
    default: return {};
    }
}

void HallClient::OnAccountReply(const GamePlatform::NetMessage& message)
{
    const int32_t code = message.Param();
    const sr::Ref<AccountResultEvent> event = sr::New<AccountResultEvent>(code == 1, sr::String::New(AccountResultText(code)));
    if (code == 1)
    {
        const auto record = SizedRecord<MSG_GP_ACCOUNT>(message);
        if (!record)
            return;
        event->Account = sr::String::New(GamePlatform::MessageSerializer::BytesToString(record->Account));
        event->PasswordDigest = sr::String::New(GamePlatform::MessageSerializer::BytesToString(record->PasswordDigest));
    }
    PostIfDispatcherExists(event);
}

void HallClient::OnLogonReply(const GamePlatform::NetMessage& message)
{
    const int32_t code = message.Param();
    if (code == 1)
    {
        const auto record = SizedRecord<MSG_GP_S_LOGON_RES>(message);
        if (!record)
            return;
        GameCore::CurrentUser* user = GameCore::CurrentUser::get_Instance();
        user->Set(*record);
        user->set_LoggedIn(true);
    }
    const std::u16string text = LogonResultText(code);
    GameCore::Log("logon result " + std::to_string(code) + ": " + sr::Utf16ToUtf8(text), kHallClientTag);
    PostResult<LogonResultEvent>(code == 1, text);
}

void HallClient::OnLogonRefused(const GamePlatform::NetMessage&)
{
    PostResult<LogonResultEvent>(false, kLogonRefusedText);
}

void HallClient::RequestGameList()
{
    if (LogSwitch::Verbose)
        GameCore::Log("game list request", kHallClientTag);
    SendEmpty(kListMain, kGameTypesSub);
}

void HallClient::RequestRoomList(int32_t typeId, int32_t kindId)
{
    if (LogSwitch::Verbose)
        GameCore::Log("room list request " + std::to_string(typeId) + "/" + std::to_string(kindId), kHallClientTag);
    GameCore::RoomList::get_Instance()->Clear();
    SendStruct(kListMain, kRoomListSub, MSG_GP_C_ROOM_LIST_REQ{typeId, kindId});
}

void HallClient::RequestRoomListOfKind(int32_t kindId)
{
    // The catalog's game (the 146-byte record) carries the kind it belongs to and its own id.
    const sr::Ref<GameCore::IGameInfo> game = GameCore::GameCatalog::get_Instance()->FindGame(kindId);
    if (!game)
    {
        GameCore::Log("no game kind " + std::to_string(kindId), kHallClientTag);
        return;
    }
    RequestRoomList(game->get_KindId(), game->get_GameId());
}

void HallClient::OnGameTypes(const GamePlatform::NetMessage& message)
{
    if (message.PayloadLength() / GamePlatform::MessageSerializer::SizeOf<MSG_GP_S_GAME_TYPE>() <= 0)
    {
        GameCore::Log("no game types", kHallClientTag);
        return;
    }
    const auto records = GamePlatform::MessageSerializer::BytesToStructArray<MSG_GP_S_GAME_TYPE>(message.Payload());
    if (!records)
        return;
    for (const MSG_GP_S_GAME_TYPE& record : *records)
        GameCore::GameCatalog::get_Instance()->AddKind(GameCore::GameKindInfo::FromRecord(record));
}

void HallClient::OnGameKinds(const GamePlatform::NetMessage& message)
{
    if (message.PayloadLength() / GamePlatform::MessageSerializer::SizeOf<MSG_GP_S_GAME_KIND>() <= 0)
        GameCore::Log("no game kinds", kHallClientTag);
    else if (const auto records = GamePlatform::MessageSerializer::BytesToStructArray<MSG_GP_S_GAME_KIND>(message.Payload()))
    {
        for (const MSG_GP_S_GAME_KIND& record : *records)
        {
            const sr::Ref<GameCore::GameInfo> game = GameCore::GameInfo::FromRecord(record);
            GameCore::Log("game kind " + std::to_string(game->get_GameId()) + " version " + GameCore::Utf8(game->get_VersionText().Get()),
                          kHallClientTag);
            // Only the games whose bundles the version data lists can be loaded.
            if (GameCore::BundleLoader::get_Instance().HasGameVersion(game->get_GameId()))
                GameCore::GameCatalog::get_Instance()->AddGame(game);
        }
    }
    if (message.Param() == kLastListParam)
        PostIfDispatcherExists(sr::New<GameCore::GameListReadyEvent>());
}

void HallClient::OnRoomList(const GamePlatform::NetMessage& message)
{
    if (message.MainId() != kListMain || message.SubId() != kRoomListSub)
        return;
    constexpr int32_t echoed = GamePlatform::MessageSerializer::SizeOf<MSG_GP_C_ROOM_LIST_REQ>();
    if (message.PayloadLength() <= echoed)
    {
        GameCore::LogWithStack("room list of " + std::to_string(message.PayloadLength()) + " bytes, not above " +
                                   std::to_string(echoed),
                               kHallClientTag);
        return;
    }
    const auto records = GamePlatform::MessageSerializer::BytesToStructArray<MSG_GP_S_ROOM_INFO>(message.Payload().subspan(echoed));
    if (records)
    {
        for (const MSG_GP_S_ROOM_INFO& record : *records)
            ListRoom(GameCore::RoomInfo::FromRecord(record));
    }
    if (message.Param() == kLastListParam)
        PostIfDispatcherExists(sr::New<GameCore::RoomListReadyEvent>());
}

void HallClient::OnRoomCounts(const GamePlatform::NetMessage& message)
{
    if (message.MainId() != kListMain || message.SubId() != kRoomCountsSub ||
        message.PayloadLength() < GamePlatform::MessageSerializer::SizeOf<MSG_GP_S_ROOM_COUNT>())
        return;
    const auto counts = GamePlatform::MessageSerializer::BytesToStructArray<MSG_GP_S_ROOM_COUNT>(message.Payload());
    if (!counts)
        return;
    for (const MSG_GP_S_ROOM_COUNT& count : *counts)
    {
        const sr::Ref<GameCore::IRoomInfo> room = GameCore::RoomList::get_Instance()->GetRoom(count.ListKey);
        if (!room)
            continue;
        room->set_Number5(count.FirstCount);
        room->set_Number6(count.SecondCount);
        if (const sr::Ref<RoomCountCallback> listeners = m_RoomCountChanged)
            listeners->Invoke(count.ListKey, count.FirstCount);
    }
}

void HallClient::OnHallText(const GamePlatform::NetMessage& message)
{
    // A chat record the hall does not read, then the text to the end of the payload.
    constexpr size_t head = sizeof(MSG_GP_CHAT);
    const std::span<const uint8_t> payload = message.Payload();
    if (payload.size() < head)
        throw std::invalid_argument("a hall text of " + std::to_string(payload.size()) + " bytes is shorter than its " +
                                    std::to_string(head) + "-byte head");
    const std::u16string text = RestOfPayloadText(payload.subspan(head));
    GameCore::Log("hall text: " + sr::Utf16ToUtf8(text), kHallClientTag);
    RaiseTextReceived(text);
}

void HallClient::OnHallNumber(const GamePlatform::NetMessage& message)
{
    if (const auto record = SizedRecord<MSG_GP_S_HALL_NUMBER>(message))
        GameCore::Log("hall number " + std::to_string(record->Number), kHallClientTag);
}

void HallClient::RequestQueryOne() { SendEmpty(kQueryMain, kQueryOneSub); }

void HallClient::RequestQueryTwo() { SendEmpty(kQueryMain, kQueryTwoSub); }

void HallClient::OnQueryOne(const GamePlatform::NetMessage& message)
{
    if (const auto record = SizedRecord<MSG_GP_S_QUERY_ONE_RES>(message))
        PostValues<QueryOneEvent>({record->Value, record->Second}, nullptr, record->Flag == 1);
}

void HallClient::OnQueryTwo(const GamePlatform::NetMessage& message)
{
    if (const auto record = SizedRecord<MSG_GP_S_QUERY_TWO_RES>(message))
        PostValues<QueryTwoEvent>({record->First, record->Second});
}

void HallClient::RequestNameValueList()
{
    SendAndListen(kNameValueMain, kNameValueSub, MSG_GP_C_NAME_VALUE_LIST_REQ{MSG_GP_S_NAME_VALUE_LIST_RES::kCount, 0},
                  Bind(&HallClient::OnNameValueList));
}

void HallClient::OnNameValueList(const GamePlatform::NetMessage& message)
{
    const sr::Ref<NameValueListEvent> event = sr::New<NameValueListEvent>();
    const auto record = message.Param() == kNameValueOkParam ? SizedRecord<MSG_GP_S_NAME_VALUE_LIST_RES>(message) : std::nullopt;
    if (record)
    {
        event->Ok = true;
        for (int32_t index = 0; index < MSG_GP_S_NAME_VALUE_LIST_RES::kCount; ++index)
        {
            const MSG_GP_NAME_VALUE& entry = record->Entries[index];
            event->Items.push_back({GamePlatform::MessageSerializer::BytesToString(entry.Name), entry.Value, index});
        }
    }
    PostIfDispatcherExists(event);
}

MSG_GP_C_ROOM_QUERY_REQ HallClient::RoomQuery(GameCore::IRoomInfo& room)
{
    return {CurrentUserId(), RoomWire::RoomId(room), RoomWire::Value160(room), RoomWire::Value28(room)};
}

void HallClient::RequestRoomTime(GameCore::IRoomInfo& room)
{
    if (!RoomKindTest::HasBit23(RoomWire::KindWord(room)))
    {
        GameCore::Log("no time query for a room without kind bit 23", kHallClientTag);
        return;
    }
    GameCore::Log("time query for " + GameCore::Utf8(room.get_Text2().Get()), kHallClientTag);
    SendAndListen(kRoomTimeMain, kRoomTimeSub, RoomQuery(room), Bind(&HallClient::OnRoomTime));
}

void HallClient::RequestRoomDetail(GameCore::IRoomInfo& room)
{
    if (!RoomKindTest::IsSpecial(RoomWire::KindWord(room)))
    {
        GameCore::Log("no detail query for a room without kind bit 23 or 20", kHallClientTag);
        return;
    }
    SendAndListen(kRoomDetailMain, kRoomDetailSub, RoomQuery(room), Bind(&HallClient::OnRoomDetail));
    GameCore::Log("detail query for " + GameCore::Utf8(room.get_Text2().Get()), kHallClientTag);
}

void HallClient::OnRoomTime(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_ROOM_TIME_RES>(message);
    if (!record)
        return;
    GameCore::Log("room time " + std::to_string(record->Seconds) + " seconds", kHallClientTag);
    const sr::Ref<RoomTimeEvent> event = sr::New<RoomTimeEvent>();
    event->First = record->First;
    event->Second = record->Second;
    event->Time = LocalDateTime::FromEpochSeconds(record->Seconds);
    GameCore::Log("room time " + event->Time.Format(), kHallClientTag);
    PostIfDispatcherExists(event);
}

void HallClient::OnRoomDetail(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_ROOM_DETAIL_RES>(message);
    if (!record)
        return;
    std::vector<int64_t> values(std::begin(record->Values), std::end(record->Values));
    values.insert(values.end(), std::begin(record->FirstArray), std::end(record->FirstArray));
    values.insert(values.end(), std::begin(record->SecondArray), std::end(record->SecondArray));
    PostValues<RoomDetailEvent>(std::move(values));
}

void HallClient::RequestCutRoom(int32_t roomId)
{
    if (roomId < 0)
        return;
    SendAndListen(kCutRoomMain, kCutRoomSub, MSG_GP_C_CUT_ROOM_REQ{CurrentUserId(), roomId},
                  Bind(&HallClient::OnCutRoom));
}

void HallClient::OnCutRoom(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_GET_CUTNETROOMINFO_RES>(message);
    if (!record)
        return;
    if (record->Found != 1)
    {
        GameCore::Log("the cut connection's room was not found", kHallClientTag);
        return;
    }
    const sr::Ref<CutRoomFoundEvent> event = sr::New<CutRoomFoundEvent>();
    event->Message = sr::String::New(GamePlatform::MessageSerializer::BytesToString(record->Message));
    const sr::Ref<GameCore::RoomInfo> room = GameCore::RoomInfo::FromRecord(record->tCutNetRoomInfo);
    ListRoom(room);
    event->RoomId = RoomWire::RoomId(*room);
    event->Room = room;
    PostIfDispatcherExists(event);
}

void HallClient::SendKindRequest(int32_t value, int32_t kindId)
{
    const sr::Ref<GameCore::IGameInfo> kind = GameCore::GameCatalog::get_Instance()->FindGame(kindId);
    if (!kind)
    {
        GameCore::Log("no game kind " + std::to_string(kindId) + " for the kind request", kHallClientTag);
        return;
    }
    MSG_GP_C_KIND_REQ record{};
    record.UserId = CurrentUserId();
    record.Value = value;
    const sr::Ref<sr::String> name = kind->get_Name();
    GameCore::Log("kind request " + GameCore::Utf8(name.Get()) + " " + std::to_string(value), kHallClientTag);
    if (CopyText(record.KindName, name ? name->View() : std::u16string_view()))
        SendStruct(kAccountStateMain, kKindRequestSub, record);
}

void HallClient::SendNote(const std::u16string& text)
{
    MSG_GP_C_NOTE_REQ record{};
    record.UserId = CurrentUserId();
    record.Length = static_cast<int32_t>(GamePlatform::MessageSerializer::StringToBytes(text).size());
    GameCore::Log("note of " + std::to_string(record.UserId) + ": " + sr::Utf16ToUtf8(text), kHallClientTag);
    if (CopyText(record.Text, text))
        SendStruct(kAccountStateMain, kNoteSub, record);
}

void HallClient::RequestNumberLists()
{
    SendStruct(kAccountStateMain, kNumberListsRequestSub, MSG_GP_C_USER_REQ{CurrentUserId()});
    GameCore::Log("number lists request", kHallClientTag);
}

void HallClient::OnNumberLists(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_NUMBER_LISTS_RES>(message);
    if (!record || record->UserId != CurrentUserId())
        return;
    const auto list = [](const int32_t (&values)[MSG_GP_S_NUMBER_LISTS_RES::kLength]) {
        sr::Ref<sr::Array<uint32_t>> array = sr::Array<uint32_t>::New(MSG_GP_S_NUMBER_LISTS_RES::kLength);
        for (int32_t i = 0; i < MSG_GP_S_NUMBER_LISTS_RES::kLength; ++i)
            (*array)[i] = static_cast<uint32_t>(values[i]);
        return array;
    };
    GameCore::GameCatalog::get_Instance()->SetNumbers(list(record->First).Get(), list(record->Second).Get());
}

void HallClient::OnKindReply(const GamePlatform::NetMessage& message)
{
    GameCore::Log("kind reply", kHallClientTag);
    const auto record = SizedRecord<MSG_GP_S_KIND_RES>(message);
    if (!record)
        return;
    GameCore::Log("kind reply of kind " + std::to_string(record->ResultKind), kHallClientTag);
    std::vector<int64_t> values{record->ResultKind};
    sr::Ref<sr::String> text;
    if (record->ResultKind == kChargedKind || record->ResultKind == kUnchargedKind)
    {
        values.insert(values.end(), {record->Third, record->First, record->Second, record->Amount});
        text = sr::String::New(GamePlatform::MessageSerializer::BytesToString(record->Text));
    }
    if (record->ResultKind == kChargedKind)
    {
        GameCore::Log("charged " + std::to_string(record->Amount), kHallClientTag);
        // The charge is taken from the points, not from the gold in hand.
        if (auto* wallet = SignedInUserWallet())
            SetWalletPoints(*wallet, int64_t(wallet->get_Number16()) - int64_t(record->Amount));
    }
    PostValues<KindResultEvent>(std::move(values), std::move(text));
}

void HallClient::OnNoteReply(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_NOTE_RES>(message);
    if (!record)
        return;
    switch (record->Code)
    {
    case 1: PostValues<NoteResultEvent>({record->First, record->Second}, nullptr, true); break;
    case 2: PostValues<NoteResultEvent>({}, sr::String::New(LogonResultText(kLogonRetryLaterCode))); break;
    case 0: PostValues<NoteResultEvent>({}, sr::String::New(kNoteRefusedText)); break;
    default: PostValues<NoteResultEvent>({}); break;
    }
}

// The exchange results carry the new balances: the user's record takes them, so every display of
// the gold and points (and the exchange's own clamp) reads what the hall now holds.
void HallClient::OnPushSix(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_PUSH_SIX>(message);
    if (!record)
        return;
    if (record->Values[0] == kExchangeDoneStatus)
        SetSignedInBalances(WideWords(&record->Values[1]), record->Values[3]);
    PostValues<PushSixEvent>(std::vector<int64_t>(std::begin(record->Values), std::end(record->Values)));
}

void HallClient::OnPushSeven(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_PUSH_SEVEN>(message);
    if (!record)
        return;
    SetSignedInBalances(WideWords(&record->Values[3]), WideWords(&record->Values[1]));
    PostValues<PushSevenEvent>(std::vector<int64_t>(std::begin(record->Values), std::end(record->Values)));
}
void HallClient::SendAmountRequest(int32_t subId, int64_t amount)
{
    SendStruct(kAccountStateMain, subId, MSG_GP_C_AMOUNT_REQ{CurrentUserId(), amount});
}

void HallClient::SendFormOne(const std::u16string& text)
{
    MSG_GP_C_FORM_REQ record{};
    record.Form = 1;
    if (CopyText(record.Second, text))
        SendForm(record);
}

void HallClient::SendFormTwo(const std::u16string& first, const std::u16string& second)
{
    MSG_GP_C_FORM_REQ record{};
    record.Form = 2;
    if (CopyText(record.First, first) && CopyText(record.Second, second))
        SendForm(record);
}

void HallClient::SendForm(const MSG_GP_C_FORM_REQ& record)
{
    SendAndListen(kFormMain, kFormSub, record, Bind(&HallClient::OnFormReply));
}

void HallClient::OnFormReply(const GamePlatform::NetMessage& message)
{
    switch (message.Param())
    {
    case 0: PostResult<GameCore::HallResultEvent>(true, kFormDoneText); break;
    case 1: PostResult<GameCore::HallResultEvent>(false, kFormRefusedText); break;
    case 2: PostResult<GameCore::HallResultEvent>(false, LogonResultText(kLogonRetryLaterCode)); break;
    case 3: PostResult<GameCore::HallResultEvent>(false, kFormInvalidText); break;
    default: PostResult<GameCore::HallResultEvent>(false, {}); break;
    }
}
} // namespace GameHall
