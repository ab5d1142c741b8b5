// The hall's tween components in the engine at 60 frames a second: each kind's forward play to its
// end state and backward play to its start, a backward play reversing a running tween from where
// it stands, the finished action, the time scale, the enable play and its kept looping tween, and
// the settings that name no move; the games' UiTween cleared and played again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Hall/Services/TweenComponents.h"

namespace GameHall::Tweens
{
namespace
{
using KolviEngine::Vector3;

class TweenComponentsTest : public GameCore::EffectTest
{
protected:
    // Adds the component to a new object of its own and counts its finished plays in `finished`.
    // Tests that need other settings before the first enable, or a separate count, add the
    // component themselves.
    template<class Component>
    sr::Ref<Component> NewTween(float seconds = 1.0f)
    {
        KolviEngine::GameObject* object = NewObject("Tweened");
        const sr::Ref<Component> tween = Add<Component>(object);
        tween->duration = seconds;
        tween->SetOnComplete([this] { ++finished; });
        return tween;
    }
    static Vector3 Position(TweenBase& tween) { return tween.get_transform()->get_localPosition(); }

    GamePlatform::LogRecorder log;
    // Shared by every tween `NewTween` makes in one test, so a test with two tweens sees the sum
    // of their ends.
    int finished = 0;
};

// One kind of tween: how it is set up to go from its start to its end state, and what it moves.
struct TweenKind
{
    // Becomes the gtest case name, so it may hold no spaces or punctuation.
    const char* name;
    // Takes the base fixture because `TweenKindTest` is declared after this struct and needs it as
    // its parameter type.
    std::function<sr::Ref<TweenBase>(TweenComponentsTest&)> make;
    std::function<Vector3(TweenBase&)> read;
    Vector3 start;
    Vector3 end;
};

// `NewTween` is protected in the base; the using declaration makes it public so that the `make`
// lambdas, which are not members, can call it.
class TweenKindTest : public TweenComponentsTest, public ::testing::WithParamInterface<TweenKind>
{
public:
    using TweenComponentsTest::NewTween;
};

TEST_P(TweenKindTest, ForwardReachesTheEndStateAndBackwardTheStartEachEndingOnce)
{
    const TweenKind& kind = GetParam();
    const sr::Ref<TweenBase> tween = kind.make(*this);
    ExpectNearVector(kind.read(*tween), kind.start);

    tween->PlayForward();
    EXPECT_TRUE(tween->IsPlaying());
    // 30 frames are 0.5 s of the 1 s tween. The ease is linear by default, so the object stands
    // midway between both states.
    RunFrames(30);
    const Vector3 half = kind.read(*tween);
    ExpectNearVector(half, (kind.start + kind.end) * 0.5f, 1e-2f);
    EXPECT_EQ(finished, 0);
    // 61 frames in all, one more than the 60 the second needs, so that rounding in the frame times
    // cannot leave the tween just short of its end.
    RunFrames(31);
    ExpectNearVector(kind.read(*tween), kind.end);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tween->IsPlaying()) << "the completed tween is dropped";

    // The dropped tween cannot be reversed: the backward play goes back to the start state.
    tween->PlayBackward();
    EXPECT_TRUE(tween->IsPlaying());
    RunFrames(61);
    ExpectNearVector(kind.read(*tween), kind.start);
    // The count goes up by exactly one for this play: the reverse tween runs forward, so its end
    // is not reported a second time by the update callback.
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(tween->IsPlaying());
}

TEST_P(TweenKindTest, ABackwardPlayReversesARunningTweenFromWhereItStands)
{
    const TweenKind& kind = GetParam();
    const sr::Ref<TweenBase> tween = kind.make(*this);
    tween->PlayForward();
    RunFrames(30);
    tween->PlayBackward();
    // After 30 frames forward the way back takes 30 as well. At 29 about one frame of elapsed time
    // is left, so the play must not have ended yet.
    RunFrames(29);
    EXPECT_EQ(finished, 0) << "still on its way back";
    // Frames 30 and 31 of the way back: the first reaches the beginning, the second is room for
    // rounding.
    RunFrames(2);
    ExpectNearVector(kind.read(*tween), kind.start);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tween->IsPlaying());

