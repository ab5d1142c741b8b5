// The hall's main road on loopback: the wall time from the entry exchange to the player seated
// against the scripted servers, and 10,000 relayed game messages through the room client and its
// relay to an attached game against the same messages through a bare network client's handler
// (the platform library's framing and dispatch alone). The relayed messages are echoed by one
// in-process server, so both sides pay the same sends, socket and framing.
#include <benchmark/benchmark.h>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Platform/TestSupport/EchoServer.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace GameHall::Testing
{
namespace
{
constexpr int kRelayed = 10'000;
constexpr int kSignInRounds = 3;
constexpr size_t kGamePayload = 44;

// A game that only counts what the relay hands it.
class CountingGame final : public GameCore::IGameHandler
{
    KV_CLASS(CountingGame, GameCore::IGameHandler)
public:
    int64_t messages = 0;
    void OnGameStarted(int32_t) override {}
    void OnGameEnded(int32_t) override {}
    void OnReadyChanged(int32_t, int32_t, bool) override {}
    void OnUserSat(int32_t, int32_t, int32_t, int32_t) override {}
    void OnUserStood(int32_t, int32_t, int32_t, int32_t) override {}
    void OnUserOffline(int32_t) override {}
    void OnFrameMessage(const GamePlatform::NetMessage&) override {}
    void OnGameStatus(uint8_t, uint8_t, uint8_t, sr::String*) override {}
    void OnPayload(std::span<const uint8_t>) override {}
    void OnNetMessage(const GamePlatform::NetMessage&) override { ++messages; }
    void OnTableMessage(const GamePlatform::NetMessage&) override {}
    void OnRoomNotice() override {}
    bool HandlesSelfStandUp() override { return true; }
    void CloseGame() override {}
};
} // namespace
} // namespace GameHall::Testing

KV_REFLECT(GameHall::Testing::CountingGame, "Kolvi.Game.Benchmarks", "CountingGame", "KolviGameBenchmarks.dll") {}

