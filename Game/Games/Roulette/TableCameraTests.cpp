// The table's camera between its three views: which path plays for each switch and from where,
// and what the seat panel's board and the table's chip display do as a move starts and ends.
#include <gtest/gtest.h>

#include "Game/Core/Common/AnimationPath.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/RoundStates.h"
#include "Game/Games/Roulette/SeatPanel.h"
#include "Game/Games/Roulette/SpinBankWriter.h"
#include "Game/Games/Roulette/SpinLibrary.h"
#include "Game/Games/Roulette/TableCamera.h"
#include "Game/Games/Roulette/Testing/TableSceneFixture.h"
#include "UI/Events/Raycasters.h"

namespace Roulette
{
namespace
{
using GameCore::PathAnimator;
using GameCore::PlaybackMode;

// Each test gets a started table scene and a rig holding the camera and its two paths as siblings,
// the arrangement TableCamera::FindPath searches. Moves are then driven by running frames of a
// fixed length.
class TableCameraTest : public Testing::TableSceneTest
{
protected:
    TableCameraTest()
    {
        table = Start(MakeScene());
        rig = NewObject("CameraRig");
        KolviEngine::GameObject* cameraObject = Child(rig, "Camera");
        cameraObject->AddComponent<KolviEngine::Camera>();
        // The paths must exist before TableCamera is added below, because its Awake runs during
        // AddComponent and looks them up once.
        for (const char* name : {TableCamera::kPathAName, TableCamera::kPathBName})
            AddPath(name, cameraObject->get_transform().Get());
        camera = cameraObject->AddComponent<TableCamera>();
    }
    // A straight path of a second from the overview's place, moving the camera.
    void AddPath(const char* name, KolviEngine::Transform* target)
    {
        KolviEngine::GameObject* object = Child(rig, name);
        const sr::Ref<GameCore::AnimationPath> path = object->AddComponent<GameCore::AnimationPath>();
        // The three points lie at x 0, 2 and 4, with the height and depth of the overview pose.
        for (int32_t i = 0; i < 3; ++i)
            path->AddPoint()->get_transform()->set_position(KolviEngine::Vector3(2.0f * float(i), 14, -4.6f));
        path->Rebuild();
        const sr::Ref<PathAnimator> animator = object->AddComponent<PathAnimator>();
        // A path that started by itself would make the camera busy before the first SetMode and
        // break the checks for IsIdle.
        animator->playOnStart = false;
        animator->cameraTarget = false;
        animator->target = target;
        animator->duration = 1;
    }
    // Thirty frames of 0.1 s make 3 s, well past the one second a path takes, so the finish
    // callback has run by the end.
    void RunMove() { RunFrames(30, 0.1); }
    bool BoardShown() const { return table->seatBoard->get_gameObject()->get_activeSelf(); }

