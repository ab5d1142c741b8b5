// The third table's catch summary in the engine: one panel while it exists, the counts, win and
// gold it shows, its countdown closing it, and a missing text stopping the fill there.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include "Game/Games/FishingThird/FishCatchSummary.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Hall/UI/CountdownText.h"

namespace FishingThird
{
namespace
{
using UiText = KolviEngine::UI::Text;

class ThirdFishCatchSummaryTest : public Testing::ThirdFishSceneTest
{
protected:
    ~ThirdFishCatchSummaryTest() override
    {
        FishManager::Instance().catchCounts = {};
        FishManager::Instance().runningWin = 0;
        FishCatchSummaryPanel::Instance = nullptr;
    }
    // The panel's prefab with every text but the one named `without`.
    void AddSummaryPrefab(const std::string& without = "")
    {
        KolviEngine::GameObject* prefab = NewObject(FishCatchSummaryPanel::kPrefabName);
        prefab->SetActive(false);
        prefab->AddComponent<FishCatchSummaryPanel>();
        std::vector<std::string> names;
        for (int32_t kind = 0; kind < int32_t(kFishKindCount); ++kind)
            names.push_back(FishCatchSummaryPanel::kCountPrefix + std::to_string(kind));
        names.insert(names.end(), {FishCatchSummaryPanel::kWinName, FishCatchSummaryPanel::kGoldName});
        for (const std::string& name : names)
            if (name != without)
                NewGraphic<UiText>(name.c_str(), prefab)->set_text(ThirdFishName("-"));
        const sr::Ref<UiText> clock = NewGraphic<UiText>(FishCatchSummaryPanel::kCountdownName, prefab);
        clock->get_gameObject()->AddComponent<GameHall::UI::CountdownText>()->label = clock;
        bundle.AddPrefab(prefab);
    }
    std::string TextOf(FishCatchSummaryPanel& summary, const std::string& child)
    {
        return summary.get_transform()->Find(ThirdFishName(child))->GetComponent<UiText>()->get_text()->ToUtf8();
    }
};

TEST_F(ThirdFishCatchSummaryTest, OpenedTwiceItIsOnePanelShowingTheCountsTheWinAndAGoldOfZero)
{
    AddSummaryPrefab();
    FishManager::Instance().catchCounts[3] = 4;
    FishManager::Instance().catchCounts[31] = 12;
    FishManager::Instance().runningWin = 123456789012;
    FishCatchSummaryPanel* summary = FishCatchSummaryPanel::Show();
    ASSERT_TRUE(summary);
    EXPECT_EQ(FishCatchSummaryPanel::Show(), summary) << "the same panel while it exists";
    EXPECT_EQ(summary->get_transform()->get_parent().Get(), panel->get_transform().Get());
    summary->Start();
    for (int32_t kind = 0; kind < int32_t(kFishKindCount); ++kind)
        EXPECT_EQ(TextOf(*summary, "Count" + std::to_string(kind)), kind == 3 ? "4" : kind == 31 ? "12" : "0") << kind;
    EXPECT_EQ(TextOf(*summary, "Win"), "123456789012");
    EXPECT_EQ(TextOf(*summary, "Gold"), "0") << "outside a table the own gold is none";
    ASSERT_TRUE(summary->Countdown());
    EXPECT_TRUE(summary->Countdown()->running);
    EXPECT_EQ(summary->Countdown()->remaining, 15);
}

TEST_F(ThirdFishCatchSummaryTest, TheCountdownsEndClosesItOnceAndTheNextShowMakesANewPanel)
{
    AddSummaryPrefab();
    FishCatchSummaryPanel* summary = FishCatchSummaryPanel::Show();
    ASSERT_TRUE(summary);
    summary->Start();
    GameHall::UI::CountdownText* clock = summary->Countdown();
    // Past the count's last second, the finished action runs; a second close does nothing more.
    for (int32_t second = 0; second <= 16; ++second)
    {
        clock->lastTick = -100;
        clock->Update();
    }
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(summary));
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(FishCatchSummaryPanel::Instance.Get()));
    FishCatchSummaryPanel* next = FishCatchSummaryPanel::Show();
    ASSERT_TRUE(next);
    EXPECT_NE(next, summary);
}

TEST_F(ThirdFishCatchSummaryTest, AMissingTextStopsTheFillThereWithOneLineTheOnesBeforeItSet)
{
    AddSummaryPrefab(FishCatchSummaryPanel::kWinName);
    FishManager::Instance().catchCounts[0] = 2;
    FishCatchSummaryPanel* summary = FishCatchSummaryPanel::Show();
    ASSERT_TRUE(summary);
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    summary->Start();
    EXPECT_EQ(errors.CountContaining("no text Win"), 1u);
    EXPECT_EQ(TextOf(*summary, "Count0"), "2");
    EXPECT_EQ(TextOf(*summary, "Count31"), "0");
    EXPECT_EQ(TextOf(*summary, "Gold"), "-") << "after the missing one";
    EXPECT_FALSE(summary->Countdown()->running);
}
} // namespace
} // namespace FishingThird
