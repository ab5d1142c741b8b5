// The third table's catch objects in the engine: the coin spray's circle and the coins' flight,
// the catch effect, the catch label's rise, slides and removal, the label's cooldown across two
// large catches, the score number's place and digits, and the odds label.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include <cmath>
#include <set>

#include "Game/Games/FishingThird/FishCatchViews.h"

namespace FishingThird
{
namespace
{
// Each prefab is built in memory and put in the bundle under the name that its Create method
// composes from the class's prefix constant, so the tests go through the same lookup as the game.
// The chair count and the catch singletons are shared state that outlives a test, so whatever a
// test sets there has to be put back.
class ThirdFishCatchViewTest : public Testing::ThirdFishSceneTest
{
protected:
    ThirdFishCatchViewTest()
    {
        // Both numbers are needed because CatchScoreLabel::Create picks label 1 or label 2 at
        // random; with only one registered, the label tests would fail on some runs.
        for (const int32_t number : {1, 2})
        {
            KolviEngine::GameObject* prefab = NewObject((CatchScoreLabel::kPrefabPrefix + std::to_string(number)).c_str());
            prefab->SetActive(false);
            prefab->AddComponent<CatchScoreLabel>()->text = NewObject("text", prefab)->AddComponent<KolviEngine::UI::Text>();
            bundle.AddPrefab(prefab);
        }
        // CoinSpray::PlaceCoin asks for kind 1 and no other, so one coin prefab is enough.
        KolviEngine::GameObject* coin = NewObject((std::string(Coin::kPrefabPrefix) + "1").c_str());
        coin->SetActive(false);
        coin->AddComponent<Coin>();
        bundle.AddPrefab(coin);
        // Kind 3 is the only effect registered. The catch effect test relies on that when it asks
        // for kind 9 and expects a failure.
        KolviEngine::GameObject* effect = NewObject((std::string(FishEffect::kPrefabPrefix) + "3").c_str());
        effect->SetActive(false);
        effect->AddComponent<FishEffect>();
        bundle.AddPrefab(effect);
        KolviEngine::GameObject* popup = NewObject(FishScorePopup::kPrefabName);
        popup->SetActive(false);
        const sr::Ref<FishScorePopup> popupBehaviour = popup->AddComponent<FishScorePopup>();
        popupBehaviour->digitTemplate = NewObject("digit", NewObject("row", popup))->AddComponent<KolviEngine::UI::Image>();
        popupBehaviour->digitTemplate->get_gameObject()->SetActive(false);
        popupBehaviour->digitSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
        // A digit is used directly as the index into this list, so ten sprites let 0 to 9 pass the
        // range check in AddDigit.
        for (int32_t digit = 0; digit < 10; ++digit)
            popupBehaviour->digitSprites->Add(KolviEngine::UI::Testing::NewSprite(8, 8, 100));
        bundle.AddPrefab(popup);
        panel->popupLayer = NewObject("popup layer")->get_transform();
        // With six chairs, a chair below 6 / 2 = 3 is drawn at the top. Chair 1 is therefore a top
        // seat and chair 4 a bottom one, which the label tests depend on.
        FishGameData::get_Instance().ChairCount = 6;
    }
    // The coins flying under the seat's coin target.
    static std::vector<Coin*> Coins(FishSeatView& seat)
    {
        std::vector<Coin*> coins;
        const sr::Ref<KolviEngine::Transform> target = seat.get_transform()->Find(ThirdName(FishSeatView::kCoinTargetName));
        // A destroyed coin counts as false and is skipped, so an empty result means that every
        // coin has arrived. The pointers are good only while the coins live.
        for (int32_t i = 0; i < target->get_childCount(); ++i)
            if (const sr::Ref<Coin> coin = target->GetChild(i)->GetComponent<Coin>(); coin && KolviEngine::Object::IsTruthy(coin.Get()))
                coins.push_back(coin.Get());
        return coins;
    }
    // The chair count lives in a singleton, so it is put back to zero for the tests that follow.
    ~ThirdFishCatchViewTest() override { FishGameData::get_Instance().ChairCount = 0; }
    // The spray and the label both find their parent by this child's name and give up without it,
    // so a bare seat from AddSeat would show neither.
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
            if (target->GetChild(i)->GetComponent<CatchScoreLabel>())
                labels.push_back(target->GetChild(i).Get());
        return labels;
    }
    // The string is autoreleased: use it in the call at hand and don't keep the pointer.
    static sr::String* ThirdName(const char* name) { return sr::Autorelease(sr::String::FromUtf8(name)); }
};

// Coin after coin, 0.05 s apart, on a circle about the catch point, each the spray's angle on
// from the one before; every coin flies to the seat's coin target and is gone when it arrives.
TEST_F(ThirdFishCatchViewTest, ASprayPutsItsCoinsOnACircleAboutTheCatchPointAndEachFliesToTheSeat)
{
    // The last three fields are what the layout must give for the score and the seat's multiple.
    // Count times step is a full turn in each case: 8 × 45, 10 × 36 and 2 × 180 are all 360. The
    // last case has a multiple of 0 and still expects two coins.
    struct Case
    {
        int64_t score;
        int32_t multiple;
        size_t count;
        float step;
        float radius;
    };
    const Case cases[] = {{100, 10, 8, 45, 0.8f}, {1000, 10, 10, 36, 1}, {120, 10, 10, 36, 1}, {50, 0, 2, 180, 0.2f}};
    const KolviEngine::Vector3 point{1, 2, 0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.score);
        const sr::Ref<FishSeatView> seat = SeatWithTarget(4);
        seat->multiple = c.multiple;
        CoinSpray::Instance().Spawn(seat.Get(), c.score, point);
        // Each coin's flight as first seen, and the frame it came on.
        std::vector<std::pair<KolviEngine::Vector3, KolviEngine::Vector3>> order;
        // A coin stays under the target for many frames, so the set makes sure it is recorded only
        // on the frame it first appears.
        std::set<Coin*> seen;
        std::vector<int32_t> frames;
        // At 60 frames a second this is half a second. The last of ten coins is due after 9 × 0.05
        // = 0.45 s, about frame 27, so no coin is missed.
        for (int32_t frame = 1; frame <= 30; ++frame)
        {
            RunFrames(1);
            for (Coin* coin : Coins(*seat))
                if (seen.insert(coin).second)
                {
                    // Create stores both ends once, so they can be read here even though the coin
                    // has already begun to move.
                    order.emplace_back(coin->start, coin->end);
                    frames.push_back(frame);
                }
        }
        ASSERT_EQ(order.size(), c.count);
        float previous = 0;
        for (size_t i = 0; i < order.size(); ++i)
        {
            // The seat and its target sit at the origin: the flight's start is the world point.
            const KolviEngine::Vector3 offset = order[i].first - point;
            EXPECT_NEAR(std::hypot(offset.x, offset.y), c.radius, 1e-4f) << i;
            EXPECT_NEAR(offset.z, 0, 1e-4f);
            const float angle = std::atan2(offset.y, offset.x) * 180 / float(M_PI);
            // The first coin has none before it to compare with. For the others, the remainder
            // folds the difference into -180 to 180: going from 170 to -145 degrees gives -315,
            // which folds to the expected 45.
            if (i > 0)
            {
                EXPECT_NEAR(std::remainder(angle - previous, 360.0f), std::remainder(c.step, 360.0f), 1e-2f) << i;
            }
            previous = angle;
            Testing::ExpectNearPoint(order[i].second, {0, 0, 0});
            // 0.05 s apart, to a frame.
            EXPECT_NEAR(frames[i] - frames[0], 3 * int32_t(i), 1) << i;
        }
        // Counting starts after frame 30, when the last coin is already in flight, so one flight
        // time and two spare frames see them all home.
        RunFrames(int32_t(Fishing::CatchMotions::kCoinFlightSeconds * 60) + 2);
        EXPECT_EQ(Coins(*seat).size(), 0u) << "every coin arrived and went";
        // The pivot hangs under this seat's target and goes with it, so the next case also checks
        // that PlaceCoin makes a new one.
        KolviEngine::Object::Destroy(seat->get_gameObject().Get());
        RunFrames(1);
    }
}

