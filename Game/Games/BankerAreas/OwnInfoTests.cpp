// The own-info and settlement panels in the running engine: an own bet lowers the shown gold only
// below it, a settlement adds the win and the stake back and the win to the score, an empty score
// counts as 0, a joining scene resets the score, and the panel closes 8 s after it is told to.
#include <gtest/gtest.h>

#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas
{
namespace
{
// Both models are singletons that outlive a test, so each test stores new ones; otherwise figures
// from one test would show up in the next.
class BankerOwnInfoTest : public Testing::BankerSceneTest
{
protected:
    BankerOwnInfoTest()
    {
        OwnInfoData::StoreInstance(std::make_unique<OwnInfoData>());
        SettlementData::StoreInstance(std::make_unique<SettlementData>());
        own = NewTextView<OwnInfoPanel>("OwnInfo", {"Name", "Score", "Gold"});
        KolviEngine::GameObject* object = NewObject("Settlement");
        KolviEngine::GameObject* root = Child(object, "Root");
        // The texts must sit under "Root", because `SettlementPanel::Start` looks for "Root/Win",
        // "Root/Stake" and "Root/Third".
        for (const char* name : {"Win", "Stake", "Third"})
            NewGraphic<KolviEngine::UI::Text>(name, root);
        // Hidden at first, so a root found active later was switched on by the settlement.
        root->SetActive(false);
        settlement = Add<SettlementPanel>(object);
        settlement->Start();
    }
    std::string Gold() const { return TextOf(own->goldText.Get()); }
    std::string Score() const { return TextOf(own->scoreText.Get()); }

    sr::Ref<OwnInfoPanel> own;
    sr::Ref<SettlementPanel> settlement;
};

TEST_F(BankerOwnInfoTest, AnOwnBetLowersTheShownGoldOnlyWhenItIsBelowIt)
{
    // 5000 is the limit case: an amount equal to the shown gold is refused like a larger one,
    // while 4999 still goes through.
    const std::pair<int64_t, std::string> bets[] = {{1000, "4000"}, {5000, "5000"}, {6000, "5000"}, {4999, "1"}, {0, "5000"}};
    for (const auto& [bet, shown] : bets)
    {
        own->SetGold(5000);
        own->ChangeGold(bet, false);
        EXPECT_EQ(Gold(), shown) << bet;
    }
    // The last bet in the table was 0, so this starts from 5000.
    own->ChangeGold(250, true);
    EXPECT_EQ(Gold(), "5250");
}

TEST_F(BankerOwnInfoTest, ASettlementShowsItsFiguresAndMovesTheGoldAndTheScore)
{
    own->SetGold(2000);
    own->SetScore(50);
    TableData::get_Instance().ownBetSum = 1000;
    // The gold gets -300 + 1000 = 700 on top of 2000, the score 50 - 300, and 42 is only shown.
    SettlementData::get_Instance().Set(-300, 1000, 42);
    EXPECT_EQ(Gold(), "2700");
    EXPECT_EQ(Score(), "-250");
    EXPECT_EQ(TableData::get_Instance().ownBetSum, 0);
    EXPECT_TRUE(settlement->root->get_activeSelf());
    EXPECT_EQ(TextOf(settlement->winText.Get()), "-300");
    EXPECT_EQ(TextOf(settlement->stakeText.Get()), "1000");
    EXPECT_EQ(TextOf(settlement->thirdText.Get()), "42");
}

TEST_F(BankerOwnInfoTest, AnEmptyScoreCountsAsZeroAndAWordIsALineAndStays)
{
    own->scoreText->set_text(Text(""));
    own->AddScore(200);
    EXPECT_EQ(Score(), "200");
    own->goldText->set_text(Text("lots"));
    own->ChangeGold(100, true);
    EXPECT_EQ(Gold(), "lots");
    // The empty score above wrote no such line; only the word did.
    EXPECT_EQ(lines.CountContaining("shows no number"), 1u);
}

TEST_F(BankerOwnInfoTest, AJoiningSceneResetsTheScoreAndTheOwnGold)
{
    SeatPlayers(8800);
    own->SetScore(1234);
    OwnInfoData::get_Instance().LoadOwn();
    EXPECT_EQ(Score(), "0");
    EXPECT_EQ(Gold(), "8800");
    EXPECT_EQ(TextOf(own->nameText.Get()), "player01");
    // This changes the text alone. The model's score is still 0 from `LoadOwn`, and the refresh in
    // `SetGold` writes that 0 over the 70.
    own->SetScore(70);
    OwnInfoData::get_Instance().SetGold(300);
    EXPECT_EQ(Gold(), "300");
    EXPECT_EQ(Score(), "0") << "the model's score, kept by a gold change";
}

TEST_F(BankerOwnInfoTest, WithoutASeatedOwnPlayerLoadingChangesNothing)
{
    // The 9 is only in the text while the new model holds 0, so any refresh would turn it into
    // "0".
    own->SetScore(9);
    OwnInfoData::get_Instance().LoadOwn();
    OwnInfoData::get_Instance().SetGold(100);
    EXPECT_EQ(Score(), "9");
}

TEST_F(BankerOwnInfoTest, TheSettlementClosesEightSecondsLaterAndSlidesThePanelBack)
{
    const sr::Ref<SlidePanel> slide = Add<SlidePanel>(NewObject("Slide"));
    // Placed away from the 180 expected at the end, so that the last check sees a real slide.
    slide->get_transform()->set_localPosition({287, 0, 0});
    SettlementData::get_Instance().Set(10, 20, 30);
    settlement->HideLater();
    // At 60 frames a second this is 7 s, just before the hide; the next two seconds pass the 8 s
    // mark.
    RunFrames(60 * 7);
    EXPECT_TRUE(settlement->root->get_activeSelf());
    RunFrames(60 * 2);
    EXPECT_FALSE(settlement->root->get_activeSelf());
    EXPECT_TRUE(slide->shown);
    // The slide flag changes as soon as the slide starts, but the position needs these frames to
    // arrive.
    RunFrames(40);
    EXPECT_NEAR(slide->get_transform()->get_localPosition().x, 180, 0.01f);
}
} // namespace
} // namespace BankerAreas
