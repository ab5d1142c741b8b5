// What a catch and a hit show at the fishing table, in the running engine with their prefabs in
// the game's bundle: the coins of a burst and their flight, the score popups and their pacing by the
// reward, the catch effect, the net and the digits, and the parent-closing button.
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Games/Fishing/CatchEffects.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishEvents.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Runtime/Core/Utilities/ProcessRandom.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Testing/TestSprites.h"

namespace Fishing
{
namespace
{
using KolviEngine::Vector3;

// Builds a table with one seat and the prefabs the effects ask for by name, for one variant at a
// time. The test bodies then drive the effects directly or through the view and let frames run.
template<class Variant>
class CatchEffectsTest : public Testing::FishSceneTest<Variant>
{
protected:
    using SeatType = SeatClassOf<Variant>;
    static constexpr bool kFirst = std::is_same_v<Variant, FirstVariant>;

    // Prefabs are only collected here; SetUp adds them to the bundle, so their components must be
    // complete by the end of this constructor.
    CatchEffectsTest()
    {
        // Six seats split the view chairs into far ones (0 to 2) and near ones (3 to 5), so the
        // seat at chair 4 is a near one.
        config.seatCount = 6;
        config.popupCount = 0;
        config.lastStake = 10;
        seat = this->AddSeat(4, 4, {0, -4, 0}, 100);
        AddPrefabWith<CoinPieceClassOf<Variant>>("coin1");
        // Both looks are needed because a popup picks one of the two at random.
        for (const char* name : {"score1", "score2"})
        {
            KolviEngine::GameObject* prefab = NewPrefab(name);
            prefab->template AddComponent<ScorePopupClassOf<Variant>>()->amountLabel =
                this->NewObject("amount", prefab)->template AddComponent<KolviEngine::UI::Text>();
        }
        AddPrefabWith<CatchEffectClassOf<Variant>>("catch_effect3");
        AddPrefabWith<HitNetClassOf<Variant>>("net");
        KolviEngine::GameObject* digits = NewPrefab("digits");
        KolviEngine::GameObject* digit = this->NewObject("digit", this->NewObject("row", digits));
        // The template stays inactive in its row, so a reader of the row can tell it from the
        // digits copied off it.
        digit->SetActive(false);
        digits->template AddComponent<DigitsClassOf<Variant>>()->DigitTemplate =
            digit->template AddComponent<KolviEngine::UI::Image>();
        this->view->digitsLayer = this->NewObject("digits layer")->get_transform();
        // Sprite i stands for digit i. The fixture keeps the same sprites in its own list, so a
        // test can turn a shown sprite back into its digit.
        for (int32_t i = 0; i < 10; ++i)
        {
            sprites.push_back(KolviEngine::UI::Testing::NewSprite(10 + i, 10, 100));
            this->view->digitSprites->Add(sprites.back());
        }
    }
    // The config and the burst outlive a test. Dropping the root also drops its accumulated turn,
    // so the next test's ring starts from an unturned one.
    ~CatchEffectsTest() override
    {
        config.popupCount = 0;
        config.seatCount = 0;
        CoinBurst<Variant>::Instance().root = nullptr;
    }
    // Inactive, so that the prefab itself is not a live effect in the scene.
    KolviEngine::GameObject* NewPrefab(const char* name)
    {
        KolviEngine::GameObject* prefab = this->NewObject(name);
        prefab->SetActive(false);
        prefabs.push_back(prefab);
        return prefab;
    }
    template<class Behaviour>
    void AddPrefabWith(const char* name)
    {
        NewPrefab(name)->template AddComponent<Behaviour>();
    }
    // The prefabs go into the bundle once they are whole.
    void SetUp() override
    {
        for (KolviEngine::GameObject* prefab : prefabs)
            this->bundle.AddPrefab(prefab);
    }
    // The live copies of a component anywhere under the transform.
    template<class Component>
    static std::vector<Component*> Under(KolviEngine::Transform* transform)
    {
        // Depth first in child order, each child before its own children. The given transform
        // itself is not looked at.
        std::vector<Component*> found;
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
        {
            const sr::Ref<KolviEngine::Transform> child = transform->GetChild(i);
            if (const sr::Ref<Component> component = child->template GetComponent<Component>())
                found.push_back(component.Get());
            for (Component* inner : Under<Component>(child.Get()))
                found.push_back(inner);
        }
        return found;
    }
    // Coins and popups are both children of the seat's coin label, so the label must be alive when
    // these are called.
    std::vector<CoinPieceClassOf<Variant>*> Coins() { return Under<CoinPieceClassOf<Variant>>(seat->CoinsLabel->get_transform().Get()); }
    std::vector<ScorePopupClassOf<Variant>*> Popups() { return Under<ScorePopupClassOf<Variant>>(seat->CoinsLabel->get_transform().Get()); }