TEST_F(ThirdFishCatchViewTest, ACatchEffectComesAtTheFishUnderItsParentAndGoesAfterFourSeconds)
{
    AddFishPrefab(5, 0, 3);
    const sr::Ref<Fish> fish = Fish::Create(7, 5, 0, stage->fishLayer.Get(), {2, -1, 0});
    ASSERT_TRUE(fish.Get());
    FishManager::Instance().AddFish(fish.Get());
    // Read before the catch, so the expected place doesn't depend on what the catch does to the
    // fish.
    const KolviEngine::Vector3 at = fish->get_transform()->get_position();
    FishManager::Instance().CatchFish(fish.Get(), 4, 100, 1000);
    sr::Ref<FishEffect> effect;
    const sr::Ref<KolviEngine::Transform> layer = stage->fishLayer;
    for (int32_t i = 0; i < layer->get_childCount(); ++i)
        if (const sr::Ref<FishEffect> found = layer->GetChild(i)->GetComponent<FishEffect>())
            effect = found;
    ASSERT_TRUE(effect.Get()) << "under the fish's parent";
    EXPECT_EQ(GameCore::Utf8(effect->get_gameObject()->get_name().Get()), "effect3");
    Testing::ExpectNearPoint(effect->get_transform()->get_position(), at);
    // 234 frames are 3.9 s, when the effect must still live; the 8 after them make 242, just past
    // 4 s.
    RunFrames(4 * 60 - 6);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(effect.Get()));
    RunFrames(8);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(effect.Get())) << "gone after 4 s";

    // Made only now, so that it counts just the line logged by the failing Create below.
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    EXPECT_FALSE(FishEffect::Create(9, layer.Get(), at).Get());
    EXPECT_EQ(errors.CountContaining("effect9"), 1u) << "no prefab of that kind: one line";
}

