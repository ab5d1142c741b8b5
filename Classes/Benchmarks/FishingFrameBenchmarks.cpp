// One drawn frame of the first and of the third fishing table (BM_DrawnFishingCrowdFrame,
// BM_DrawnThirdFishingCrowdFrame), each crowded as its busiest play is: 300 fish on their path
// tweens and 50 of the own cannon's bullets flying, each one moved and hit-tested in its own update,
// in one player process on the table's bundle alone against the paced demo room, at 720 x 405
// points at scale 2 (1440 x 810 pixels) on Mesa's llvmpipe. A frame's time is the shell's drawing
// of it (the engine's frame, its rendering and the present with its read-back), as the table frame
// rows take it; "table_ms" is the median over 60 frames, "over_budget" the share above 16.7 ms.
// The peer, in the same child right after the last timed frame (SpriteBatchPeer.h): every visible
// sprite renderer that frame drew, in its order, drawn again by a plain loop of the sprite batch
// into a target of the frame's size and samples, read back; "peer_ms" is its median over 60
// draws, "ratio" the table's over it, "sprites" the count it drew, "differing" the share of its
// pixels that differ by more than 2 in a channel from the frame the player showed, and
// "scene_sprites" every sprite renderer of the scene (the hidden and disabled ones too).
//   taskset -c 6,7 kolvi_shell_benchmarks --benchmark_filter=FishingCrowd --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Benchmarks/ChildShellRun.h"
#include "Classes/Benchmarks/DemoTableSeat.h"
#include "Classes/Benchmarks/SpriteBatchPeer.h"
#include "Classes/PlayerRunRound.h"
#include "Classes/TableBundleTestSupport.h"
#include "Content/Games/FishingTable.h"
#include "Content/Games/FishingThirdTable.h"
#include "Game/Games/Fishing/Fish.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishBullet.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/FishingThird/Bullet.h"
#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishScreenMath.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "ScriptAPI/Application.h"

namespace fishingcrowd
{
using KolviEngine::Vector3;

constexpr uint64_t kRoadFrameLimit = 3000;
constexpr uint64_t kSettleFrames = 10, kTimedFrames = 60;
constexpr double kFrameBudget = 1.0 / 60.0;

// What the road asks of a table: its game, its own cannon once it stands (null before), a fish on
// a curve from a grid place (column and row, 0 to 1) and an own bullet.
struct FirstTable
{
    using Bullet = Fishing::BulletClassOf<Fishing::FirstVariant>;
    using Cannon = Bullet::CannonType;
    static constexpr int32_t kGameId = GamesContent::kFishingGameId;
    static constexpr const char* kName = "fishing crowd";

    static Cannon* OwnCannon()
    {
        const Fishing::FishPlayerControllerOf<Fishing::FirstVariant>* player = Fishing::FishPlayerControllerOf<Fishing::FirstVariant>::Current;
        const bool stands = Fishing::FishTableViewOf<Fishing::FirstVariant>::Current && player &&
                            KolviEngine::Object::IsTruthy(player->OwnCannon.Get());
        return stands ? player->OwnCannon.Get() : nullptr;
    }
    // At 100 pixels a unit over the play area; the curve's handle is an offset from its start.
    static bool AddFish(int32_t id, int32_t kind, float across, float up)
    {
        const Fishing::FishBackgroundOf<Fishing::FirstVariant>* background = Fishing::FishBackgroundOf<Fishing::FirstVariant>::Current;
        const float depth =
            background && KolviEngine::Object::IsTruthy(background->fishRoot.Get()) ? background->fishRoot->get_position().z : 0.0f;
        const Vector3 start{-6.5f + 13.0f * across, -3.6f + 7.2f * up, depth};
        Fishing::FishSpawnRecord record{};
        record.FishId = id;
        record.Kind = kind;
        const sr::Ref<Fishing::FishClassOf<Fishing::FirstVariant>> fish =
            Fishing::FishClassOf<Fishing::FirstVariant>::Spawn(record, start, {10, 1, 0}, {start.x + 20, start.y, start.z});
        if (fish)
            Fishing::FishManager<Fishing::FirstVariant>::Instance().Add(fish.Get());
        return bool(fish);
    }
    static sr::Ref<Bullet> NewBullet(Cannon& cannon, int32_t id, float angle) { return Bullet::Create(&cannon, 1, id, 1, angle); }
};

struct ThirdTable
{
    using Bullet = FishingThird::Bullet;
    using Cannon = FishingThird::Cannon;
    static constexpr int32_t kGameId = GamesContent::kThirdFishingGameId;
    static constexpr const char* kName = "third fishing crowd";