    FishConfig<Variant>& config = FishConfig<Variant>::Instance();
    sr::Ref<SeatType> seat;
    std::vector<KolviEngine::GameObject*> prefabs;
    sr::Vector<sr::Ref<KolviEngine::Sprite>> sprites;
};

using EffectVariants = ::testing::Types<FirstVariant, SecondVariant>;
// Each typed test below runs once per variant; where the two differ, kFirst or a constexpr branch
// picks the expectation.
TYPED_TEST_SUITE(CatchEffectsTest, EffectVariants);

TYPED_TEST(CatchEffectsTest, TheCoinCountGrowsWithTheLevelsWonAndScatterAddsEightInTheFirstVariant)
{
    using Burst = CoinBurst<TypeParam>;
    // The pairs sit on both sides of every threshold (12 and 11, 9 and 8, 6 and 5, 3 and 2), with
    // 40 and -7 for the open ends.
    const std::pair<int64_t, int32_t> counts[] = {{12, 10}, {40, 10}, {11, 8}, {9, 8}, {8, 6}, {6, 6}, {5, 4}, {3, 4}, {2, 2}, {0, 2}, {-7, 2}};
    for (const auto& [levels, count] : counts)
        EXPECT_EQ(Burst::CoinCount(levels, false), count) << levels;
    EXPECT_EQ(Burst::CoinCount(5, true), this->kFirst ? 12 : 4);
}

TYPED_TEST(CatchEffectsTest, CoinIAppearsIOverTwentySecondsAfterTheBurstAndEachIsGoneOnArrival)
{
    // A win of 120 at level 10 is 12 levels, the lowest that gives the full ten coins.
    this->seat->Level = 10;
    CoinBurst<TypeParam>::Instance().Spawn(this->seat.Get(), 120, false, {1, 1, 0});
    EXPECT_TRUE(this->Coins().empty());
    // Coin 8 is due at 0.40 s and coin 9 at 0.45 s, so 0.44 s falls between them. No coin has
    // arrived yet, as a flight takes 0.6 s.
    this->RunFrames(44, 0.01);
    EXPECT_EQ(this->Coins().size(), 9u) << "coins 0 to 8 by 0.44 s";
    this->RunFrames(2, 0.01);
    EXPECT_EQ(this->Coins().size(), 10u) << "coin 9 at 0.45 s";
    // This ends at 1.16 s; the last coin came at 0.45 s and arrives at about 1.05 s.
    this->RunFrames(70, 0.01);
    EXPECT_TRUE(this->Coins().empty()) << "each gone on its arrival 0.6 s after it came";
}

TYPED_TEST(CatchEffectsTest, ALevelOfZeroOrALossGivesTwoCoinsWithoutAFault)
{
    // The quotients are 0 (level 0), -3 and 0, which all fall in the lowest band of two coins.
    for (const auto& [level, win] : {std::pair<int32_t, int64_t>{0, 500}, {10, -30}, {10, 0}})
    {
        this->seat->Level = level;
        CoinBurst<TypeParam>::Instance().Spawn(this->seat.Get(), win, false, {0, 0, 0});
        // After 0.1 s both coins, due at 0 and 0.05 s, are out and still flying.
        this->RunFrames(10, 0.01);
        EXPECT_EQ(this->Coins().size(), 2u) << level << " " << win;
        // Lets these coins arrive, or they would be counted again in the next case.
        this->RunFrames(100, 0.01);
    }
}

TYPED_TEST(CatchEffectsTest, CoinsLieInARowWithoutScatterInTheFirstVariantAndOnARingInTheSecond)
{
    const Vector3 centre{2, 1, 0};
    KolviEngine::Transform* label = this->seat->CoinsLabel->get_transform().Get();
    std::vector<Vector3> placed;
    for (int32_t i = 0; i < 4; ++i)
    {
        // The step and spread are those Spawn would work out for four coins: 360 / 4 = 90 and 4 /
        // 10 = 0.4.
        CoinBurst<TypeParam>::Instance().PlaceCoin(label, centre, i, 4, 90, 0.4f, false);
        // Coins are listed in child order, so the last one is the coin just placed.
        placed.push_back(this->Coins().back()->get_transform()->get_position());
    }
    // The row is centred on index count / 2, so four coins lie at -2, -1, 0 and 1.
    if constexpr (std::is_same_v<TypeParam, FirstVariant>)
        for (int32_t i = 0; i < 4; ++i)
            GameCore::ExpectNearVector(placed[size_t(i)], centre + Vector3(float(i - 2), 0, 0));
    else
    {
        // Each coin turns the shared root on by a quarter.
        GameCore::ExpectNearVector(placed[0], centre + Vector3(-0.4f, 0, 0));
        // Two quarter turns from up point down, and the next two point right and up again, each at
        // the spread's distance.
        GameCore::ExpectNearVector(placed[1], centre + Vector3(0, -0.4f, 0));
        GameCore::ExpectNearVector(placed[2], centre + Vector3(0.4f, 0, 0));
        GameCore::ExpectNearVector(placed[3], centre + Vector3(0, 0.4f, 0));
    }
}

// The generator's draws in their order: the first of a coin is its vertical offset, the second its
// horizontal one, whichever compiler built the table.
using FirstVariantCatchEffectsTest = CatchEffectsTest<FirstVariant>;
TEST_F(FirstVariantCatchEffectsTest, AScatteredCoinTakesItsVerticalThenItsHorizontalOffsetFromTheGenerator)
{
    const Vector3 centre{2, 1, 0};
    const float spread = 1.2f;
    KolviEngine::Transform* label = seat->CoinsLabel->get_transform().Get();
    // Seeding first and then copying the generator gives the test its own replay: drawing from the
    // copy does not advance the generator PlaceCoin uses.
    GetProcessRandom().SetSeed(226);
    Rand draws = GetProcessRandom();
    // Repeats the integer range by hand: a remainder of 0 to 6 becomes -3 to 3, times half the
    // spread, so 0.6 a step here.
    const auto offsetOf = [&draws, spread] { return float(-3 + int32_t(draws.Get() % 7)) * spread * 0.5f; };
    int32_t unequal = 0;
    for (int32_t i = 0; i < 8; ++i)
    {
        CoinBurst<FirstVariant>::Instance().PlaceCoin(label, centre, i, 8, 45, spread, true);
        // Must be drawn before the horizontal offset, since the order of these two lines is what
        // the test checks.
        const float up = offsetOf();
        const float across = offsetOf();
        unequal += up != across ? 1 : 0;
        GameCore::ExpectNearVector(Coins().back()->get_transform()->get_position(), centre + Vector3(across, up, 0));
    }
    EXPECT_GT(unequal, 0) << "some coin's two offsets differ, so their order shows";
}

TYPED_TEST(CatchEffectsTest, APopupRisesThenStepsLeftFourTimesAndNoFurtherAndIsGoneAfterFourSeconds)
{
    using Popup = ScorePopupOf<TypeParam>;
    // View chair 4 is on the near side, so the popup stays upright and rises by 40 from -223 to
    // -183.
    const sr::Ref<ScorePopupClassOf<TypeParam>> popup = Popup::Create(1, this->seat.Get(), 40, 1250, 4);
    ASSERT_TRUE(popup);
    EXPECT_EQ(this->config.popupCount, 1);
    EXPECT_EQ(GameCore::Utf8(popup->amountLabel->get_text().Get()), "1250");
    // The name follows the index passed in, whichever of the two prefabs was drawn.
    EXPECT_EQ(GameCore::Utf8(popup->get_gameObject()->get_name().Get()), "score1");
    const sr::Ref<KolviEngine::Transform> transform = popup->get_transform();
    this->RunFrames(55, 0.01);
    GameCore::ExpectNearVector(transform->get_localPosition(), {45, -223 + 40, 0});
    // The first step comes 0.8 s after the rise.
    this->RunFrames(70, 0.01);
    EXPECT_NEAR(transform->get_localPosition().x, 45, 1e-3f);
    // By 1.65 s the first step is done, 26 to the left: 45 - 26 = 19.
    this->RunFrames(40, 0.01);
    EXPECT_NEAR(transform->get_localPosition().x, 19, 1e-3f);
    // The checks at 4.45 s and 4.65 s enclose the end, 4 s after a rise that was over by 0.55 s.
    this->RunFrames(280, 0.01);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(popup.Get()));
    this->RunFrames(20, 0.01);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(popup.Get())) << "gone 4 s after the rise";
    EXPECT_EQ(this->config.popupCount, 0);

