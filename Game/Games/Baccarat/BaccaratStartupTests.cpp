// The baccarat table's start-up pieces in the running engine without the game's bundle: asset
// names from paths, a missing prefab, the chip selector's highlights and sound, the quality
// switches and the leave button, the start-up stopping without its HUD, and the hint's replay.
#include <gtest/gtest.h>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Games/Baccarat/BaccaratChipSelector.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratSpawner.h"
#include "Game/Games/Baccarat/BaccaratTableStartup.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/Testing/BaccaratViewTest.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "UI/Controls/Button.h"

namespace Baccarat
{
namespace
{
using BaccaratStartupTest = Testing::BaccaratViewTest;
using Testing::g_Quality;

// The name is what follows the last slash. A path without a slash is its own name, and one ending
// in a slash has an empty name.
TEST(BaccaratSpawnerNames, TheAssetIsThePathsLastComponent)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"Prefabs/Baccarat/BaccaratHud", "BaccaratHud"},
        {"card17", "card17"},
        {"Prefabs/", ""},
        {"/chip", "chip"},
        {"", ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(GameCore::AssetNameOf(entry.path), entry.name) << entry.path;
}

TEST_F(BaccaratStartupTest, AMissingPrefabIsOneErrorLineAndNoObject)
{
    EXPECT_FALSE(BaccaratSpawner::get_Instance().Spawn("Prefabs/Baccarat/Dealer", nullptr));
    EXPECT_EQ(Errors(std::string(BaccaratSpawner::kMissingPrefabPrefix) + "Dealer"), 1u);
    // A path ending in a slash asks for a prefab with an empty name, which is treated as missing
    // like any other.
    EXPECT_FALSE(BaccaratSpawner::get_Instance().Spawn("Prefabs/", nullptr)) << "the empty name";
    // The error line is then the bare prefix. The line for "Dealer" begins with the same prefix
    // but must not be counted here, so this count stands for the second call alone.
    EXPECT_EQ(Errors(BaccaratSpawner::kMissingPrefabPrefix), 1u);
    // A missing clip gives null; only the result is checked here, not the log.
    EXPECT_FALSE(BaccaratSpawner::get_Instance().LoadClip("Sounds/none"));
}

class ChipSelectorTest : public BaccaratStartupTest
{
protected:
    // The highlights are created before the selector is added, so it starts with a complete row.
    // They are named "Chip0Light" and so on, and stored so that the place in the vector is the
    // chip number.
    ChipSelectorTest()
    {
        row = NewGameObject("Chips");
        for (int32_t chip = 0; chip < BaccaratChipSelector::kChipCount; ++chip)
            highlights.push_back(Child(row, "Chip" + std::to_string(chip) + "Light"));
        selector = row->AddComponent<BaccaratChipSelector>();
        selector->selectClip = clip;
    }
    // Destroyed while the scripts run, so the selector lets go of being current before the next test.
    ~ChipSelectorTest() override { KolviEngine::Object::DestroyImmediate(row); }
    // The numbers of the active highlights in ascending order. Comparing the whole list proves
    // both that the right one is lit and that no other is.
    std::vector<int32_t> Shown() const
    {
        std::vector<int32_t> shown;
        for (size_t chip = 0; chip < highlights.size(); ++chip)
            if (highlights[chip]->get_activeSelf())
                shown.push_back(int32_t(chip));
        return shown;
    }