    // Played forward again, it runs the whole way once more.
    tween->PlayForward();
    // Coming back to the beginning dropped the tween, so this play makes a new one and needs the
    // full second again.
    RunFrames(61);
    ExpectNearVector(kind.read(*tween), kind.end);
    EXPECT_EQ(finished, 2);
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, TweenKindTest,
    ::testing::Values(
        TweenKind{"Position",
                  [](TweenComponentsTest& test) {
                      // The cast holds because `make` is called from `TweenKindTest` bodies alone,
                      // with the fixture itself as its argument.
                      const sr::Ref<TweenPosition> tween = static_cast<TweenKindTest&>(test).NewTween<TweenPosition>();
                      tween->endPosition = Vector3(100, -40, 0);
                      return sr::Ref<TweenBase>(tween);
                  },
                  [](TweenBase& tween) { return tween.get_transform()->get_localPosition(); }, Vector3(0, 0, 0),
                  Vector3(100, -40, 0)},
        TweenKind{"AxisMove",
                  [](TweenComponentsTest& test) {
                      const sr::Ref<TweenAxisMove> tween = static_cast<TweenKindTest&>(test).NewTween<TweenAxisMove>();
                      // Axis 1 is y, so the distance of -300 from the origin ends at (0, -300, 0).
                      tween->axis = 1;
                      tween->distance = -300;
                      return sr::Ref<TweenBase>(tween);
                  },
                  [](TweenBase& tween) { return tween.get_transform()->get_localPosition(); }, Vector3(0, 0, 0),
                  Vector3(0, -300, 0)},
        TweenKind{"Rotation",
                  [](TweenComponentsTest& test) {
                      const sr::Ref<TweenRotation> tween = static_cast<TweenKindTest&>(test).NewTween<TweenRotation>();
                      tween->endAngles = Vector3(0, 0, 90);
                      return sr::Ref<TweenBase>(tween);
                  },
                  [](TweenBase& tween) { return tween.get_transform()->get_localEulerAngles(); }, Vector3(0, 0, 0),
                  Vector3(0, 0, 90)},
        TweenKind{"Scale",
                  [](TweenComponentsTest& test) {
                      const sr::Ref<TweenScale> tween = static_cast<TweenKindTest&>(test).NewTween<TweenScale>();
                      // Each axis gets a different factor, so a scale applied evenly to all three
                      // would fail. The start stays at the default scale of one.
                      tween->endScale = Vector3(2, 3, 1);
                      return sr::Ref<TweenBase>(tween);
                  },
                  [](TweenBase& tween) { return tween.get_transform()->get_localScale(); }, Vector3(1, 1, 1),
                  Vector3(2, 3, 1)}),
    [](const ::testing::TestParamInfo<TweenKind>& info) { return std::string(info.param.name); });

TEST_F(TweenComponentsTest, ATimeScaleBeforeTheFirstPlayChangesNothingAndZeroFreezesARunningTween)
{
    const sr::Ref<TweenPosition> tween = NewTween<TweenPosition>();
    tween->endPosition = Vector3(60, 0, 0);
    // No tween exists yet and the scale is not remembered, so the play below runs at normal speed.
    tween->SetTimeScale(0);
    tween->PlayForward();
    // 60 units in 1 s is one unit a frame, so 30 frames reach x 30.
    RunFrames(30);
    EXPECT_NEAR(Position(*tween).x, 30, 0.5f) << "the early time scale had no tween to freeze";

    tween->SetTimeScale(0);
    RunFrames(30);
    EXPECT_NEAR(Position(*tween).x, 30, 0.5f);
    // A frozen tween still counts as playing, so `IsPlaying` cannot tell a freeze from a normal
    // run.
    EXPECT_TRUE(tween->IsPlaying());
    tween->SetTimeScale(1);
    // The freeze used up none of the tween's time: 30 frames of the move are left, and one is
    // added for rounding.
    RunFrames(31);
    EXPECT_NEAR(Position(*tween).x, 60, 1e-3f);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenComponentsTest, AKilledTweenStopsWhereItIsWithoutEnding)
{
    const sr::Ref<TweenPosition> tween = NewTween<TweenPosition>();
    tween->endPosition = Vector3(60, 0, 0);
    tween->PlayForward();
    RunFrames(30);
    tween->KillTween();
    EXPECT_FALSE(tween->IsPlaying());
    const float stopped = Position(*tween).x;
    // Twice the 30 frames the move still needed, so a tween that was still alive would show both
    // in the position and in the finished count.
    RunFrames(60);
    EXPECT_FLOAT_EQ(Position(*tween).x, stopped);
    EXPECT_EQ(finished, 0);
}