    // Step by step from 45.
    const sr::Ref<ScorePopupClassOf<TypeParam>> stepped = Popup::Create(2, this->seat.Get(), 0, 1, 4);
    ASSERT_TRUE(stepped);
    // Put at a known place so that the positions below depend on the steps alone.
    stepped->get_transform()->set_localPosition({45, 0, 0});
    std::vector<float> xs;
    for (int32_t step = 0; step < 5; ++step)
    {
        // Called directly instead of waiting for the timers; the 0.25 s after it lets each move
        // finish before the position is read.
        stepped->StepLeft();
        this->RunFrames(25, 0.01);
        xs.push_back(stepped->get_transform()->get_localPosition().x);
    }
    // Each step takes off 26 until -59, where the fifth call changes nothing.
    const std::vector<float> expected = {19, -7, -33, -59, -59};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(xs[i], expected[i], 1e-3f) << "step " << i;
}

TYPED_TEST(CatchEffectsTest, AFarSidePopupIsTurnedOverAndRisesDownwardsAndARemovalAtZeroKeepsZero)
{
    // Chair 1 is below half of the six seats, so the popup is a far-side one and its rise of 60
    // lowers y from 228 to 168.
    const sr::Ref<ScorePopupClassOf<TypeParam>> popup = ScorePopupOf<TypeParam>::Create(2, this->seat.Get(), 60, 5, 1);
    ASSERT_TRUE(popup);
    const sr::Ref<KolviEngine::Transform> transform = popup->get_transform();
    GameCore::ExpectNearVector(transform->get_localPosition(), {45, 228, 0});
    GameCore::ExpectNearVector(transform->get_localEulerAngles(), {0, 0, 180});
    this->RunFrames(55, 0.01);
    GameCore::ExpectNearVector(transform->get_localPosition(), {45, 228 - 60, 0});
    // Puts the count at 0 while a popup is still up, so its removal would make it -1 if the count
    // did not stop at zero.
    this->config.popupCount = 0;
    popup->Remove();
    EXPECT_EQ(this->config.popupCount, 0);
}