    KolviEngine::GameObject* row = nullptr;
    std::vector<KolviEngine::GameObject*> highlights;
    sr::Ref<BaccaratChipSelector> selector;
};

// The second press chooses the chip that is already chosen. It must neither switch the highlight
// off nor stay silent, hence two plays for two presses.
TEST_F(ChipSelectorTest, PressingAChipTwiceShowsItsHighlightAloneAndSoundsEachTime)
{
    EXPECT_EQ(BaccaratChipSelector::Current(), selector.Get());
    selector->PressChip4();
    EXPECT_EQ(Shown(), std::vector<int32_t>{4});
    EXPECT_EQ(BaccaratTableState::get_Instance().SelectedChip, 4);
    selector->PressChip4();
    EXPECT_EQ(Shown(), std::vector<int32_t>{4});
    EXPECT_EQ(PlaysSince(), 2u);
}

TEST_F(ChipSelectorTest, AnIndexOutsideTheRowHidesEveryHighlightSilently)
{
    selector->Select(2);
    // Reading the count discards the sound of the selection just made, so the checks below see
    // only the plays caused by the indices outside the row.
    PlaysSince();
    // 7 is the first index after chip 6, and kNoChip is the selector's own value for no choice.
    // Chip 2 is lit before the first pass, so that pass really has something to hide.
    for (const int32_t index : {7, BaccaratChipSelector::kNoChip})
    {
        selector->Select(index);
        EXPECT_EQ(Shown(), std::vector<int32_t>{}) << index;
        EXPECT_EQ(PlaysSince(), 0u) << index;
    }
}

TEST_F(ChipSelectorTest, AMissingHighlightIsAnErrorAndTheOthersStillChange)
{
    // The highlight goes only after the selector was added with a full row, so the error must come
    // from the selection below and not from start-up.
    KolviEngine::Object::DestroyImmediate(highlights[5]);
    // The destroyed object's pointer must not be used again. Erasing it moves the later ones down
    // by one place, so highlights[5] now belongs to chip 6.
    highlights.erase(highlights.begin() + 5);
    selector->Select(6);
    EXPECT_EQ(Errors("BaccaratChipSelector: no child Chip5Light"), 1u);
    EXPECT_TRUE(highlights[5]->get_activeSelf()) << "chip 6";
    EXPECT_FALSE(highlights[0]->get_activeSelf());
}

// Buttons on rectangles of a canvas, as the HUD prefab has them, clicked as a touch clicks them.
class BaccaratButtonsTest : public GameCore::EffectTest
{
protected:
    // The installed HUD and the table state are both static and would carry over: without the
    // release, a chip chosen in one test would still be selected in the next.
    ~BaccaratButtonsTest() override
    {
        BaccaratHud::Install(nullptr);
        BaccaratTableState::ReleaseInstance();
    }
    KolviEngine::GameObject* NewButton(const std::string& name, KolviEngine::GameObject* parent)
    {
        KolviEngine::GameObject* button = NewRectObject(name.c_str(), parent);
        button->AddComponent<KolviEngine::UI::Button>();
        return button;
    }
    // Looks a direct child up by name and gives null when there is none, which Click turns into a
    // test failure.
    static KolviEngine::Transform* ChildOf(KolviEngine::GameObject* parent, const std::string& name)
    {
        return sr::Autorelease(parent->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(name))));
    }
    // Invokes the button's click event directly, so no pointer position or raycast is involved.
    // The assertion ends only this helper: after a missing button the test itself goes on to its
    // next line.
    static void Click(KolviEngine::GameObject* parent, const std::string& name)
    {
        KolviEngine::Transform* button = ChildOf(parent, name);
        ASSERT_TRUE(button) << name;
        button->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    }
};

TEST_F(BaccaratButtonsTest, AChipButtonsClickChoosesItsChipAndAChipWithoutAButtonIsOneLine)
{
    // Chip 6 keeps its highlight and lacks only the button, so the expected error names "Chip6"
    // and not "Chip6Light".
    constexpr int32_t kButtonlessChip = 6;
    KolviEngine::GameObject* row = NewRectObject("Chips");
    for (int32_t chip = 0; chip < BaccaratChipSelector::kChipCount; ++chip)
    {
        NewRectObject(("Chip" + std::to_string(chip) + "Light").c_str(), row);
        if (chip != kButtonlessChip)
            NewButton("Chip" + std::to_string(chip), row);
    }
    // Added last, because the selector connects the clicks of the buttons it finds among its
    // children. It has to be complete without the missing one: chips 0 and 3 still answer below.
    row->AddComponent<BaccaratChipSelector>();
    // Looks the highlight up by name each time. It expects the child to exist, which holds for all
    // chips in this row.
    const auto lit = [row](int32_t chip) { return ChildOf(row, "Chip" + std::to_string(chip) + "Light")->get_gameObject()->get_activeSelf(); };
    Click(row, "Chip3");
    EXPECT_EQ(BaccaratTableState::get_Instance().SelectedChip, 3);
    EXPECT_TRUE(lit(3));
    // Choosing a second chip shows that the highlight moves: chip 0 goes on and chip 3 goes off.
    Click(row, "Chip0");
    EXPECT_EQ(BaccaratTableState::get_Instance().SelectedChip, 0);
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(3));
    EXPECT_EQ(ErrorCount(("BaccaratChipSelector: no child Chip" + std::to_string(kButtonlessChip)).c_str()), 1u);
}