TEST_F(TweenComponentsTest, PlayedOnEnableAKeptLoopingTweenRestartsWithItsDelayAndAPlayingOneIsLeftAlone)
{
    KolviEngine::GameObject* object = NewObject("Looping");
    // Inactive while it is set up, so the first enable comes after the play mode, the loop and the
    // delay are written.
    object->SetActive(false);
    const sr::Ref<TweenPosition> tween = Add<TweenPosition>(object);
    tween->playMode = TweenBase::kPlayOnEnable;
    tween->loop = true;
    // One loop is a single pass with an end. It is the `loop` flag that keeps the tween
    // afterwards.
    tween->loops = 1;
    tween->delay = 0.5f;
    tween->endPosition = Vector3(60, 0, 0);
    tween->SetOnComplete([this] { ++finished; });

    object->SetActive(true);
    // 30 frames are exactly the 0.5 s delay, so the move has not begun.
    RunFrames(30);
    EXPECT_NEAR(Position(*tween).x, 0, 1e-3f) << "waiting out its delay";
    // The move itself takes 60 frames, and one more is for rounding.
    RunFrames(61);
    EXPECT_NEAR(Position(*tween).x, 60, 1e-3f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tween->IsPlaying()) << "finished but kept, as it loops";

    object->SetActive(false);
    // `TweenPosition` does nothing on a disable, so this enable finds the finished tween still
    // held and restarts it. The position is back at 0 before any frame runs.
    object->SetActive(true);
    EXPECT_NEAR(Position(*tween).x, 0, 1e-3f) << "restarted from its beginning";
    RunFrames(30);
    EXPECT_NEAR(Position(*tween).x, 0, 1e-3f) << "with its delay again";
    // 30 frames after the second delay the object is about halfway, near x 30. The limit of 20
    // leaves room and still shows that it moves.
    RunFrames(30);
    const float running = Position(*tween).x;
    EXPECT_GT(running, 20);
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_FLOAT_EQ(Position(*tween).x, running) << "a playing tween is left alone";
}

TEST_F(TweenComponentsTest, AnAxisOrLoopTypeOutsideItsValuesIsOneLine)
{
    const sr::Ref<TweenAxisMove> axis = NewTween<TweenAxisMove>();
    axis->axis = 3;
    axis->distance = 50;
    axis->PlayForward();
    // Longer than the tween's one second, so a move made in spite of the bad axis would have shown
    // by now.
    RunFrames(70);
    EXPECT_EQ(Position(*axis), Vector3(0, 0, 0));
    EXPECT_FALSE(axis->IsPlaying());
    EXPECT_EQ(log.CountContaining("Axis 3 is none of x, y or z"), 1u);
    EXPECT_EQ(finished, 0);

    const sr::Ref<TweenPosition> looping = NewTween<TweenPosition>();
    looping->loop = true;
    looping->loops = 2;
    looping->loopType = 7;
    looping->endPosition = Vector3(10, 0, 0);
    looping->PlayForward();
    // Checked before any frame runs, as the loop type is read while the first play sets up the
    // tween.
    EXPECT_EQ(log.CountContaining("Loop type 7 is none of restart, yoyo or incremental"), 1u);
    // Two loops of 60 frames and one to spare. The end tells the loop types apart: restarting ends
    // on 10, while two yoyo loops would end on 0 and incremental ones on 20.
    RunFrames(121);
    EXPECT_NEAR(Position(*looping).x, 10, 1e-3f) << "restarting loops end on the end state";
}

