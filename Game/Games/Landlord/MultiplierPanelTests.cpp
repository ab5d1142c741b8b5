// The multiplier in the running engine: the local factor with no landlord, as the landlord and as
// a farmer; the three digits; the bottom cards' score and a doubling; the auto-play button.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/MultiplierPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace
{
constexpr int32_t kMultiplierOwnChair = 0;

// A panel built from bare children under the names it looks up, registered for notices, with a
// connection that records what would be sent. The tests drive it through the shared CardLogic, so
// each one starts from a reset multiplier.
class MultiplierPanelTest : public Testing::LandlordSceneTest
{
protected:
    MultiplierPanelTest()
    {
        SeatOwn(kMultiplierOwnChair);
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Attach();
        logic.ResetMultiplier(1);
        KolviEngine::GameObject* object = NewObject("Multiplier");
        // The children are made before the panel component is added, since its Awake looks them up
        // by name.
        NewGraphic<KolviEngine::UI::Text>(MultiplierPanel::kTimesLabel, object);
        Child(object, MultiplierPanel::kNumberFrame);
        for (const char* digit : {MultiplierPanel::kHundreds, MultiplierPanel::kTens, MultiplierPanel::kUnits})
            NewGraphic<KolviEngine::UI::Image>(digit, object);
        Child(object, MultiplierPanel::kAutoPlay)->AddComponent<KolviEngine::UI::Button>();
        panel = Add<MultiplierPanel>(object);
        // Registration collects the panel's notice names; without it the posts in these tests
        // would not reach the panel.
        NotifyCenter::RegisterPanel(panel.Get());
    }
    // The session outlives the test, so it must not keep this test's recorder.
    ~MultiplierPanelTest() override { GameHall::GameSession::get_Instance()->set_Connection(nullptr); }
    static bool Active(KolviEngine::UI::Image* image) { return image->get_gameObject()->get_activeSelf(); }

    CardLogic& logic = CardLogic::get_Instance();
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    sr::Ref<MultiplierPanel> panel;
};

// Each row sets the terms, posts a notice that changes none of them, and compares the shown number
// with the total times the expected factor.
TEST_F(MultiplierPanelTest, TheLocalFactorFollowsTheShownHandsAndTheLandlord)
{
    // The local player sits on chair 0.
    struct Case
    {
        uint8_t landlord;
        std::array<uint8_t, 3> shown;
        // The factor is the one expected over the table's total, not the number shown.
        int32_t base, factor;
    };
    const Case cases[] = {
        {CardLogic::kNoChair, {0, 0, 0}, 1, 1}, // no landlord: the own shown hand alone counts
        {CardLogic::kNoChair, {1, 0, 0}, 1, 2},
        {CardLogic::kNoChair, {0, 1, 1}, 1, 1},
        {0, {0, 1, 0}, 1, 2}, // the landlord: 2 when either farmer shows...
        {0, {0, 1, 1}, 1, 2}, // ...not 4 when both do
        {0, {1, 1, 0}, 1, 4}, // doubled again when the landlord shows with a base
        {0, {1, 1, 0}, 0, 2}, // but not without one
        {0, {1, 0, 0}, 1, 2},
        {1, {0, 0, 0}, 1, 1}, // a farmer: the own hand, then the landlord's
        {1, {1, 0, 0}, 1, 2},
        {1, {1, 1, 0}, 1, 4},
        {1, {0, 1, 1}, 1, 2},
    };
    for (const Case& c : cases)
    {
        logic.ResetMultiplier(c.base);
        // Set after the reset so that the row's own base holds, 0 included.
        logic.Multiplier.Base = c.base;
        logic.LandlordChair = c.landlord;
        std::copy(c.shown.begin(), c.shown.end(), logic.Multiplier.ShownFlags);
        // Taken from the same state the panel will read, so a row depends only on the local factor
        // and not on how the total is made up.
        const int32_t total = logic.TotalMultiplier();
        NotifyCenter::Post(Notice::MultiplierChanged);
        EXPECT_EQ(panel->Shown, total * c.factor) << int(c.landlord) << " " << int(c.shown[0]) << int(c.shown[1]) << int(c.shown[2]);
        EXPECT_TRUE(panel->NumberFrame->get_activeSelf());
        EXPECT_TRUE(panel->TimesLabel->get_gameObject()->get_activeSelf());
    }
}

TEST_F(MultiplierPanelTest, UpToThreeDigitsAndABoundBeyond)
{
    struct Case
    {
        int32_t n, shown;
        bool hundreds, tens;
    };
    // The order matters, as the images keep their state between rows: 7 after 105 must hide two
    // digits, and 40 must bring the tens back. 105 also checks the zero in the middle, and 999 is
    // the largest number drawn unchanged.
    for (const Case c : {Case{105, 105, true, true}, Case{7, 7, false, false}, Case{40, 40, false, true}, Case{999, 999, true, true}})
    {
        panel->SetNumber(c.n);
        EXPECT_EQ(panel->Shown, c.shown);
        EXPECT_EQ(Active(panel->HundredsImage.Get()), c.hundreds) << c.n;
        EXPECT_EQ(Active(panel->TensImage.Get()), c.tens) << c.n;
        EXPECT_TRUE(Active(panel->UnitsImage.Get())) << c.n;
    }
    // Recording starts after the rows above, so the two messages counted below come from 4000 and
    // -4000, one for each bound.
    GamePlatform::LogRecorder log;
    panel->SetNumber(4000);
    EXPECT_EQ(panel->Shown, MultiplierPanel::kMostShown);
    panel->SetNumber(-4000);
    EXPECT_EQ(panel->Shown, -MultiplierPanel::kMostShown);
    EXPECT_EQ(log.CountContaining("shown as its three digits' most"), 2u);
}

// Both notices must change their term before the panel redraws, so the shown number is compared
// with the total after the change.
TEST_F(MultiplierPanelTest, TheBottomCardsScoreAndADoublingChangeTheirTerms)
{
    BottomCardsInfo info{};
    info.Score = 3;
    NotifyCenter::Post(Notice::MultiplierScore, RecordNotice::Of(info).Get());
    EXPECT_EQ(int32_t(logic.Multiplier.Score), 3); // a copy: the record is packed
    EXPECT_EQ(panel->Shown, logic.TotalMultiplier());
    const int32_t before = logic.Multiplier.Exponent;
    // An empty record is enough, since the panel acts on the name alone here.
    NotifyCenter::Post(Notice::MultiplierDoubled, RecordNotice::Of(LandlordRecord83{}).Get());
    EXPECT_EQ(int32_t(logic.Multiplier.Exponent), before + 1);
    EXPECT_EQ(panel->Shown, logic.TotalMultiplier());
}

// Runs the whole path from the click bound in Awake to the recorded request: exactly one message,
// 91, whose two bytes are the own chair 0 and then 1 for on.
TEST_F(MultiplierPanelTest, TheAutoPlayButtonAsksForAutoPlay)
{
    panel->AutoPlayButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_EQ(connection->Sent, (std::vector<std::pair<int32_t, std::vector<uint8_t>>>{{91, {uint8_t(kMultiplierOwnChair), 1}}}));
}
} // namespace
} // namespace Landlord