// Either banker button's click is the panel's banker button: without the own player's gold it
// answers with the not-enough-gold notice on the HUD.
TEST_F(BaccaratButtonsTest, TheJoinAndLeaveButtonsClicksReachTheBankerButton)
{
    // The notice text is created before the HUD component, and the HUD is installed before any
    // click, since the answer to the click appears on the current HUD.
    KolviEngine::GameObject* hudObject = NewRectObject("Hud");
    const sr::Ref<KolviEngine::UI::Text> notice = NewGraphic<KolviEngine::UI::Text>(BaccaratHud::kNoticeName, hudObject);
    BaccaratHud::Install(hudObject->AddComponent<BaccaratHud>().Get());
    KolviEngine::GameObject* panel = NewRectObject("Countdown");
    // Both buttons must exist before the countdown panel is added, so that it can connect their
    // clicks.
    for (const char* name : {"JoinButton", "LeaveButton"})
        NewButton(name, panel);
    panel->AddComponent<BaccaratCountdownPanel>();
    for (const char* name : {"JoinButton", "LeaveButton"})
    {
        // Cleared before each click, otherwise the notice left by the first button would make the
        // second one pass without doing anything.
        notice->set_text(Text(""));
        Click(panel, name);
        EXPECT_EQ(notice->get_text()->ToUtf8(), BaccaratCountdownPanel::kNoGoldNotice) << name;
    }
}

// The HUD's leave button: the hall's level (its first of the name, no samples asked for), then
// the game's leave event, which the hall root answers.
TEST_F(BaccaratButtonsTest, TheLeaveButtonsClickTakesTheHallsLevelAndPostsTheGamesLeave)
{
    // Static because the lambdas below are turned into plain function pointers by the unary plus
    // and so cannot capture anything. Statics keep their content when the test is repeated in one
    // process, hence the two clears.
    static std::vector<int32_t> selected, samples;
    selected.clear();
    samples.clear();
    // Replaces the engine's list of quality levels with the table's name at 0 and the hall's name
    // at both 1 and 2, so the first match can be told from the last.
    sr::RegisterInternalCall("KolviEngine.QualitySettings::get_names", +[] {
        const sr::Ref<sr::Array<sr::Ref<sr::String>>> names = sr::Array<sr::Ref<sr::String>>::New(3);
        (*names)[0] = sr::String::FromUtf8(BaccaratHud::kTableQuality);
        (*names)[1] = sr::String::FromUtf8(BaccaratHud::kHallQuality);
        (*names)[2] = sr::String::FromUtf8(BaccaratHud::kHallQuality);
        return sr::Autorelease(names);
    });
    // The two setters only record what they are asked for, so the test can check the order and
    // number of calls without changing real settings.
    sr::RegisterInternalCall("KolviEngine.QualitySettings::SetQualityLevel", +[](int32_t level, bool) { selected.push_back(level); });
    sr::RegisterInternalCall("KolviEngine.QualitySettings::set_antiAliasing", +[](int32_t count) { samples.push_back(count); });
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
    int leaves = 0;
    const sr::Ref<GameCore::EventCallback> count =
        GameCore::EventCallback::FromLambda([&leaves](sr::Ref<GameCore::GameEvent>) { ++leaves; });
    // Counts the leave events in place of the hall root, which would answer them in the game.
    bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::LeaveGame).Get(), count.Get());

    KolviEngine::GameObject* hudObject = NewRectObject("Hud");
    NewButton(BaccaratHud::kLeaveButtonName, hudObject);
    BaccaratHud::Install(hudObject->AddComponent<BaccaratHud>().Get());
    Click(hudObject, BaccaratHud::kLeaveButtonName);
    // The click only queues the event. Updating until the queue is empty delivers it, and also
    // anything posted during the delivery.
    while (bus->QueuedCount() > 0)
        bus->Update();
    // Level 1 is the first of the two hall entries; taking the last would give 2.
    EXPECT_EQ(selected, std::vector<int32_t>{1});
    EXPECT_TRUE(samples.empty()) << "leaving never changes anti-aliasing";
    EXPECT_EQ(leaves, 1);
    // The dispatcher is local to this test, so the singleton has to let go of it before it ends.
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
}

