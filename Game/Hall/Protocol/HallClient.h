#pragma once
// The one long-lived connection to the hall server: it owns the entry client until the entry
// exchange gave it the hall server's address, signs the player in (account request 99/0, logon
// 100/1) and fills the game catalog and the room list from main 101. It is the core's
// `HallConnection`, installed when it is made.
#include <functional>
#include <memory>

#include "Game/Core/Data/RoomList.h"
#include "Game/Hall/Protocol/AccountRecords.h"
#include "Game/Hall/Services/HallServices.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Game/Hall/Protocol/ServerClient.h"

namespace GameHall
{
struct MSG_GP_C_ROOM_QUERY_REQ;

enum class LoginKind : uint8_t
{
    Device = 0,
    Account = 1,
    SocialPlatform = 2,
};

// What the account request carries beside its kind; texts left empty are not sent.
struct LoginFields
{
    std::u16string account, passwordDigest, panelText, extraText;
    int32_t panelNumber = 0;
    std::u16string platformName;
    int32_t platformNumber = 0;
    std::u16string platformText, platformId;
};

// The signed-in user's id, 0 when no one is signed in.
int32_t CurrentUserId();

class HallClient final : public HallConnection, public ServerClient
{
    KV_CLASS(HallClient, HallConnection)
public:
    using RoomCountCallback = sr::Func<void(int32_t listKey, int32_t count)>;
    using TextCallback = sr::Func<void(sr::Ref<sr::String> text)>;

    static constexpr int32_t kAccountMain = 99;
    static constexpr int32_t kLogonMain = 100;
    static constexpr int32_t kListMain = 101;
    static constexpr int32_t kLastListParam = 10;
    static constexpr int32_t kHallTextMain = 103;
    static constexpr int32_t kHallNumberMain = 119;
    static constexpr int32_t kQueryMain = 134;
    static constexpr int32_t kQueryOneSub = 1;
    static constexpr int32_t kQueryTwoSub = 2;
    static constexpr int32_t kNameValueMain = 133;
    static constexpr int32_t kRoomTimeMain = 52;
    static constexpr int32_t kRoomTimeSub = 1;
    static constexpr int32_t kRoomDetailMain = 51;
    static constexpr int32_t kCutRoomMain = 139;
    static constexpr int32_t kAccountStateMain = 136;

    // Main thread only. Made on first use (and installed as the hall connection); none while the
    // application quits.
    static sr::Ref<HallClient> get_Instance();
    // The instance when one was made, without making one.
    static sr::Ref<HallClient> PeekInstance();
    static void DestroyInstance();
    // Where the account request takes the device identifier from (the native bridge's).
    static void SetDeviceIdSource(std::function<std::u16string()> source);

    HallClient();
    ~HallClient() override;

    // The hall connection's face.
    bool get_IsConnected() override { return IsConnected(); }
    bool get_HasServer() override { return m_HasServer; }
    void Connect() override { NetClient::Connect(); }
    void ConnectEntry() override;

    EntryClient* Entry() { return m_Entry.get(); }
    void DisposeEntry();
    // Pumps the entry client while it lives, then this client; the main thread's frame calls it.
    size_t PumpAll();
    void Dispose();

    static void LoginRequest(LoginKind kind, const LoginFields& fields);
    void SendLogon(const std::u16string& account, const std::u16string& passwordDigest);
    static std::u16string LogonResultText(int32_t code);
    static std::u16string AccountResultText(int32_t code);

    void RequestGameList();
    void RequestRoomList(int32_t typeId, int32_t kindId);
    void RequestRoomListOfKind(int32_t kindId);

    // The hall's queries: 134/1 and 134/2 (header only) and the twenty named values (133/0).
    void RequestQueryOne();
    void RequestQueryTwo();
    void RequestNameValueList();
    // A room's time (52/1; rooms with kind bit 23) and details (51/0; special rooms), and the room
    // a cut connection left (139/0; nothing for a negative id).
    void RequestRoomTime(GameCore::IRoomInfo& room);
    void RequestRoomDetail(GameCore::IRoomInfo& room);
    void RequestCutRoom(int32_t roomId);

    // Main 136: the request tied to a game kind (136/0; nothing for a kind not in the catalog),
    // a note of at most 20 code page 936 bytes (136/2) and the two number lists (136/4).
    void SendKindRequest(int32_t value, int32_t kindId);
    void SendNote(const std::u16string& text);
    void RequestNumberLists();

