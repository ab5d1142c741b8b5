// The Bet15 history bar's refresh over ten entries (each kind once at its latest place, written
// into the ten slots' texts and markers) against a plain loop that only finds each kind's last
// occurrence in the same ten entries, and against a plain loop that also makes the bar's writes
// (the two lists, each slot's two texts when they differ, its two activity flags) on the same
// slots; 10^5 of each per iteration. And 1,000 bet answers (key 13)
// delivered in one frame through the table view (its fifteen area totals and own stakes, the
// score, the table total and the banker line) against writing the same labels from arrays.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/Bet15/Bet15HistoryBarView.h"
#include "Game/Games/Bet15/Bet15Labels.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15TableViewScene.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Bet15
{
namespace
{
constexpr int kRefreshes = 100'000;
// Ten entries with repeats, so the bar moves kinds to their latest place.
constexpr std::array<uint8_t, kHistoryLength> kKinds = {3, 5, 3, 14, 0, 5, 7, 255, 2, 7};

class HistoryScene final : public GameCore::SceneTest
{
public:
    void TestBody() override {}
    sr::Ref<Scene::Bet15HistoryBar> NewBar()
    {
        const sr::Ref<KolviEngine::GameObject> object = NewObject("History");
        const sr::Ref<Scene::Bet15HistoryBar> bar =
            sr::Cast<Scene::Bet15HistoryBar>(object->AddComponent(sr::TypeOf<Scene::Bet15HistoryBar>()));
        for (int32_t i = 0; i < Scene::Bet15HistoryBar::kSlotCount; ++i)
        {
            const sr::Ref<KolviEngine::GameObject> slot = NewChild(object.Get(), ("Slot" + std::to_string(i)).c_str());
            NewChild(slot.Get(), Scene::Bet15HistoryBar::kKindPath)->AddComponent(sr::TypeOf<KolviEngine::UI::Text>());
            NewChild(slot.Get(), Scene::Bet15HistoryBar::kValuePath)->AddComponent(sr::TypeOf<KolviEngine::UI::Text>());
            NewChild(slot.Get(), Scene::Bet15HistoryBar::kNewestPath);
            bar->slots->Add(slot);
        }
        return bar;
    }
};

void BM_Bet15HistoryBarRefresh(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    HistoryScene scene;
    Bet15State::get_Instance().historyKinds = kKinds;
    const sr::Ref<Scene::Bet15HistoryBar> bar = scene.NewBar();
    for (auto _ : state)
        for (int i = 0; i < kRefreshes; ++i)
            bar->Refresh();
    benchmark::DoNotOptimize(bar->shownKinds->Count());
    state.SetItemsProcessed(state.iterations() * kRefreshes);
    Bet15State::ReleaseInstance();
}
BENCHMARK(BM_Bet15HistoryBarRefresh)->Unit(benchmark::kMillisecond);

// A kind's place among the latest entries: one per area and one for the empty kind.
size_t KindPlace(uint8_t kind) { return kind < kAreaCount ? kind : kAreaCount; }

void FindLatestEntries(const std::array<uint8_t, kHistoryLength>& kinds, std::array<int32_t, kAreaCount + 1>& last)
{
    last.fill(-1);
    for (size_t entry = 0; entry < kinds.size(); ++entry)
        last[KindPlace(kinds[entry])] = int32_t(entry);
}

void BM_LastOccurrenceLoop(benchmark::State& state)
{
    std::array<uint8_t, kHistoryLength> kinds = kKinds;
    benchmark::DoNotOptimize(kinds);
    std::array<int32_t, kAreaCount + 1> last{};
    for (auto _ : state)
        for (int i = 0; i < kRefreshes; ++i)
        {
            FindLatestEntries(kinds, last);
            benchmark::DoNotOptimize(last);
        }
    state.SetItemsProcessed(state.iterations() * kRefreshes);
}
BENCHMARK(BM_LastOccurrenceLoop)->Unit(benchmark::kMillisecond);

// The bar's writes from plain arrays, on the slots the bar would write: each kind's latest entry,
// the kinds and values in entry order into two lists of ten, then per slot its activity, its kind
// and value texts where they differ and the newest result's marker.
void BM_Bet15HistorySlotWritesLoop(benchmark::State& state)
{
    using KolviEngine::UI::Text;
    const GameTables::Testing::QuietLog quiet;
    HistoryScene scene;
    const Bet15State& table = Bet15State::get_Instance();
    const sr::Ref<Scene::Bet15HistoryBar> bar = scene.NewBar();
    std::array<KolviEngine::GameObject*, kHistoryLength> slots{}, markers{};
    std::array<Text*, kHistoryLength> kindTexts{}, valueTexts{};
    const auto child = [](KolviEngine::GameObject* slot, const char* path) {
        return slot->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(path)))->get_gameObject();
    };
    for (size_t i = 0; i < kHistoryLength; ++i)
    {
        slots[i] = (*bar->slots)[int32_t(i)].Get();
        kindTexts[i] = child(slots[i], Scene::Bet15HistoryBar::kKindPath)->GetComponent<Text>().Get();
        valueTexts[i] = child(slots[i], Scene::Bet15HistoryBar::kValuePath)->GetComponent<Text>().Get();
        markers[i] = child(slots[i], Scene::Bet15HistoryBar::kNewestPath).Get();
    }
    std::array<uint8_t, kHistoryLength> kinds = kKinds;
    // The bar's benchmark leaves the values at zero.
    std::array<int32_t, kHistoryLength> values{};
    benchmark::DoNotOptimize(kinds);
    const std::u16string suffix = sr::Utf8ToUtf16(Scene::Bet15HistoryBar::kValueSuffix);
    const sr::Ref<sr::List<uint8_t>> shownKinds = sr::New<sr::List<uint8_t>>();
    const sr::Ref<sr::List<int32_t>> shownValues = sr::New<sr::List<int32_t>>();
    for (size_t i = 0; i < kHistoryLength; ++i)
    {
        shownKinds->Add(Scene::Bet15HistoryBar::kEmpty);
        shownValues->Add(0);
    }
    std::array<int32_t, kAreaCount + 1> last{};
    for (auto _ : state)
        for (int r = 0; r < kRefreshes; ++r)
        {
            FindLatestEntries(kinds, last);
            int32_t shown = 0;
            for (size_t entry = 0; entry < kinds.size(); ++entry)
                if (last[KindPlace(kinds[entry])] == int32_t(entry))
                {
                    (*shownKinds)[shown] = kinds[entry];
                    (*shownValues)[shown] = values[entry];
                    ++shown;
                }
            for (int32_t slot = shown; slot < int32_t(kHistoryLength); ++slot)
            {
                (*shownKinds)[slot] = Scene::Bet15HistoryBar::kEmpty;
                (*shownValues)[slot] = 0;
            }
            for (int32_t slot = 0; slot < int32_t(kHistoryLength); ++slot)
            {
                const uint8_t kind = (*shownKinds)[slot];
                if (kind == Scene::Bet15HistoryBar::kEmpty)
                {
                    slots[size_t(slot)]->SetActive(false);
                    continue;
                }
                slots[size_t(slot)]->SetActive(true);
                Scene::LabelText(kindTexts[size_t(slot)], table.areaNames[kind]);
                Scene::LabelNumber(valueTexts[size_t(slot)], (*shownValues)[slot], suffix);
                markers[size_t(slot)]->SetActive(slot == int32_t(kHistoryLength) - 1 ||
                                                 (*shownKinds)[slot + 1] == Scene::Bet15HistoryBar::kEmpty);
            }
        }
    benchmark::DoNotOptimize(shownKinds->Count());
    state.SetItemsProcessed(state.iterations() * kRefreshes);
    Bet15State::ReleaseInstance();
}
BENCHMARK(BM_Bet15HistorySlotWritesLoop)->Unit(benchmark::kMillisecond);

