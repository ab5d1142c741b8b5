// The history bar in the engine: ten slots with their kind and value texts and marker, filled
// from the state's last ten results, each kind once at its latest place.
#include "Game/Games/Bet15/Bet15HistoryBarView.h"

#include <array>
#include <string>
#include <vector>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
// Short name for the empty kind, so that the ten-entry histories below stay readable.
constexpr uint8_t E = Scene::Bet15HistoryBar::kEmpty;
using Kinds = std::array<uint8_t, kHistoryLength>;
using Values = std::array<int32_t, kHistoryLength>;

// Builds a bar with ten complete slots and reads back what the slots show. The tests write a
// history into the shared state and call the bar's methods directly, with no frame in between.
class Bet15HistoryBarTest : public GameCore::SceneTest
{
protected:
    Bet15HistoryBarTest()
    {
        const sr::Ref<KolviEngine::GameObject> object = NewObject("History");
        for (int32_t i = 0; i < Scene::Bet15HistoryBar::kSlotCount; ++i)
            slots.push_back(NewSlot(object.Get(), "Slot" + std::to_string(i)));
        bar = sr::Cast<Scene::Bet15HistoryBar>(object->AddComponent(sr::TypeOf<Scene::Bet15HistoryBar>()));
        // The bar's list and the fixture's vector refer to the same objects, so the checks read
        // exactly what the bar wrote. A test that swaps a slot has to change both.
        for (const sr::Ref<KolviEngine::GameObject>& slot : slots)
            bar->slots->Add(slot);
    }
    // The state is a single shared instance, so it is released here to keep one test's history
    // from reaching the next.
    ~Bet15HistoryBarTest() override { Bet15State::ReleaseInstance(); }

    sr::Ref<KolviEngine::GameObject> NewSlot(KolviEngine::GameObject* parent, const std::string& name)
    {
        const sr::Ref<KolviEngine::GameObject> slot = NewChild(parent, name.c_str());
        NewChild(slot.Get(), Scene::Bet15HistoryBar::kKindPath)->AddComponent(sr::TypeOf<KolviEngine::UI::Text>());
        NewChild(slot.Get(), Scene::Bet15HistoryBar::kValuePath)->AddComponent(sr::TypeOf<KolviEngine::UI::Text>());
        NewChild(slot.Get(), Scene::Bet15HistoryBar::kNewestPath);
        return slot;
    }
    // Replaces both arrays whole. An initializer shorter than ten leaves zeros in the rest, which
    // is harmless for values but means area 0 for kinds, so the tests write out all ten kinds.
    static void SetHistory(const Kinds& kinds, const Values& values)
    {
        Bet15State::get_Instance().historyKinds = kinds;
        Bet15State::get_Instance().historyValues = values;
    }
    std::string Child(size_t slot, const char* path) const
    {
        const sr::Ref<KolviEngine::Transform> child =
            slots[slot]->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(path)));
        return GameCore::Utf8(child->GetComponent<KolviEngine::UI::Text>()->get_text().Get());
    }
    // Reads the marker's own flag, which is what ShowSlot sets, whether or not its parents are
    // active.
    bool MarkerShown(size_t slot) const
    {
        return slots[slot]
            ->get_transform()
            ->Find(sr::Autorelease(sr::String::FromUtf8(Scene::Bet15HistoryBar::kNewestPath)))
            ->get_gameObject()
            ->get_activeSelf();
    }
    // Each shown slot as "<area name> <value text>", with "*" for the marker; "-" for a hidden slot.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        // A hidden slot is reported as "-" without reading its texts, since hiding leaves the old
        // ones in place.
        for (size_t i = 0; i < slots.size(); ++i)
            shown.push_back(!slots[i]->get_activeSelf()
                                ? "-"
                                : Child(i, Scene::Bet15HistoryBar::kKindPath) + " " + Child(i, Scene::Bet15HistoryBar::kValuePath) +
                                      (MarkerShown(i) ? " *" : ""));
        return shown;
    }
    // Expected names come from the state's own table, so the tests don't depend on the wording of
    // an area name.
    static std::string Name(uint8_t area) { return sr::Utf16ToUtf8(Bet15State::get_Instance().areaNames[area]); }
    static std::string Value(int32_t value) { return std::to_string(value) + Scene::Bet15HistoryBar::kValueSuffix; }

    GamePlatform::LogRecorder log;
    sr::Vector<sr::Ref<KolviEngine::GameObject>> slots;
    sr::Ref<Scene::Bet15HistoryBar> bar;
};