TEST_F(TweenComponentsTest, DestroyedItEndsTheTweenOfItsTargetWithoutCallingBack)
{
    KolviEngine::GameObject* target = NewObject("Target");
    const sr::Ref<TweenPosition> tween = NewTween<TweenPosition>();
    // The tween moves another object, which outlives the component's own. Nothing but the kill in
    // `OnDestroy` stops it.
    tween->target = sr::Ref<KolviEngine::Transform>(target->get_transform());
    tween->endPosition = Vector3(60, 0, 0);
    tween->PlayForward();
    RunFrames(30);
    // Destroys at once and not at the end of the frame, so the position read next is already the
    // final one.
    KolviEngine::Object::DestroyImmediate(tween->get_gameObject().Get());
    const float stopped = target->get_transform()->get_localPosition().x;
    RunFrames(60);
    EXPECT_FLOAT_EQ(target->get_transform()->get_localPosition().x, stopped);
    EXPECT_EQ(finished, 0);
}

TEST_F(TweenComponentsTest, ResetToStartPutsBackTheStartState)
{
    const sr::Ref<TweenAxisMove> move = NewTween<TweenAxisMove>();
    move->get_transform()->set_localPosition(Vector3(5, 6, 7));
    // Called by hand to record the position just set as the start; otherwise the reset would not
    // return to (5, 6, 7).
    move->Awake();
    move->distance = 20;
    move->PlayForward();
    RunFrames(61);
    // The axis is 0 by default, so the relative move of 20 changes x alone, from 5 to 25.
    EXPECT_EQ(Position(*move), Vector3(25, 6, 7));
    move->ResetToStart();
    EXPECT_EQ(Position(*move), Vector3(5, 6, 7));

    const sr::Ref<TweenScale> scale = NewTween<TweenScale>();
    scale->startScale = Vector3(0.5f, 0.5f, 0.5f);
    // Needs no tween: a reset writes the start state directly, whether or not anything was played.
    scale->ResetToStart();
    EXPECT_EQ(scale->get_transform()->get_localScale(), Vector3(0.5f, 0.5f, 0.5f));
}
} // namespace
} // namespace GameHall::Tweens

namespace GameHall::Tweens
{
namespace
{
// Follows one component through two plays with different ends, durations and callbacks, the first
// cut off halfway by `ClearElapsed`.
TEST_F(TweenComponentsTest, AUiTweenClearedMidwayStandsAtItsStartAndPlaysItsNewTargetFromThere)
{
    const sr::Ref<UiTween> tween = Add<UiTween>(NewObject("Notice"));
    tween->startPosition = Vector3(0, 0, 0);
    int32_t firstEnds = 0;
    tween->endPosition = Vector3(-60, 0, 0);
    tween->duration = 1;
    tween->SetOnFinished([&] { ++firstEnds; });
    tween->Play();
    RunFrames(30);
    EXPECT_NEAR(Position(*tween).x, -30, 1.5f);

    // Does not redirect the running tween, which took its end of -60 when it was made. The new end
    // counts for the tween made by the second `Play`.
    tween->endPosition = Vector3(-550, 0, 0);
    tween->ClearElapsed();
    EXPECT_FLOAT_EQ(Position(*tween).x, 0) << "its time is 0 again";
    tween->SetOnFinished([this] { ++finished; });
    tween->duration = 11;
    tween->Play();
    // 11 s are 660 frames at about 0.83 units each. One frame short of that the object stands near
    // -549.2, so the play has not ended.
    RunFrames(660 - 1);
    EXPECT_GT(Position(*tween).x, -550.0f);
    EXPECT_EQ(finished, 0);
    // Brings the total to 661 frames, one past the end.
    RunFrames(2);
    EXPECT_FLOAT_EQ(Position(*tween).x, -550) << "-550 in 11 s";
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(firstEnds, 0) << "the cleared play never ends";
}
} // namespace
} // namespace GameHall::Tweens
