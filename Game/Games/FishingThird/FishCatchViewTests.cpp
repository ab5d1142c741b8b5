// The third table's catch objects in the engine: the catch label's rise, slides and removal, the
// label's cooldown across two large catches, the score number's digits and the odds label.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include "Game/Games/FishingThird/FishCatchViews.h"

namespace FishingThird
{
namespace
{
class ThirdFishCatchViewTest : public Testing::ThirdFishSceneTest
{
protected:
    ThirdFishCatchViewTest()
    {
        for (const int32_t number : {1, 2})
        {
            KolviEngine::GameObject* prefab = NewObject((CatchScoreLabel::kPrefabPrefix + std::to_string(number)).c_str());
            prefab->SetActive(false);
            prefab->AddComponent<CatchScoreLabel>()->text = NewObject("text", prefab)->AddComponent<KolviEngine::UI::Text>();
            bundle.AddPrefab(prefab);
        }
        FishGameData::get_Instance().ChairCount = 6;
    }
    ~ThirdFishCatchViewTest() override { FishGameData::get_Instance().ChairCount = 0; }
    sr::Ref<FishSeatView> SeatWithTarget(int32_t chair)
    {
        const sr::Ref<FishSeatView> seat = AddSeat(chair, {0, 0, 0});
        NewObject(FishSeatView::kCoinTargetName, seat->get_gameObject().Get());
        return seat;
    }
    std::vector<KolviEngine::Transform*> Labels(FishSeatView& seat)
    {
        std::vector<KolviEngine::Transform*> labels;
        const sr::Ref<KolviEngine::Transform> target = seat.get_transform()->Find(ThirdName(FishSeatView::kCoinTargetName));
        for (int32_t i = 0; i < target->get_childCount(); ++i)
            labels.push_back(target->GetChild(i).Get());
        return labels;
    }
    static sr::String* ThirdName(const char* name) { return sr::Autorelease(sr::String::FromUtf8(name)); }
};

TEST_F(ThirdFishCatchViewTest, ALabelRisesThenSlidesFourTimesAndIsRemovedAtFourAndAHalfSeconds)
{
    const sr::Ref<FishSeatView> seat = SeatWithTarget(4);
    const sr::Ref<CatchScoreLabel> label = CatchScoreLabel::Create(1, seat.Get(), 20, 1205, 4);
    ASSERT_TRUE(label.Get());
    EXPECT_EQ(GameCore::Utf8(label->text->get_text().Get()), "1205");
    EXPECT_EQ(GameCore::Utf8(label->get_gameObject()->get_name().Get()), "CatchLabel1");
    EXPECT_EQ(FishGameData::get_Instance().LiveLabelCount, 1);
    const sr::Ref<KolviEngine::Transform> transform = label->get_transform();
    RunFrames(31);
    EXPECT_NEAR(transform->get_localPosition().y, -203, 1e-3f) << "risen by 20 from -223";
    // Each slide takes 0.2 s: looked at just after it ends.
    const std::pair<int32_t, float> slides[] = {{78 + 14, 19}, {138 + 14, -7}, {198 + 14, -33}};
    int32_t frame = 31;
    for (const auto& [at, x] : slides)
    {
        RunFrames(at - frame);
        frame = at;
        EXPECT_NEAR(transform->get_localPosition().x, x, 1e-3f) << "at frame " << at;
    }
    // The fourth, at 4.3 s, runs towards -59 until the removal at 4.5 s ends it.
    RunFrames(258 + 10 - frame);
    frame = 268;
    EXPECT_LT(transform->get_localPosition().x, -50);
    EXPECT_GT(transform->get_localPosition().x, -59 - 1e-3f);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(label.Get()));
    RunFrames(int32_t(4.5f * 60) + 2 - frame);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(label.Get())) << "removed at 4.5 s";
    EXPECT_EQ(FishGameData::get_Instance().LiveLabelCount, 0);
}