TEST_F(Bet15HistoryBarTest, EachKindShowsOnceAtItsLatestPlaceWithTheMarkerOnTheNewest)
{
    struct Case
    {
        const char* name;
        Kinds kinds;
        Values values;
        std::vector<std::pair<uint8_t, int32_t>> expected; // kind and value per shown slot, from slot 0
    };
    // In the alternating case kind 1 is last seen at entry 2 and kind 2 at entry 3, so the slots
    // show 13 and then 14. In the full case no empty entry follows the tenth, so the marker
    // depends on the last-position rule.
    const Case cases[] = {
        {"a repeated kind moves to its latest place", {3, 5, 3, E, E, E, E, E, E, E}, {10, 20, 30}, {{5, 20}, {3, 30}}},
        {"two kinds alternating", {1, 2, 1, 2, E, E, E, E, E, E}, {11, 12, 13, 14}, {{1, 13}, {2, 14}}},
        {"ten kinds fill the bar",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 14},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {14, 10}}},
        {"an empty entry in the middle counts once, as the empty kind", {4, E, 6, E, E, E, E, E, E, E}, {1, 0, 3}, {{4, 1}, {6, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetHistory(c.kinds, c.values);
        bar->Refresh();
        // Starts with every slot hidden and overwrites the expected ones from slot 0, so a slot
        // shown in excess fails the comparison too.
        std::vector<std::string> expected(slots.size(), "-");
        for (size_t i = 0; i < c.expected.size(); ++i)
            expected[i] = Name(c.expected[i].first) + " " + Value(c.expected[i].second) + (i + 1 == c.expected.size() ? " *" : "");
        EXPECT_EQ(Shown(), expected);
    }
}

TEST_F(Bet15HistoryBarTest, AllEmptyHidesEverySlotAndKeepsTheLastResultKind)
{
    // Gives the last result kind a value first, so that the second half has something to keep.
    SetHistory({3, 7, E, E, E, E, E, E, E, E}, {});
    bar->Refresh();
    bar->UpdateLastResultKind();
    EXPECT_EQ(Bet15State::get_Instance().lastResultKind, 7);

    SetHistory({E, E, E, E, E, E, E, E, E, E}, {});
    bar->Refresh();
    bar->UpdateLastResultKind();
    EXPECT_EQ(Shown(), std::vector<std::string>(slots.size(), "-"));
    // The backward scan finds no area kind in an all-empty history and returns without writing, so
    // 7 stays.
    EXPECT_EQ(Bet15State::get_Instance().lastResultKind, 7);
}

TEST_F(Bet15HistoryBarTest, AKindOutsideTheAreasIsOneLineAndLeftOut)
{
    // Kind 20 stands both in the middle and at the very end, so the forward fill and the backward
    // scan each have to step over it.
    SetHistory({2, 20, 9, E, E, E, E, E, E, 20}, {5, 6, 7});
    bar->Refresh();
    // Each bad entry is logged once per refresh although BuildLists goes through the history
    // twice, as its second loop skips without logging.
    EXPECT_EQ(log.CountContaining("history entry 1 has kind 20, left out"), 1u);
    EXPECT_EQ(log.CountContaining("history entry 9 has kind 20, left out"), 1u);
    std::vector<std::string> expected(slots.size(), "-");
    expected[0] = Name(2) + " " + Value(5);
    expected[1] = Name(9) + " " + Value(7) + " *";
    EXPECT_EQ(Shown(), expected);

    // Called after the log counts because it writes a line of its own for entry 9. It then passes
    // the empty entries and stops at entry 2.
    bar->UpdateLastResultKind();
    EXPECT_EQ(Bet15State::get_Instance().lastResultKind, 9) << "the last entry in the areas";
}

TEST_F(Bet15HistoryBarTest, ASlotSwappedForAnotherObjectIsFilledAfresh)
{
    SetHistory({3, 7, E, E, E, E, E, E, E, E}, {10, 20});
    bar->Refresh();
    // Keeps the old slot reachable, so the end of the test can check that the bar no longer writes
    // to it.
    const sr::Ref<KolviEngine::GameObject> earlier = slots[1];
    // The replacement has the same three children under the same names, so the change of object is
    // all that differs.
    slots[1] = NewSlot(bar->get_gameObject().Get(), "Replacement");
    (*bar->slots)[1] = slots[1];

    // Entry 1 changes from kind 7 to kind 8, so a write through the old cached text would show up
    // on the earlier slot.
    SetHistory({3, 8, E, E, E, E, E, E, E, E}, {10, 30});
    bar->Refresh();
    std::vector<std::string> expected(slots.size(), "-");
    expected[0] = Name(3) + " " + Value(10);
    expected[1] = Name(8) + " " + Value(30) + " *";
    EXPECT_EQ(Shown(), expected);
    const sr::Ref<KolviEngine::Transform> kind = earlier->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(Scene::Bet15HistoryBar::kKindPath)));
    EXPECT_EQ(GameCore::Utf8(kind->GetComponent<KolviEngine::UI::Text>()->get_text().Get()), Name(7)) << "the slot taken out keeps what it showed";
}

TEST_F(Bet15HistoryBarTest, TheBarIsTheTablesHistoryBarWhileItLives)
{
    bar->Awake();
    // Inside Bet15 the qualified name is the base class that holds the instance, while the bar is
    // the Scene class, so the pointer is cast to the base before comparing.
    EXPECT_EQ(Bet15::Bet15HistoryBar::get_Instance(), static_cast<Bet15::Bet15HistoryBar*>(bar.Get()));
    bar->OnDestroy();
    EXPECT_EQ(Bet15::Bet15HistoryBar::get_Instance(), nullptr);
}
} // namespace
} // namespace Bet15
