// The bet panel's objects through a whole round of the table's scene in the engine: the betting
// controls stay shown, the settlement's panel shows in the settlement alone.
#include <set>
#include <string>

#include "Game/Games/AnimalWheel/Testing/WheelTableScene.h"

namespace AnimalWheel
{
namespace
{
using BetPanelPhasesTest = Testing::WheelTableSceneTest;

// The areas and the chip's buttons once shared the settlement's panel object, which the
// settlement's end hides: the areas were hidden for the whole of betting.
TEST_F(BetPanelPhasesTest, TheAreasStayShownAllRoundAndTheSettlementPanelOnlyInTheSettlement)
{
    std::set<std::string> panelPhases;
    int64_t framesAreasHidden = 0;
    const bool backToBetting = Testing::PlayRound(flow, 50 * 60, Testing::RoundResult(1, 1), Testing::RoundLayout(), [&] {
        RunFrames(1);
        const auto* phase = static_cast<const WheelPhase*>(flow.GetMachine()->GetCurrentState());
        if (settlementPanel->get_activeSelf())
            panelPhases.insert(phase->Name());
        framesAreasHidden += areasObject->get_activeSelf() ? 0 : 1;
    });
    ASSERT_TRUE(backToBetting);
    EXPECT_EQ(panelPhases, std::set<std::string>{"SettleState"});
    EXPECT_EQ(framesAreasHidden, 0);
    EXPECT_FALSE(settlementPanel->get_activeSelf()) << "hidden again for betting";
}
} // namespace
} // namespace AnimalWheel