    GamePlatform::LogRecorder log;
    sr::Ref<RouletteTable> table;
    KolviEngine::GameObject* rig = nullptr;
    sr::Ref<TableCamera> camera;
};

// Checks what Awake alone sets up: the instance, both paths, the pose, the field of view and the
// raycaster's mask. No frame is run and no mode is set.
TEST_F(TableCameraTest, ItStartsOverTheTableInTheOverviewAndTapsOnlyTheTablesLayer)
{
    EXPECT_EQ(TableCamera::get_Instance(), camera.Get());
    EXPECT_EQ(camera->mode, TableCamera::kOverview);
    ASSERT_TRUE(camera->pathA && camera->pathB);
    const KolviEngine::Vector3 at = camera->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(at.x, -10);
    EXPECT_FLOAT_EQ(at.y, 14);
    EXPECT_FLOAT_EQ(at.z, -4.6f);
    EXPECT_NEAR(camera->get_transform()->get_localEulerAngles().x, 60, 1e-3);
    EXPECT_FLOAT_EQ(camera->GetCamera()->get_fieldOfView(), 60);
    const sr::Ref<KolviEngine::UI::PhysicsRaycaster> raycaster = camera->get_gameObject()->GetComponent<KolviEngine::UI::PhysicsRaycaster>();
    ASSERT_TRUE(raycaster);
    EXPECT_EQ(raycaster->get_eventMask(), 1 << RouletteTable::kTableLayer);
    EXPECT_TRUE(camera->IsIdle());
}

// Goes wheel, board, wheel. The modes follow each request, but a path plays just for the steps to
// the wheel.
TEST_F(TableCameraTest, BetweenTheTwoCloseViewsNothingMovesAndTheWheelViewPlaysItsPathFromTheStart)
{
    camera->SetMode(TableCamera::kWheelView);
    EXPECT_TRUE(camera->pathA->get_IsPlaying());
    RunMove();
    ASSERT_TRUE(camera->IsIdle());

    camera->SetMode(TableCamera::kBoardView);
    EXPECT_EQ(camera->mode, TableCamera::kBoardView);
    EXPECT_EQ(camera->previousMode, TableCamera::kWheelView);
    EXPECT_TRUE(camera->IsIdle()) << "no path joins the two close views";

    // The first move left pathA at its end, so a progress of 0 here shows that SetMode rewinds the
    // path before playing it.
    camera->SetMode(TableCamera::kWheelView);
    EXPECT_TRUE(camera->pathA->get_IsPlaying());
    EXPECT_FLOAT_EQ(camera->pathA->get_Progress(), 0);
    EXPECT_EQ(camera->pathA->playbackMode, int32_t(PlaybackMode::OnceForward));
    EXPECT_FALSE(camera->pathB->get_IsPlaying());

    // A repeated request returns early. Had it gone on, previousMode would now be the wheel view
    // instead of the board view.
    camera->SetMode(TableCamera::kWheelView);
    EXPECT_EQ(camera->previousMode, TableCamera::kBoardView) << "the same view changes nothing";
}

// Turns back in mid-move. The camera does not reverse from where it is: the path jumps to its end
// and plays backwards from there.
TEST_F(TableCameraTest, BackToTheOverviewDuringTheMoveToTheBoardStopsItAndPlaysTheBoardPathBackFromItsEnd)
{
    camera->SetMode(TableCamera::kBoardView);
    EXPECT_EQ(camera->pathB->playbackMode, int32_t(PlaybackMode::OnceForward));
    // Three frames of 0.1 s are 0.3 s of a one-second path, so it is under way but not finished.
    RunFrames(3, 0.1);
    ASSERT_TRUE(camera->pathB->get_IsPlaying());
    ASSERT_GT(camera->pathB->get_Progress(), 0);

    camera->SetMode(TableCamera::kOverview);
    EXPECT_TRUE(camera->pathB->get_IsPlaying());
    EXPECT_FLOAT_EQ(camera->pathB->get_Progress(), 1);
    EXPECT_EQ(camera->pathB->playbackMode, int32_t(PlaybackMode::OnceBackward));
    EXPECT_FALSE(camera->pathA->get_IsPlaying());
    RunMove();
    EXPECT_TRUE(camera->IsIdle());
    // A backward move ends at progress 0, which is the overview.
    EXPECT_FLOAT_EQ(camera->pathB->get_Progress(), 0);
}

// Separates the two moments of a move: the seat board is hidden at the start, while chipFlag
// changes, and the board returns, when the view is reached.
TEST_F(TableCameraTest, LeavingTheOverviewHidesTheSeatBoardAndEachViewSetsTheChipDisplayWhenReached)
{
    ASSERT_TRUE(table->seatBoard);
    camera->SetMode(TableCamera::kBoardView);
    EXPECT_FALSE(BoardShown()) << "hidden as the move starts";
    // OnMoveFinished has not run yet, so the flag still has its value from the overview.
    EXPECT_TRUE(table->chipFlag);
    RunMove();
    EXPECT_FALSE(table->chipFlag) << "cleared at the board";

    camera->SetMode(TableCamera::kOverview);
    // Setting the overview as the target does not show the board yet; that waits for the end of
    // the path.
    EXPECT_FALSE(BoardShown());
    RunMove();
    EXPECT_TRUE(BoardShown()) << "shown at the overview";
    EXPECT_TRUE(table->chipFlag);

    camera->SetMode(TableCamera::kWheelView);
    RunMove();
    EXPECT_FALSE(BoardShown());
    EXPECT_TRUE(table->chipFlag);
}

// Covers the way back by the announcing state alone, with no spin before it.
TEST_F(TableCameraTest, TheAnnouncementReturnsFromTheWheelToTheOverview)
{
    camera->SetMode(TableCamera::kWheelView);
    RunMove();

    table->ChangeState(&ResultAnnounceState::Instance());
    EXPECT_EQ(camera->mode, TableCamera::kWheelView) << "not before the number is spoken";
    // Six frames make 0.6 s, one frame more than the half second before the number is spoken.
    RunFrames(6, 0.1);
    EXPECT_EQ(camera->mode, TableCamera::kOverview);
    EXPECT_EQ(camera->previousMode, TableCamera::kWheelView);
}

// Follows a whole round through the table's states: the spin state sends the camera to the wheel,
// the end of the recording brings the announcement, and that sends the camera back.
TEST_F(TableCameraTest, TheSpinMovesToTheWheelAndHoldsItUntilTheNumberIsSpoken)
{
    SpinRecording recording{0, 1.2f, SpinBankWriter::MakePath(5, 6, 1.2f), 0, 0};
    table->winningNumber = 17;
    table->recording = &recording;
    // The length matches the 6 s of the recording made above, which the frame counts below rely
    // on.
    PathSpinState::Instance().length = 6;
    table->ChangeState(&PathSpinState::Instance());
    EXPECT_EQ(camera->mode, TableCamera::kWheelView);
    EXPECT_EQ(camera->previousMode, TableCamera::kOverview);
    EXPECT_TRUE(camera->pathA->get_IsPlaying());
    EXPECT_FLOAT_EQ(camera->pathA->get_Progress(), 0);
    EXPECT_EQ(camera->pathA->playbackMode, int32_t(PlaybackMode::OnceForward));
    EXPECT_FALSE(BoardShown()) << "hidden as the move starts";

    // The move takes a second; the ball still runs on its recording at 3 s.
    RunMove();
    // The finished move must not bring the seats back, since the target is the wheel and not the
    // overview.
    EXPECT_TRUE(camera->IsIdle());
    EXPECT_FLOAT_EQ(camera->pathA->get_Progress(), 1);
    EXPECT_EQ(table->CurrentState(), &PathSpinState::Instance());
    EXPECT_EQ(camera->mode, TableCamera::kWheelView);
    EXPECT_FALSE(BoardShown());

    // The recording ends at 6 s; the number is spoken half a second later.
    RunFrames(31, 0.1);
    // With the 30 frames of RunMove this makes 61 frames, or 6.1 s, just past the end of the
    // recording. The announcement has begun but its half second is not over.
    EXPECT_EQ(table->CurrentState(), &ResultAnnounceState::Instance());
    EXPECT_EQ(camera->mode, TableCamera::kWheelView);
    RunFrames(6, 0.1);
    EXPECT_EQ(camera->mode, TableCamera::kOverview);
    RunMove();
    EXPECT_TRUE(BoardShown());
    // The recording is a local of this test while the table belongs to the fixture, so the pointer
    // is cleared before the local goes away.
    table->recording = nullptr;
}

// A camera with no sibling paths still changes its mode but stays idle.
TEST_F(TableCameraTest, AMissingPathIsALineAndItsMovesNeverPlay)
{
    KolviEngine::GameObject* lone = NewObject("LoneCamera");
    // Drops the lines logged while the fixture was built, so the count below covers the new camera
    // alone: one line for each path.
    log.Clear();
    const sr::Ref<TableCamera> bare = lone->AddComponent<TableCamera>();
    EXPECT_EQ(log.CountContaining("No camera path"), 2u);
    bare->SetMode(TableCamera::kBoardView);
    EXPECT_EQ(bare->mode, TableCamera::kBoardView);
    EXPECT_TRUE(bare->IsIdle());
}
} // namespace
} // namespace Roulette
