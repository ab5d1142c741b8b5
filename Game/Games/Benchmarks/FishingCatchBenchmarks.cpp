// A multi-catch of 50 fish in one frame at the first fishing table: 50 catch rewards (500 coins
// flying home, 50 digit rows, one big-win popup) run frame by frame until the last coin lands,
// against a plain loop that makes the same prefabs' copies at the same frames and moves the coins
// along the same lines itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Games/Fishing/CatchEffects.h"
#include "Game/Games/Fishing/CatchMotions.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Testing/TestSprites.h"

namespace Fishing
{
namespace
{
using KolviEngine::Vector3;
using Variant = FirstVariant;

constexpr int32_t kCaughtFish = 50;
constexpr int32_t kSeatLevel = 10;
// 12 levels a fish: 10 coins, a big win, three digits.
constexpr int64_t kWonAFish = 120;
// A catch's coins and digits come this long after it (its fish has no catch effect).
constexpr float kRewardDelay = FishTableViewOf<Variant>::kRewardDelay;
constexpr double kFrame = 1.0 / 60;
// A coin comes 1/20 s after the one before it.
constexpr float kCoinSpacing = 0.05f;
constexpr float kDigitRowSeconds = 1;
constexpr float kPopupRise = 40;
constexpr int32_t kFramesForTheFirstCoin = 4 * 60;

// The table of the catch tests: the own seat at the bottom, the reward's prefabs in the bundle.
class CatchScene final : public Testing::FishSceneTest<Variant>
{
public:
    using FishSceneTest::view;
    using EffectTest::RunFrames;
    CatchScene()
    {
        config.seatCount = 6;
        config.popupCount = 0;
        config.lastStake = kSeatLevel;
        seat = AddSeat(4, 4, {0, -4, 0}, 100);
        seat->Level = kSeatLevel;
        NewPrefab("coin1")->AddComponent<CoinPieceClassOf<Variant>>();
        for (const char* name : {"score1", "score2"})
        {
            KolviEngine::GameObject* prefab = NewPrefab(name);
            prefab->AddComponent<ScorePopupClassOf<Variant>>()->amountLabel =
                NewObject("amount", prefab)->AddComponent<KolviEngine::UI::Text>();
        }
        KolviEngine::GameObject* digits = NewPrefab("digits");
        KolviEngine::GameObject* digit = NewObject("digit", NewObject("row", digits));
        digit->SetActive(false);
        digits->AddComponent<DigitsClassOf<Variant>>()->DigitTemplate = digit->AddComponent<KolviEngine::UI::Image>();
        view->digitsLayer = NewObject("digits layer")->get_transform();
        for (int32_t i = 0; i < 10; ++i)
        {
            sprites.push_back(KolviEngine::UI::Testing::NewSprite(10 + i, 10, 100));
            view->digitSprites->Add(sprites.back());
        }
        for (KolviEngine::GameObject* prefab : prefabs)
            bundle.AddPrefab(prefab);
    }
    ~CatchScene() override
    {
        config.popupCount = 0;
        config.seatCount = 0;
        CoinBurst<Variant>::Instance().root = nullptr;
    }
    void TestBody() override {}

    // Where fish i of the catch died.
    static Vector3 FishAt(int32_t i) { return {float(i % 10) - 5, float(i / 10) - 1, 0}; }
    // The coins under the label (the burst's placing root and the popup sit there too).
    int32_t CoinsInFlight() const
    {
        const sr::Ref<KolviEngine::Transform> label = seat->CoinsLabel->get_transform();
        int32_t coins = 0;
        for (int32_t i = 0; i < label->get_childCount(); ++i)
            coins += label->GetChild(i)->GetComponent<CoinPieceClassOf<Variant>>() ? 1 : 0;
        return coins;
    }
    // The engine's frames until the table has nothing of a catch left and the big-win pacing is
    // over, so the next catch starts as this one did.
    void Clear()
    {
        RunFrames(5 * 60, kFrame);
        config.popupCount = 0;
    }