TYPED_TEST(CatchEffectsTest, TwoBigWinsWithinThreeSecondsShowOnePopupAndThreeUpStartNoFourth)
{
    auto& view = *this->view;
    // 183 frames of 1/60 s are 3.05 s, just enough for the view to be ready for a big win.
    this->RunFrames(61 * 3, 1.0 / 60);
    ASSERT_TRUE(view.bigWinReady);
    view.StartCatchReward(this->seat.Get(), 500, 500, 4, 600, false, 0, 0, 0);
    // The same win again in the same frame: it must not add a second popup or raise the count.
    view.StartCatchReward(this->seat.Get(), 500, 500, 4, 600, false, 0, 0, 0);
    this->RunFrames(2 * 60 + 2, 1.0 / 60);
    EXPECT_EQ(this->Popups().size(), 1u);
    EXPECT_EQ(this->config.popupCount, 1);
    // Ready again, but three are up.
    this->Popups()[0]->Remove();
    // Sets the count by hand instead of starting three popups, since only the number matters to
    // the limit.
    this->config.popupCount = 3;
    this->RunFrames(3 * 60 + 2, 1.0 / 60);
    ASSERT_TRUE(view.bigWinReady);
    view.StartCatchReward(this->seat.Get(), 500, 500, 4, 600, false, 0, 0, 0);
    this->RunFrames(2 * 60 + 2, 1.0 / 60);
    // Starting a popup would use up the readiness, so its still being set shows that none began.
    EXPECT_TRUE(view.bigWinReady) << "no popup started";
}