TEST_F(ThirdFishCatchViewTest, TheCatchScoreNumberComesAtTheCatchPointFlatOnThePopupLayerTwoSecondsLater)
{
    const sr::Ref<FishSeatView> seat = SeatWithTarget(4);
    // With the layer at depth 5 and the catch at depth 3, the number would sit at a local depth of
    // -2 if it were not flattened, so the expected 0 proves the flattening.
    panel->popupLayer->set_position({0, 0, 5});
    panel->ShowCatch(seat.Get(), 1205, 4, {1.5f, -2, 3});
    const sr::Ref<KolviEngine::Transform> layer = panel->popupLayer;
    // The number is due at frame 120: the layer is looked at on frame 117, while still empty, and
    // again on frame 123.
    RunFrames(2 * 60 - 3);
    EXPECT_EQ(layer->get_childCount(), 0);
    RunFrames(6);
    ASSERT_EQ(layer->get_childCount(), 1);
    const sr::Ref<FishScorePopup> popup = layer->GetChild(0)->GetComponent<FishScorePopup>();
    ASSERT_TRUE(popup.Get());
    Testing::ExpectNearPoint(popup->get_transform()->get_localPosition(), {1.5f, -2, 0});
    const sr::Ref<KolviEngine::Transform> row = popup->digitTemplate->get_transform()->get_parent();
    EXPECT_EQ(row->get_childCount(), 5) << "the template and four digits";
    EXPECT_GT(Coins(*seat).size(), 0u) << "the coins start with it";
}

