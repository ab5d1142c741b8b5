// The landlord panels: 100,000 posts of a name to 20 registered panels, 10 of them listening,
// against calling the same 10 handlers from a plain vector of functions; and a deal of 20 hand
// cards with 10,000 selection toggles against cloning the same cards and sorting the same bytes
// with std::sort; and 100,000 toggles of the dealt cards' views (raise and tint, the selection's
// slot, the re-sort on a deselect) against the same slot writes and std::sort of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace Landlord
{
namespace
{
// One post reaches ten handlers, so a round makes 1,000,000 handler calls in either version.
constexpr int kPosts = 100'000;
constexpr int kPanels = 20;
// Both toggle counts are multiples of 40, two passes over 20 cards. Here each card is toggled 500
// times, with kManyToggles 5,000 times: an even number, so every round ends with nothing selected
// and the next starts from the same state.
constexpr int kToggles = 10'000;
constexpr int kManyToggles = 100'000;
constexpr int kDealt = 20;

// Shared by the panels and the plain functions and never reset. It gives the handlers a visible
// effect; its total is not reported.
int64_t g_Handled = 0;

// Does the least a handler can, so that the time measured is that of the delivery.
class CountingPanel final : public PanelBase
{
    KV_CLASS(CountingPanel, PanelBase)
public:
    bool Listening = false;
    std::string Name;
    std::string GetPanelName() override { return Name; }
    // Assigns the list before adding to it, so a repeated call does not pile up names. The first
    // two are never posted here; only a listening panel adds the one that is.
    void GetNotificationNames() override
    {
        NameList = {"Other", "Another"};
        if (Listening)
            NameList.push_back("Turn");
    }
    void OnNotification(std::string_view, sr::Object*) override { ++g_Handled; }
};
} // namespace
// Stands directly in Landlord, which is why the unnamed namespace closes before it and opens again
// after it.
KV_REFLECT(CountingPanel, "Kolvi.Game.Landlord.Benchmarks", "CountingPanel", GameCore::kGameAssembly) {}

namespace
{
class PanelScene final : public Testing::LandlordSceneTest
{
public:
    PanelScene()
    {
        for (int i = 0; i < kPanels; ++i)
        {
            const sr::Ref<CountingPanel> panel = Add<CountingPanel>(NewObject(("Panel" + std::to_string(i)).c_str()));
            panel->Name = "Panel" + std::to_string(i);
            // Even numbers listen: 0, 2, up to 18, ten of the twenty. The function vector's
            // kPanels / 2 handlers must match this. Both fields are set before registration
            // because GetPanelName and GetNotificationNames answer from them.
            panel->Listening = i % 2 == 0;
            NotifyCenter::RegisterPanel(panel.Get());
        }
        KolviEngine::GameObject* sprites = NewObject("Sprites");
        const sr::Ref<CardSpriteTable> table = Add<CardSpriteTable>(sprites);
        const sr::Ref<KolviEngine::Sprite> face = KolviEngine::UI::Testing::NewSprite(4, 4, 100);
        // 80 entries sharing one sprite. The highest card byte dealt below is 0x3C, or 60, so each
        // card's byte is a valid index.
        for (int i = 0; i < 0x50; ++i)
            table->LargeFaces->Add(face);
        KolviEngine::GameObject* area = NewObject("CardArea");
        // Each row gets one inactive card; the one under Hand is what ClonesAndSort copies.
        for (const char* row : {"Hand", "PlayedOwn", "PlayedNext", "PlayedPrevious", "OpenNext", "OpenPrevious"})
            NewGraphic<KolviEngine::UI::Image>("Card", Child(area, row)).Get()->get_gameObject()->SetActive(false);
        Child(area, CardAreaPanel::kDealEffect);
        cards = Add<CardAreaPanel>(area);
        // Comes after the rows and the deal effect have been built, as these are the children to
        // bind.
        cards->BindChildren();
        // Suit in the high four bits, face 1 to 13 in the low four: i = 5 gives 0x16, i = 13 gives
        // 0x11. Suit and face together repeat only after 52 cards, so the 20 are distinct.
        for (uint8_t i = 0; i < kDealt; ++i)
            hand[i] = uint8_t((i % 4) << 4 | (i % 13 + 1));
    }
    void TestBody() override {}

    void Posts()
    {
        for (int i = 0; i < kPosts; ++i)
            NotifyCenter::Post("Turn");
    }
    // Adds to whatever the hand holds, so callers clear it with ClearHand before dealing again.
    void Deal()
    {
        for (const uint8_t card : hand)
            cards->AddHandCard(card);
    }
    // Each card in turn: selected on one pass, deselected on the next (up to 20 selected).
    void Toggle(int toggles)
    {
        // Needs the views that Deal creates. Toggles 0 to 19 select the cards and 20 to 39
        // deselect them.
        for (int i = 0; i < toggles; ++i)
            (*cards->HandViews)[i % kDealt]->Toggle();
    }
    // The views belong to the panel, but the selection lives in the shared CardLogic, which
    // outlasts this scene, so both are cleared.
    void ClearHand()
    {
        cards->ClearMyHand();
        CardLogic::get_Instance().ClearSelection();
    }
    void DealAndToggle()
    {
        Deal();
        Toggle(kToggles);
        ClearHand();
    }
    // Covers the cloning and sorting alone: the copies are given no card, and the bytes are kept
    // apart from the shared selection.
    void ClonesAndSort()
    {
        KolviEngine::Transform* from = cards->HandTemplate.Get();
        sr::Vector<sr::Ref<KolviEngine::GameObject>> clones;
        for (int i = 0; i < kDealt; ++i)
        {
            clones.push_back(KolviEngine::Object::Instantiate<KolviEngine::GameObject>(from->get_gameObject().Get()));
            clones.back()->get_transform()->SetParent(from->get_parent().Get(), false);
        }
        CardArray bytes{};
        // Zero-initialised slots would not count as free, so each one gets the marker first.
        bytes.fill(CardLogic::kFreeSlot);
        for (int i = 0; i < kToggles; ++i)
        {
            uint8_t& slot = bytes[size_t(i % kDealt)];
            slot = slot == CardLogic::kFreeSlot ? hand[size_t(i % kDealt)] : CardLogic::kFreeSlot;
            std::sort(bytes.begin(), bytes.end());
        }
        benchmark::DoNotOptimize(bytes);
        // The copies are removed within the round; otherwise the row would grow by 20 children
        // each time.
        for (const sr::Ref<KolviEngine::GameObject>& clone : clones)
            KolviEngine::Object::DestroyImmediate(clone.Get());
    }

    sr::Ref<CardAreaPanel> cards;
    std::array<uint8_t, kDealt> hand{};
};

// Its peer is BM_LandlordHandlersFromAFunctionVector.
void BM_LandlordNotifyCenterPosts(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    // Built before the loop, so registering the panels and setting up the scene are not timed.
    PanelScene scene;
    for (auto _ : state)
        scene.Posts();
    benchmark::DoNotOptimize(g_Handled);
    state.SetItemsProcessed(state.iterations() * kPosts);
}

void BM_LandlordHandlersFromAFunctionVector(benchmark::State& state)
{
    // Same parameters as OnNotification, but with no lookup by name: each post simply calls all
    // ten.
    std::vector<std::function<void(std::string_view, sr::Object*)>> handlers;
    for (int i = 0; i < kPanels / 2; ++i)
        handlers.emplace_back([](std::string_view, sr::Object*) { ++g_Handled; });
    for (auto _ : state)
        for (int i = 0; i < kPosts; ++i)
            for (const auto& handler : handlers)
                handler("Turn", nullptr);
    benchmark::DoNotOptimize(g_Handled);
    state.SetItemsProcessed(state.iterations() * kPosts);
}

// Its peer is BM_LandlordClonesAndStdSort.
void BM_LandlordDealAndSelectionToggles(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    PanelScene scene;
    for (auto _ : state)
        scene.DealAndToggle();
}

void BM_LandlordClonesAndStdSort(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    PanelScene scene;
    for (auto _ : state)
        scene.ClonesAndSort();
}

// Its peer is BM_LandlordSelectionBytesByStdSort.
void BM_LandlordSelectionTogglesThroughTheCardViews(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    PanelScene scene;
    // Dealt once, outside the timing, so this benchmark measures toggles only, unlike the one that
    // deals in every round.
    scene.Deal();
    for (auto _ : state)
        scene.Toggle(kManyToggles);
    // Read before ClearHand, which empties the selection.
    benchmark::DoNotOptimize(CardLogic::get_Instance().SelectedCards);
    scene.ClearHand();
    state.SetItemsProcessed(state.iterations() * kManyToggles);
}

// The same slot writes on the same bytes: the card into the first free slot, or out of its slot
// and the 45 slots sorted.
void BM_LandlordSelectionBytesByStdSort(benchmark::State& state)
{
    std::array<uint8_t, kDealt> hand{};
    // Same formula as in PanelScene; the two must stay alike for both benchmarks to handle the
    // same bytes.
    for (uint8_t i = 0; i < kDealt; ++i)
        hand[i] = uint8_t((i % 4) << 4 | (i % 13 + 1));
    // Takes the place of the card views' own selected state.
    std::array<bool, kDealt> selected{};
    CardArray slots{};
    slots.fill(CardLogic::kFreeSlot);
    for (auto _ : state)
        for (int i = 0; i < kManyToggles; ++i)
        {
            const size_t card = size_t(i % kDealt);
            selected[card] = !selected[card];
            // The search always finds a slot: at most 20 of the 45 are taken. The search on
            // deselecting succeeds too, since the card was put in earlier and no two cards share a
            // byte.
            if (selected[card])
                *std::find(slots.begin(), slots.end(), CardLogic::kFreeSlot) = hand[card];
            else
            {
                *std::find(slots.begin(), slots.end(), hand[card]) = CardLogic::kFreeSlot;
                // Only a deselect sorts. In the first pass the cards fill slots 0 to 19 in dealing
                // order; toggle 20 then takes 0x01 out and sorts for the first time.
                std::sort(slots.begin(), slots.end());
            }
        }
    benchmark::DoNotOptimize(slots);
    state.SetItemsProcessed(state.iterations() * kManyToggles);
}
} // namespace
} // namespace Landlord

BENCHMARK(Landlord::BM_LandlordNotifyCenterPosts)->Unit(benchmark::kMillisecond);
BENCHMARK(Landlord::BM_LandlordHandlersFromAFunctionVector)->Unit(benchmark::kMillisecond);
// This pair sets no item count, so the two are compared by time per round; the other four also
// report a rate.
BENCHMARK(Landlord::BM_LandlordDealAndSelectionToggles)->Unit(benchmark::kMillisecond);
BENCHMARK(Landlord::BM_LandlordClonesAndStdSort)->Unit(benchmark::kMillisecond);
BENCHMARK(Landlord::BM_LandlordSelectionTogglesThroughTheCardViews)->Unit(benchmark::kMillisecond);
BENCHMARK(Landlord::BM_LandlordSelectionBytesByStdSort)->Unit(benchmark::kMillisecond);
