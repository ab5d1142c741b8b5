// The landlord table's small panels: a hand's 300 notifications through the seven panels'
// switches (the two clocks, the show-hand question, the multiplier, the badges, the bottom cards
// and the card counters), each name looked up in its panel's case table, against a switch over
// the same case numbers. The hand posts through slots resolved once (a poster that keeps its
// names' slots); a third row posts each name as it stands, looked up per post. The notifications
// carry no record: the cases that read one end at their first check, while the hide cases, the
// multiplier's refresh and the badge marks do their whole work on the panels' objects, which the
// switch does not.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Game/Games/Landlord/BottomCardsPanel.h"
#include "Game/Games/Landlord/CardCounterPanel.h"
#include "Game/Games/Landlord/ClockPanel.h"
#include "Game/Games/Landlord/MultiplierPanel.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/ShowHandPanel.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace Landlord
{
namespace SmallPanelBench
{
constexpr int kHandNotifications = 300;

int64_t g_Cases = 0;

class SevenPanels final : public Testing::LandlordSceneTest
{
public:
    SevenPanels()
    {
        Register(Add<ClockPanel>(NewObject("ClockPanel")).Get());
        Register(Add<TableClockPanel>(NewObject("TableClockPanel")).Get());
        Register(Add<ShowHandPanel>(NewObject("ShowHandPanel")).Get());
        Register(Add<MultiplierPanel>(NewObject("MultiplierPanel")).Get());
        Register(Add<LandlordBadgePanel>(NewObject("LandlordBadgePanel")).Get());
        Register(Add<BottomCardsPanel>(NewObject("BottomCardsPanel")).Get());
        Register(Add<CardCounterPanel>(NewObject("CardCounterPanel")).Get());
        // A hand: the panels' names in turn, 300 in all.
        for (int i = 0; i < kHandNotifications; ++i)
            hand.push_back(int32_t(size_t(i) % names.size()));
    }
    void TestBody() override {}

    void Register(PanelBase* panel)
    {
        NotifyCenter::RegisterPanel(panel);
        for (const std::string& name : panel->NameList)
        {
            names.push_back(name);
            slots.push_back(NotifyCenter::Resolve(name));
        }
    }
    // Each name resolved once to its slot.
    void Hand()
    {
        for (const int32_t at : hand)
            NotifyCenter::Post(slots[size_t(at)]);
    }
    // Each post looking its name up.
    void HandByName()
    {
        for (const int32_t at : hand)
            NotifyCenter::Post(names[size_t(at)]);
    }

    std::vector<std::string> names;
    std::vector<NoticeSlot> slots;
    std::vector<int32_t> hand;
};

// The same case numbers through one switch: each case ends at the same missing record.
__attribute__((noinline)) void SwitchCase(int32_t number, sr::Object* argument)
{
    switch (number % 8)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        if (!argument)
        {
            ++g_Cases;
            break;
        }
        benchmark::DoNotOptimize(argument);
        break;
    }
}

// Hands of the scene played one way, timed.
template<void (SevenPanels::*Play)()>
void PlayHands(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    SevenPanels scene;
    for (auto _ : state)
        (scene.*Play)();
    state.SetItemsProcessed(state.iterations() * kHandNotifications);
    state.counters["names"] = double(scene.names.size());
}

// Its peer is BM_LandlordHandCasesFromASwitch.
void BM_LandlordHandThroughTheSmallPanels(benchmark::State& state) { PlayHands<&SevenPanels::Hand>(state); }

// The same hand with each post looking its name up (its peer too is the switch).
void BM_LandlordHandThroughTheSmallPanelsByName(benchmark::State& state) { PlayHands<&SevenPanels::HandByName>(state); }

void BM_LandlordHandCasesFromASwitch(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    SevenPanels scene;
    for (auto _ : state)
        for (const int32_t at : scene.hand)
            SwitchCase(at, nullptr);
    benchmark::DoNotOptimize(g_Cases);
    state.SetItemsProcessed(state.iterations() * kHandNotifications);
}
} // namespace SmallPanelBench
} // namespace Landlord

BENCHMARK(Landlord::SmallPanelBench::BM_LandlordHandThroughTheSmallPanels)->Unit(benchmark::kMicrosecond);
BENCHMARK(Landlord::SmallPanelBench::BM_LandlordHandThroughTheSmallPanelsByName)->Unit(benchmark::kMicrosecond);
BENCHMARK(Landlord::SmallPanelBench::BM_LandlordHandCasesFromASwitch)->Unit(benchmark::kMicrosecond);
