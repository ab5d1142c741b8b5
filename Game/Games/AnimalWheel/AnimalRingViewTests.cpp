// The animal ring and its figures in the engine at 60 frames a second: the layout in the store's
// order, the five-turn spin and the slots read back from the real angles, the winner's leap and
// its turn on the far half, and server slots and kinds outside the wheel.
#include <cmath>

#include "Game/Games/AnimalWheel/AnimalRingView.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/RoundStates.h"
#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"

namespace AnimalWheel
{
namespace
{
using KolviEngine::Vector3;

class AnimalRingViewTest : public Testing::WheelSceneTest
{
protected:
    // The settle state outlives the test and holds a bare pointer, which must not lead the next
    // test to a figure of this ring.
    ~AnimalRingViewTest() override { SettleState::Instance().movedAnimal = nullptr; }
    // Frames of the engine, which step the rotator and the tween kit.
    void Frames(int count) { RunFrames(count); }
    // The figures in list order, as pointers. Kinds repeat around the ring, so only the pointers
    // show whether two figures of one kind changed places.
    std::vector<Scene::WheelAnimal*> Listed() const
    {
        std::vector<Scene::WheelAnimal*> listed;
        for (int32_t i = 0; i < ring->items->Count(); ++i)
            listed.push_back(ring->FigureAt(i));
        return listed;
    }
    // Folded into one turn so that it can be compared with a target of several turns: -1905 and
    // 255 degrees are the same direction.
    float RingAngle() { return Testing::WithinOneTurn(ring->get_transform()->get_localEulerAngles().y); }