TYPED_TEST(CatchEffectsTest, TheSecondVariantShowsNoCoinsForACatchOfNone)
{
    // A win of 0 is 0 levels, which the first variant still shows as two coins and a row with the
    // digit 0.
    this->view->StartCatchReward(this->seat.Get(), 0, 0, 4, 100, false, 0, 0, 0);
    this->RunFrames(2 * 60 + 5);
    const size_t digitRows = this->template Under<DigitsClassOf<TypeParam>>(this->view->digitsLayer.Get()).size();
    EXPECT_EQ(this->Coins().size(), this->kFirst ? 2u : 0u);
    EXPECT_EQ(digitRows, this->kFirst ? 1u : 0u);
}

// A multiple catch names its fish by the server's ids: one the table does not know is skipped
// whole, so 200 unknown ones move no coins, counter or total and show nothing; the same record
// with a known main fish shows its reward.
TYPED_TEST(CatchEffectsTest, AMultipleCatchOfTwoHundredFishTheTableDoesNotKnowChangesNoCounterAndShowsNothing)
{
    FishManager<TypeParam>& registry = FishManager<TypeParam>::Instance();
    // Without its listeners the registry would not receive the posted event. They are removed at
    // the end because the registry outlives the test.
    registry.AddListeners();
    MultiCatchRecord record{};
    record.Chair = int16_t(this->seat->Chair);
    // The seat's own chair, so that a counted record would change this seat's coins.
    record.MainFishId = 5000;
    record.Count = 200;
    for (int32_t i = 0; i < record.Count; ++i)
    {
        record.FishIds[i] = 5001 + i;
        // All the amounts in the record are nonzero, so any of them that was counted would show in
        // a total.
        record.FishCoins[i] = 50;
    }
    record.MainCoins = 900;
    record.Coins = 777;
    // The most coins, popups and digit rows on the screen at once over three seconds of the record.
    const auto shown = [&] {
        this->bus->Post(sr::New<MultiCatchEvent>(record));
        this->bus->Update();
        size_t most = 0;
        for (int32_t frame = 0; frame < 3 * 60; ++frame)
        {
            this->RunFrames(1);
            // Taken frame by frame, because coins and digit rows are gone again before the three
            // seconds are over and a single look at the end could miss them.
            most = std::max({most, this->Coins().size(), this->Popups().size(),
                             this->template Under<DigitsClassOf<TypeParam>>(this->view->digitsLayer.Get()).size()});
        }
        return most;
    };
    // Read before the first post, so that the comparisons below cover the whole record.
    const auto counts = registry.myCatchCount;
    const int64_t winTotal = this->config.winTotal;
    EXPECT_EQ(shown(), 0u);
    EXPECT_EQ(registry.myCatchCount, counts);
    EXPECT_EQ(this->config.winTotal, winTotal);
    EXPECT_EQ(this->seat->Coins, 100);

    this->AddFishPrefab(4);
    // Only the main fish becomes known; the other 200 ids still have no fish.
    const sr::Ref<FishClassOf<TypeParam>> known = FishClassOf<TypeParam>::SpawnAt(5000, 4, 0, nullptr, {0, 0, 0});
    registry.Add(known.Get());
    EXPECT_GT(shown(), 0u) << "the same record with a known main fish shows its reward";
    EXPECT_TRUE(known->isDead);
    registry.RemoveListeners();
}

TYPED_TEST(CatchEffectsTest, DigitsShowEachDecimalDigitInOrderAndGoAfterASecond)
{
    using Digits = CatchScoreDigitsOf<TypeParam>;
    // Zero is its own case: it must show one digit and not an empty row.
    for (const auto& [value, expected] : {std::pair<int64_t, std::vector<int32_t>>{1205, {1, 2, 0, 5}}, {0, {0}}})
    {
        // The depth of 5 is there to be flattened, which the next check confirms.
        const sr::Ref<DigitsClassOf<TypeParam>> digits = Digits::Spawn(value, {1, 2, 5});
        ASSERT_TRUE(digits);
        EXPECT_EQ(digits->get_transform()->get_localPosition().z, 0.0f);
        const sr::Ref<KolviEngine::Transform> row = digits->DigitTemplate->get_transform()->get_parent();
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < row->get_childCount(); ++i)
        {
            const sr::Ref<KolviEngine::GameObject> child = row->GetChild(i)->get_gameObject();
            // Skips the inactive template, which sits in the same row as its copies.
            if (!child->get_activeSelf())
                continue;
            const KolviEngine::Sprite* sprite = child->template GetComponent<KolviEngine::UI::Image>()->get_sprite().Get();
            // Sprites are compared by identity, and the index of the match is the digit shown.
            for (size_t d = 0; d < this->sprites.size(); ++d)
                if (this->sprites[d].Get() == sprite)
                    shown.push_back(int32_t(d));
        }
        EXPECT_EQ(shown, expected) << value;
        // The two frame counts enclose the one-second life: the row is still there after 55 frames
        // and gone after 65.
        this->RunFrames(55);
        EXPECT_TRUE(KolviEngine::Object::IsTruthy(digits.Get()));
        this->RunFrames(10);
        EXPECT_FALSE(KolviEngine::Object::IsTruthy(digits.Get())) << "gone a second after its start";
    }
}

