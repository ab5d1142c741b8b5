// The round's cards in the running engine: a card's flight after its delay (the dealer's side, the
// deal sound, the path's first point, the side's speed), the speeds growing per side-0 card until
// the round's end, the deal stopping at a card without its prefab, and a round result reaching
// both the deal and the countdown.
#include <gtest/gtest.h>

#include "Game/Games/Baccarat/BaccaratCard.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratSpawner.h"
#include "Game/Games/Baccarat/Testing/BaccaratSceneTest.h"
#include "Host/Tween/TweenPath.h"

namespace Baccarat
{
namespace
{
class BaccaratCardTest : public Testing::BaccaratSceneTest
{
protected:
    size_t MissingPrefabLines(const std::string& name) const
    {
        return m_Log.CountMessage(std::string(BaccaratSpawner::kMissingPrefabPrefix) + name);
    }
    // The card path of the slot: from (0, 0, 0) straight 14 units along x.
    void NewCardPath(int32_t slot)
    {
        const sr::Ref<Tweening::TweenPath> path = Add<Tweening::TweenPath>(NewObject("CardPath"));
        path->pathName = sr::String::FromUtf8(BaccaratCard::kPathPrefix + BaccaratDealSequence::PathNameOf(slot));
        path->nodes->Add(KolviEngine::Vector3(0, 0, 0));
        path->nodes->Add(KolviEngine::Vector3(14, 0, 0));
    }
    sr::Ref<BaccaratCard> NewCard()
    {
        KolviEngine::GameObject* object = NewObject("card17");
        object->get_transform()->set_position({5, 5, 5});
        return Add<BaccaratCard>(object);
    }
};

TEST_F(BaccaratCardTest, ACardWaitsItsDelaySoundsAndFliesItsPathFromTheFirstPointAtItsSidesSpeed)
{
    NewCardPath(3);
    const sr::Ref<BaccaratCard> card = NewCard();
    card->Fly(BaccaratDealSequence::PathNameOf(3), 1, 0.5f);
    RunFrames(29);
    EXPECT_EQ(Plays(), 0u);
    GameCore::ExpectNearVector(card->get_transform()->get_position(), {5, 5, 5});
    RunFrames(2);
    EXPECT_EQ(Plays(), 0u) << "the deal clip is the game bundle's; none here";
    EXPECT_EQ(ErrorCount("TweenPath: no path CardPathSlot3"), 0u);
    // Side 1 at 14 units a second: a second along the 14-unit path.
    RunFrames(30);
    EXPECT_NEAR(card->get_transform()->get_position().x, 7.0f, 0.5f);
    RunFrames(40);
    EXPECT_TRUE(card->landed);
    EXPECT_EQ(BaccaratTableState::get_Instance().CardsDealt, 0) << "side 1 is not counted";
}

TEST_F(BaccaratCardTest, SideZeroSpeedsGrowPerCardUntilTheRoundsEndAndSideOneStaysAtFourteen)
{
    EXPECT_FLOAT_EQ(BaccaratCard::NextSpeed(0), 11.3f);
    EXPECT_FLOAT_EQ(BaccaratCard::NextSpeed(1), 14.0f);
    EXPECT_FLOAT_EQ(BaccaratCard::NextSpeed(0), 12.0f);
    EXPECT_FLOAT_EQ(BaccaratCard::NextSpeed(0), 12.7f);
    EXPECT_FLOAT_EQ(BaccaratCard::NextSpeed(1), 14.0f);

    // The countdown's round end starts the count again.
    KolviEngine::GameObject* panelObject = NewObject("Countdown");
    for (const char* name : {"JoinNotice", "LeaveNotice", "JoinButton", "LeaveButton", "Tens", "Ones"})
        Child(panelObject, name);
    Add<BaccaratCountdownPanel>(panelObject);
    Deliver(sr::New<BaccaratRoundEndEvent>(BaccaratRoundEnd{}));
    EXPECT_FLOAT_EQ(BaccaratCard::NextSpeed(0), 11.3f);
}

TEST_F(BaccaratCardTest, AFlightWithoutItsPathStopsWithTheCardWhereItWas)
{
    const sr::Ref<BaccaratCard> card = NewCard();
    card->Fly("Nowhere", 0, 0.0f);
    RunFrames(60);
    EXPECT_EQ(ErrorCount("TweenPath: no path CardPathNowhere"), 1u);
    GameCore::ExpectNearVector(card->get_transform()->get_position(), {5, 5, 5});
    EXPECT_EQ(BaccaratTableState::get_Instance().CardsDealt, 0);
}

TEST_F(BaccaratCardTest, TheDealStopsAtACardWithoutItsPrefabAndSkipsEmptySlots)
{
    Add<BaccaratDealSequence>(NewObject("Deal"));
    BaccaratRoundResult result{};
    // A byte of no card (suit 5) first, then a plain card the deal never reaches.
    const uint8_t cards[6] = {0, 0x5F, 0x11, 0x25, 0, 0};
    std::copy(std::begin(cards), std::end(cards), result.Cards);
    Deliver(sr::New<BaccaratRoundResultEvent>(result));
    RunFrames(110);
    EXPECT_EQ(MissingPrefabLines("card95"), 0u) << "not before 2 s";
    RunFrames(20);
    // Slot 3 comes before slot 1 in the dealing order.
    EXPECT_EQ(MissingPrefabLines("card37"), 1u);
    EXPECT_EQ(MissingPrefabLines("card95"), 0u) << "the deal stopped at slot 3";
    EXPECT_EQ(MissingPrefabLines("card0"), 0u);
}

TEST_F(BaccaratCardTest, ARoundResultReachesBothTheDealAndTheCountdown)
{
    Add<BaccaratDealSequence>(NewObject("Deal"));
    KolviEngine::GameObject* panelObject = NewObject("Countdown");
    for (const char* name : {"JoinNotice", "LeaveNotice", "JoinButton", "LeaveButton", "Tens", "Ones"})
        Child(panelObject, name);
    const sr::Ref<BaccaratCountdownPanel> countdown = Add<BaccaratCountdownPanel>(panelObject);
    BaccaratTableState::get_Instance().ResultSeconds = 9;
    BaccaratRoundResult result{};
    result.Cards[0] = 0x07;
    Deliver(sr::New<BaccaratRoundResultEvent>(result));
    EXPECT_EQ(countdown->SecondsLeft, 9);
    RunFrames(125);
    EXPECT_EQ(MissingPrefabLines("card7"), 1u);
}
} // namespace
} // namespace Baccarat
