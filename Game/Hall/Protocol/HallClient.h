#pragma once
// The one long-lived connection to the hall server: it owns the entry client until the entry
// exchange gave it the hall server's address, signs the player in (account request 99/0, logon
// 100/1) and fills the game catalog and the room list from main 101. It is the core's
// `HallConnection`, installed when it is made.
#include <functional>
#include <memory>

#include "Game/Hall/HallServices.h"
#include "Game/Hall/Protocol/ServerClient.h"

namespace GameHall
{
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

class HallClient final : public HallConnection, public ServerClient
{
    KV_CLASS(HallClient, HallConnection)
public:
    using RoomCountListener = std::function<void(int32_t listKey, int32_t count)>;

    static constexpr int32_t kAccountMain = 99;
    static constexpr int32_t kLogonMain = 100;
    static constexpr int32_t kListMain = 101;
    static constexpr int32_t kLastListParam = 10;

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
    void AddRoomCountListener(RoomCountListener listener) { m_RoomCountChanged.push_back(std::move(listener)); }
    void ClearRoomCountListeners() { m_RoomCountChanged.clear(); }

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

    std::unique_ptr<EntryClient> m_Entry;
    // An entry client disposed inside its own dispatch lives until the next pump.
    std::unique_ptr<EntryClient> m_RetiredEntry;
    bool m_HasServer = false;
    std::vector<RoomCountListener> m_RoomCountChanged;
};
} // namespace GameHall