TYPED_TEST(CatchEffectsTest, ANetIsGoneHalfASecondAfterItsSpawnAndTheSecondVariantTurnsAndScalesIt)
{
    // The depth of 3 and the scale of 1.3 differ from what a plain copy would have, so flattening
    // and scaling both show; the first variant must ignore the scale.
    const sr::Ref<HitNetClassOf<TypeParam>> net = HitNetEffectOf<TypeParam>::Spawn(1, {1, 2, 3}, 1.3f);
    ASSERT_TRUE(net);
    const sr::Ref<KolviEngine::Transform> transform = net->get_transform();
    EXPECT_EQ(transform->get_parent().Get(), this->background->effectsRoot.Get());
    GameCore::ExpectNearVector(transform->get_localPosition(), {1, 2, 0});
    if constexpr (std::is_same_v<TypeParam, FirstVariant>)
        GameCore::ExpectNearVector(transform->get_localScale(), {1, 1, 1});
    else
    {
        GameCore::ExpectNearVector(transform->get_localEulerAngles(), {0, 270, 0}, 1e-3f);
        GameCore::ExpectNearVector(transform->get_localScale(), {1.3f, 1.3f, 1.3f});
    }
    // The two looks, after 28 and 32 frames, lie just before and just after the net's half second.
    this->RunFrames(28);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(net.Get()));
    this->RunFrames(4);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(net.Get()));
}

TYPED_TEST(CatchEffectsTest, ACatchEffectShowsAtTheFishForFourSecondsAndAMissingOneIsOneLine)
{
    KolviEngine::GameObject* parent = this->NewObject("fish parent");
    CatchEffectOf<TypeParam>::Spawn(3, parent->get_transform().Get(), {2, 3, 0});
    const std::vector<CatchEffectClassOf<TypeParam>*> shown = this->template Under<CatchEffectClassOf<TypeParam>>(parent->get_transform().Get());
    ASSERT_EQ(shown.size(), 1u);
    // Holding a reference lets the test still ask about the effect once the engine has destroyed
    // it.
    const sr::Ref<CatchEffectClassOf<TypeParam>> effect(shown[0]);
    GameCore::ExpectNearVector(effect->get_transform()->get_position(), {2, 3, 0});
    EXPECT_EQ(GameCore::Utf8(effect->get_gameObject()->get_name().Get()), "catch_effect3");
    // The looks after 235 and 245 frames enclose the four seconds of life.
    this->RunFrames(235);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(effect.Get()));
    this->RunFrames(10);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(effect.Get()));
    // The fixture makes only "catch_effect3", so effect 2 has no prefab: nothing is shown, and the
    // lack is logged exactly once.
    CatchEffectOf<TypeParam>::Spawn(2, parent->get_transform().Get(), {0, 0, 0});
    EXPECT_EQ(this->log.CountContaining(std::string(PrefabFactory::kMissingPrefab) + "catch_effect2"), 1u);
}

using CloseParentButtonTest = CatchEffectsTest<FirstVariant>;

TEST_F(CloseParentButtonTest, ClosingHidesAnActiveParentAndLeavesAnInactiveOneAlone)
{
    KolviEngine::GameObject* panel = NewObject("panel");
    KolviEngine::GameObject* button = NewObject("close", panel);
    const sr::Ref<CloseParentButton> closer = button->AddComponent<CloseParentButton>();
    closer->CloseParent();
    EXPECT_FALSE(panel->get_activeSelf());
    // The parent is already hidden, so this call must leave it hidden and not switch it back.
    closer->CloseParent();
    EXPECT_FALSE(panel->get_activeSelf());
    // Hiding the panel does not touch the button's own active flag.
    EXPECT_TRUE(button->get_activeSelf());
}
} // namespace
} // namespace Fishing