namespace GameHall::Testing
{
namespace
{
struct GameRecord
{
    uint8_t bytes[kGamePayload];
};

// The batch of game messages both sides send: 180 with sub ids 1,000 to 10,999 (sub 1, 2 and 200
// are the relay's own).
GamePlatform::Bytes GameBatch()
{
    GamePlatform::Bytes batch;
    for (int i = 0; i < kRelayed; ++i)
    {
        const GamePlatform::Bytes one = GamePlatform::NetMessage(IGameConnection::kGameMainId, 1000 + i, 0, 0, GameRecord{}).TakeBuffer();
        batch.insert(batch.end(), one.begin(), one.end());
    }
    return batch;
}

template<class Client>
bool ConnectTo(Client& client, int port)
{
    client.SetServer("127.0.0.1", port);
    client.Connect();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!client.IsConnected() && std::chrono::steady_clock::now() < deadline)
        client.Pump();
    return client.IsConnected();
}

void BM_RelayThroughRoomClient(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    GamePlatform::EchoServer server;
    const sr::Ref<RoomClient> room = sr::New<RoomClient>();
    const sr::Ref<CountingGame> game = sr::New<CountingGame>();
    room->AttachGame(game.Get());
    if (!ConnectTo(*room, server.Port()))
    {
        state.SkipWithError("cannot connect");
        return;
    }
    const GamePlatform::Bytes batch = GameBatch();
    int64_t expected = 0;
    for (auto _ : state)
    {
        room->SendBytes(batch);
        expected += kRelayed;
        while (game->messages < expected)
            room->Pump();
    }
    room->Dispose();
    state.SetItemsProcessed(state.iterations() * kRelayed);
}

void BM_RawFramingOfTheSameMessages(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    GamePlatform::EchoServer server;
    GamePlatform::NetClient client(static_cast<GamePlatform::ClientKind>(ClientKind::Room));
    int64_t handled = 0;
    client.RegisterMainHandler(IGameConnection::kGameMainId, [&](const GamePlatform::NetMessage&) { ++handled; });
    if (!ConnectTo(client, server.Port()))
    {
        state.SkipWithError("cannot connect");
        return;
    }
    const GamePlatform::Bytes batch = GameBatch();
    int64_t expected = 0;
    for (auto _ : state)
    {
        client.SendBytes(batch);
        expected += kRelayed;
        while (handled < expected)
            client.Pump();
    }
    client.Dispose();
    state.SetItemsProcessed(state.iterations() * kRelayed);
}

// One round of the hall's flow: entry, account, logon, lists, room login, sit; false when a step
// did not come within its limit.
bool SignInToSeated(EventLog& events)
{
    using namespace SignInScript;
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->ConnectEntry();
    if (!PumpUntil(events, [&] { return hall->get_HasServer(); }))
        return false;
    hall->Connect();
    if (!PumpUntil(events, [&] { return hall->IsConnected() && hall->IsReady(); }))
        return false;
    LoginFields fields;
    fields.account = u"player01";
    fields.passwordDigest = std::u16string(sr::String::FromUtf8(Digest())->View());
    HallClient::LoginRequest(LoginKind::Account, fields);
    if (!PumpUntil(events, [&] { return events.Count<AccountResultEvent>() > 0; }))
        return false;
    hall->SendLogon(fields.account, fields.passwordDigest);
    if (!PumpUntil(events, [&] { return events.Count<LogonResultEvent>() > 0; }))
        return false;
    hall->RequestGameList();
    if (!PumpUntil(events, [&] { return events.Count<GameCore::GameListReadyEvent>() > 0; }))
        return false;
    hall->RequestRoomListOfKind(kKindId);
    if (!PumpUntil(events, [&] { return events.Count<GameCore::RoomListReadyEvent>() > 0; }))
        return false;
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    room->SetRoomAndConnect(GameCore::RoomList::get_Instance()->GetRoom(kListKey));
    if (!PumpUntil(events, [&] { return events.Count<TableSnapshotEvent>() > 0; }))
        return false;
    room->SitDown(1, 2);
    return PumpUntil(events, [&] {
        for (const sr::Ref<GameCore::UserSatEvent>& seated : events.All<GameCore::UserSatEvent>())
            if (seated->UserId == kUserId)
                return true;
        return false;
    });
}

void BM_SignInToSeated(benchmark::State& state)
{
    using namespace SignInScript;
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    GamePlatform::LogRecorder quiet;
    const InstalledGameVersions versions{kKindId};
    HallClient::SetDeviceIdSource([] { return std::u16string(u"device-0001"); });
    std::string entry, hallSteps, room;
    for (int round = 0; round < kSignInRounds; ++round)
    {
        entry += (round ? "," : "") + EntrySteps();
        hallSteps += std::string(round ? "," : "") + "[" + HallSignInSteps() + "," + HallListSteps() + "]";
        room += (round ? "," : "") + RoomSteps();
    }
    PeerProcess peer("{\"time_limit\":120,\"listeners\":{\"entry\":{\"connections\":[" + entry + "]},\"hall\":{\"connections\":[" +
                     hallSteps + "]},\"room\":{\"connections\":[" + room + "]}}}");
    ServerConfig::get_Instance().Port = peer.Port("entry");
    for (auto _ : state)
    {
        EventLog events;
        if (!SignInToSeated(events))
        {
            state.SkipWithError("a step of the sign-in did not come");
            break;
        }
        state.PauseTiming();
        RoomClient::DisposeInstance();
        HallClient::DestroyInstance();
        GameCore::UserList::get_Instance()->Clear();
        GameCore::RoomList::get_Instance()->Clear();
        state.ResumeTiming();
    }
    ServerConfig::get_Instance() = ServerConfig{};
}

BENCHMARK(BM_RelayThroughRoomClient)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFramingOfTheSameMessages)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignInToSeated)->UseRealTime()->Iterations(kSignInRounds)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace GameHall::Testing