// The three calls share one record, so the expected lists grow: the table's level 1 with two
// samples, then the hall's level 0 with no sample count added.
TEST_F(BaccaratStartupTest, QualityByNameTakesTheFirstLevelOfTheNameAndTwoSamplesWhenAsked)
{
    BaccaratHud::SetQualityByName("Table", true);
    EXPECT_EQ(g_Quality.levelsSelected, std::vector<int32_t>{1}) << "of two equal names the first";
    EXPECT_EQ(g_Quality.antiAliasing, std::vector<int32_t>{2});

    BaccaratHud::LeaveTable();
    EXPECT_EQ(g_Quality.levelsSelected, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(g_Quality.antiAliasing, std::vector<int32_t>{2}) << "leaving never changes anti-aliasing";

    // Differs from "Table" only in case. An unknown name changes nothing at all: no level is added
    // to the two before, and the two samples asked for are not set either.
    BaccaratHud::SetQualityByName("table", true);
    EXPECT_EQ(g_Quality.levelsSelected.size(), 2u) << "the comparison is exact";
    EXPECT_EQ(g_Quality.antiAliasing.size(), 1u);
}

TEST_F(BaccaratStartupTest, TheQualitySetterAsksForEightSamplesTwoSecondsInWhateverTheLevels)
{
    // Neither name is the table's, so a level must not be chosen, while the samples are still
    // expected.
    g_Quality.names = {"Hall", "Low"};
    NewGameObject("Quality")->AddComponent<BaccaratQualitySetter>();
    // Stops about a tenth of a second before the two seconds are up, to show that nothing happens
    // early. The four frames after it have to carry the time past that point.
    RunFrames(int(1.9 / kFrameSeconds));
    EXPECT_TRUE(g_Quality.antiAliasing.empty());
    RunFrames(4);
    EXPECT_TRUE(g_Quality.levelsSelected.empty()) << "no level of the name";
    // Exactly one request, for eight: the setter asks for its own count, even though no level was
    // found, and does not ask again in these frames.
    EXPECT_EQ(g_Quality.antiAliasing, std::vector<int32_t>{8});

    g_Quality.names = {"Hall", "Table"};
    // Calls the step directly instead of waiting another two seconds. The table's name is now at
    // index 1, so this is the first level recorded in the test.
    NewGameObject("Quality")->AddComponent<BaccaratQualitySetter>()->ApplyQuality();
    EXPECT_EQ(g_Quality.levelsSelected, std::vector<int32_t>{1});
}

// The startup asks for the HUD prefab first. Its failure must end the sequence, so each later step
// is checked by its absence: table prefab, quality level, music, and the current HUD and table
// view.
TEST_F(BaccaratStartupTest, WithoutTheHudPrefabNothingElseStarts)
{
    NewGameObject("Startup")->AddComponent<BaccaratTableStartup>();
    RunFrames(1);
    EXPECT_EQ(Errors(std::string(BaccaratSpawner::kMissingPrefabPrefix) + "BaccaratHud"), 1u);
    // Without the bundle the table prefab would be missing too and leave its own line, so a count
    // of zero proves that it was never asked for.
    EXPECT_EQ(Errors(std::string(BaccaratSpawner::kMissingPrefabPrefix) + "BaccaratTable"), 0u) << "no table prefab";
    EXPECT_TRUE(g_Quality.levelsSelected.empty()) << "no table settings";
    EXPECT_EQ(PlaysSince(), 0u) << "no music";
    EXPECT_EQ(BaccaratHud::Current(), nullptr);
    EXPECT_EQ(BaccaratTableView::Current(), nullptr);
}

TEST_F(BaccaratStartupTest, ReplayRestartsAShownHintAndOnlyShowsAHiddenOne)
{
    KolviEngine::GameObject* panel = NewGameObject("HintPanel");
    // The hint exists before the panel component is added, since the panel finds it by name; the
    // assertion below stops the test if it did not.
    KolviEngine::GameObject* hint = Child(panel, BaccaratHintPanel::kHintName);
    const sr::Ref<BaccaratHintPanel> hints = panel->AddComponent<BaccaratHintPanel>();
    EXPECT_EQ(BaccaratHintPanel::Current(), hints.Get());
    ASSERT_EQ(hints->HintObject.Get(), hint);

    // Hidden first, so the first Replay only has to show the hint. The second meets a shown one
    // and must leave it shown when it is done.
    hint->SetActive(false);
    hints->Replay();
    EXPECT_TRUE(hint->get_activeSelf());
    hints->Replay();
    EXPECT_TRUE(hint->get_activeSelf());
}

TEST_F(BaccaratStartupTest, AnEffectWithoutItsTableOrPrefabIsNothing)
{
    // Without a current table the call returns before looking for a prefab. The single error
    // counted below, after two calls, confirms it.
    EXPECT_FALSE(BaccaratTableEffect::SpawnAt(1, 0, 0, 0)) << "no table";
    const sr::Ref<BaccaratTableView> table = NewGameObject("Table")->AddComponent<BaccaratTableView>();
    // With a table in place the same call gets as far as the prefab, which is missing here; its
    // name ends in the first argument, "TableEffect1".
    BaccaratTableView::Install(table.Get());
    EXPECT_FALSE(BaccaratTableEffect::SpawnAt(1, 0, 0, 0));
    EXPECT_EQ(Errors(std::string(BaccaratSpawner::kMissingPrefabPrefix) + "TableEffect1"), 1u);
    // Destroying the table must clear the current pointer as well, otherwise later callers would
    // find a view that no longer exists.
    KolviEngine::Object::DestroyImmediate(table->get_gameObject().Get());
    EXPECT_EQ(BaccaratTableView::Current(), nullptr);
}
} // namespace
} // namespace Baccarat
