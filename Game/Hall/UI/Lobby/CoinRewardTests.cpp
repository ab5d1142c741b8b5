// The coin shower in the running engine, played by the reward claim popup: where the coins
// start, their own canvases, the flight into the gold display, and the one money query and
// cleanup after the last coin of all plays in flight.
#include <cmath>

#include "Game/Hall/UI/Lobby/RewardPanelTestFixture.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::Vector3;

class CoinRewardTest : public RewardPanelFixture
{
protected:
    static constexpr const char* kMoneyQueryLine = "bank info request";

    CoinRewardTest()
    {
        InstallDestroy();
        HallClient::get_Instance();
    }
    void Open()
    {
        panel = MakeClaimPanel();
        claimObject->SetActive(true);
        // Past the lobby's own money query after its start.
        RunSeconds(2.5f);
    }
    // The coin's place in the layer it started in.
    Vector3 InLayer(KolviEngine::GameObject* coin)
    {
        return panel->coinLayer->InverseTransformPoint(coin->get_transform()->get_position());
    }

    sr::Ref<RewardClaimPanel> panel;
};

TEST_F(CoinRewardTest, TenCoinsStartInTheFanBelowThePopupEachOnItsOwnCanvasAboveThePanels)
{
    BuildLobbyWithBadge();
    Open();
    panel->PlayCoins();
    const CoinShower::CoinList& coins = panel->Coins();
    ASSERT_EQ(coins.size(), 10u);
    EXPECT_EQ(panel->Shower().Flying(), 10);
    const float fan[8] = {-50, -110, 10, -170, 70, -230, 130, -290};
    for (size_t i = 0; i < coins.size(); ++i)
    {
        KolviEngine::GameObject* coin = coins[i].Get();
        SCOPED_TRACE(i);
        EXPECT_EQ(coin->get_name()->ToUtf8(), "Coin" + std::to_string(i));
        EXPECT_EQ(coin->get_transform()->get_parent().Get(), static_cast<KolviEngine::Transform*>(gold.Get()));
        const Vector3 start = InLayer(coin);
        EXPECT_NEAR(start.y, -220, 1e-3);
        if (i < 8)
            EXPECT_NEAR(start.x, fan[i], 1e-3);
        else
        {
            EXPECT_GE(start.x, -280);
            EXPECT_LT(start.x, 180);
            EXPECT_NEAR(start.x, std::round(start.x), 1e-3) << "a whole number";
        }
        EXPECT_EQ(coin->get_transform()->get_localScale().x, 1.0f);
        EXPECT_EQ(coin->GetComponent<KolviEngine::UI::Image>()->get_sprite().Get(), panel->coinSprite.Get());
    }
    RunFrames(1);
    for (const sr::Ref<KolviEngine::GameObject>& coin : coins)
    {
        const sr::Ref<KolviEngine::Canvas> own = coin->GetComponent<KolviEngine::Canvas>();
        ASSERT_TRUE(own);
        EXPECT_TRUE(own->get_overrideSorting());
        EXPECT_EQ(own->get_sortingOrder(), 100);
    }
}

TEST_F(CoinRewardTest, EachCoinShrinksToNothingAsItReachesTheGoldAndTheLastOneQueriesTheMoneyOnce)
{
    BuildLobbyWithBadge();
    Open();
    const int queriesBefore = CountLogged(kMoneyQueryLine);
    panel->PlayCoins();
    const CoinShower::CoinList coins = panel->Coins();
    RunSeconds(4.25f);
    for (const sr::Ref<KolviEngine::GameObject>& coin : coins)
    {
        const Vector3 at = coin->get_transform()->get_localPosition();
        EXPECT_NEAR(at.x, 0, 1e-2);
        EXPECT_NEAR(at.y, 10, 1e-2);
        EXPECT_NEAR(coin->get_transform()->get_localScale().x, 0, 1e-3);
    }
    RunSeconds(0.95f); // 5.2 s: still waiting
    EXPECT_EQ(panel->Shower().Flying(), 10);
    EXPECT_EQ(CountLogged(kMoneyQueryLine), queriesBefore);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(coins[0].Get()));
    RunFrames(2);
    EXPECT_EQ(panel->Shower().Flying(), 0);
    EXPECT_EQ(CountLogged(kMoneyQueryLine), queriesBefore + 1) << "121/21 once, after the tenth coin";
    EXPECT_TRUE(panel->Coins().empty());
    RunFrames(2);
    for (const sr::Ref<KolviEngine::GameObject>& coin : coins)
        EXPECT_FALSE(KolviEngine::Object::IsTruthy(coin.Get()));
}

TEST_F(CoinRewardTest, ASecondPlayInFlightSharesTheCountAndOneCleanupFollowsItsLastCoin)
{
    BuildLobbyWithBadge();
    Open();
    const int queriesBefore = CountLogged(kMoneyQueryLine);
    panel->PlayCoins();
    RunSeconds(2);
    panel->PlayCoins();
    EXPECT_EQ(panel->Shower().Flying(), 20);
    RunSeconds(3.5f); // the first ten arrived
    EXPECT_EQ(panel->Shower().Flying(), 10);
    EXPECT_EQ(panel->Coins().size(), 20u);
    EXPECT_EQ(CountLogged(kMoneyQueryLine), queriesBefore);
    RunSeconds(2);
    EXPECT_EQ(panel->Shower().Flying(), 0);
    EXPECT_TRUE(panel->Coins().empty());
    EXPECT_EQ(CountLogged(kMoneyQueryLine), queriesBefore + 1);
}

TEST_F(CoinRewardTest, WithoutTheGoldDisplayNoCoinIsMade)
{
    Open(); // no lobby, no badge
    panel->PlayCoins();
    EXPECT_TRUE(panel->Coins().empty());
    EXPECT_EQ(panel->Shower().Flying(), 0);
    EXPECT_EQ(panel->coinLayer->get_childCount(), 0);
}
} // namespace
} // namespace GameHall::UI
