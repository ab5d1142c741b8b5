// The third table's catch summary in the engine: one panel while it exists, the counts, win and
// gold it shows, its countdown closing it, and a missing text stopping the fill there.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include "Game/Games/FishingThird/FishCatchSummary.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/CountdownText.h"
#include "Game/Hall/UI/HallClocks.h"
#include "UI/Controls/Button.h"

namespace FishingThird
{
namespace
{
using UiText = KolviEngine::UI::Text;

// Runs the summary in the scene with the hall's real countdown on a hand-driven clock. A test adds
// the prefab, sets the manager's numbers, opens the panel with ShowLive, and runs a frame so that
// Start fills the texts.
class ThirdFishCatchSummaryTest : public Testing::ThirdFishSceneTest
{
protected:
    ThirdFishCatchSummaryTest()
    {
        // The hall's clock reads realTime, so the countdown moves only as far as a test advances
        // it.
        GameHall::UI::HallClocks::Install([this] { return realTime; }, nullptr);
        GameHall::HallInterface::InstallLive({nullptr, &GameHall::UI::CountdownText::StartOn});
    }
    ~ThirdFishCatchSummaryTest() override
    {
        // Hall services, clocks, the manager's numbers and the instances are shared by the whole
        // process. Anything left here would reach the next test, and the clock's callback would
        // point at a destroyed fixture.
        GameHall::HallInterface::InstallLive({});
        GameHall::UI::HallClocks::Install(nullptr, nullptr);
        FishTableView::Instance = nullptr;
        FishManager::Instance().catchCounts = {};
        FishManager::Instance().runningWin = 0;
        FishCatchSummaryPanel::Instance = nullptr;
    }
    // The panel's prefab with every text but the one named `without`.
    void AddSummaryPrefab(const std::string& without = "")
    {
        KolviEngine::GameObject* prefab = NewObject(FishCatchSummaryPanel::kPrefabName);
        // The template stays inactive so that its own summary does not wake; Show switches on the
        // copy.
        prefab->SetActive(false);
        prefab->AddComponent<FishCatchSummaryPanel>();
        std::vector<std::string> names;
        for (int32_t kind = 0; kind < int32_t(kFishKindCount); ++kind)
            names.push_back(FishCatchSummaryPanel::kCountPrefix + std::to_string(kind));
        names.insert(names.end(), {FishCatchSummaryPanel::kWinName, FishCatchSummaryPanel::kGoldName});
        // The dash tells a text that was not filled from one that was set to 0.
        for (const std::string& name : names)
            if (name != without)
                NewGraphic<UiText>(name.c_str(), prefab)->set_text(ThirdFishName("-"));
        // Made whatever `without` says, so a test can still look for a countdown on it after the
        // fill has stopped early.
        NewGraphic<UiText>(FishCatchSummaryPanel::kCountdownName, prefab);
        for (const char* button : {FishCatchSummaryPanel::kLeaveButtonName, FishCatchSummaryPanel::kCloseButtonName})
            NewObject(button, prefab)->AddComponent<KolviEngine::UI::Button>();
        bundle.AddPrefab(prefab);
    }
    // The table panel's object comes on, so the summary under it wakes and starts.
    FishCatchSummaryPanel* ShowLive()
    {
        // Under an inactive parent the summary would be made but would neither wake nor start, and
        // its texts would keep their dashes.
        panel->get_gameObject()->SetActive(true);
        return FishCatchSummaryPanel::Show();
    }
    void RunRealSeconds(float seconds)
    {
        // Sixty steps make a second: 1.5 gives 90 frames. The clock moves before the frame, so
        // that frame already sees the new time.
        for (int32_t frame = 0; frame < int32_t(seconds * 60); ++frame)
        {
            realTime += 1.0f / 60;
            RunFrames(1);
        }
    }

    float realTime = 0;
    GameCore::ContentTestEnvironment environment;
    // The child and its text must exist, as neither is checked here.
    std::string TextOf(FishCatchSummaryPanel& summary, const std::string& child)
    {
        return summary.get_transform()->Find(ThirdFishName(child))->GetComponent<UiText>()->get_text()->ToUtf8();
    }
};

TEST_F(ThirdFishCatchSummaryTest, OpenedTwiceItIsOnePanelShowingTheCountsTheWinAndAGoldOfZero)
{
    AddSummaryPrefab();
    FishManager::Instance().catchCounts[3] = 4;
    // 31 is the last of the 32 kinds, so the end of the array is covered too.
    FishManager::Instance().catchCounts[31] = 12;
    // Larger than 32 bits can hold, so the win has to keep its full width up to the text.
    FishManager::Instance().runningWin = 123456789012;
    FishCatchSummaryPanel* summary = ShowLive();
    ASSERT_TRUE(summary);
    EXPECT_EQ(FishCatchSummaryPanel::Show(), summary) << "the same panel while it exists";
    EXPECT_EQ(summary->get_transform()->get_parent().Get(), panel->get_transform().Get());
    // Show returns before the texts are filled; Start does that in this frame.
    RunFrames(1);
    for (int32_t kind = 0; kind < int32_t(kFishKindCount); ++kind)
        EXPECT_EQ(TextOf(*summary, "Count" + std::to_string(kind)), kind == 3 ? "4" : kind == 31 ? "12" : "0") << kind;
    EXPECT_EQ(TextOf(*summary, "Win"), "123456789012");
    EXPECT_EQ(TextOf(*summary, "Gold"), "0") << "outside a table the own gold is none";
    ASSERT_TRUE(summary->Countdown());
    const sr::Ref<GameHall::UI::CountdownText> clock = summary->Countdown()->GetComponent<GameHall::UI::CountdownText>();
    ASSERT_TRUE(clock.Get()) << "the hall's countdown on the text";
    EXPECT_TRUE(clock->running);
    // realTime has not moved since the panel opened, so the full 15 s are left.
    EXPECT_EQ(clock->remaining, 15);
}

TEST_F(ThirdFishCatchSummaryTest, TheCountdownsEndClosesItOnceAndTheNextShowMakesANewPanel)
{
    AddSummaryPrefab();
    FishCatchSummaryPanel* summary = ShowLive();
    ASSERT_TRUE(summary);
    RunRealSeconds(15);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(summary)) << "still counting";
    // Goes past the 15 s with some room, so the check does not hang on the exact frame in which
    // the countdown ends.
    RunRealSeconds(1.5f);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(summary));
    // Instance must not pass for a living panel now, or the next Show would hand back the
    // destroyed one.
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(FishCatchSummaryPanel::Instance.Get()));
    FishCatchSummaryPanel* next = FishCatchSummaryPanel::Show();
    ASSERT_TRUE(next);
    EXPECT_NE(next, summary);
}