constexpr int kBetAnswers = 1'000;
constexpr uint8_t kBenchOwnChair = 3;
constexpr uint8_t kBenchOtherChair = 5;

// The table view with its labels; answers of another chair (code 7: applied as accepted, without
// the sound), so each changes the totals only.
class BetAnswerScene final : public GameCore::SceneTest
{
public:
    BetAnswerScene()
    {
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_ChairId(kBenchOwnChair);
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        const sr::Ref<KolviEngine::GameObject> object = NewObject("TableView");
        object->SetActive(false);
        view = sr::Cast<Scene::Bet15TableView>(object->AddComponent(sr::TypeOf<Scene::Bet15TableView>()));
        for (size_t i = 0; i < kAreaCount; ++i)
        {
            view->areaTotalTexts->Add(Label(object.Get(), "Total" + std::to_string(i)));
            view->myBetTexts->Add(Label(object.Get(), "Mine" + std::to_string(i)));
        }
        view->scoreText = Label(object.Get(), "Score");
        view->tableTotalText = Label(object.Get(), "TableTotal");
        view->bankerNameText = Label(object.Get(), "BankerName");
        view->bankerScoreText = Label(object.Get(), "BankerScore");
        object->SetActive(true);
        Bet15State::get_Instance().phase = 1;
        for (int i = 0; i < kBetAnswers; ++i)
        {
            Bet15BetResult& answer = answers[size_t(i)];
            answer = {};
            answer.code = 7;
            answer.chair = kBenchOtherChair;
            for (size_t area = 0; area < kAreaCount; ++area)
                answer.areaTotals[area] = int64_t(1000 * (i + 1) + int64_t(area));
        }
    }
    ~BetAnswerScene() override
    {
        view->get_gameObject()->SetActive(false);
        GameController::get_Instance()->Exit();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        Bet15State::ReleaseInstance();
    }
    void TestBody() override {}
    sr::Ref<KolviEngine::UI::Text> Label(KolviEngine::GameObject* parent, const std::string& name)
    {
        return sr::Cast<KolviEngine::UI::Text>(NewChild(parent, name.c_str())->AddComponent(sr::TypeOf<KolviEngine::UI::Text>()));
    }
    // One frame's delivery of every answer.
    void DeliverAll()
    {
        for (const Bet15BetResult& answer : answers)
            bus->Post(sr::New<Bet15BetResultEvent>(answer));
        while (bus->QueuedCount() > 0)
            bus->Update();
    }

    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    sr::Ref<Scene::Bet15TableView> view;
    std::array<Bet15BetResult, kBetAnswers> answers{};
};

