// The fishing table's message path: 100,000 mixed messages (spawn batches of 20, shots, catches,
// multi catches) through the controller's switch, posted and drained, against copying the same
// payloads into their packed records; and the bus at the table's rate, driven by the scripted
// game server for 20 s at 30 and 60 frames a second: the bus's frame of delivery (the events
// queued when it began, within its budget) against draining the queue every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include "Game/Games/Fishing/FishEvents.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace Fishing
{
namespace
{
// The four kinds come round equally often, so a pass handles 25,000 messages of each kind; the
// spawn batches alone carry 25,000 x 20 = 500,000 fish records.
constexpr int kMixedMessages = 100'000;
constexpr int kSpawnBatch = 20;

// subId decides which packed record the payload holds. The payload's length must be a whole number
// of those records, since the memcpy peer copies by size and checks nothing.
struct MixedMessage
{
    int32_t subId;
    std::vector<uint8_t> payload;
};

// Each payload is one byte value repeated to the exact size of its record, or of 20 records for
// subId 101. The field values therefore carry no table meaning; only the sizes and the subIds
// matter to the two benchmarks.
std::vector<MixedMessage> MixedMessages()
{
    return {{101, std::vector<uint8_t>(sizeof(FishSpawnRecord) * kSpawnBatch, 1)},
            {104, std::vector<uint8_t>(sizeof(FireRecord), 2)},
            {105, std::vector<uint8_t>(sizeof(CatchRecord), 3)},
            {109, std::vector<uint8_t>(sizeof(MultiCatchRecord), 4)}};
}

// Lines are formatted as in the product and dropped.
using GameTables::Testing::QuietLog;

void BM_MixedMessagesThroughTheController(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const QuietLog quiet;
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    // Installed before the controller is made, because the events its messages post are counted
    // and drained on this bus.
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
    int64_t delivered = 0;
    const sr::Ref<GameCore::EventCallback> listener =
        GameCore::EventCallback::FromLambda([&delivered](sr::Ref<GameCore::GameEvent>) { ++delivered; });
    // Covers keys 0 to 18, the same 19 keys that the table-rate run records below.
    for (int32_t key = 0; key < 19; ++key)
        bus->AddPersistentListener(GameCore::EventKey(FishEventId(key)).Get(), listener.Get());
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    // Built once outside the timed loop, so allocating and filling the payloads is not measured.
    const std::vector<MixedMessage> messages = MixedMessages();
    for (auto _ : state)
    {
        for (int i = 0; i < kMixedMessages; ++i)
        {
            const MixedMessage& message = messages[size_t(i) % messages.size()];
            game->OnMessage(message.payload, message.subId);
        }
        // One Update may leave events queued, so it repeats until the queue is empty. Otherwise a
        // pass would leave its backlog to the next one and part of its delivery cost would go
        // unmeasured.
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    // The listener writes to the local `delivered` by reference, so the bus must leave the
    // singleton before this function returns.
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    state.SetItemsProcessed(state.iterations() * kMixedMessages);
    // A total over all the iterations, not an average for one, so it grows with the iteration
    // count the library picks.
    state.counters["delivered"] = double(delivered);
}

void BM_MixedMessagesByMemcpyLowerBound(benchmark::State& state)
{
    const std::vector<MixedMessage> messages = MixedMessages();
    // Holds exactly one batch. The copy for subId 101 uses the payload's own length, so this size
    // and the one in MixedMessages must change together.
    std::vector<FishSpawnRecord> spawns(kSpawnBatch);
    FireRecord fire;
    CatchRecord caught;
    MultiCatchRecord multi;
    for (auto _ : state)
    {
        for (int i = 0; i < kMixedMessages; ++i)
        {
            const MixedMessage& message = messages[size_t(i) % messages.size()];
            switch (message.subId)
            {
            case 101: std::memcpy(spawns.data(), message.payload.data(), message.payload.size()); break;
            case 104: std::memcpy(&fire, message.payload.data(), sizeof fire); break;
            case 105: std::memcpy(&caught, message.payload.data(), sizeof caught); break;
            // Stands for subId 109, the one kind left in the list; a fifth kind would need its own
            // case, or it would be read as a multi catch.
            default: std::memcpy(&multi, message.payload.data(), sizeof multi); break;
            }
            benchmark::ClobberMemory();
        }
    }
    benchmark::DoNotOptimize(spawns.data());
    state.SetItemsProcessed(state.iterations() * kMixedMessages);
}

// Three seconds of the table's traffic: a spawn batch and two catches each second, five shooters
// every 0.15 s and the player's own shot echoed every 0.3 s (about 40 messages a second).
std::string TableCycle()
{
    // Returns a comma-separated run of steps without outer brackets, which the caller places
    // inside a "steps" list.
    const std::string shot = "{\"send_record\":{\"sub\":104,\"record\":\"FireRecord\",\"values\":{\"Chair\":1}}}";
    const std::string own = "{\"send_record\":{\"sub\":104,\"record\":\"FireRecord\",\"values\":{\"Chair\":2}}}";
    const std::string five = shot + "," + shot + "," + shot + "," + shot + "," + shot;
    // 0.3 s: two volleys and one echo.
    const std::string round = "{\"every_ms\":150,\"count\":1,\"steps\":[" + five + "," + own + ",{\"delay_ms\":150}," + five + "]}";
    // This group has no delay of its own; the rounds after it make the time pass.
    const std::string second = "{\"send_record\":{\"sub\":101,\"record\":\"FishSpawnRecord\",\"list\":[{},{},{},{},{}]}},"
                               "{\"send_record\":{\"sub\":105,\"record\":\"CatchRecord\"}},"
                               "{\"send_record\":{\"sub\":105,\"record\":\"CatchRecord\"}}";
    // Ten rounds of 0.3 s make the three seconds, split 3, 3 and 4 after the three groups.
    // Messages: 3 x 3 from the groups and 10 x 11 from the rounds, 119 in 3 s.
    return second + "," + round + "," + round + "," + round + "," + second + "," + round + "," + round + "," + round + "," + second +
           "," + round + "," + round + "," + round + "," + round;
}

constexpr int kTableSeconds = 20;

// Takes the values by copy, so sorting leaves the caller's list in order. Picks an element without
// interpolating: for {0, 0, 1, 3}, 0.5 gives index 2, value 1, and 0.99 gives index 3, value 3.
// The clamp keeps a fraction of 1 inside the list, and an empty list gives 0.
double Percentile(std::vector<int64_t> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return double(values[std::min(values.size() - 1, size_t(fraction * double(values.size())))]);
}

// state.range(0): frames a second; state.range(1): 1 drains the queue every frame.
void BM_BusAtTheTableRate(benchmark::State& state)
{
    using namespace GameTables::Testing;
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const QuietLog quiet;
    const int64_t fps = state.range(0);
    for (auto _ : state)
    {
        GameHall::Testing::EventLog events;
        TableSession table;
        table.drainBus = state.range(1) == 1;
        table.RecordGameEvents<FishEventId>(19);
        // Cycles for a little longer than the frames run.
        PeerProcess peer(TableSession::TableScript(
            "{\"status\":0},{\"repeat\":" + std::to_string(kTableSeconds / 3 + 1) + ",\"steps\":[" + TableCycle() + "]}", 2));
        const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
        if (!table.SeatAndEnter(peer, *game, 6, 2))
        {
            // The library accepts leaving its timed loop early only after the run has been marked
            // as skipped, so this comes before the break.
            state.SkipWithError("the room did not seat the player");
            TableSession::LeaveRoom();
            break;
        }
        const auto frameLength = std::chrono::nanoseconds(1'000'000'000 / fps);
        const auto start = std::chrono::steady_clock::now();
        // Mirrors the bus's queue, oldest first, so matching an age to an event relies on delivery
        // in posting order.
        std::deque<int64_t> postedAt; // the frame each queued event was posted in
        std::vector<int64_t> ages;
        std::vector<int32_t> queueEachSecond;
        const auto bus = TableSession::Bus();
        for (int64_t frame = 0; frame < fps * kTableSeconds; ++frame)
        {
            // Taken before the pump, so the rise in the count is what arrived this frame: from 3
            // to 7 adds four entries stamped with this frame.
            const int32_t before = bus->QueuedCount();
            GameHall::PumpHallClients();
            for (int32_t i = before; i < bus->QueuedCount(); ++i)
                postedAt.push_back(frame);
            const int32_t queued = bus->QueuedCount();
            bus->Update();
            // The extra updates belong to the same frame, so an event posted and drained in it has
            // age 0.
            while (table.drainBus && bus->QueuedCount() > 0)
                bus->Update();
            // The fall in the queue's length counts as deliveries: from 7 to 5 takes the two
            // oldest entries, and one posted in frame 10 and delivered in frame 12 has age 2. The
            // empty check covers events queued before the first frame, which have no entry.
            for (int32_t i = bus->QueuedCount(); i < queued && !postedAt.empty(); ++i)
            {
                ages.push_back(frame - postedAt.front());
                postedAt.pop_front();
            }
            // Samples after the last frame of each second, such as frames 29 and 59 at 30 a
            // second, giving 20 samples.
            if ((frame + 1) % fps == 0)
                queueEachSecond.push_back(bus->QueuedCount());
            // Deadlines count from the start, not from the previous frame, so one slow frame
            // doesn't shift the later ones; a frame already late goes on without sleeping.
            std::this_thread::sleep_until(start + frameLength * (frame + 1));
        }
        const double seconds = double(kTableSeconds);
        // Events still waiting at the end count as arrivals but not as deliveries, and have no
        // part in the age percentiles.
        state.counters["arrivals_per_s"] = double(ages.size() + postedAt.size()) / seconds;
        state.counters["deliveries_per_s"] = double(ages.size()) / seconds;
        state.counters["queue_at_10s"] = queueEachSecond.size() > 9 ? queueEachSecond[9] : 0;
        state.counters["queue_at_end"] = queueEachSecond.empty() ? 0 : queueEachSecond.back();
        // Twenty samples span 19 intervals: a queue going from 10 to 200 grows by 190 / 19 = 10 a
        // second.
        state.counters["queue_growth_per_s"] =
            queueEachSecond.size() > 1 ? double(queueEachSecond.back() - queueEachSecond.front()) / double(queueEachSecond.size() - 1) : 0;
        state.counters["age_p50_frames"] = Percentile(ages, 0.5);
        state.counters["age_p99_frames"] = Percentile(ages, 0.99);
        game->Exit();
        peer.Finish();
        TableSession::LeaveRoom();
    }
}
} // namespace
} // namespace Fishing

namespace Fishing
{
namespace
{
constexpr int32_t kShotFish = 300;
constexpr int32_t kShotBullets = 50;

// 300 fish of a box kind and a round kind (18) over the left of the water, 50 bullets over the
// right: nothing is hit, so every bullet is tested against every fish.
class FishShotScene final : public Testing::FishSceneTest<FirstVariant>
{
public:
    FishShotScene()
    {
        AddBulletPrefabs();
        for (const int32_t kind : {3, 18})
            AddFishPrefab(kind);
        for (int32_t i = 0; i < kShotFish; ++i)
        {
            // Twenty fish a row in 15 rows: x runs from -6.5 to -2.7 and y from -4 to 3. The
            // bullets start at x = 4, 6.7 units from the nearest column. Moving either grid closer
            // could produce hits, which end a bullet's search early.
            const KolviEngine::Vector3 at{-6.5f + float(i % 20) * 0.2f, -4 + float(i / 20) * 0.5f, 0};
            const sr::Ref<FishType> fish = FishType::SpawnAt(i + 1, i % 2 == 0 ? 3 : 18, 0, nullptr, at);
            // Clears any turn given at spawning, so the centre marker, a child of the fish, isn't
            // swung round it.
            fish->get_transform()->set_localEulerAngles({0, 0, 0});
            // The plain-array peer takes its half sizes from this sprite's bounds.
            EngineOf<::SpriteRenderer>(fish->body->GetComponent<KolviEngine::SpriteRenderer>().Get())
                .SetSprite(PPtr<::Sprite>(KolviEngine::UI::Testing::NewSprite(120, 60, 100).Get()->GetInstanceID()));
            // Both benchmarks reach the fish through the manager; the scene itself keeps only the
            // bullets.
            Manager::Instance().Add(fish.Get());
        }
        for (int32_t i = 0; i < kShotBullets; ++i)
        {
            KolviEngine::GameObject* object = NewObject("bullet");
            object->get_transform()->set_position({4 + float(i % 10) * 0.25f, -4 + float(i / 10) * 1.5f, 0});
            bullets.push_back(object->AddComponent<BulletType>());
        }
    }
    // The fixture needs a test body before it can be constructed; the benchmarks use the scene as
    // an ordinary local object and never run it as a test.
    void TestBody() override {}

    sr::Vector<sr::Ref<BulletType>> bullets;
};

void BM_FishCheckBulletHits(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const QuietLog quiet;
    FishShotScene scene;
    FishManager<FirstVariant>& manager = FishManager<FirstVariant>::Instance();
    int64_t hits = 0;
    for (auto _ : state)
        for (const sr::Ref<BulletClassOf<FirstVariant>>& bullet : scene.bullets)
            hits += manager.CheckBulletHit(*bullet) ? 1 : 0;
    state.counters["hits"] = double(hits);
    // Counts 50 x 300 = 15,000 pairs a pass, which holds only while the hits counter stays 0.
    state.SetItemsProcessed(state.iterations() * kShotBullets * kShotFish);
}

// The peer: each fish's centre, kind and half sizes read into a plain array once, then the same
// distance and box tests for every bullet against every fish.
void BM_FishCheckBulletHitsPlainArrays(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const QuietLog quiet;
    FishShotScene scene;
    struct PlainFish
    {
        // The half sizes already include the margin, so the timed loop compares against them
        // directly.
        float x, y, z, halfWidth, halfHeight;
        int32_t kind;
    };
    std::vector<PlainFish> fish;
    for (const sr::Ref<FishClassOf<FirstVariant>>& one : FishManager<FirstVariant>::Instance().Fishes())
    {
        // The tests measure from the marker's position, which need not be the fish's own.
        const KolviEngine::Vector3 centre =
            one->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(FishClassOf<FirstVariant>::kCentreMarker)))->get_position();
        const KolviEngine::Vector3 size =
            one->body->GetComponent<KolviEngine::SpriteRenderer>()->get_sprite()->get_bounds().get_size();
        const float least = FishManager<FirstVariant>::kBulletHalfSize;
        // The least size applies before the 0.05 margin: a sprite 1.2 wide gives 0.65 when the
        // least is under 0.6, and a tiny one gives the least plus 0.05.
        fish.push_back({centre.x, centre.y, centre.z, std::max(size.x * 0.5f, least) + 0.05f,
                        std::max(size.y * 0.5f, least) + 0.05f, one->kind});
    }
    std::vector<KolviEngine::Vector3> points;
    for (const sr::Ref<BulletClassOf<FirstVariant>>& bullet : scene.bullets)
        points.push_back(bullet->get_transform()->get_position());
    int64_t hits = 0;
    for (auto _ : state)
        for (const KolviEngine::Vector3& point : points)
            for (const PlainFish& one : fish)
            {
                bool hit;
                // Kinds 18 to 20 are round, with radius 3 for kind 20 and 2 for the others, and
                // their distance includes z. The box test ignores z. Both are strict, so a bullet
                // exactly on the edge misses.
                if (one.kind >= 18 && one.kind <= 20)
                {
                    const float dx = one.x - point.x, dy = one.y - point.y, dz = one.z - point.z;
                    hit = std::sqrt(dx * dx + dy * dy + dz * dz) < (one.kind == 20 ? 3.0f : 2.0f);
                }
                else
                    hit = std::abs(one.x - point.x) < one.halfWidth && std::abs(one.y - point.y) < one.halfHeight;
                if (hit)
                {
                    ++hits;
                    // Leaves only the loop over the fish, so a bullet scores at most one hit.
                    break;
                }
            }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * kShotBullets * kShotFish);
}
} // namespace
} // namespace Fishing

BENCHMARK(Fishing::BM_FishCheckBulletHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fishing::BM_FishCheckBulletHitsPlainArrays)->Unit(benchmark::kMicrosecond);

BENCHMARK(Fishing::BM_MixedMessagesThroughTheController)->Unit(benchmark::kMillisecond);
BENCHMARK(Fishing::BM_MixedMessagesByMemcpyLowerBound)->Unit(benchmark::kMillisecond);
// One iteration already lasts 20 s of paced frames, so it runs once for each pair of arguments.
// Real time is reported because the sleeps between frames use almost no processor time.
BENCHMARK(Fishing::BM_BusAtTheTableRate)->Args({30, 0})->Args({30, 1})->Args({60, 0})->Args({60, 1})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
