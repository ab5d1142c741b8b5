// The reward claim popup and its caption labels in the running engine: the claims on the wire to
// the scripted hall server (two in mode 2, second variant first; one otherwise; never again),
// the result tips, what opening hides and what the opener's operations show.
#include "Game/Hall/Protocol/ClaimHandler.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/Lobby/RewardPanelTestFixture.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;

// Tests the panel on a popup built by the shared fixture, with the claim kind set by hand in place
// of a prefab's value. The mode stays 0 unless a test sets it.
class RewardClaimPanelTest : public RewardPanelFixture
{
protected:
    RewardClaimPanelTest()
    {
        panel = MakeClaimPanel();
        panel->kind = ClaimHandler::kKindClaimType;
    }
    // Activating runs OnEnable, which hides the claim button, so a test that clicks it must call
    // ShowAmount or ShowClaimable first.
    void Open()
    {
        claimObject->SetActive(true);
        RunFrames(1);
    }
    // The claims the popup sends for its mode, pressed three times, as the server saw them.
    std::vector<std::string> ClaimsOnTheWire(int32_t mode, const std::vector<std::string>& expected)
    {
        // The expected steps become the server's script, so a wrong order or a wrong amount shows
        // up as a mismatch, while the returned pairs reveal how many messages were sent.
        PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" + Steps(expected) + "]}}}");
        const sr::Ref<HallClient> hall = HallClient::get_Instance();
        hall->SetServer("127.0.0.1", peer.Port("hall"));
        hall->Connect();
        EXPECT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
        ClaimHandler& claims = ClaimHandler::get_Instance();
        // The two variants get different amounts, so the bodies on the wire tell which was sent
        // first.
        claims.AmountOne = 10;
        claims.AmountTwo = 20;
        panel->mode = mode;
        Open();
        // Needed to bring up the claim button that opening hid. The 10 is only displayed; the
        // claims take their amounts from the handler.
        panel->ShowAmount(10);
        // The first press sends everything the mode asks for; the second and third must add no
        // message.
        for (int press = 0; press < 3; ++press)
            Click(panel->claimButton.Get());
        EXPECT_TRUE(panel->claimed);
        hall->Close();
        const std::vector<PeerProcess::Header>& headers = peer.Finish();
        EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
        return SentPairs(headers);
    }
    // The expected 144/1 message: two 32-bit values, the second being the claim kind, followed by
    // the amount in 64 bits.
    static std::string Claim(int64_t amount)
    {
        return Expect(144, 1, HexI32(77) + HexI32(ClaimHandler::kKindClaimType) + HexI64(amount));
    }
    // The path must exist and end at an object with a Text, since nothing is checked for null on
    // the way.
    std::string TextAt(const char* path)
    {
        return TransformOf(claimObject)->Find(sr::String::FromUtf8(path).Get())->GetComponent<KolviEngine::UI::Text>()->get_text()->ToUtf8();
    }

    EventLog events;
    sr::Ref<RewardClaimPanel> panel;
};

// The lobby's claim popup as the popup host makes it from a prefab that carries its panel.
class LobbyClaimPopupTest : public RewardPanelFixture
{
protected:
    // Slots are numbered from 1, so slot 20 is entry 19 of the host's table.
    static constexpr int32_t kSlot = 20;
};

// Covers the path from prefab to wire: the kind and mode are set on the prefab only, so the right
// claims can be sent only if the popup made from it keeps both values.
TEST_F(LobbyClaimPopupTest, TheHostTakesThePanelItsPrefabCarriesWhoseKindAndModeClaimTheSecondVariantThenTheFirst)
{
    BuildLobby();
    GameObject* prefab = BuildRewardPopup("RewardClaim", false);
    TransformOf(prefab)->SetParent(TransformOf(parked), false);
    const sr::Ref<RewardClaimPanel> carried = prefab->AddComponent<RewardClaimPanel>();
    carried->kind = ClaimHandler::kKindClaimType;
    carried->mode = RewardClaimPanel::kTwoClaimsMode;
    // Registers the prefab under the name the host's table has for this slot, which is how
    // ShowRewardClaim comes to use it.
    AddPrefab(HallPopupHost::Slots()[kSlot - 1].prefab, prefab);

    // The second variant's 20 comes before the first variant's 10, matching the handler amounts
    // set below.
    const std::string claims = Steps({Expect(144, 1, HexI32(77) + HexI32(ClaimHandler::kKindClaimType) + HexI64(20)),
                                      Expect(144, 1, HexI32(77) + HexI32(ClaimHandler::kKindClaimType) + HexI64(10))});
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" + claims + "]}}}");
    EventLog events;
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    ClaimHandler::get_Instance().AmountOne = 10;
    ClaimHandler::get_Instance().AmountTwo = 20;

    const sr::Ref<HallPopupHost> host = view->get_PopupHost();
    host->ShowRewardClaim();
    const sr::Ref<GameObject> popup = host->PopupObject(kSlot);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->get_activeSelf());
    const sr::Ref<RewardClaimPanel> panel = popup->GetComponent<RewardClaimPanel>();
    ASSERT_TRUE(panel);
    // Both checks are needed: the host must hand out the carried component, and the popup must not
    // have gained a second one, which would answer each click and event as well.
    EXPECT_EQ(host->PopupComponent(kSlot).Get(), panel.Get()) << "the carried panel, not a fresh one";
    EXPECT_EQ(panel->GetComponents<RewardClaimPanel>()->Length(), 1u);
    EXPECT_EQ(panel->kind, ClaimHandler::kKindClaimType);
    EXPECT_EQ(panel->mode, RewardClaimPanel::kTwoClaimsMode);
    EXPECT_TRUE(panel->opened);

    panel->ShowAmount(10);
    for (int press = 0; press < 3; ++press)
        Click(panel->claimButton.Get());
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers), (std::vector<std::string>{"144/1", "144/1"}));
}