    // The two-form request 138/1 (form 1 one text, form 2 two); the reply posts `FormResult` by
    // its `Param`. A text that does not fit its field sends nothing.
    // The panels' amount request on 136/6 or 136/7 (the sender chooses), no listener.
    void SendAmountRequest(int32_t subId, int64_t amount);

    static constexpr int32_t kFormMain = 138;
    static constexpr int32_t kFormSub = 1;
    void SendFormOne(const std::u16string& text);
    void SendFormTwo(const std::u16string& first, const std::u16string& second);

    // The listeners of the room counts (101/4: list key, first count) and of the hall's texts
    // (103/1). A listener removed is the last one added that equals it.
    void add_RoomCountChanged(RoomCountCallback* listener);
    void remove_RoomCountChanged(RoomCountCallback* listener);
    void AddRoomCountListener(RoomCountCallback* listener) { add_RoomCountChanged(listener); }
    void RemoveRoomCountListener(RoomCountCallback* listener) { remove_RoomCountChanged(listener); }
    void ClearRoomCountListeners() { m_RoomCountChanged = nullptr; }
    void add_TextReceived(TextCallback* listener);
    void remove_TextReceived(TextCallback* listener);
    // Logs the listener's method name, then adds it.
    void AddTextListener(TextCallback* listener);
    void RemoveTextListener(TextCallback* listener) { remove_TextReceived(listener); }
    void ClearTextListeners() { m_TextReceived = nullptr; }
    // Calls the text listeners with the text; without any it only logs.
    void RaiseTextReceived(const std::u16string& text);

    // Take the handlers of the queries (134/2, 134/1), the logon replies (100/5, 100/6, 100/8)
    // and the account main (99) off this client again.
    void UnregisterQueries();
    void UnregisterLogon();
    void UnregisterAccount();

protected:
    void OnConnectionChanged(bool connected) override;
    void OnReady(bool ok) override;

private:
    void RegisterHandlers();
    void OnEntryFinished(bool ok, const std::u16string& host, int32_t port);
    void OnAccountReply(const GamePlatform::NetMessage& message);
    void OnLogonReply(const GamePlatform::NetMessage& message);
    void OnLogonRefused(const GamePlatform::NetMessage& message);
    void OnGameTypes(const GamePlatform::NetMessage& message);
    void OnGameKinds(const GamePlatform::NetMessage& message);
    void OnRoomList(const GamePlatform::NetMessage& message);
    void OnRoomCounts(const GamePlatform::NetMessage& message);
    void OnHallText(const GamePlatform::NetMessage& message);
    void OnHallNumber(const GamePlatform::NetMessage& message);
    void OnQueryOne(const GamePlatform::NetMessage& message);
    void OnQueryTwo(const GamePlatform::NetMessage& message);
    void OnNameValueList(const GamePlatform::NetMessage& message);
    void OnRoomTime(const GamePlatform::NetMessage& message);
    void OnRoomDetail(const GamePlatform::NetMessage& message);
    void OnCutRoom(const GamePlatform::NetMessage& message);
    void OnNumberLists(const GamePlatform::NetMessage& message);
    void OnKindReply(const GamePlatform::NetMessage& message);
    void OnNoteReply(const GamePlatform::NetMessage& message);
    void OnPushSix(const GamePlatform::NetMessage& message);
    void OnPushSeven(const GamePlatform::NetMessage& message);
    void OnFormReply(const GamePlatform::NetMessage& message);
    void SendForm(const MSG_GP_C_FORM_REQ& record);
    // The room query record of the signed-in user for the room.
    static MSG_GP_C_ROOM_QUERY_REQ RoomQuery(GameCore::IRoomInfo& room);
    GamePlatform::MessageHandler Bind(void (HallClient::*handler)(const GamePlatform::NetMessage&));

    std::unique_ptr<EntryClient> m_Entry;
    // An entry client disposed inside its own dispatch lives until the next pump.
    std::unique_ptr<EntryClient> m_RetiredEntry;
    bool m_HasServer = false;
    sr::Ref<RoomCountCallback> m_RoomCountChanged;
    sr::Ref<TextCallback> m_TextReceived;
};
} // namespace GameHall
