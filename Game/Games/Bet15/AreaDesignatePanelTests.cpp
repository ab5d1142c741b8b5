// The designate panel without a table: nothing chosen shows the tip and sends nothing, the reset
// keeps or clears the choice, a choice that names no area sends nothing. (Its request at the
// scripted server is in the table's test.)
#include "Game/Games/Bet15/AreaDesignatePanel.h"

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
class AreaDesignatePanelTest : public GameCore::SceneTest
{
protected:
    AreaDesignatePanelTest()
    {
        const sr::Ref<KolviEngine::GameObject> object = NewObject("ValuePanel");
        child = NewChild(object.Get(), AreaDesignatePanel::kChildName);
        panel = sr::Cast<AreaDesignatePanel>(object->AddComponent(sr::TypeOf<AreaDesignatePanel>()));
    }
    ~AreaDesignatePanelTest() override { GameController::get_Instance()->Exit(); }
    // The unattached controller writes one line for each request it cannot send.
    size_t Sent() const { return log.CountContaining("nothing sent"); }

    GamePlatform::LogRecorder log;
    sr::Ref<KolviEngine::GameObject> child;
    sr::Ref<AreaDesignatePanel> panel;
};

TEST_F(AreaDesignatePanelTest, NothingChosenShowsTheTipAndSendsNothing)
{
    EXPECT_EQ(Bet15ValuePanel::get_Instance(), panel.Get());
    const int32_t shown = GameHall::TipPanel::ShownCount();
    panel->SendSelected();
    ASSERT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
    const GameHall::TipPanel::Tip& tip = GameHall::TipPanel::Current();
    EXPECT_EQ(tip.text, sr::Utf16ToUtf8(AreaDesignatePanel::kNothingChosenTip));
    EXPECT_FALSE(tip.flag1);
    EXPECT_TRUE(tip.flag2);
    EXPECT_FALSE(tip.flag3);
    EXPECT_EQ(tip.seconds, 3.0f);
    EXPECT_EQ(Sent(), 0u);
}

TEST_F(AreaDesignatePanelTest, ResetKeepsOrClearsTheChoiceAndAChoiceOfNoAreaSendsNothing)
{
    panel->SetSelected(14);
    panel->Reset(true);
    EXPECT_EQ(panel->selected, 14);
    panel->SendSelected();
    EXPECT_EQ(Sent(), 1u) << "the choice goes to the controller";
    panel->Reset(false);
    EXPECT_EQ(panel->selected, AreaDesignatePanel::kNothingChosen);

    panel->SetSelected(15);
    panel->SendSelected();
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(log.CountContaining("area 15 is no area of the table"), 1u);
}

TEST_F(AreaDesignatePanelTest, TheChildOpensAndCloses)
{
    panel->HideChild();
    EXPECT_FALSE(child->get_activeSelf());
    panel->ShowChild();
    EXPECT_TRUE(child->get_activeSelf());
}
} // namespace
} // namespace Bet15