    static Cannon* OwnCannon()
    {
        const FishingThird::FishTableView* view = FishingThird::FishTableView::Instance;
        return view && KolviEngine::Object::IsTruthy(view->OwnCannon.Get()) ? view->OwnCannon.Get() : nullptr;
    }
    // Over the design space through the panel's camera, in the fish layer's plane, as the table
    // places the server's fish; the curve's middle point is a world point.
    static bool AddFish(int32_t id, int32_t kind, float across, float up)
    {
        const FishingThird::FishStage* stage = FishingThird::FishStage::Instance;
        const float depth = stage && KolviEngine::Object::IsTruthy(stage->fishLayer.Get()) ? stage->fishLayer->get_position().z : 0.0f;
        const FishingThird::FishScreenMath& screen = FishingThird::FishScreenMath::Instance();
        const float x = 100 + 1200 * across, y = 80 + 740 * up;
        const auto at = [&](float designX, float designY) {
            Vector3 world = screen.DesignToWorld(designX, designY);
            world.z = depth;
            return world;
        };
        FishingThird::FishSpawnRecord record{};
        record.FishId = id;
        record.Kind = kind;
        const sr::Ref<FishingThird::Fish> fish =
            FishingThird::Fish::CreateOnPath(record, at(x, y), at(x + 700, y + 50), at(x + 1400, y));
        if (fish)
            FishingThird::FishManager::Instance().AddFish(fish.Get());
        return bool(fish);
    }
    static sr::Ref<Bullet> NewBullet(Cannon& cannon, int32_t id, float angle) { return Bullet::Create(&cannon, 1, id, 1, angle); }
};

// The guest seated at table 0 chair 0 of the paced demo room, the table's scene loaded, both clocks
// stepping 1/60 s a frame; 3 s after the own cannon stands, 300 fish on curves across the play area, and
// the own bullets kept at 50 every frame (those that hit are replaced by new ones).
template<class Table>
class FishingCrowdRoad
{
public:
    using BulletType = typename Table::Bullet;
    static constexpr uint32_t kSeed = 20270103;
    static constexpr int32_t kFish = 300, kBullets = 50;
    static constexpr int32_t kColumns = 10, kRows = 30;
    static constexpr uint64_t kOpenFrames = 180;

    explicit FishingCrowdRoad(int32_t roomPort) : m_Seat({Table::kGameId, 0, 0, 6, kSeed}, roomPort) {}

    // The frames the crowd has stood (0 before).
    uint64_t Frame(uint64_t frame)
    {
        m_Seat.Frame(frame, failure);
        typename Table::Cannon* cannon = Table::OwnCannon();
        if (!cannon)
            return 0;
        // The table settles first: the server's scene and first lists come in its first seconds.
        if (++m_Open < kOpenFrames)
            return 0;
        if (m_Standing == 0)
            SpawnTheFish();
        KeepTheBullets(*cannon);
        return ++m_Standing;
    }

    std::string failure;

private:
    void SpawnTheFish()
    {
        for (int32_t i = 0; i < kFish; ++i)
        {
            // Columns over the play area, each fish's curve running off to the right.
            if (!Table::AddFish(900000 + i, i % 20, float(i / kRows) / float(kColumns - 1), float(i % kRows) / float(kRows - 1)))
            {
                failure = "fish " + std::to_string(i) + " of kind " + std::to_string(i % 20) + " was not made";
                return;
            }
        }
    }

    void KeepTheBullets(typename Table::Cannon& cannon)
    {
        m_Bullets.erase(std::remove_if(m_Bullets.begin(), m_Bullets.end(),
                                       [](const sr::Ref<BulletType>& bullet) { return !KolviEngine::Object::IsTruthy(bullet.Get()); }),
                        m_Bullets.end());
        while (int32_t(m_Bullets.size()) < kBullets)
        {
            // Fanned over the upper half so that they cross the fish and bounce off the edges.
            const float angle = -1.2f + 2.4f * float(m_NextBullet % kBullets) / float(kBullets - 1);
            const sr::Ref<BulletType> bullet = Table::NewBullet(cannon, m_NextBullet++, angle);
            if (!bullet)
            {
                failure = "the own cannon made no bullet";
                return;
            }
            m_Bullets.push_back(bullet);
        }
    }

