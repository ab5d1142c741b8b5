// The third fishing table's bullet hits: 50 bullets tested against 300 live fish through
// `FishManager::HitTestBullet` (plain, long and round kinds; no bullet hits, so every fish is
// tested), against its peer, a brute-force loop of the same box and distance tests over plain
// arrays of the fish's aim points, half sizes and long-hit points. The last tide formation's
// set-up (236 fish in eight rings and two centre fish) beside its peer, 236 plain `Fish::Create`
// calls under the same two centres.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"
#include "Game/Games/FishingThird/TideFormations.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace FishingThird
{
namespace
{
constexpr int32_t kHitFish = 300;
constexpr int32_t kHitBullets = 50;

class ThirdFishHitScene final : public Testing::ThirdFishSceneTest
{
public:
    ThirdFishHitScene()
    {
        AddBulletPrefabs();
        for (const int32_t kind : {3, 16, 27})
        {
            const sr::Ref<KolviEngine::GameObject> prefab = AddFishPrefab(kind);
            if (kind == 16)
                for (const char* name : FishManager::kLongHitNames)
                    NewObject(name, prefab.Get());
        }
        // Fish over the left half of the water, bullets over the right: nothing is hit.
        for (int32_t i = 0; i < kHitFish; ++i)
        {
            const int32_t kind = i % 3 == 0 ? 3 : i % 3 == 1 ? 16 : 27;
            const KolviEngine::Vector3 at{-6.5f + float(i % 20) * 0.2f, -4 + float(i / 20) * 0.5f, 0};
            const sr::Ref<Fish> fish = Fish::Create(i + 1, kind, 0, nullptr, at);
            SetBodySprite(*fish, 120, 60);
            FishManager::Instance().AddFish(fish.Get());
            fish->get_gameObject()->SetActive(true);
        }
        for (int32_t i = 0; i < kHitBullets; ++i)
        {
            KolviEngine::GameObject* object = NewObject("bullet");
            object->get_transform()->set_position({4 + float(i % 10) * 0.25f, -4 + float(i / 10) * 1.5f, 0});
            bullets.push_back(object->AddComponent<Bullet>());
        }
    }
    void TestBody() override {}

    sr::Vector<sr::Ref<Bullet>> bullets;
};

void BM_ThirdFishHitTestBullets(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    ThirdFishHitScene scene;
    int64_t hits = 0;
    for (auto _ : state)
        for (const sr::Ref<Bullet>& bullet : scene.bullets)
            hits += FishManager::HitTestBullet(*bullet) ? 1 : 0;
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * kHitBullets * kHitFish);
}

// The peer: what the tests need of each fish read into plain arrays once, then the same round,
// long and plain tests for every bullet against every fish.
void BM_ThirdFishHitTestBulletsPlainArrays(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    ThirdFishHitScene scene;
    struct PlainFish
    {
        float x, y, z, halfWidth, halfHeight;
        int32_t kind;
        float partX[2], partY[2];
    };
    std::vector<PlainFish> fish;
    for (const sr::Ref<Fish>& one : FishManager::Instance().AllFish())
    {
        const KolviEngine::Vector3 centre = one->AimPosition();
        const KolviEngine::Vector3 size =
            one->body->GetComponent<KolviEngine::SpriteRenderer>()->get_sprite()->get_bounds().get_size();
        PlainFish plain{centre.x, centre.y, centre.z, std::max(size.x * 0.5f, FishManager::kBulletHalfSize) + 0.06f,
                        std::max(size.y * 0.5f, FishManager::kBulletHalfSize) + 0.08f, one->kind, {}, {}};
        for (int32_t p = 0; p < 2; ++p)
            if (const sr::Ref<KolviEngine::Transform> part =
                    one->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(FishManager::kLongHitNames[p]))))
            {
                plain.partX[p] = part->get_position().x;
                plain.partY[p] = part->get_position().y;
            }
        fish.push_back(plain);
    }
    std::vector<KolviEngine::Vector3> points;
    for (const sr::Ref<Bullet>& bullet : scene.bullets)
        points.push_back(bullet->get_transform()->get_position());
    int64_t hits = 0;
    for (auto _ : state)
        for (const KolviEngine::Vector3& point : points)
            for (const PlainFish& one : fish)
            {
                bool hit;
                if (one.kind >= 26 && one.kind <= 29)
                {
                    const float dx = one.x - point.x, dy = one.y - point.y, dz = one.z - point.z;
                    hit = std::sqrt(dx * dx + dy * dy + dz * dz) < FishManager::kRoundHitRadius;
                }
                else if ((one.kind >= 16 && one.kind <= 21) || one.kind == 25)
                {
                    const float half = one.halfWidth / 3.0f;
                    const auto inBox = [&](float x, float y) {
                        return std::abs(x - point.x) <= half && std::abs(y - point.y) <= one.halfHeight;
                    };
                    hit = inBox(one.x, one.y) || inBox(one.partX[0], one.partY[0]) || inBox(one.partX[1], one.partY[1]);
                }
                else
                    hit = std::abs(one.x - point.x) <= one.halfWidth && std::abs(one.y - point.y) <= one.halfHeight;
                if (hit)
                {
                    ++hits;
                    break;
                }
            }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * kHitBullets * kHitFish);
}
constexpr int32_t kTideFish = 236;