TEST_F(ThirdFishCatchViewTest, ASeatDrawnAtTheTopTurnsItsLabelAndRisesDownwards)
{
    const sr::Ref<FishSeatView> seat = SeatWithTarget(1);
    const sr::Ref<CatchScoreLabel> label = CatchScoreLabel::Create(1, seat.Get(), 20, 50, 1);
    ASSERT_TRUE(label.Get());
    RunFrames(31);
    Testing::ExpectNearPoint(label->get_transform()->get_localPosition(), {45, 208, 0});
}

TEST_F(ThirdFishCatchViewTest, TwoLargeCatchesWithinThreeSecondsShowOneLabelAndBothGoldUpdates)
{
    const sr::Ref<FishSeatView> seat = SeatWithTarget(4);
    FishGameData& data = FishGameData::get_Instance();
    data.LastFireMultiple = 10;
    data.PendingWins[4] = 2;
    data.SeatGold[4] = 5000;
    seat->SetScore(1000);
    panel.CooldownStep(3.1f);
    ASSERT_TRUE(panel.labelReady);
    panel.ShowCatch(seat.Get(), 700, 4, {0, 0, 0});
    panel.ShowCatch(seat.Get(), 800, 4, {0, 0, 0});
    RunFrames(2 * 60 + 2);
    EXPECT_EQ(Labels(*seat).size(), 1u) << "the second waits out the cooldown";
    EXPECT_FALSE(panel.labelReady);
    RunFrames(60);
    EXPECT_EQ(seat->score, 5000) << "both wins landed: the server's total";
    EXPECT_EQ(data.PendingWins[4], 0);
}

TEST_F(ThirdFishCatchViewTest, AScoreShowsOneDigitSpritePerDigitInOrder)
{
    KolviEngine::GameObject* popupObject = NewObject("popup");
    const sr::Ref<FishScorePopup> popup = popupObject->AddComponent<FishScorePopup>();
    KolviEngine::GameObject* row = NewObject("row", popupObject);
    popup->digitTemplate = NewObject("digit", row)->AddComponent<KolviEngine::UI::Image>();
    popup->digitTemplate->get_gameObject()->SetActive(false);
    popup->digitSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    for (int32_t digit = 0; digit < 10; ++digit)
        popup->digitSprites->Add(KolviEngine::UI::Testing::NewSprite(8, 8, 100));
    popup->ShowNumber(1205);
    const sr::Ref<KolviEngine::Transform> rowTransform = row->get_transform();
    ASSERT_EQ(rowTransform->get_childCount(), 5) << "the template and four digits";
    const int32_t expected[] = {1, 2, 0, 5};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(rowTransform->GetChild(i + 1)->GetComponent<KolviEngine::UI::Image>()->get_sprite().Get(),
                  (*popup->digitSprites)[expected[i]].Get())
            << i;
}

TEST_F(ThirdFishCatchViewTest, AnOddsLabelShowsItsKindsOddsAndANameWithoutAKindShowsNothing)
{
    FishManager::OddsTable[3] = 40;
    const auto makeLabel = [&](const char* name) {
        KolviEngine::GameObject* object = NewObject(name);
        object->SetActive(false);
        const sr::Ref<KolviEngine::UI::Text> text = NewObject(FishOddsLabel::kTextName, object)->AddComponent<KolviEngine::UI::Text>();
        text->set_text(ThirdName("before"));
        object->AddComponent<FishOddsLabel>();
        object->SetActive(true);
        RunFrames(1);
        return GameCore::Utf8(text->get_text().Get());
    };
    EXPECT_EQ(makeLabel("Odds,3"), FishCatchFeedback::OddsText(40));
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    EXPECT_EQ(makeLabel("Odds"), "before");
    EXPECT_EQ(errors.CountContaining("names no fish kind"), 1u);
    FishManager::OddsTable[3] = 0;
}
} // namespace
} // namespace FishingThird
