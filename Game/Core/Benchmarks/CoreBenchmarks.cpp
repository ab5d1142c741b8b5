// The bus posting and delivering a burst of events, beside a plain C++ bus with the same rules,
// and decoding the users of a room from their wire records. The bus runs once with a sink that
// counts its log lines (built but not written) and once with no sink, as a player whose log
// writer takes no lines.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Testing/PlainAllocator.h"

namespace GameCore
{
namespace
{
std::atomic<int64_t> g_BenchmarkLogLines{0};

void InstallCountingSink()
{
    GamePlatform::SetLogSink([](GamePlatform::LogLevel, std::string_view, std::string_view) { ++g_BenchmarkLogLines; });
}

constexpr int kBusEvents = 100000;

// 100,000 events posted, then delivered to one listener over as many frames as the frame budget
// needs.
void RunBusPostAndDeliver(benchmark::State& state)
{
    constexpr int kEvents = kBusEvents;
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
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    if (heard != int64_t(state.iterations()) * kEvents)
        state.SkipWithError("events were lost");
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_BusPostAndDeliver100k(benchmark::State& state)
{
    InstallCountingSink();
    RunBusPostAndDeliver(state);
}
BENCHMARK(BM_BusPostAndDeliver100k)->Unit(benchmark::kMillisecond);

void BM_BusPostAndDeliver100kNoSink(benchmark::State& state)
{
    const GamePlatform::LogSink previous = GamePlatform::SetLogSink(nullptr);
    RunBusPostAndDeliver(state);
    GamePlatform::SetLogSink(previous);
}
BENCHMARK(BM_BusPostAndDeliver100kNoSink)->Unit(benchmark::kMillisecond);

// A plain C++ bus on malloc with the same rules: events of a key posted from any thread into a
// locked queue, delivered on the main thread to the listeners of its key, each frame those
// queued when it began within the frame's budget, each event released after its delivery.
class PlainBus
{
public:
    struct Event
    {
        explicit Event(int32_t eventKey) : key(eventKey) {}
        virtual ~Event() = default;
        int32_t key;
    };
    struct SeatEvent final : Event
    {
        SeatEvent() : Event(int32_t(EventId::UserSat)) {}
        int32_t userId = 0;
    };
    using Listener = std::function<void(const Event&)>;

    void AddListener(int32_t key, Listener listener) { m_Listeners[key].push_back(std::move(listener)); }
    void Post(std::shared_ptr<Event> event)
    {
        std::lock_guard lock(m_Lock);
        m_Queue.push_back(std::move(event));
    }
    void Update()
    {
        const auto start = std::chrono::steady_clock::now();
        for (size_t left = QueuedCount(); left > 0; --left)
        {
            DeliverOldest();
            if (std::chrono::steady_clock::now() - start >= EventDispatcher::kFrameDeliveryBudget)
                return;
        }
    }
    size_t QueuedCount()
    {
        std::lock_guard lock(m_Lock);
        return m_Queue.size();
    }

private:
    void DeliverOldest()
    {
        std::shared_ptr<Event> event;
        {
            std::lock_guard lock(m_Lock);
            if (m_Queue.empty())
                return;
            event = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        const auto found = m_Listeners.find(event->key);
        if (found == m_Listeners.end())
            return;
        // A listener may add or remove listeners while it runs: the walk is over a copy.
        const ListenerList walk = found->second;
        for (const Listener& listener : walk)
            listener(*event);
    }

    using ListenerList = std::vector<Listener, PlainAllocator<Listener>>;
    std::mutex m_Lock;
    std::deque<std::shared_ptr<Event>, PlainAllocator<std::shared_ptr<Event>>> m_Queue;
    std::unordered_map<int32_t, ListenerList, std::hash<int32_t>, std::equal_to<int32_t>,
                       PlainAllocator<std::pair<const int32_t, ListenerList>>>
        m_Listeners;
};

void BM_PlainBusPostAndDeliver100k(benchmark::State& state)
{
    PlainBus bus;
    int64_t heard = 0;
    bus.AddListener(int32_t(EventId::UserSat), [&heard](const PlainBus::Event&) { ++heard; });
    for (auto _ : state)
    {
        for (int i = 0; i < kBusEvents; ++i)
        {
            auto event = std::allocate_shared<PlainBus::SeatEvent>(PlainAllocator<PlainBus::SeatEvent>());
            event->userId = i;
            bus.Post(std::move(event));
        }
        while (bus.QueuedCount() > 0)
            bus.Update();
    }
    if (heard != int64_t(state.iterations()) * kBusEvents)
        state.SkipWithError("events were lost");
    state.SetItemsProcessed(state.iterations() * kBusEvents);
}
BENCHMARK(BM_PlainBusPostAndDeliver100k)->Unit(benchmark::kMillisecond);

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