TEST_F(ThirdFishCatchSummaryTest, AMissingTextStopsTheFillThereWithOneLineTheOnesBeforeItSet)
{
    AddSummaryPrefab(FishCatchSummaryPanel::kWinName);
    FishManager::Instance().catchCounts[0] = 2;
    // Listening begins before the panel opens, so the line logged by Start is caught.
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    FishCatchSummaryPanel* summary = ShowLive();
    ASSERT_TRUE(summary);
    RunFrames(1);
    EXPECT_EQ(errors.CountContaining("no text Win"), 1u);
    EXPECT_EQ(TextOf(*summary, "Count0"), "2");
    // Kind 31 is the last text before the win, so all the counts were passed before the fill
    // stopped.
    EXPECT_EQ(TextOf(*summary, "Count31"), "0");
    EXPECT_EQ(TextOf(*summary, "Gold"), "-") << "after the missing one";
    // Start returned at the win, before it reached the hall's countdown, so the clock component
    // was not added to the text.
    EXPECT_FALSE(summary->Countdown()->GetComponent<GameHall::UI::CountdownText>().Get()) << "no countdown";
}

TEST_F(ThirdFishCatchSummaryTest, ItsLeaveButtonAsksWithACancelAndTheOkLeavesTheTableItsCloseButtonClosesIt)
{
    AddSummaryPrefab();
    const sr::Ref<FishTableView> view = AddIdle<FishTableView>("table view");
    FishTableView::Instance = view.Get();
    // Fish::Create gives nothing without a prefab of its kind, so kind 3 gets one first. The fish
    // in the manager then shows whether the table has been torn down.
    AddFishPrefab(3);
    FishManager::Instance().AddFish(Fish::Create(1, 3, 0, nullptr, {0, 0, 0}).Get());
    FishCatchSummaryPanel* summary = ShowLive();
    ASSERT_TRUE(summary);
    RunFrames(1);
    // Invokes the button's event directly, without any pointer input. The summary must still
    // exist, since its child is looked up on each click.
    const auto click = [&](const char* name) {
        summary->get_transform()->Find(ThirdFishName(name))->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    };
    click(FishCatchSummaryPanel::kLeaveButtonName);
    ASSERT_EQ(environment.messages.size(), 1u);
    EXPECT_EQ(environment.messages[0].text, FishCatchSummaryPanel::kLeaveQuestion);
    EXPECT_TRUE(environment.messages[0].cancel) << "the cancel button shows";
    EXPECT_TRUE(FishManager::Instance().HasFish()) << "only asked";
    // Stands in for the player pressing OK; up to here the fish shows that the question alone
    // changes nothing.
    environment.messages[0].ok();
    EXPECT_FALSE(FishManager::Instance().HasFish()) << "the table view's leave tore the table down";
    click(FishCatchSummaryPanel::kCloseButtonName);
    // The destroyed object is checked only after a frame has passed, which gives the engine time
    // to carry out the destruction.
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(summary));
}
// The table panel's catches button opens the summary under the table panel.
TEST_F(ThirdFishCatchSummaryTest, TheTablePanelsCatchesButtonOpensIt)
{
    AddSummaryPrefab();
    // The button has to be in place before Awake is called by hand, since the click below relies
    // on the action connected there.
    panel->catchesButton = NewObject("catches button")->AddComponent<KolviEngine::UI::Button>();
    panel->Awake();
    panel->catchesButton->get_onClick()->Invoke();
    // Only the opening and the parent matter here, so no frame is run and the texts are not looked
    // at.
    ASSERT_TRUE(KolviEngine::Object::IsTruthy(FishCatchSummaryPanel::Instance.Get()));
    EXPECT_EQ(FishCatchSummaryPanel::Instance->get_transform()->get_parent().Get(), panel->get_transform().Get());
}

} // namespace
} // namespace FishingThird
