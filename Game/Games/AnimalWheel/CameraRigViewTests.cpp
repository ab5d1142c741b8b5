// The scene's camera rig in the engine: the slot turns, the pivot's eased and instant turns, the
// home, close-up and overview poses, and a missing pose.
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/AnimalWheel/CameraRigView.h"
#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"

namespace AnimalWheel
{
namespace
{
using KolviEngine::Vector3;

// A figure of the ring as the rig meets it: a scene object that is a wheel animal.
class FigureProbe final : public KolviEngine::UserBehaviour, public WheelAnimal
{
    // The tests use this figure only for its transform, so its animal calls do nothing.
    KV_CLASS(FigureProbe, KolviEngine::UserBehaviour)
public:
    int32_t GetKind() override { return 1; }
    void Leap(float) override {}
    void RestorePose() override {}
    void SetUseAltClip(bool) override {}
};
KV_REFLECT(FigureProbe, "Kolvi.Game.AnimalWheel.Tests", "FigureProbe", GameCore::kGameAssembly) {}

class CameraRigViewTest : public GameCore::SceneTest
{
protected:
    CameraRigViewTest()
    {
        const sr::Ref<KolviEngine::GameObject> pivot = NewObject("pivot");
        // The pivot starts turned by 40 degrees, so the start-up test can tell a straightened
        // pivot from one that was never touched.
        pivot->get_transform()->set_localEulerAngles(Vector3(0, 40, 0));
        const sr::Ref<KolviEngine::GameObject> object = NewChild(pivot.Get(), "rig");
        rig = sr::Cast<Scene::WheelCameraRig>(object->AddComponent(sr::TypeOf<Scene::WheelCameraRig>()));
        // The home pose is set before Awake and Start, since the tests expect the rig to stand
        // there once both have run.
        rig->homePosition = Vector3(1, 2, 3);
        rig->homeEuler = Vector3(10, 0, 0);
        WheelCameraTable::Fill(); // as the table's flow does when it opens
        rig->Awake();
        rig->Start();
    }
    ~CameraRigViewTest() override
    {
        // The tweens and the pose table are static and outlive the fixture, so running tweens are
        // killed here and the table, which one test clears, is filled again.
        rig->OnDestroy();
        Tweening::TweenManager::KillAll();
        WheelCameraTable::Fill();
    }
    static void Run(float seconds)
    {
        // Adding a half rounds to the nearest frame, so a product just under a whole number loses
        // no frame: 1.1 s gives 66. Only the tweens advance; no update of the rig is called.
        for (int frame = 0, n = int(seconds * 60.0f + 0.5f); frame < n; ++frame)
            Tweening::TweenManager::Update(Testing::kFrameSeconds);
    }
    // Folded into one turn, a pivot turned by -90 reads 270.
    float PivotAngle() { return Testing::WithinOneTurn(rig->pivot->get_localEulerAngles().y); }
    void ExpectAt(const Vector3& position, const Vector3& euler)
    {
        // One distance covers all three axes of the position; of the angles only x and y are
        // compared.
        const sr::Ref<KolviEngine::Transform> own = rig->get_transform();
        EXPECT_NEAR(KolviEngine::Vector3::Distance(own->get_localPosition(), position), 0.0f, 1e-3f);
        const Vector3 angles = own->get_localEulerAngles();
        EXPECT_NEAR(Testing::WithinOneTurn(angles.x), Testing::WithinOneTurn(euler.x), 1e-2f);
        EXPECT_NEAR(Testing::WithinOneTurn(angles.y), Testing::WithinOneTurn(euler.y), 1e-2f);
    }