    FishConfig<Variant>& config = FishConfig<Variant>::Instance();
    sr::Ref<SeatClassOf<Variant>> seat;
    std::vector<KolviEngine::GameObject*> prefabs;
    sr::Vector<sr::Ref<KolviEngine::Sprite>> sprites;

private:
    KolviEngine::GameObject* NewPrefab(const char* name)
    {
        KolviEngine::GameObject* prefab = NewObject(name);
        prefab->SetActive(false);
        prefabs.push_back(prefab);
        return prefab;
    }
};

void BM_MultiCatchRewardsUntilTheLastCoinLands(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    CatchScene scene;
    const auto catchFifty = [&scene] {
        for (int32_t i = 0; i < kCaughtFish; ++i)
        {
            const Vector3 at = CatchScene::FishAt(i);
            scene.view->StartCatchReward(scene.seat.Get(), kWonAFish, kWonAFish, 4, 100 + kWonAFish * (i + 1), false, at.x, at.y, at.z);
        }
    };
    // Once, untimed: the frames until the last coin lands, the coins counted each frame (a count
    // that looks at every child's components, which the timed runs leave out).
    catchFifty();
    int32_t most = 0, framesToLand = 0;
    do
    {
        scene.RunFrames(1, kFrame);
        most = std::max(most, scene.CoinsInFlight());
        ++framesToLand;
    } while ((most == 0 && framesToLand < kFramesForTheFirstCoin) || scene.CoinsInFlight() > 0);
    scene.Clear();
    if (most == 0)
    {
        state.SkipWithError("no coin came");
        return;
    }
    for (auto _ : state)
    {
        catchFifty();
        scene.RunFrames(framesToLand, kFrame);
        state.PauseTiming();
        if (scene.CoinsInFlight() > 0)
        {
            state.SkipWithError("coins still flying after the frames they took before");
            break;
        }
        scene.Clear();
        state.ResumeTiming();
    }
    state.counters["frames"] = double(framesToLand);
    state.counters["most_coins"] = double(most);
}

// The same copies at the same frames, each coin moved out-quad from its place beside its fish to
// the label's origin in 0.6 s by the loop itself and destroyed on arrival, a digit row's images
// copied from its template and the row gone after a second, one popup raised; all after the same
// two seconds' wait as the table's.
void BM_MultiCatchPlainCopiesMovedByALoop(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    CatchScene scene;
    PrefabFactory& factory = PrefabFactory::Instance();
    KolviEngine::Transform* label = scene.seat->CoinsLabel->get_transform().Get();
    KolviEngine::Transform* digitsLayer = scene.view->digitsLayer.Get();
    struct Coin
    {
        sr::Ref<KolviEngine::Transform> transform;
        Vector3 from;
        float startsAt;
    };
    int64_t frames = 0;
    const std::string wonText = std::to_string(kWonAFish);
    const int32_t coinsAFish = CoinBurst<Variant>::CoinCount(kWonAFish / kSeatLevel, false);
    for (auto _ : state)
    {
        sr::Vector<Coin> waiting;
        sr::Vector<sr::Ref<KolviEngine::GameObject>> rows;
        // The reward's wait, as the table waits.
        for (float waited = 0; waited < kRewardDelay; waited += float(kFrame))
        {
            scene.RunFrames(1, kFrame);
            ++frames;
        }
        for (int32_t i = 0; i < kCaughtFish; ++i)
        {
            const Vector3 at = CatchScene::FishAt(i);
            for (int32_t c = 0; c < coinsAFish; ++c)
                waiting.push_back({nullptr, at + Vector3(float(c - coinsAFish / 2), 0, 0), float(c) * kCoinSpacing});
            const sr::Ref<KolviEngine::GameObject> row = factory.Instantiate("digits", digitsLayer);
            row->SetActive(true);
            row->get_transform()->set_position(at);
            KolviEngine::UI::Image* digitTemplate = row->GetComponent<DigitsClassOf<Variant>>()->DigitTemplate.Get();
            for (const char digit : wonText)
                CatchMotions::AddDigitImage(digitTemplate, (*scene.view->digitSprites)[digit - '0'].Get());
            rows.push_back(row);
        }
        const sr::Ref<KolviEngine::GameObject> popup = factory.Instantiate("score1", label);
        popup->SetActive(true);
        float elapsed = 0;
        size_t flying = waiting.size();
        while (flying > 0)
        {
            scene.RunFrames(1, kFrame);
            elapsed += float(kFrame);
            ++frames;
            const float rise = std::min(elapsed / CatchMotions::ScorePopupMotion::kRiseSeconds, 1.0f);
            popup->get_transform()->set_localPosition({0, kPopupRise * rise * (2 - rise), 0});
            if (elapsed >= kDigitRowSeconds && !rows.empty())
            {
                for (const sr::Ref<KolviEngine::GameObject>& row : rows)
                    KolviEngine::Object::Destroy(row.Get());
                rows.clear();
            }
            for (Coin& coin : waiting)
            {
                if (elapsed < coin.startsAt || (!coin.transform && coin.startsAt < 0))
                    continue;
                if (!coin.transform)
                {
                    const sr::Ref<KolviEngine::GameObject> made = factory.Instantiate("coin1", label);
                    made->SetActive(true);
                    coin.transform = made->get_transform();
                    coin.transform->set_position(coin.from);
                    coin.from = coin.transform->get_localPosition();
                }
                const float t = std::min((elapsed - coin.startsAt) / CatchMotions::kCoinFlightSeconds, 1.0f);
                coin.transform->set_localPosition(coin.from * (1 - t * (2 - t)));
                if (t >= 1)
                {
                    KolviEngine::Object::Destroy(coin.transform->get_gameObject().Get());
                    coin.transform = nullptr;
                    coin.startsAt = -1;
                    --flying;
                }
            }
        }
        state.PauseTiming();
        KolviEngine::Object::Destroy(popup.Get());
        scene.Clear();
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
} // namespace
} // namespace Fishing

BENCHMARK(Fishing::BM_MultiCatchRewardsUntilTheLastCoinLands)->Unit(benchmark::kMillisecond);
BENCHMARK(Fishing::BM_MultiCatchPlainCopiesMovedByALoop)->Unit(benchmark::kMillisecond);