// Its peer is BM_Bet15AreaLabelsFromArrays.
void BM_Bet15BetAnswersThroughTheTableView(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    BetAnswerScene scene;
    for (auto _ : state)
        scene.DeliverAll();
    benchmark::DoNotOptimize(Bet15State::get_Instance().tableTotal);
    state.SetItemsProcessed(state.iterations() * kBetAnswers);
}
BENCHMARK(BM_Bet15BetAnswersThroughTheTableView)->Unit(benchmark::kMillisecond);

// The same labels (fifteen totals, fifteen own stakes, the score, the table total and the banker
// line) written from arrays as decimal text, once per answer.
void BM_Bet15AreaLabelsFromArrays(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    BetAnswerScene scene;
    std::array<int64_t, kAreaCount> totals{};
    const auto write = [](KolviEngine::UI::Text* label, int64_t value) {
        label->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(value))));
    };
    for (auto _ : state)
        for (int i = 0; i < kBetAnswers; ++i)
        {
            int64_t sum = 0;
            for (size_t area = 0; area < kAreaCount; ++area)
            {
                totals[area] = int64_t(1000 * (i + 1) + int64_t(area));
                sum += totals[area];
                write((*scene.view->areaTotalTexts)[int32_t(area)].Get(), totals[area]);
                (*scene.view->myBetTexts)[int32_t(area)]->set_text(sr::String::Empty().Get());
            }
            write(scene.view->scoreText.Get(), 0);
            write(scene.view->tableTotalText.Get(), sum);
            scene.view->bankerNameText->set_text(sr::String::Empty().Get());
            scene.view->bankerScoreText->set_text(sr::String::Empty().Get());
        }
    benchmark::DoNotOptimize(totals);
    state.SetItemsProcessed(state.iterations() * kBetAnswers);
}
BENCHMARK(BM_Bet15AreaLabelsFromArrays)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace Bet15
