// The scene's round behaviour in the engine: its frame messages reach the table's round, whose
// start enters the game and whose frames step the phases; its end releases the table's stores.
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/AnimalWheel/RoundFlowView.h"
#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"

namespace AnimalWheel
{
namespace
{
// The wheel's stores are shared by the whole process, so they are released before and after each
// test to keep values from leaking between them.
class RoundFlowViewTest : public GameCore::SceneTest
{
protected:
    RoundFlowViewTest()
    {
        Testing::InstallFrameCalls(Testing::kFrameSeconds);
        Testing::ReleaseWheelStores();
    }
    ~RoundFlowViewTest() override { Testing::ReleaseWheelStores(); }

    // Records the log lines that the tests count.
    GamePlatform::LogRecorder log;
};

TEST_F(RoundFlowViewTest, TheScenesFrameMessagesDriveTheTablesRound)
{
    const sr::Ref<KolviEngine::GameObject> object = NewObject("round");
    const sr::Ref<Scene::RoundFlow> round = sr::Cast<Scene::RoundFlow>(object->AddComponent(sr::TypeOf<Scene::RoundFlow>()));
    round->Awake();
    EXPECT_EQ(AnimalWheel::RoundFlow::Instance(), &round->Flow());
    ASSERT_TRUE(round->Flow().GetMachine());

    round->Start();
    // With no room connection in the test, entering the game shows up as this one log line; a
    // count still at 1 after the second Start proves the repeat is ignored.
    EXPECT_EQ(log.CountContaining("No room connection to attach the game to"), 1u) << "the start enters the game";
    round->Start();
    EXPECT_EQ(log.CountContaining("No room connection to attach the game to"), 1u) << "once";

    HandOver(round->Flow(), BetState::Instance(), 2.0f);
    // The first second shown lasts two.
    for (int frame = 0; frame < 5 * 60 && round->Flow().GetMachine()->GetCurrentState() == &BetState::Instance(); ++frame)
        round->Update();
    // The loop also ends after 300 frames, so a betting phase that never ends fails here, with the
    // phase's name, and does not hang.
    EXPECT_EQ(round->Flow().GetMachine()->GetCurrentState(), &WaitResultState::Instance())
        << static_cast<const WheelPhase*>(round->Flow().GetMachine()->GetCurrentState())->Name();

    // Any value other than the fresh store's 20 would do; reading 20 afterwards shows that the
    // store was replaced.
    WheelGameData::Instance().betSeconds = 3;
    round->OnDestroy();
    EXPECT_EQ(AnimalWheel::RoundFlow::Instance(), nullptr);
    EXPECT_EQ(WheelGameData::Instance().betSeconds, 20) << "the stores start afresh";
}
TEST_F(RoundFlowViewTest, ATableOpenedAgainInTheSameRunHasItsCameraPosesBack)
{
    const sr::Ref<KolviEngine::GameObject> object = NewObject("round");
    const sr::Ref<Scene::RoundFlow> first = sr::Cast<Scene::RoundFlow>(object->AddComponent(sr::TypeOf<Scene::RoundFlow>()));
    first->Awake();
    // No Start in between: Awake alone fills the poses and OnDestroy alone drops them.
    first->OnDestroy();
    EXPECT_FALSE(WheelCameraTable::closeUpPose) << "the closed table drops its poses";
    EXPECT_FALSE(WheelCameraTable::overviewPose);
    EXPECT_FALSE(WheelCameraTable::lookAtPoint);

    // A second object stands for the reopened table, while the first still exists.
    const sr::Ref<Scene::RoundFlow> again = sr::Cast<Scene::RoundFlow>(NewObject("round again")->AddComponent(sr::TypeOf<Scene::RoundFlow>()));
    again->Awake();
    EXPECT_EQ(WheelCameraTable::closeUpPose, WheelCameraTable::kCloseUpPose);
    EXPECT_EQ(WheelCameraTable::overviewPose, WheelCameraTable::kOverviewPose);
    EXPECT_EQ(WheelCameraTable::lookAtPoint, WheelCameraTable::kLookAtPoint);
    // Leaves neither a registered flow nor filled poses to the next test.
    again->OnDestroy();
}
} // namespace
} // namespace AnimalWheel