TEST_F(RewardClaimPanelTest, ModeTwoClaimsTheSecondVariantThenTheFirstAndNeverAgain)
{
    EXPECT_EQ(ClaimsOnTheWire(2, {Claim(20), Claim(10)}), (std::vector<std::string>{"144/1", "144/1"}));
}

// Mode 1 stands for the modes other than 2; one message after three presses shows that the second
// variant is left out.
TEST_F(RewardClaimPanelTest, AnyOtherModeClaimsTheFirstVariantOnce)
{
    EXPECT_EQ(ClaimsOnTheWire(1, {Claim(10)}), std::vector<std::string>{"144/1"});
}

TEST_F(RewardClaimPanelTest, EachResultEventShowsTheSuccessTipForOneAndTheRefusalForAnyOther)
{
    Open();
    // The flag picks the event type, with or without the number. Both types are tried with 1, 0
    // and 2, so the refusal is shown to cover values above 1 as well as zero.
    const struct
    {
        bool withUser;
        uint8_t result;
        const char* tip;
    } cases[] = {
        {true, 1, RewardClaimPanel::kClaimedTip},  {true, 0, RewardClaimPanel::kRefusedTip},
        {true, 2, RewardClaimPanel::kRefusedTip},  {false, 1, RewardClaimPanel::kClaimedTip},
        {false, 0, RewardClaimPanel::kRefusedTip}, {false, 2, RewardClaimPanel::kRefusedTip},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.withUser) + " " + std::to_string(c.result));
        const int32_t shown = GameHall::TipPanel::ShownCount();
        sr::Ref<GameCore::GameEvent> event;
        if (c.withUser)
        {
            const sr::Ref<GameCore::HallByteNumberEvent> e = sr::New<GameCore::HallByteNumberEvent>();
            e->Result = c.result;
            event = e;
        }
        else
        {
            const sr::Ref<GameCore::HallByteEvent> e = sr::New<GameCore::HallByteEvent>();
            e->Result = c.result;
            event = e;
        }
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance()->Post(event);
        events.Deliver();
        // Exactly one more tip also proves that an event reaches just one of the two handlers; if
        // both answered, the count would rise by two.
        EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
        EXPECT_EQ(GameHall::TipPanel::Current().text, c.tip);
        EXPECT_FALSE(GameHall::TipPanel::Current().flag1) << "no busy icon";
        EXPECT_TRUE(GameHall::TipPanel::Current().flag2) << "hides itself";
        EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 3.0f);
    }
}

TEST_F(RewardClaimPanelTest, OpeningHidesTheAreasAndTheOpenersOperationsShowTheAmountOrTheResult)
{
    // Cleared first, so that the true value below must come from opening the popup.
    GameHall::HallView::PopupOpen = false;
    Open();
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    EXPECT_TRUE(panel->opened);
    for (const char* hidden : {"Frame/Ready", "Frame/NoReward", "Frame/Amount", "Frame/ClaimButton"})
        EXPECT_FALSE(Shown(claimObject, hidden)) << hidden;
    // The amount is 8589934592, which needs more than 32 bits; cut to 32 bits it would read 0.
    panel->ShowClaimable(int64_t(1) << 33);
    EXPECT_TRUE(Shown(claimObject, "Frame/Amount"));
    EXPECT_TRUE(Shown(claimObject, "Frame/ClaimButton"));
    EXPECT_EQ(TextAt("Frame/Amount/Value"), std::to_string(int64_t(1) << 33));

    // Kind 2 selects the caption at index 1, and 15 and 300 land in the first and second count in
    // that order.
    panel->ShowResult(2, 15, 300);
    EXPECT_FALSE(Shown(claimObject, "Frame/Amount"));
    EXPECT_FALSE(Shown(claimObject, "Frame/ClaimButton"));
    EXPECT_TRUE(Shown(claimObject, "Frame/Result"));
    EXPECT_EQ(TextAt("Frame/Result/Caption"), CaptionCountLabels::kCaptions[1]);
    EXPECT_EQ(TextAt("Frame/Result/FirstCount"), "15");
    EXPECT_EQ(TextAt("Frame/Result/SecondCount"), "300");

    // Deactivating directly, without Close, must clear the popup flag too.
    claimObject->SetActive(false);
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
}

TEST_F(RewardClaimPanelTest, CaptionKindTwoTakesTheSecondCaptionAndEveryOtherKindTheFirst)
{
    Open();
    // Each pair holds a kind and the expected caption index. The kinds 3, 0 and -2 lie on both
    // sides of 2 and must all fall back to index 0, and the count of -5 must keep its sign.
    for (const auto& [kind, caption] : {std::pair{2, 1}, std::pair{3, 0}, std::pair{0, 0}, std::pair{-2, 0}})
    {
        panel->resultView->SetValues(kind, -5, 0);
        EXPECT_EQ(TextAt("Frame/Result/Caption"), CaptionCountLabels::kCaptions[caption]) << kind;
        EXPECT_EQ(TextAt("Frame/Result/FirstCount"), "-5");
    }
}

// A real click on the close button goes through the closer, and the popup flag falls because the
// deactivation runs OnDisable.
TEST_F(RewardClaimPanelTest, CloseScalesThePopupOutAndDeactivatesIt)
{
    Open();
    Click(panel->closeButton.Get());
    RunFrames(5);
    EXPECT_FALSE(claimObject->get_activeSelf());
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
}
} // namespace
} // namespace GameHall::UI