// The "tide4" prefab with its two centres, eight fish kinds and a record of them.
class ThirdTideScene final : public Testing::ThirdFishSceneTest
{
public:
    ThirdTideScene()
    {
        for (int32_t kind = 0; kind < 8; ++kind)
            AddFishPrefab(kind);
        KolviEngine::GameObject* prefab = NewObject("tide4");
        prefab->SetActive(false);
        const sr::Ref<FishTideFormation> formation = prefab->AddComponent<FishTideFormation>();
        formation->centreA = NewObject("CentreA", prefab)->get_transform();
        formation->centreB = NewObject("CentreB", prefab)->get_transform();
        formation->centreA->set_localPosition({-3.8f, 0, 0});
        formation->centreB->set_localPosition({3.8f, 0, 0});
        bundle.AddPrefab(prefab);
        *record = {};
        for (int32_t i = 0; i < FishTideFormationBase::kEntries; ++i)
        {
            record->FishIds[i] = i + 1;
            record->Kinds[i] = i % 8;
        }
    }
    void TestBody() override {}
    // Every fish and destroyed object gone before the next round.
    void Clear()
    {
        FishManager::Instance().ClearAll();
        RunFrames(1);
    }

    std::unique_ptr<FishGroup245> record = std::make_unique<FishGroup245>();
};

// Rounds of a new "tide4" and `build` timed on it; the fish and the formation go untimed.
template<class Build>
void RunTideRounds(benchmark::State& state, Build build)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    ThirdTideScene scene;
    for (auto _ : state)
    {
        state.PauseTiming();
        const sr::Ref<FishTideFormationBase> formation = FishTideFormationBase::Create(4);
        state.ResumeTiming();
        build(*static_cast<FishTideFormation*>(formation.Get()), *scene.record);
        state.PauseTiming();
        benchmark::DoNotOptimize(FishManager::Instance().AllFish().size());
        formation->Finish();
        scene.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTideFish);
}

void BM_ThirdTideFormationInit(benchmark::State& state)
{
    RunTideRounds(state, [](FishTideFormation& formation, const FishGroup245& record) { formation.Init(record); });
}

// The peer: the same 236 fish made one after another under the formation's two centres, nothing
// placed, turned or listed.
void BM_ThirdTidePlainFishCreate(benchmark::State& state)
{
    RunTideRounds(state, [](FishTideFormation& formation, const FishGroup245& record) {
        KolviEngine::Transform* centres[2] = {formation.centreA.Get(), formation.centreB.Get()};
        const KolviEngine::Vector3 at[2] = {centres[0]->get_position(), centres[1]->get_position()};
        for (int32_t i = 0; i < kTideFish; ++i)
            FishManager::Instance().AddFish(Fish::Create(record.FishIds[i], record.Kinds[i], 0, centres[i & 1], at[i & 1]).Get());
    });
}
} // namespace
} // namespace FishingThird

BENCHMARK(FishingThird::BM_ThirdTideFormationInit)->Unit(benchmark::kMicrosecond);
BENCHMARK(FishingThird::BM_ThirdTidePlainFishCreate)->Unit(benchmark::kMicrosecond);
BENCHMARK(FishingThird::BM_ThirdFishHitTestBullets)->Unit(benchmark::kMicrosecond);
BENCHMARK(FishingThird::BM_ThirdFishHitTestBulletsPlainArrays)->Unit(benchmark::kMicrosecond);