    GamePlatform::LogRecorder log;
    sr::Ref<Scene::WheelCameraRig> rig;
};

TEST(CameraSlotTurnTest, EachCameraSlotTurnsFifteenDegreesAStepTheFarSideNegative)
{
    // The turns repeat every half wheel, so slots 12 and 13 match 0 and 1, and slot 7 gives (7 -
    // 12) x 15 = -75. The two slots at a right angle differ in sign: 6 gives 90 and 18 gives -90.
    const struct
    {
        int32_t slot;
        float turn;
    } cases[] = {{0, 0}, {6, 90}, {23, -15}, {1, 15}, {18, -90}, {7, -75}, {12, 0}, {13, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(Scene::WheelCameraRig::SlotTurn(c.slot), c.turn) << c.slot;
}

TEST_F(CameraRigViewTest, StartingPutsTheRigAtHomeWithAStraightPivot)
{
    EXPECT_EQ(AnimalWheel::WheelCameraRig::Instance(), rig.Get());
    ASSERT_TRUE(rig->pivot);
    EXPECT_NEAR(PivotAngle(), 0.0f, 1e-3f);
    ExpectAt(Vector3(1, 2, 3), Vector3(10, 0, 0));
}

TEST_F(CameraRigViewTest, ATurnToASlotEasesThePivotAfterItsDelayAndASnapTurnsAtOnce)
{
    rig->TurnToSlot(6, 2.0f);
    Run(0.1f);
    EXPECT_NEAR(PivotAngle(), 0.0f, 1e-3f) << "the delay";
    Run(1.0f);
    // The delay is 0.1 s, so 1.1 s in is the middle of the 2 s turn. OutQuart at 0.5 is 0.9375,
    // which is 84.4 of the 90 degrees, and the pivot reads about 275.6.
    const float halfway = PivotAngle();
    EXPECT_NEAR(halfway, 360.0f - 90.0f * Tweening::Evaluate(Tweening::Ease::OutQuart, 0.5f), 0.2f);
    Run(1.1f);
    EXPECT_NEAR(PivotAngle(), 270.0f, 1e-2f);

    // The pivot turns by the negative of the slot's turn: slot 23 has -15, so it reads 15.
    rig->SnapToSlot(23);
    EXPECT_NEAR(PivotAngle(), 15.0f, 1e-3f);
    rig->SnapToSlot(0);
    EXPECT_NEAR(PivotAngle(), 15.0f, 1e-3f) << "camera slot 0 leaves the pivot";
    // 24 is the first index past the wheel. The pivot still stands at 15 from the snap, so a stray
    // turn to 0 would show.
    rig->TurnToSlot(24, 1.0f);
    Run(1.2f);
    EXPECT_NEAR(PivotAngle(), 15.0f, 1e-3f) << "a slot outside the wheel turns nothing";
    EXPECT_EQ(log.CountContaining("No camera slot for the slot 24"), 1u);
}

TEST_F(CameraRigViewTest, TheRigMovesToTheOverviewAndAfterItsDelayToTheCloseUpAndBackHome)
{
    rig->MoveToOverview(2.0f);
    Run(2.0f);
    ExpectAt(Vector3(0, 26, -30), Vector3(40, 0, 0));
    rig->MoveToCloseUp(nullptr, 1.0f, 0.5f);
    // This run covers just the delay, so the rig must still hold the overview pose.
    Run(0.5f);
    ExpectAt(Vector3(0, 26, -30), Vector3(40, 0, 0));
    Run(1.0f);
    ExpectAt(Vector3(-6, 5.5f, -2), Vector3(30, 70, 0));

    rig->MoveToOverview(2.0f);
    Run(0.5f);
    // The reset comes a quarter of the way into the move. The 2 s run after it outlasts that move,
    // which shows that it no longer pulls the rig away from home.
    rig->ResetPose();
    Run(2.0f);
    ExpectAt(Vector3(1, 2, 3), Vector3(10, 0, 0));
}

TEST_F(CameraRigViewTest, TheCloseUpFirstTurnsTheRigToItsFigure)
{
    const sr::Ref<KolviEngine::GameObject> object = NewObject("figure");
    object->get_transform()->set_position(Vector3(-8, 2, 12));
    const sr::Ref<FigureProbe> figure = sr::Cast<FigureProbe>(object->AddComponent(sr::TypeOf<FigureProbe>()));
    rig->MoveToCloseUp(figure.Get(), 1.0f, 0.0f);
    Run(0.5f);
    const sr::Ref<KolviEngine::Transform> own = rig->get_transform();
    const Vector3 toFigure = (figure->get_transform()->get_position() - own->get_position()).get_normalized();
    // Both vectors have unit length, so a dot product of 1 means that the rig looks straight at
    // the figure. The turn is complete by 0.5 s, and the pose is checked 1 s later.
    EXPECT_NEAR(Vector3::Dot(own->get_forward(), toFigure), 1.0f, 1e-3f);
    Run(1.0f);
    ExpectAt(Vector3(-6, 5.5f, -2), Vector3(30, 70, 0));
}

TEST_F(CameraRigViewTest, WithoutItsPoseTheRigStaysAndSaysSo)
{
    // The table is emptied only after the start, so the rig already stands at home and each move
    // finds no pose to go to.
    WheelCameraTable::Clear();
    rig->MoveToOverview(1.0f);
    rig->MoveToCloseUp(nullptr, 1.0f, 0.0f);
    Run(1.0f);
    ExpectAt(Vector3(1, 2, 3), Vector3(10, 0, 0));
    EXPECT_EQ(log.CountContaining("The camera has no overview pose: not moved"), 1u);
    EXPECT_EQ(log.CountContaining("The camera has no close-up pose: not moved"), 1u);
}
} // namespace
} // namespace AnimalWheel