    sr::Ref<Scene::AnimalRing> ring = NewAnimalRing();
};

TEST_F(AnimalRingViewTest, WakingInstallsTheRingAndTheResetLaysTheFiguresOutInTheStoresOrder)
{
    EXPECT_EQ(AnimalRing::Instance(), ring.Get());
    EXPECT_EQ(ring->radius, Scene::AnimalRing::kRingRadius);
    const auto& order = WheelGameData::Instance().animalOrder;
    for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
    {
        SCOPED_TRACE(i);
        Scene::WheelAnimal* figure = ring->FigureAt(i);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->GetKind(), order[size_t(i)]);
        EXPECT_EQ(figure->slotIndex, i);
        EXPECT_NEAR(figure->get_transform()->get_localPosition().get_magnitude(), 18.0f, 1e-4f);
        EXPECT_EQ(ring->FindAtSlot(i), figure);
    }
    EXPECT_EQ(AnimalKindAtSlot(5), order[5]) << "the phases' look-up reaches the scene's ring";
    // With the order already shown, the arrangement swaps nothing.
    const std::vector<Scene::WheelAnimal*> before = Listed();
    ring->ArrangeByOrder();
    EXPECT_EQ(Listed(), before);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AnimalRingViewTest, ASpinTurnsFiveTurnsAndTheSlotsAngleBackwardsThenReadsEverySlotFromItsAngle)
{
    // Each turn is -(1800 + 15 * slot), which gives 1905 for slot 7 and 2145 for slot 23.
    const struct
    {
        int32_t slot;
        float turn;
    } cases[] = {{0, -1800}, {7, -1905}, {23, -2145}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        // The turn and the slots start from the ring at 0, so the angle left by the previous case
        // has to go first.
        ring->ResetRing();
        EXPECT_EQ(ring->GetTargetAngle(c.slot), -c.turn);
        Scene::WheelAnimal* first = ring->FigureAt(0);
        ring->SpinTo(c.slot, WheelGameData::Instance().spinTime);
        EXPECT_EQ(ring->rotator->turnAngle, c.turn);
        EXPECT_EQ(ring->targetSlot, c.slot);
        EXPECT_TRUE(ring->IsSpinning());
        // The spin time of 10 s is 600 frames; two more let the end callback arrive. The 40 frames
        // after it show that the ring then stays where it stopped.
        Frames(602);
        EXPECT_FALSE(ring->IsSpinning());
        Frames(40);
        EXPECT_NEAR(RingAngle(), Testing::WithinOneTurn(c.turn), 1e-2f);
        // The figure of list entry 0 now stands at the target slot, and every other one slot on.
        EXPECT_EQ(first->slotIndex, c.slot);
        // With the target at slot 23, entry 0 stands at 23 and entry 1 wraps round to 0.
        for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
            EXPECT_EQ(ring->FigureAt(i)->slotIndex, (i + c.slot) % 24) << i;
        EXPECT_EQ(ring->FindAtSlot(c.slot), first);
    }
}

TEST_F(AnimalRingViewTest, AFiguresSlotIsItsWorldAngleRoundedToSlotsCountedBackwards)
{
    // 7.4 degrees is less than half a slot and stays at 0; 15 is one whole slot and counts back to
    // 23; 337 is 22.47 slots, rounds to 22 and gives 2.
    const struct
    {
        float worldY;
        int32_t angle, slot;
    } cases[] = {{352.6f, 352, 1}, {7.4f, 7, 0}, {15.0f, 15, 23}, {180.0f, 180, 12}, {337.0f, 337, 2}};
    Scene::WheelAnimal& figure = *ring->FigureAt(0);
    for (const auto& c : cases)
    {
        // The ring has not turned, so the local angle set here is also the world angle that
        // UpdateSlotIndex reads.
        figure.get_transform()->set_localEulerAngles(Vector3(0, c.worldY, 0));
        figure.UpdateSlotIndex();
        EXPECT_EQ(figure.angle, float(c.angle)) << c.worldY;
        EXPECT_EQ(figure.slotIndex, c.slot) << c.worldY;
    }
}

TEST_F(AnimalRingViewTest, ASnapTurnsAtOnceAndReadsTheSlots)
{
    // From 0 the ring goes to -(1800 + 6 * 15) = -1890, which is 270 degrees within one turn: 18
    // slots, counted back to slot 6.
    ring->SnapTo(6);
    EXPECT_NEAR(RingAngle(), Testing::WithinOneTurn(-1890.0f), 1e-3f);
    EXPECT_EQ(ring->FigureAt(0)->slotIndex, 6);
    EXPECT_FALSE(ring->IsSpinning());
}

TEST_F(AnimalRingViewTest, TheWinnerLeapsAlongItsCurveTurningRoundOnlyFromTheFarHalf)
{
    // Slots 7 and 17 are the two ends of the half that does not turn; 3, 20 and 0 lie on the other
    // one.
    const struct
    {
        int32_t slot;
        float turn;
    } cases[] = {{12, 0}, {7, 0}, {17, 0}, {3, 180}, {20, 180}, {0, 180}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        // The list index equals the slot here only because the ring has not turned since its
        // layout.
        Scene::WheelAnimal* figure = ring->FigureAt(c.slot);
        ASSERT_EQ(figure->slotIndex, c.slot);
        const Vector3 from = figure->get_transform()->get_localPosition();
        const float facing = figure->get_transform()->get_localEulerAngles().y;
        figure->Leap(2.0f);
        EXPECT_TRUE(figure->poseSaved);
        EXPECT_EQ(SettleState::Instance().movedAnimal, figure) << "the settlement puts it back";
        // The 1 s shake, then the 2 s path, with the turn joined to the path after 0.1 s.
        Frames(60);
        // After the shake alone the figure has not left its place.
        GameCore::ExpectNearVector(figure->get_transform()->get_localPosition(), from);
        // The path takes 120 frames and the delayed turn ends 6 frames after it; two are spare.
        Frames(2 * 60 + 8);
        const std::vector<Vector3> path = Scene::WheelAnimal::LeapPath(from);
        // The leap ends on the last sample of the path, not on the centre itself.
        GameCore::ExpectNearVector(figure->get_transform()->get_localPosition(), path.back(), 1e-3f);
        EXPECT_NEAR(Testing::WithinOneTurn(figure->get_transform()->get_localEulerAngles().y),
                    Testing::WithinOneTurn(facing + c.turn), 1e-2f);
        EXPECT_GT(figure->model->get_transform()->get_localScale().y, 1.0f) << "stretched by its angle at the end";

        figure->RestorePose();
        EXPECT_FALSE(figure->poseSaved);
        GameCore::ExpectNearVector(figure->get_transform()->get_localPosition(), from);
        EXPECT_NEAR(figure->get_transform()->get_localEulerAngles().y, facing, 1e-3f);
    }
}

TEST_F(AnimalRingViewTest, TheLeapPathRunsFromTheFigureOverTheMiddleAndEndsOneSampleShortOfTheCentre)
{
    const Vector3 from(18, 0, 0);
    const std::vector<Vector3> path = Scene::WheelAnimal::LeapPath(from);
    ASSERT_EQ(path.size(), size_t(Scene::WheelAnimal::kPathPoints));
    EXPECT_EQ(path.front(), from);
    // The curve from (18, 0, 0) to (0, 3, 0) with its handles halfway to (9, 11.5, 0).
    const Vector3 middle(9, 11.5f, 0), first = (from + middle) * 0.5f, second = (Vector3(0, 3, 0) + middle) * 0.5f;
    const float t = 0.99f, u = 1 - t;
    // The cubic written out by its weights, so the expected point does not come from the curve
    // class under test.
    const Vector3 expected = from * (u * u * u) + first * (3 * u * u * t) + second * (3 * u * t * t) + Vector3(0, 3, 0) * (t * t * t);
    GameCore::ExpectNearVector(path.back(), expected, 1e-4f);
    EXPECT_GT((path.back() - Vector3(0, 3, 0)).get_magnitude(), 1e-3f);
    // At t = 0.5 the end points' midpoint is (9, 1.5, 0), and the handles lift it by 3.75 to (9,
    // 5.25, 0).
    GameCore::ExpectNearVector(path[50], (from + Vector3(0, 3, 0)) * 0.5f + Vector3(0, 3.75f, 0), 1e-3f);
}

TEST_F(AnimalRingViewTest, SlotsOutsideTheWheelAndKindsOutsideTheAnimalsAreOneLineAndChangeNothing)
{
    // Starts away from angle 0, so that a wrongly accepted snap or a reset would show in the
    // angle.
    ring->SnapTo(4);
    const float angle = RingAngle();
    const std::vector<Scene::WheelAnimal*> before = Listed();
    for (const int32_t slot : {24, 255, -1})
    {
        SCOPED_TRACE(slot);
        const size_t lines = log.Lines().size();
        ring->SpinTo(slot, 5);
        ring->SnapTo(slot);
        EXPECT_EQ(ring->FindAtSlot(slot), nullptr);
        ring->PlaceAt(slot);
        // One line for each of the four calls above, the look-up included.
        EXPECT_EQ(log.Lines().size(), lines + 4);
        EXPECT_FALSE(ring->IsSpinning());
        EXPECT_EQ(RingAngle(), angle);
    }
    for (const uint8_t kind : {uint8_t(0), uint8_t(9)})
    {
        SCOPED_TRACE(int(kind));
        std::array<uint8_t, kSlotCount> order = WheelGameData::Instance().animalOrder;
        // The second pass copies the order the first one left, so this exchange puts the first two
        // entries back and the figures have to follow again.
        std::swap(order[0], order[1]);
        order[2] = kind;
        WheelGameData::Instance().SetAnimalOrder(order);
        // Counted after the order is stored, so only what the arrangement writes is measured.
        const size_t lines = log.Lines().size();
        ring->ArrangeByOrder();
        EXPECT_EQ(log.Lines().size(), lines + 1);
        // Slots 0 and 1 were put in order; the arrangement stopped at the bad entry.
        EXPECT_EQ(ring->FigureAt(0)->GetKind(), order[0]);
        EXPECT_EQ(ring->FigureAt(1)->GetKind(), order[1]);
        ring->Relayout();
        for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
            EXPECT_GE(ring->FigureAt(i)->GetKind(), 1);
    }
}

TEST_F(AnimalRingViewTest, AFigureDestroyedAfterItsLeapIsNotPutBackByTheSettlement)
{
    Scene::WheelAnimal* figure = ring->FigureAt(3);
    figure->Leap(1.0f);
    ASSERT_EQ(SettleState::Instance().movedAnimal, figure);
    // Called directly while the ring still holds the figure: the test is about the pointer in the
    // settle state, not about the object's end.
    figure->OnDestroy();
    EXPECT_EQ(SettleState::Instance().movedAnimal, nullptr);
}
TEST_F(AnimalRingViewTest, FiguresIdleWhileBetsAreOpenAndShowTheirClipOnceTheWinnerIsShown)
{
    Scene::WheelAnimal& figure = *ring->FigureAt(2);
    figure.idleClips->Add(sr::String::FromUtf8("idle_a"));
    figure.idleSpeeds->Add(0.5f);
    figure.showClip = sr::String::FromUtf8("show");
    figure.altClip = sr::String::FromUtf8("cheer");
    RoundFlow flow;
    flow.Awake();
    // The flow is installed, but neither betting nor showing, so Update takes neither branch in
    // these 150 frames.
    RunFrames(150);
    EXPECT_EQ(figure.currentClip->ToUtf8(), "") << "no round, no clip";
    // The 70 frames below are about 1.17 s, longer than the longest idle wait. The only clip in
    // the list makes the random choice certain.
    flow.bettingOpen = true;
    // The idle timer starts at 0 or 1 s.
    RunFrames(70);
    EXPECT_EQ(figure.currentClip->ToUtf8(), "idle_a");
    EXPECT_EQ(figure.currentSpeed, 0.5f);
    EXPECT_EQ(figure.animState, 0);
    flow.bettingOpen = false;
    flow.winnerShowing = true;
    // One frame is enough, because nothing is playing that would have to end first.
    RunFrames(1);
    EXPECT_EQ(figure.currentClip->ToUtf8(), "show");
    EXPECT_EQ(figure.animState, 1);
    figure.SetUseAltClip(true);
    RunFrames(1);
    EXPECT_EQ(figure.currentClip->ToUtf8(), "cheer");
    EXPECT_EQ(figure.animState, 2);
    // The flow is a local object and Update looks it up through RoundFlow::Instance(), so it has
    // to be withdrawn before it goes out of scope.
    flow.OnDestroy();
}
} // namespace
} // namespace AnimalWheel