TEST_F(ThirdFishCatchViewTest, ALabelRisesThenSlidesFourTimesAndIsRemovedAtFourAndAHalfSeconds)
{
    const sr::Ref<FishSeatView> seat = SeatWithTarget(4);
    const sr::Ref<CatchScoreLabel> label = CatchScoreLabel::Create(1, seat.Get(), 20, 1205, 4);
    ASSERT_TRUE(label.Get());
    EXPECT_EQ(GameCore::Utf8(label->text->get_text().Get()), "1205");
    EXPECT_EQ(GameCore::Utf8(label->get_gameObject()->get_name().Get()), "CatchLabel1");
    EXPECT_EQ(FishGameData::get_Instance().LiveLabelCount, 1);
    const sr::Ref<KolviEngine::Transform> transform = label->get_transform();
    // 31 frames are just over half a second, by when the rise must be over and no slide has begun.
    RunFrames(31);
    EXPECT_NEAR(transform->get_localPosition().y, -203, 1e-3f) << "risen by 20 from -223";
    // Each slide takes 0.2 s: looked at just after it ends.
    const std::pair<int32_t, float> slides[] = {{78 + 14, 19}, {138 + 14, -7}, {198 + 14, -33}};
    // Frames are counted from the label's creation. The slides start at frames 78, 138, 198 and
    // 258, a second apart, and each moves the label 26 to the left: from 45 to 19, -7, -33 and
    // finally -59. The checks come 14 frames after a start because a slide lasts 12.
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
    // Ten of the slide's twelve frames have run, so the label is past -50 but need not have
    // reached -59.
    EXPECT_LT(transform->get_localPosition().x, -50);
    EXPECT_GT(transform->get_localPosition().x, -59 - 1e-3f);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(label.Get()));
    RunFrames(int32_t(4.5f * 60) + 2 - frame);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(label.Get())) << "removed at 4.5 s";
    EXPECT_EQ(FishGameData::get_Instance().LiveLabelCount, 0);
}

TEST_F(ThirdFishCatchViewTest, ASeatDrawnAtTheTopTurnsItsLabelAndRisesDownwards)
{
    // Chair 1 is below half of six, so the rise of 20 is taken off the height, from 228 down to
    // 208. The x of 45 is where the label stands before its first slide.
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
    // The seat shows 1000 while the server's total is 5000 and two wins are pending. The shown
    // score may reach the total only when both wins have landed.
    data.LastFireMultiple = 10;
    data.PendingWins[4] = 2;
    data.SeatGold[4] = 5000;
    seat->SetScore(1000);
    // 3.1 s is longer than the three-second cooldown, so the label is ready whatever state the
    // panel was in.
    panel->CooldownStep(3.1f);
    ASSERT_TRUE(panel->labelReady);
    panel->ShowCatch(seat.Get(), 700, 4, {0, 0, 0});
    panel->ShowCatch(seat.Get(), 800, 4, {0, 0, 0});
    // Labels follow their catch by two seconds, so by now both catches have had their turn and
    // only the first has got a label.
    RunFrames(2 * 60 + 2);
    EXPECT_EQ(Labels(*seat).size(), 1u) << "the second waits out the cooldown";
    EXPECT_FALSE(panel->labelReady);
    RunFrames(60);
    EXPECT_EQ(seat->score, 5000) << "both wins landed: the server's total";
    EXPECT_EQ(data.PendingWins[4], 0);
}

TEST_F(ThirdFishCatchViewTest, AScoreShowsOneDigitSpritePerDigitInOrder)
{
    // ShowNumber is called on a popup built by hand, so this test needs neither the bundle nor the
    // panel.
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
    // The template stays as child 0, so digit i is child i + 1. The 0 inside 1205 must get a
    // sprite of its own.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(rowTransform->GetChild(i + 1)->GetComponent<KolviEngine::UI::Image>()->get_sprite().Get(),
                  (*popup->digitSprites)[expected[i]].Get())
            << i;
}

TEST_F(ThirdFishCatchViewTest, AnOddsLabelShowsItsKindsOddsAndANameWithoutAKindShowsNothing)
{
    // The table is static and is read once in Awake, so the odds must be set before the label
    // wakes. The entry is cleared again at the end for other tests.
    FishManager::OddsTable[3] = 40;
    // The object stays inactive while it is put together, because Awake reads the object's name
    // and looks for the text child, and both must be there by then. The frame that is run
    // afterwards lets Start write the text.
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
    // Without a kind in the name the odds stay 0, so Start leaves the text as it was.
    EXPECT_EQ(makeLabel("Odds"), "before");
    EXPECT_EQ(errors.CountContaining("names no fish kind"), 1u);
    FishManager::OddsTable[3] = 0;
}
} // namespace
} // namespace FishingThird