    DemoTableSeat m_Seat;
    uint64_t m_Open = 0, m_Standing = 0;
    int32_t m_NextBullet = 1;
    sr::Vector<sr::Ref<BulletType>> m_Bullets;
};

// The crowded frames' median seconds, the share above the frame budget, the peer's median seconds,
// the share of pixels it drew and its sprite count; empty when the road did not reach the crowded
// table or the peer drew nothing.
template<class Table>
std::vector<double> FishingCrowdFrames()
{
    TemporaryFolder folder("fishing-crowd-bundle");
    const std::string bundle = folder.Path() + "/Bundle";
    if (const std::string error = WriteTableBundle<Table::kGameId>(bundle); !error.empty())
    {
        std::fprintf(stderr, "%s: %s\n", Table::kName, error.c_str());
        return {};
    }
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScript());
    FishingCrowdRoad<Table> road(demo.Port("room"));
    std::vector<double> frames;
    uint64_t standing = 0;
    return RunBundleInChild(
        bundle.c_str(), [] {},
        [&](uint64_t frame, double, double drawSeconds, std::vector<double>& measured) {
            // The frame just drawn is the `standing`th with the crowd there; the peer is taken
            // before the road moves anything, so that it draws what that frame drew.
            if (standing > kSettleFrames)
                frames.push_back(drawSeconds);
            if (frames.size() == kTimedFrames)
            {
                const double over = double(std::count_if(frames.begin(), frames.end(), [](double s) { return s > kFrameBudget; }));
                std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
                const EAGLPresentedImage shown = spritepeer::ShownFrame();
                const spritepeer::SpritePeer peer = spritepeer::GatherSprites();
                const spritepeer::PeerDraws draws = spritepeer::DrawThePeer(peer, kTimedFrames, shown.width, shown.height);
                if (draws.rgba.empty())
                {
                    std::fprintf(stderr, "%s: the peer had nothing to draw\n", Table::kName);
                    return true;
                }
                // Every sprite renderer of the scene, the hidden and disabled ones too.
                const auto sceneSprites = KolviEngine::Object::FindObjectsOfType<KolviEngine::SpriteRenderer>();
                measured = {frames[frames.size() / 2], over / double(frames.size()), draws.medianSeconds,
                            spritepeer::DifferingShare(draws, shown), double(peer.sprites),
                            sceneSprites ? double(sceneSprites->Length()) : 0.0};
                return true;
            }
            standing = road.Frame(frame);
            if (!road.failure.empty())
            {
                std::fprintf(stderr, "%s: %s\n", Table::kName, road.failure.c_str());
                return true;
            }
            return false;
        },
        kRoadFrameLimit);
}

template<class Table>
void DrawnCrowdFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::vector<double> seconds = FishingCrowdFrames<Table>();
        if (seconds.size() != 6 || seconds[2] <= 0.0)
        {
            state.SkipWithError("the crowded table was not reached or its peer had nothing to draw");
            return;
        }
        state.SetIterationTime(seconds[0]);
        state.counters["table_ms"] = seconds[0] * 1e3;
        state.counters["over_budget"] = seconds[1];
        state.counters["peer_ms"] = seconds[2] * 1e3;
        state.counters["ratio"] = seconds[0] / seconds[2];
        state.counters["differing"] = seconds[3];
        state.counters["sprites"] = seconds[4];
        state.counters["scene_sprites"] = seconds[5];
    }
}
void BM_DrawnFishingCrowdFrame(benchmark::State& state)
{
    DrawnCrowdFrame<FirstTable>(state);
}
BENCHMARK(BM_DrawnFishingCrowdFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DrawnThirdFishingCrowdFrame(benchmark::State& state)
{
    DrawnCrowdFrame<ThirdTable>(state);
}
BENCHMARK(BM_DrawnThirdFishingCrowdFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace fishingcrowd
