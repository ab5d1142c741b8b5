// The table's main panel in the running engine: the deal's timer starts the own hand's deal, and
// its three requests go out through the controller with the own chair.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/LandlordTablePanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"

namespace Landlord
{
namespace
{
using Testing::g_Heard;
// Not zero, so a request that left its chair at the default would fail the comparison.
constexpr int32_t kTablePanelOwnChair = 2;

class LandlordTablePanelTest : public Testing::LandlordSceneTest
{
protected:
    LandlordTablePanelTest()
    {
        SeatOwn(kTablePanelOwnChair);
        // The session is a singleton, so requests sent through the controller end up in this
        // recording connection.
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Attach();
        panel = Add<LandlordTablePanel>(NewObject(LandlordTablePanel::kPanelName));
        NotifyCenter::RegisterPanel(panel.Get());
        // The probe writes what it hears to g_Heard as "Cards:DealHand".
        NewProbe("Cards", "Cards", {CardAreaPanel::kDealHand});
    }
    // The session outlives the fixture, so the connection is taken out again before the next test.
    ~LandlordTablePanelTest() override { GameHall::GameSession::get_Instance()->set_Connection(nullptr); }

    // Initialized before the constructor's body runs, which already uses it.
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    sr::Ref<LandlordTablePanel> panel;
};

TEST_F(LandlordTablePanelTest, TheDealsTimerStartsTheOwnHandsDealOnce)
{
    EXPECT_EQ(panel->NameList, (std::vector<std::string>{std::string(Notice::DealTimer)}));
    // The boxed 2.9 does not affect the outcome, since the panel ignores the argument.
    NotifyCenter::Post(Notice::DealTimer, BoxArgument<float>(2.9f).Get());
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Cards:DealHand"}));
    // Emptied so that the last check sees only what DealDirect causes.
    g_Heard.clear();
    NotifyCenter::Post(Notice::DealDirect);
    EXPECT_TRUE(g_Heard.empty()) << "only the timer deals";
}

TEST_F(LandlordTablePanelTest, ReadyCallAndShowHandGoOutWithTheOwnChair)
{
    // Zero and 3 cover both forms of the ready request: no payload, then the four bytes 1, 3, 2,
    // 0.
    panel->SendReady(0);
    panel->SendReady(3);
    panel->SendCall(2);
    const HandShownInfo shown = MakeShowHandRequest(uint8_t(kTablePanelOwnChair), 1);
    panel->SendShowHand(shown);
    namespace serializer = GamePlatform::MessageSerializer;
    // Compared in sending order, sub id and bytes together, so a missing, extra or reordered
    // request fails too.
    const std::vector<std::pair<int32_t, std::vector<uint8_t>>> expected = {
        {1, {}},
        {1, serializer::StructToBytes(LandlordMsg1{1, 3, uint8_t(kTablePanelOwnChair), 0})},
        {61, serializer::StructToBytes(LandlordMsg61{uint8_t(kTablePanelOwnChair), 0, 2})},
        {72, serializer::StructToBytes(shown)},
    };
    EXPECT_EQ(connection->Sent, expected);
}
} // namespace
} // namespace Landlord
