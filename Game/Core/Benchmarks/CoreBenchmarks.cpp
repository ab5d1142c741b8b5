// The bus posting and delivering a burst of events, and decoding the users of a room from their
// wire records. Log lines go to a sink that counts them, so the lines are built but not written.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Threads/PlatformLog.h"

namespace GameCore
{
namespace
{
std::atomic<int64_t> g_BenchmarkLogLines{0};

void InstallCountingSink()
{
    GamePlatform::SetLogSink([](GamePlatform::LogLevel, std::string_view, std::string_view) { ++g_BenchmarkLogLines; });
}

// 100,000 events posted, then delivered one a frame to one listener.
void BM_BusPostAndDeliver100k(benchmark::State& state)
{
    InstallCountingSink();
    constexpr int kEvents = 100000;
    const sr::Ref<EventDispatcher> bus = sr::New<EventDispatcher>();
    int64_t heard = 0;
    const sr::Ref<EventCallback> listener = EventCallback::FromLambda([&heard](sr::Ref<GameEvent>) { ++heard; });
    bus->AddListener(EventKey(EventId::UserSat).Get(), listener.Get());
    for (auto _ : state)
    {
        for (int i = 0; i < kEvents; ++i)
        {
            sr::Ref<UserSatEvent> event = sr::New<UserSatEvent>();
            event->UserId = i;
            bus->Post(std::move(event));
        }
        for (int i = 0; i < kEvents; ++i)
            bus->Update();
    }
    if (heard != int64_t(state.iterations()) * kEvents)
        state.SkipWithError("events were lost");
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_BusPostAndDeliver100k)->Unit(benchmark::kMillisecond);

// 10,000 user records (a nick name of eight code page 936 characters, an account name and a
// portrait address each) converted from their bytes and made into users.
void BM_DecodeUserRecords10k(benchmark::State& state)
{
    constexpr int kUsers = 10000;
    GamePlatform::Bytes payload(sizeof(UserRecord) * kUsers, 0);
    for (int i = 0; i < kUsers; ++i)
    {
        UserRecord record{};
        record.userId = i;
        record.status = 2;
        for (int c = 0; c < 16; c += 2)
        {
            record.nickName[c] = static_cast<int8_t>(0xC5);
            record.nickName[c + 1] = static_cast<int8_t>(0xC6);
        }
        std::memcpy(record.accountName, "account", 7);
        std::memcpy(record.portraitUrl, "http://portraits/1.png", 22);
        std::memcpy(payload.data() + sizeof(UserRecord) * size_t(i), &record, sizeof(record));
    }
    for (auto _ : state)
    {
        const auto records = GamePlatform::MessageSerializer::BytesToStructArray<UserRecord>(payload);
        int64_t sum = 0;
        for (const UserRecord& record : *records)
            sum += UserData::FromUserRecord(record)->get_NickName()->Length();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_DecodeUserRecords10k)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace GameCore
